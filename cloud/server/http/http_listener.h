#pragma once
// Accepts connections and serves HTTP/1.1 (over TLS when a context is given), handing each
// complete request to the dispatcher. Bodies are limited while they are read.

#include "http/http_types.h"
#include "http/websocket_route.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include <cstddef>
#include <memory>
#include <string>

namespace velmorant::server {

struct ListenerLimits {
    std::size_t maxBodyBytes = 1 << 20;
    std::size_t maxHeaderBytes = 16 << 10;
    std::size_t maxWebSocketMessageBytes = 1 << 20;
    int idleSeconds = 60;
    // Targets under this prefix (file uploads) may carry bodies up to maxUploadBytes.
    std::string uploadPathPrefix;
    std::size_t maxUploadBytes = 1 << 20;
};

using Dispatcher = std::function<void(const HttpRequest&, Responder)>;
// The WebSocket route for a path, or none.
using WebSocketRouter = std::function<const WebSocketRoute*(const std::string& path)>;

class HttpListener : public std::enable_shared_from_this<HttpListener> {
public:
    // Binds at once; throws boost::system::system_error when the address cannot be used.
    HttpListener(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& endpoint,
                 std::shared_ptr<boost::asio::ssl::context> tls, ListenerLimits limits, Dispatcher dispatcher,
                 WebSocketRouter webSockets = {});

    void start();
    void stop();
    boost::asio::ip::tcp::endpoint localEndpoint() const { return acceptor_.local_endpoint(); }

private:
    void accept();

    boost::asio::io_context& io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::shared_ptr<boost::asio::ssl::context> tls_;
    ListenerLimits limits_;
    Dispatcher dispatcher_;
    WebSocketRouter webSockets_;
};

}  // namespace velmorant::server
