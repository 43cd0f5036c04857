/*
 * Lists the index entries that a document's fields produce, and estimates the bytes those entries
 * and the document take in storage. collectEntries walks nested maps depth first. Each field path
 * with an indexable value gets one value entry, and an array also gets one element entry per
 * distinct indexable item key. storedSize passes both lists to indexRowBytes and adds
 * documentSize.
 */
#include "velmorant/store/index_entries.h"

#include "velmorant/store/document.h"
#include "velmorant/store/index_key.h"

#include <set>

namespace velmorant::store {

void collectEntries(const Map& fields, const FieldPath& prefix, std::vector<FieldEntry>& values,
                    std::vector<FieldEntry>& elements) {
    for (const auto& [name, value] : fields) {
        const FieldPath path = prefix.child(name);
        std::string field = path.toString();
        // Maps and arrays get a value entry of their own too, when the key of the whole value
        // fits.
        if (isIndexed(value)) values.emplace_back(field, indexKey(value));
        if (value.kind() == Value::Kind::array) {
            // The set drops items with equal keys, such as 1 and 1.0, so each is counted once.
            std::set<std::string> keys;
            for (const auto& item : value.asArray()) {
                if (isIndexed(item)) keys.insert(indexKey(item));
            }
            for (auto& key : keys) elements.emplace_back(field, std::move(key));
        } else if (value.kind() == Value::Kind::map) {
            collectEntries(value.asMap(), path, values, elements);
        }
    }
}

std::size_t indexRowBytes(const ResourcePath& path, const std::vector<FieldEntry>& values,
                          const std::vector<FieldEntry>& elements) {
    // A row's header and cell pointer in its page, roughly.
    constexpr std::size_t rowOverhead = 16;
    // Every row repeats the document's path and its parent's path.
    const std::size_t paths = path.toString().size() + path.parent().toString().size() + rowOverhead;
    std::size_t bytes = 0;
    for (const auto* entries : {&values, &elements}) {
        for (const auto& [field, key] : *entries) bytes += paths + field.size() + key.size();
    }
    return 2 * bytes;  // the rows by key, and the same again by document
}

std::size_t storedSize(const ResourcePath& path, const Map& fields) {
    std::vector<FieldEntry> values;
    std::vector<FieldEntry> elements;
    collectEntries(fields, FieldPath{}, values, elements);
    return documentSize(path, fields) + indexRowBytes(path, values, elements);
}

}  // namespace velmorant::store
