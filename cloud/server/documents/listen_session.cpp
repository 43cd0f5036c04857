/*
 * Serves one listen WebSocket: it reads "auth", "addTarget", "sync" and "removeTarget" messages,
 * keeps the socket's targets (document paths or shared live queries) and passes commits on to
 * them. Each target is charged against the shared ListenBudget before it is read. It is then filed
 * in the store's ListenIndex with the documents its access decision read. onCommit decides a
 * target again when one of those documents changes, and sends a snapshot when the result may have
 * changed. forget undoes a target everywhere: in targets_, in the index and in the budget. A
 * StoreError raised by a message is sent back as an "error" or "targetError" object.
 */
#include "documents/listen_session.h"

#include "auth/auth_failure.h"
#include "auth/auth_service.h"
#include "documents/recording_reader.h"
#include "documents/store_service.h"
#include "http/http_types.h"
#include "util/json_input.h"

#include <velmorant/store/store_error.h>
#include <velmorant/store/store_json.h>
#include <velmorant/store/value_json.h>

namespace velmorant::server {
namespace {

using nlohmann::json;

// The error code name gives both the numeric HTTP status and the status name.
json errorJson(const std::string& code, const std::string& message) {
    return {{"code", httpStatusOf(code)}, {"status", statusNameOf(code)}, {"message", message}};
}

// Anything but a JSON integer, a float included, is refused as invalid-argument.
std::int64_t targetIdOf(const json& value) {
    if (!value.is_number_integer())
        store::fail(store::ErrorCode::invalidArgument, "A target needs an integer \"targetId\".");
    return value.get<std::int64_t>();
}

}  // namespace

ListenSession::ListenSession(StoreService& store, AuthService& auth, std::shared_ptr<ListenBudget> budget,
                             std::string address)
    : store_(store), auth_(auth), budget_(std::move(budget)), address_(std::move(address)) {}

void ListenSession::onOpen(std::shared_ptr<WebSocketChannel> channel) { channel_ = channel; }

// The sink leaves the index first, so no commit reaches this session after. Then every charge is
// given back, including those of targets whose add failed partway.
void ListenSession::onClose() {
    store_.listeners().removeSink(*this);
    targets_.clear();
    for (const auto& [id, charge] : charges_) giveBack(charge);
    charges_.clear();
}

// The holder is released last, because the first two calls use its share pointers.
void ListenSession::giveBack(const Charge& charge) {
    budget_->giveBack(socketUse_, charge.holder, charge.use);
    if (charge.shape) budget_->giveBackShape(charge.holder, charge.collection, *charge.shape);
    budget_->release(charge.holder);
}

// targets_ counts only targets fully added, so the bound is checked against those. The charge is
// stored before take: if take refuses, addTarget's catch finds it and forget releases the holder.
void ListenSession::charge(std::int64_t targetId, std::size_t bytes) {
    const ListenLimits& limits = budget_->limits;
    if (targets_.size() >= limits.targetsPerSocket)
        store::fail(store::ErrorCode::resourceExhausted,
                    "A listen socket holds at most " + std::to_string(limits.targetsPerSocket) + " targets.");
    // Counted against the account that adds it, whoever the socket acts for later.
    Charge& charge =
        charges_[targetId] = {budget_->hold(address_, caller_ ? caller_->uid : std::string()), {}, {}, std::nullopt};
    budget_->take(socketUse_, charge.holder, {bytes, 0});
    // Set only after take succeeds, so a refused charge gives back zero bytes.
    charge.use.queryBytes = bytes;
}

// Needs charge to have run for this id (at throws otherwise). Collection and shape are kept only
// after takeShape succeeds, so giveBack returns a shape only when one was taken.
void ListenSession::chargeShape(std::int64_t targetId, const store::Query& query) {
    Charge& charge = charges_.at(targetId);
    std::string collection = query.collection.toString();
    std::string shape = queryShapeOf(query);
    budget_->takeShape(charge.holder, collection, shape);
    charge.collection = std::move(collection);
    charge.shape = std::move(shape);
}

// Only the difference is charged. Example: charged 500, new size 800 takes 300 more; new size 200
// gives 300 back.
void ListenSession::chargeResult(std::int64_t targetId, std::size_t resultBytes,
                                 std::optional<std::size_t> documentsHeld) {
    Charge& charge = charges_.at(targetId);
    if (resultBytes > charge.use.resultBytes) {
        budget_->take(socketUse_, charge.holder, {0, resultBytes - charge.use.resultBytes}, documentsHeld);
    } else if (resultBytes < charge.use.resultBytes) {
        budget_->giveBack(socketUse_, charge.holder, {0, charge.use.resultBytes - resultBytes});
    }
    // Reached after a growth only when take did not refuse, so a refusal leaves the old size
    // charged.
    charge.use.resultBytes = resultBytes;
}

// Also used for targets that were never fully added or never existed; each step tolerates an id it
// does not know, so an unknown "removeTarget" does nothing.
void ListenSession::forget(std::int64_t targetId) {
    targets_.erase(targetId);
    store_.listeners().remove(*this, targetId);
    if (const auto charged = charges_.find(targetId); charged != charges_.end()) {
        giveBack(charged->second);
        charges_.erase(charged);
    }
}

void ListenSession::onMessage(const std::string& text) {
    const json message = parseUntrustedJson(text);
    try {
        // A parse that yields a discarded value, or any non-object, becomes an invalid-argument
        // error sent back to the client.
        if (message.is_discarded() || !message.is_object())
            store::fail(store::ErrorCode::invalidArgument, "A listen message is a JSON object.");
        handle(message);
    } catch (const store::StoreError& error) {
        send({{"error", errorJson(std::string(error.codeName()), error.what())}});
    }
}

void ListenSession::handle(const json& message) {
    // Runs before every message, so an expired token never authorizes what the message asks.
    expireToken();
    // Only the first key found counts, in this order: auth, addTarget, sync, removeTarget.
    if (const auto token = message.find("auth"); token != message.end()) {
        authenticate(*token);
    } else if (const auto add = message.find("addTarget"); add != message.end()) {
        addTarget(*add);
    } else if (const auto sync = message.find("sync"); sync != message.end()) {
        // Every commit answered before this message has sent its changes here already. Only a
        // number goes back: the client's value is never copied into an answer.
        if (!sync->is_number_integer()) store::fail(store::ErrorCode::invalidArgument, "\"sync\" is an integer.");
        send({{"synced", sync->get<std::int64_t>()}});
    } else if (const auto remove = message.find("removeTarget"); remove != message.end()) {
        forget(targetIdOf(*remove));
    } else {
        store::fail(store::ErrorCode::invalidArgument, "Unknown listen message.");
    }
}

void ListenSession::authenticate(const json& token) {
    // Cleared first, so a failed, null or invalid token leaves the socket signed out.
    caller_.reset();
    tokenExpiresAt_ = 0;
    if (token.is_string()) {
        try {
            const VerifiedToken verified = auth_.verifyIdToken(token.get<std::string>());
            caller_ = store::AuthContext{verified.uid, verified.claims};
            tokenExpiresAt_ = verified.expiresAt;
            if (const auto channel = channel_.lock()) channel->trustMessages();
        } catch (const AuthFailure&) {
            // The socket goes on as signed out; its targets are decided again below.
            send({{"error", errorJson("unauthenticated", "The ID token is missing, altered or expired.")}});
        }
    } else if (!token.is_null()) {
        store::fail(store::ErrorCode::invalidArgument, "\"auth\" is an ID token or null.");
    }
    // The reply names the uid now in force or null. Every target is then decided again under that
    // caller; their charges stay with the accounts that added them.
    send({{"auth", {{"uid", caller_ ? json(caller_->uid) : json(nullptr)}}}});
    decideAllAgain();
}

void ListenSession::expireToken() {
    // Expiry applies once now reaches expiresAt; clearing caller_ keeps it from firing again.
    if (caller_ && auth_.now() >= tokenExpiresAt_) {
        caller_.reset();
        send({{"auth", {{"uid", nullptr}}}});
        decideAllAgain();
    }
}

void ListenSession::decideAllAgain() {
    for (auto it = targets_.begin(); it != targets_.end();) {
        const auto id = it->first;
        // Advanced before the call, because a refusal ends the target and erases its entry.
        ++it;  // stillAllowed may erase the current entry
        stillAllowed(id);
    }
}

// The id is read outside the try, so a missing or bad id is answered with a plain "error". After
// that, any refusal answers with a "targetError" for that id.
void ListenSession::addTarget(const json& spec) {
    if (!spec.is_object()) store::fail(store::ErrorCode::invalidArgument, "\"addTarget\" is an object.");
    const auto targetId = spec.find("targetId");
    if (targetId == spec.end())
        store::fail(store::ErrorCode::invalidArgument, "A target needs an integer \"targetId\".");
    const std::int64_t id = targetIdOf(*targetId);
    try {
        // Checked before charging. In the catch, the existing target is still present, so it is
        // not forgotten.
        if (targets_.contains(id))
            store::fail(store::ErrorCode::invalidArgument, "Target " + std::to_string(id) + " is already listened to.");
        const auto document = spec.find("document");
        const auto query = spec.find("query");
        // A non-string "document" falls through to "query" when that is present. A query is
        // charged by the size of its JSON dump.
        if (document != spec.end() && document->is_string())
            charge(id, document->get_ref<const std::string&>().size());
        else if (query != spec.end())
            charge(id, query->dump().size());
        // Records the paths the rules read, so they can be filed as the target's decision reads.
        RecordingReader reader(store_.reader());
        if (document != spec.end() && document->is_string()) {
            const Target target = DocumentTarget{store::ResourcePath::parseDocument(document->get<std::string>())};
            const auto& path = std::get<DocumentTarget>(target).path;
            const auto stored = store_.store().get(path);
            // Checked after charging; a refusal is undone by the catch below.
            if (!store_.rules().allowGet(caller_, path, stored, reader))
                store::fail(store::ErrorCode::permissionDenied,
                            "Missing or insufficient permissions to read " + store::quoted(path.toString()) + ".");
            const auto& added = std::get<DocumentTarget>(targets_.emplace(id, target).first->second);
            store_.listeners().addDocument(*this, id, added.path);
            store_.listeners().setDecisionReads(*this, id, reader.takePaths());
            sendSnapshot(id, added, stored);
        } else if (query != spec.end()) {
            // The query is checked and its shape charged before the rules run, so a shape past the
            // bound is refused first.
            store::QueryView view(store::queryFromJson(*query), store_.liveQueries().pool());
            store::checkQuery(view.query());
            chargeShape(id, view.query());
            if (!store_.rules().allowQuery(caller_, view.query(), reader))
                store::fail(store::ErrorCode::permissionDenied, "Missing or insufficient permissions to query " +
                                                                    store::quoted(view.query().collection.toString()) +
                                                                    ".");
            const store::ViewSnapshot snapshot = view.reset(store_.store().runQuery(view.query()));
            auto joined = store_.liveQueries().join(std::move(view));
            // Counted before it is encoded: a refused result costs no text.
            chargeResult(id, joined->resultBytes(), store_.liveQueries().pool()->heldBytes());
            // Encoded only after the result charge passes.
            const auto first = encodeChanges(snapshot.changes, store_.store().engine().lastCommitTime());
            const auto& added =
                std::get<std::shared_ptr<LiveQuery>>(targets_.emplace(id, std::move(joined)).first->second);
            store_.listeners().addQuery(*this, id, added->query());
            store_.listeners().setDecisionReads(*this, id, reader.takePaths());
            sendSnapshot(id, first, true);
        } else {
            store::fail(store::ErrorCode::invalidArgument, "A target names a \"document\" or a \"query\".");
        }
    } catch (const store::StoreError& error) {
        // A target already in targets_ (the duplicate case) is left alone. Otherwise forget gives
        // back whatever was charged before the failure.
        if (!targets_.contains(id)) forget(id);  // gives back what a refused target was charged
        send({{"targetError", {{"targetId", id}, {"error", errorJson(std::string(error.codeName()), error.what())}}}});
    } catch (...) {
        if (!targets_.contains(id)) forget(id);
        // Other errors also undo the charge, then propagate to the caller.
        throw;
    }
}

bool ListenSession::decide(const Target& target, store::DocumentReader& reader) {
    if (const auto* document = std::get_if<DocumentTarget>(&target)) {
        // Reads the stored document again, so the decision sees its current state.
        return store_.rules().allowGet(caller_, document->path, store_.store().get(document->path), reader);
    }
    return store_.rules().allowQuery(caller_, std::get<std::shared_ptr<LiveQuery>>(target)->query(), reader);
}

bool ListenSession::stillAllowed(std::int64_t targetId) {
    const auto target = targets_.find(targetId);
    if (target == targets_.end()) return false;
    RecordingReader reader(store_.reader());
    // On refusal the target ends with a permission-denied "targetError". On success its decision
    // reads are replaced by those of this decision.
    if (!decide(target->second, reader)) {
        endTarget(targetId, "permission-denied", "Missing or insufficient permissions to go on listening.");
        return false;
    }
    store_.listeners().setDecisionReads(*this, targetId, reader.takePaths());
    return true;
}

void ListenSession::endTarget(std::int64_t targetId, const std::string& code, const std::string& message) {
    forget(targetId);
    send({{"targetError", {{"targetId", targetId}, {"error", errorJson(code, message)}}}});
}

void ListenSession::onCommit(const store::CommitResult& result,
                             const std::map<std::int64_t, TargetConcern>& concerned) {
    // May end targets itself, so each concerned id is looked up again below.
    expireToken();
    for (const auto& [id, concern] : concerned) {
        if (!targets_.contains(id)) continue;  // ended meanwhile
        // Access may rest on stored documents (a revoked member): it ends on the commit that changes them.
        if (concern.decision && !stillAllowed(id)) continue;
        if (!concern.result) continue;
        Target& target = targets_.at(id);
        if (auto* document = std::get_if<DocumentTarget>(&target)) {
            for (const auto& change : result.changes) {
                // One snapshot for each change to the path in this commit; the document is null
                // when the change deleted it.
                if (change.path == document->path) sendSnapshot(id, *document, change.after);
            }
            continue;
        }
        // Shared with the targets of the same query: the commit is applied and encoded once.
        const auto query = std::get<std::shared_ptr<LiveQuery>>(target);
        const auto& changes = query->changesFor(store_.publishing(), result.changes, store_.store());
        if (changes.empty) continue;
        // Recharged only when the size changed. documentsHeld is not passed, so growth from a
        // commit is held to the socket, account and address bounds, not the service's. A refusal
        // ends the target.
        if (query->resultBytes() != charges_.at(id).use.resultBytes) {
            try {
                chargeResult(id, query->resultBytes(), std::nullopt);
            } catch (const store::StoreError& error) {
                endTarget(id, std::string(error.codeName()), error.what());
                continue;
            }
        }
        sendSnapshot(id, changes, false);
    }
}

void ListenSession::sendSnapshot(std::int64_t targetId, const DocumentTarget&,
                                 const std::optional<store::Document>& document) {
    send({{"snapshot",
           {{"targetId", targetId},
            {"readTime", store::formatTimestamp(store_.store().engine().lastCommitTime())},
            {"document", document ? store::documentToJson(*document) : json(nullptr)}}}});
}

void ListenSession::sendSnapshot(std::int64_t targetId, const EncodedChanges& changes, bool reset) {
    // As the JSON object {"snapshot": {"changes", "readTime", "reset", "targetId"}} dumps, keys in order.
    std::string text;
    // changes and readTime are already encoded JSON; 64 bytes cover the fixed keys and the id.
    text.reserve(changes.changes.size() + changes.readTime.size() + 64);
    text += R"({"snapshot":{"changes":)";
    text += changes.changes;
    text += R"(,"readTime":)";
    text += changes.readTime;
    text += reset ? R"(,"reset":true,"targetId":)" : R"(,"reset":false,"targetId":)";
    text += std::to_string(targetId);
    text += "}}";
    sendText(std::move(text));
}

void ListenSession::send(const json& message) {
    // Invalid UTF-8 is replaced rather than thrown on.
    sendText(message.dump(-1, ' ', false, json::error_handler_t::replace));
}

void ListenSession::sendText(std::string text) {
    // Once the channel is gone, the text is dropped without error.
    if (const auto channel = channel_.lock()) channel->send(std::move(text), store_.fanOutHold());
}

}  // namespace velmorant::server
