/*
 * Builds, without committing, the writes that hand a newly linked owner the open, ownerless
 * service orders of a vehicle at one dealership. The orders come from a query, and each order's
 * conversation may add a second write. Every write carries an updateTime precondition from the
 * read, so a commit fails if an order or conversation changed since it was read.
 */
#include "backend/linked_owner_orders.h"

#include "backend/document_fields.h"

#include <velmorant/records/service_order.h>

namespace velmorant::server {
namespace {

using records::OrderStatus;
using store::Document;
using store::FieldPath;
using store::ResourcePath;
using store::Value;
using store::Write;

// The stored words of the states an order is still open in: all but delivered and cancelled.
Value openStatusWords() {
    store::Array words;
    // Every status word except entregada and cancelada goes into one array, used as the value of
    // the "in" filter below.
    for (const auto& [status, word] : records::kOrderStatusWords.entries())
        if (status != OrderStatus::entregada && status != OrderStatus::cancelada) words.emplace_back(std::string(word));
    return Value{std::move(words)};
}

bool hasNoOwner(const Document& document) {
    const Value* owner = fieldOf(document, "ownerUid");
    // An empty-text "ownerUid" counts as no owner, as absent or null does.
    return isAbsentOrNull(owner) || (isText(owner) && owner->asString().empty());
}

Value nameOrNull(const Value* name) { return isNonBlankText(name) ? *name : Value{nullptr}; }

// The order's conversation joined by its new owner, when the numbering duty has made it already
// (otherwise that duty makes it from the order as stored then, owner included).
std::optional<Write> conversationWrite(store::DocumentStore& store, const Document& order, const std::string& ownerUid,
                                       const Value& ownerName) {
    const std::string chatId = textOf(order, "chatId");
    // An empty chatId, or one with '/', is skipped rather than built into a path.
    if (chatId.empty() || chatId.find('/') != std::string::npos) return std::nullopt;
    const auto chat = store.get(ResourcePath::parseCollection("chats").child(chatId));
    // The conversation must still be ownerless and belong to the order's dealership, or it is left
    // alone.
    if (!chat || !hasNoOwner(*chat) || textOf(*chat, "dealershipId") != textOf(order, "dealershipId"))
        return std::nullopt;
    const Value* orderName = fieldOf(order, "ownerName");
    Write join = Write::update(
        chat->path,
        {{"ownerUid", Value{ownerUid}}, {"ownerName", isNonBlankText(orderName) ? *orderName : nameOrNull(&ownerName)}},
        {FieldPath({"ownerUid"}), FieldPath({"ownerName"})});
    join.transforms.push_back(
        {FieldPath({"participantUids"}), store::TransformKind::arrayUnion, Value{store::Array{Value{ownerUid}}}});
    join.precondition.updateTime = chat->updateTime;
    return join;
}

}  // namespace

std::vector<Write> linkedOwnerOrderWrites(store::DocumentStore& store, const std::string& dealershipId,
                                          const std::string& vehicleId, const std::string& ownerUid,
                                          const Value& ownerName) {
    store::Query query;
    query.collection = ResourcePath::parseCollection("serviceOrders");
    query.filters = {{FieldPath({"dealershipId"}), store::FilterOp::equal, Value{dealershipId}},
                     {FieldPath({"vehicleId"}), store::FilterOp::equal, Value{vehicleId}},
                     {FieldPath({"status"}), store::FilterOp::in, openStatusWords()}};
    std::vector<Write> writes;
    for (const Document& order : store.runQuery(query)) {
        // Orders that already have an owner are skipped, and their conversations with them.
        if (!hasNoOwner(order)) continue;
        Write owned = Write::update(order.path, {{"ownerUid", Value{ownerUid}}}, {FieldPath({"ownerUid"})});
        owned.precondition.updateTime = order.updateTime;
        // Only "ownerUid" is in the mask; "updatedAt" is stamped by a server-timestamp transform
        // at commit.
        owned.transforms.push_back({FieldPath({"updatedAt"}), store::TransformKind::serverTimestamp, Value()});
        writes.push_back(std::move(owned));
        // The conversation write follows its order's write in the list, and is left out when
        // conversationWrite finds no ownerless conversation to join.
        if (auto join = conversationWrite(store, order, ownerUid, ownerName)) writes.push_back(std::move(*join));
    }
    return writes;
}

}  // namespace velmorant::server
