// The listen socket's message handler: each line of the input is one message of a fresh socket
// (so a run can sign in, add targets, sync, remove); then a commit reaches its targets.

#include "fuzz_service.h"
#include "fuzz_support.h"
#include "cloud_server.h"
#include "documents/listen_session.h"

#include <velmorant/store/write.h>

#include <cstdlib>
#include <vector>

using namespace velmorant;

namespace {

// Keeps what the session sends; each message must be JSON.
class Channel final : public server::WebSocketChannel {
public:
    void send(std::string text, std::shared_ptr<void>) override {
        if (!nlohmann::json::accept(text)) std::abort();
    }
    void close(int, std::string) override {}
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto& service = fuzz::fuzzService();
    auto budget = std::make_shared<server::ListenBudget>(server::listenLimitsOf(server::ServerConfig{}));
    auto session = std::make_shared<server::ListenSession>(*service.documents, *service.auth, budget, "127.0.0.1");
    auto channel = std::make_shared<Channel>();
    session->onOpen(channel);
    std::string_view rest = fuzz::textOf(data, size);
    while (!rest.empty()) {
        const std::size_t end = std::min(rest.find('\n'), rest.size());
        std::string message(rest.substr(0, end));
        // "$TOKEN" stands for the signed-in user's ID token, which no corpus file can hold.
        if (const auto at = message.find("$TOKEN"); at != std::string::npos) message.replace(at, 6, service.idToken);
        session->onMessage(message);
        rest.remove_prefix(std::min(end + 1, rest.size()));
    }
    service.documents->commitAsServer({{store::Write::set(store::ResourcePath::parseDocument("open/fuzz"),
                                                          {{"n", store::Value{std::int64_t(size)}}})},
                                       {}});
    session->onClose();
    return 0;
}
