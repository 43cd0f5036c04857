#pragma once
// One client's listen socket: many targets (documents and queries) over one WebSocket.
//
// Client → server, one JSON object per message:
//   {"auth": "<ID token>" | null}          the current token; every change re-decides each target
//   {"addTarget": {"targetId": n, "document": "users/u1"}}
//   {"addTarget": {"targetId": n, "query": {"parent": …, "structuredQuery": …}}}
//   {"removeTarget": n}
//   {"sync": n}                             answered with {"synced": n} once every change of the
//                                           commits done before it has been sent
// Server → client:
//   {"auth": {"uid": "…" | null}}           the caller the socket now acts for
//   {"snapshot": {"targetId", "readTime", "document": doc | null}}                    document targets
//   {"snapshot": {"targetId", "readTime", "reset": bool, "changes": […]}}               queries; a reset
//       snapshot starts the result afresh (every document "added"), the others change the last one
//   {"targetError": {"targetId", "error": {"code", "status", "message"}}}            the target ended
//   {"error": {"code", "status", "message"}}                                          a bad message

#include "documents/listen_budget.h"
#include "documents/listen_index.h"
#include "documents/live_query.h"
#include "http/websocket_route.h"

#include <velmorant/store/access_rules.h>
#include <velmorant/store/query_view.h>

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace velmorant::server {

class AuthService;
class StoreService;

// Each target's access is decided when it is added, when the caller changes (a new token, or the
// token expiring), and when a commit changes a document that decision read; a commit reaches
// only the targets whose result it may change (see ListenIndex).
class ListenSession final : public WebSocketHandler,
                            public ListenSink,
                            public std::enable_shared_from_this<ListenSession> {
public:
    // `address`: the peer's, whose sockets share one part of the budget.
    ListenSession(StoreService& store, AuthService& auth, std::shared_ptr<ListenBudget> budget, std::string address);

    void onOpen(std::shared_ptr<WebSocketChannel> channel) override;
    void onMessage(const std::string& text) override;
    // Leaves the store's listeners: a socket's handler always hears onClose while the service runs.
    void onClose() override;
    void onCommit(const store::CommitResult& result, const std::map<std::int64_t, TargetConcern>& targets) override;

private:
    struct DocumentTarget {
        store::ResourcePath path;
    };
    using Target = std::variant<DocumentTarget, std::shared_ptr<LiveQuery>>;

    void handle(const nlohmann::json& message);
    void authenticate(const nlohmann::json& token);
    void addTarget(const nlohmann::json& spec);
    // What one target is counted for, to be given back when it ends.
    struct Charge {
        ListenHolder holder;
        ListenUse use;
        std::string collection;  // a query target's shape, once counted
        std::optional<std::string> shape;
    };
    // Counts a new target of `bytes` of query text against the bounds, or refuses it with
    // "resource-exhausted" naming the bound it would pass.
    void charge(std::int64_t targetId, std::size_t bytes);
    void chargeShape(std::int64_t targetId, const store::Query& query);
    // Counts a query target's result as it now is, or refuses its growth past a bound (counting nothing).
    void chargeResult(std::int64_t targetId, std::size_t resultBytes, std::optional<std::size_t> documentsHeld);
    // Ends a target here and in the store's listeners, giving back what it was counted for.
    void forget(std::int64_t targetId);
    void giveBack(const Charge& charge);
    // Whether the rules allow the target for the current caller; they read documents through `reader`.
    bool decide(const Target& target, store::DocumentReader& reader);
    // Decides the target again and ends it when the rules no longer allow it; true when it stays.
    bool stillAllowed(std::int64_t targetId);
    void decideAllAgain();
    void expireToken();
    void endTarget(std::int64_t targetId, const std::string& code, const std::string& message);
    void sendSnapshot(std::int64_t targetId, const DocumentTarget& target,
                      const std::optional<store::Document>& document);
    // A query's snapshot from its encoded changes: the same text for every target but the id.
    void sendSnapshot(std::int64_t targetId, const EncodedChanges& changes, bool reset);
    void send(const nlohmann::json& message);
    void sendText(std::string text);

    StoreService& store_;
    AuthService& auth_;
    std::weak_ptr<WebSocketChannel> channel_;
    store::Auth caller_;
    std::int64_t tokenExpiresAt_ = 0;
    std::map<std::int64_t, Target> targets_;
    std::shared_ptr<ListenBudget> budget_;
    std::string address_;
    std::map<std::int64_t, Charge> charges_;
    ListenUse socketUse_;
};

}  // namespace velmorant::server
