/*
 * Builds the write that adds 1 to claimsVersion in the users document of a uid, with an empty
 * field mask and a single increment transform.
 */
#include "velmorant/store/user_documents.h"

namespace velmorant::store {

Write raiseClaimsVersion(const std::string& uid) {
    Write write;
    write.path = ResourcePath::parse("users").child(uid);
    write.mask = std::vector<FieldPath>{};
    FieldTransform& increment = write.transforms.emplace_back();
    increment.field = FieldPath({"claimsVersion"});
    increment.kind = TransformKind::increment;
    increment.operand = Value{1};
    return write;
}

}  // namespace velmorant::store
