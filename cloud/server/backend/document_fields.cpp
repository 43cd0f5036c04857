#include "backend/document_fields.h"

namespace velmorant::server {

const store::Value* fieldOf(const store::Document& document, const std::string& key) {
    const auto it = document.fields.find(key);
    return it == document.fields.end() ? nullptr : &it->second;
}

std::string textOf(const store::Document& document, const std::string& key, const std::string& fallback) {
    const store::Value* value = fieldOf(document, key);
    return value && value->kind() == store::Value::Kind::string ? value->asString() : fallback;
}

bool sameValue(const store::Value* a, const store::Value* b) {
    return (!a && !b) || (a && b && store::identical(*a, *b));
}

std::set<std::string> fieldNames(const store::Document& a, const store::Document& b) {
    std::set<std::string> names;
    for (const auto& [key, unused] : a.fields) names.insert(key);
    for (const auto& [key, unused] : b.fields) names.insert(key);
    return names;
}

std::size_t utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte & 0xC0) != 0x80) ++units;  // the first byte of a code point
        if ((byte & 0xF8) == 0xF0) ++units;  // a code point beyond the basic plane takes two units
    }
    return units;
}

}  // namespace velmorant::server
