#include "backend/dealerships.h"

#include "backend/document_fields.h"
#include "cloud_server.h"
#include "documents/store_service.h"

#include <velmorant/store/index_definition.h>

namespace velmorant::server {
namespace {

using store::DutyContext;
using store::FieldPath;
using store::ResourcePath;
using store::Value;
using store::Write;

constexpr const char* kMemberPattern = "dealerships/{dealershipId}/members/{uid}";

bool wasRevoked(const DutyContext& context) {
    return context.before && context.after && memberIsActive(*context.before) && !memberIsActive(*context.after);
}

// Whether the member document is active again by now (rejoined with a new code).
bool memberNowActive(const DutyContext& context) {
    const auto member = context.reader.get(context.path);
    return member && memberIsActive(*member);
}

// The claims lose the dealership while they name it; the setter raises "claimsVersion", which makes
// a signed-in app refresh its token. Refresh tokens stay: the person remains signed in.
void dropStaffClaims(AuthService& auth, const std::string& uid, const std::string& dealershipId) {
    const auto account = auth.findByUid(uid);
    if (!account || !account->customClaims.is_object()) return;
    nlohmann::json claims = account->customClaims;
    const auto named = claims.find("dealershipId");
    if (named == claims.end() || !named->is_string() || named->get<std::string>() != dealershipId) return;
    claims.erase("dealershipId");
    claims.erase("staffRole");
    auth.setCustomClaims(uid, claims);
}

store::CommitRequest revokeMember(CloudServer& server, const DutyContext& context) {
    if (!wasRevoked(context)) return {};
    const std::string& dealershipId = context.parameters.at("dealershipId");
    const std::string& uid = context.parameters.at("uid");
    store::CommitRequest request;
    // Back with a new code before this ran: the count still moves (the joining raised it again),
    // but the claims and the user document are the new membership's.
    if (!memberNowActive(context)) dropStaffClaims(server.auth(), uid, dealershipId);

    const ResourcePath dealership = ResourcePath::parse("dealerships").child(dealershipId);
    if (const auto stored = context.reader.get(dealership)) {
        Write count = Write::update(dealership, {}, {});
        count.transforms.push_back({FieldPath({"memberCount"}), store::TransformKind::increment, Value(-1)});
        request.writes.push_back(std::move(count));
    }
    const ResourcePath userPath = ResourcePath::parse("users").child(uid);
    if (memberNowActive(context)) return request;
    if (const auto user = context.reader.get(userPath); user && textOf(*user, "dealershipId") == dealershipId) {
        // Both keys leave through the mask; "role" stays "staff", so the app asks for a new code.
        Write leave = Write::update(userPath, {}, {FieldPath({"dealershipId"}), FieldPath({"staffRole"})});
        leave.transforms.push_back({FieldPath({"updatedAt"}), store::TransformKind::serverTimestamp, Value()});
        request.writes.push_back(std::move(leave));
        request.reads.push_back({userPath, user->updateTime});
    }
    return request;
}

// Every staff member of the right roles is in every conversation of the dealership, so one person
// can be in thousands: they leave in runs of a bounded size (one commit each, asking to run again
// while more may be left), each an array removal that a repeated run leaves unchanged. A
// conversation the person owns as a customer keeps them: a run pages past those (a whole page of
// them must not end the runs) until it has a run's worth of others or the result ends.
store::CommitRequest leaveConversations(CloudServer& server, const DutyContext& context) {
    if (!wasRevoked(context)) return {};
    const std::string& dealershipId = context.parameters.at("dealershipId");
    const std::string& uid = context.parameters.at("uid");
    if (memberNowActive(context)) return {};

    StoreService& documents = server.documents();
    store::Query query;
    query.collection = ResourcePath::parse("chats");
    query.filters.push_back({FieldPath({"dealershipId"}), store::FilterOp::equal, Value(dealershipId)});
    query.filters.push_back({FieldPath({"participantUids"}), store::FilterOp::arrayContains, Value(uid)});
    std::vector<Write> writes;
    bool resultEnded = false;
    while (writes.size() < revokedConversationsPerCommit && !resultEnded) {
        const std::size_t page = revokedConversationsPerCommit - writes.size();
        query.limit = static_cast<std::int64_t>(page);
        const std::vector<store::Document> chats = documents.store().runQuery(query);
        for (const auto& chat : chats) {
            if (textOf(chat, "ownerUid") == uid) continue;
            Write leave = Write::update(chat.path, {}, {});
            leave.transforms.push_back(
                {FieldPath({"participantUids"}), store::TransformKind::arrayRemove, Value(store::Array{Value(uid)})});
            writes.push_back(std::move(leave));
        }
        resultEnded = chats.size() < page;
        if (!chats.empty()) query.startAfter = store::cursorAfter(query, chats.back());
    }
    context.moreToDo = !resultEnded && !writes.empty();
    return {std::move(writes), {}};
}

}  // namespace

void installDealershipDuties(CloudServer& server) {
    server.onDocumentWrite(
        "memberRevoked", kMemberPattern, {store::DutyEvent::update},
        [&server](const DutyContext& context) { return revokeMember(server, context); },
        std::vector<std::string>{"active"});
    server.onDocumentWrite(
        "memberRevokedConversations", kMemberPattern, {store::DutyEvent::update},
        [&server](const DutyContext& context) { return leaveConversations(server, context); },
        std::vector<std::string>{"active"});
    // The conversations of one dealership that one person takes part in.
    server.declareIndexes(
        {{"chats",
          {{"dealershipId", store::IndexOrder::ascending}, {"participantUids", store::IndexOrder::arrayContains}}}});
}

}  // namespace velmorant::server
