/*
 * Builds Write values for the store. set carries a path and fields; merge adds a mask of every
 * leaf path in those fields; update takes the caller's mask and sets the exists precondition;
 * remove marks a delete with no fields.
 */
#include "velmorant/store/write.h"

namespace velmorant::store {

namespace {

void collectLeaves(const Map& fields, const FieldPath& prefix, std::vector<FieldPath>& out) {
    for (const auto& [name, value] : fields) {
        FieldPath path = prefix.child(name);
        // Only non-empty maps are descended, so an empty map is a leaf itself. For example, {a:
        // {b: 1, c: {}}} gives a.b and a.c.
        if (value.kind() == Value::Kind::map && !value.asMap().empty()) {
            collectLeaves(value.asMap(), path, out);
        } else {
            out.push_back(std::move(path));
        }
    }
}

}  // namespace

std::vector<FieldPath> leafPaths(const Map& fields) {
    std::vector<FieldPath> paths;
    collectLeaves(fields, FieldPath{}, paths);
    return paths;
}

Write Write::set(ResourcePath path, Map fields) {
    Write write;
    write.path = std::move(path);
    write.fields = std::move(fields);
    return write;
}

Write Write::merge(ResourcePath path, Map fields) {
    Write write = set(std::move(path), std::move(fields));
    write.mask = leafPaths(write.fields);
    return write;
}

Write Write::update(ResourcePath path, Map fields, std::vector<FieldPath> mask) {
    Write write = set(std::move(path), std::move(fields));
    write.mask = std::move(mask);
    write.precondition.exists = true;
    return write;
}

Write Write::remove(ResourcePath path) {
    Write write;
    write.path = std::move(path);
    write.isDelete = true;
    return write;
}

}  // namespace velmorant::store
