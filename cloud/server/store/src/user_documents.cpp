#include "velmorant/store/user_documents.h"

namespace velmorant::store {

Write raiseClaimsVersion(const std::string& uid) {
    Write write;
    write.path = ResourcePath::parse("users").child(uid);
    write.mask = std::vector<FieldPath>{};
    write.transforms.push_back({FieldPath({"claimsVersion"}), TransformKind::increment, Value{1}});
    return write;
}

}  // namespace velmorant::store
