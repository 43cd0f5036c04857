/*
 * Shared field readers for the rules and duties: typed lookups of top-level fields and comparisons
 * of fields before and after a write. Also a UTF-16 length count and a wrapper that adds per-field
 * text length limits to a write rule. withTextBounds composes with any WriteRule: it runs the
 * given rule first, then measures only the fields the write changes, using utf16Length through
 * textsWithin.
 */
#include "backend/document_fields.h"

#include <velmorant/store/document_store.h>
#include <velmorant/store/store_error.h>

#include <cmath>

namespace velmorant::server {

const store::Value* fieldOf(const store::Document& document, const std::string& key) {
    const auto it = document.fields.find(key);
    return it == document.fields.end() ? nullptr : &it->second;
}

std::string textOf(const store::Document& document, const std::string& key, const std::string& fallback) {
    const store::Value* value = fieldOf(document, key);
    // A field of another kind, such as a number, also yields `fallback`, not its printed form.
    return value && value->kind() == store::Value::Kind::string ? value->asString() : fallback;
}

bool isText(const store::Value* value) { return value && value->kind() == store::Value::Kind::string; }

bool isAbsentOrNull(const store::Value* value) { return !value || value->isNull(); }

bool isStoredNull(const store::Value* value) { return value && value->isNull(); }

bool isTextOrNull(const store::Value* value) { return isAbsentOrNull(value) || isText(value); }

bool isNonBlankText(const store::Value* value) {
    // Only ASCII blanks count as blank, so text made only of other space characters passes.
    return isText(value) && value->asString().find_first_not_of(" \t\r\n\f\v") != std::string::npos;
}

std::optional<std::int64_t> wholeNumber(const store::Value* value) {
    if (!value) return std::nullopt;
    if (value->kind() == store::Value::Kind::integer) return value->asInteger();
    if (value->kind() != store::Value::Kind::real) return std::nullopt;
    // Truncation happens before the range check: 3.9 gives 3 and -3.9 gives -3.
    const double real = std::trunc(value->asReal());
    // 9.2233720368547758e18 is 2^63. Values at or above it, or below -2^63, would overflow the
    // cast, so they give none, as NaN and infinities do.
    if (!std::isfinite(real) || real >= 9.2233720368547758e18 || real < -9.2233720368547758e18) return std::nullopt;
    return static_cast<std::int64_t>(real);
}

std::optional<store::Document> documentIn(store::DocumentReader& reader, const char* collection,
                                          const std::string& id) {
    // An empty id is turned away before any path is built, so an empty id never names the
    // collection itself.
    if (id.empty()) return std::nullopt;
    try {
        return reader.get(store::ResourcePath::parseCollection(collection).child(id));
    } catch (const store::StoreError&) {
        return std::nullopt;  // an id that cannot name a document names nothing
    }
}

bool isServerTime(const store::Value* value, const store::Document& written) {
    // A client's server-timestamp transform resolves to the commit time, so equality with
    // updateTime shows the field was stamped by this write.
    return value && value->kind() == store::Value::Kind::timestamp && value->asTimestamp() == written.updateTime;
}

bool isServerTimeField(const store::Document& written, const std::string& key) {
    return isServerTime(fieldOf(written, key), written);
}

std::string approvalWord(const store::Document& order) {
    const store::Value* approval = fieldOf(order, "approval");
    // A missing approval, or one that is not a map, reads as "", the same as a map without a text
    // "status".
    if (!approval || approval->kind() != store::Value::Kind::map) return {};
    const auto status = approval->asMap().find("status");
    const bool readable = status != approval->asMap().end() && status->second.kind() == store::Value::Kind::string;
    return readable ? status->second.asString() : "";
}

bool sameValue(const store::Value* a, const store::Value* b) {
    // Both absent counts as the same, but absent and stored null differ.
    return (!a && !b) || (a && b && store::identical(*a, *b));
}

std::set<std::string> fieldNames(const store::Document& a, const store::Document& b) {
    std::set<std::string> names;
    // A std::set, so a name present in both documents appears once and the names come out sorted.
    for (const auto& [key, unused] : a.fields) names.insert(key);
    for (const auto& [key, unused] : b.fields) names.insert(key);
    return names;
}

std::size_t utf16Length(std::string_view utf8) {
    std::size_t units = 0;
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        // Continuation bytes (10xxxxxx) are skipped, so each code point counts once: "é" (two
        // bytes) is 1 unit.
        if ((byte & 0xC0) != 0x80) ++units;  // the first byte of a code point
        // A four-byte lead (11110xxx) adds a second unit, so an emoji of four bytes counts 2, as
        // in UTF-16 surrogate pairs.
        if ((byte & 0xF8) == 0xF0) ++units;  // a code point beyond the basic plane takes two units
    }
    return units;
}

namespace {

// Every text in `value` (itself, or inside its maps and lists) is at most `bound` long.
bool textsWithin(const store::Value& value, std::size_t bound) {
    // Map keys are not measured, only the values inside; numbers, timestamps and other kinds
    // always pass.
    switch (value.kind()) {
    case store::Value::Kind::string: return utf16Length(value.asString()) <= bound;
    case store::Value::Kind::map:
        for (const auto& [key, inner] : value.asMap())
            if (!textsWithin(inner, bound)) return false;
        return true;
    case store::Value::Kind::array:
        for (const auto& inner : value.asArray())
            if (!textsWithin(inner, bound)) return false;
        return true;
    default: return true;
    }
}

}  // namespace

WriteRule withTextBounds(const TextBounds& bounds, WriteRule allow) {
    return [bounds, allow = std::move(allow)](const store::WriteRequest& request) {
        // The wrapped rule decides first; the bounds can only narrow what it allows.
        if (!allow(request)) return false;
        // A delete has no after-image, so there is nothing to measure.
        if (!request.after) return true;
        for (const auto& [field, bound] : bounds) {
            const store::Value* now = fieldOf(*request.after, field);
            // A field that is absent after the write, or equal to its stored value, is skipped.
            // With a 200 bound, a stored 300-unit name stays, and edits to other fields still
            // pass.
            if (!now || (request.before && sameValue(fieldOf(*request.before, field), now))) continue;
            if (!textsWithin(*now, bound))
                store::refuseWrite(
                    store::ErrorCode::invalidArgument,
                    "The field " + store::quoted(field) + " holds at most " + std::to_string(bound) + " characters.");
        }
        return true;
    };
}

}  // namespace velmorant::server
