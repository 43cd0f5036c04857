#include "velmorant/store/tenant.h"

namespace velmorant::store {

std::string dealershipTenant(const std::string& dealershipId) { return "dealership:" + dealershipId; }
std::string accountTenant(const std::string& uid) { return "account:" + uid; }

std::optional<std::string> dealershipOf(const ResourcePath& path, const Map& fields) {
    const auto& segments = path.segments();
    if (segments.size() >= 2 && segments[0] == "dealerships") return segments[1];
    const auto field = fields.find("dealershipId");
    if (field != fields.end() && field->second.kind() == Value::Kind::string && !field->second.asString().empty())
        return field->second.asString();
    return std::nullopt;
}

std::string tenantOf(const ResourcePath& path, const Map& fields, const std::string& writer,
                     const std::string& stored) {
    if (!path.segments().empty() && path.segments().front() == "serverDuties") return {};
    if (const auto dealership = dealershipOf(path, fields)) return dealershipTenant(*dealership);
    if (!writer.empty()) return accountTenant(writer);
    return stored;
}

}  // namespace velmorant::store
