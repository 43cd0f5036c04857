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

#include "http/websocket_route.h"

#include <velmorant/store/access_rules.h>
#include <velmorant/store/query_view.h>

#include <map>
#include <memory>
#include <optional>
#include <variant>

namespace velmorant::server {

class AuthService;
class StoreService;

class ListenSession final : public WebSocketHandler, public std::enable_shared_from_this<ListenSession> {
public:
    ListenSession(StoreService& store, AuthService& auth);

    void onOpen(std::shared_ptr<WebSocketChannel> channel) override;
    void onMessage(const std::string& text) override;
    void onClose() override;

private:
    struct DocumentTarget {
        store::ResourcePath path;
    };
    using Target = std::variant<DocumentTarget, store::QueryView>;

    void handle(const nlohmann::json& message);
    void authenticate(const nlohmann::json& token);
    void addTarget(const nlohmann::json& spec);
    void onCommit(const store::CommitResult& result);
    // Ends every target the rules no longer allow; true when the target stays.
    bool stillAllowed(std::int64_t targetId, const Target& target);
    void expireToken();
    void endTarget(std::int64_t targetId, const std::string& code, const std::string& message);
    void sendSnapshot(std::int64_t targetId, const DocumentTarget& target, const std::optional<store::Document>& document);
    void sendSnapshot(std::int64_t targetId, const store::ViewSnapshot& snapshot, bool reset);
    void send(const nlohmann::json& message);

    StoreService& store_;
    AuthService& auth_;
    std::weak_ptr<WebSocketChannel> channel_;
    std::shared_ptr<void> observation_;
    store::Auth caller_;
    std::int64_t tokenExpiresAt_ = 0;
    std::map<std::int64_t, Target> targets_;
};

}  // namespace velmorant::server
