#pragma once
// Accepts connections and serves HTTP/1.1 (over TLS when a context is given), handing each
// complete request to the dispatcher. Bodies are limited while they are read and count in the
// in-flight budget as they arrive (a head alone holds nothing); under the upload prefix a request
// is first admitted on its head, and an accepted body is streamed to a file.

#include "http/http_types.h"
#include "http/in_flight_budget.h"
#include "http/websocket_route.h"

#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/ssl/context.hpp>

#include <cstddef>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace velmorant::server {

// Filled from ServerConfig where the service is assembled (listenerLimitsOf): the bounds have one
// definition there, none here.
struct ListenerLimits {
    std::size_t maxBodyBytes = 0;
    std::size_t maxHeaderBytes = 0;
    std::size_t maxWebSocketMessageBytes = 0;
    int idleSeconds = 0;
    // Targets under this prefix (file uploads) may carry bodies up to maxUploadBytes.
    std::string uploadPathPrefix;
    std::size_t maxUploadBytes = 0;
    // Open connections (WebSockets included) from one address and in all; beyond, 503.
    std::size_t maxConnectionsPerAddress = 0;
    std::size_t maxConnections = 0;
    // Bytes a socket may have waiting to go out; a reader that falls further behind is closed (1008).
    std::size_t maxWebSocketQueuedBytes = 0;
    // A WebSocket upgrade carrying an Origin header is refused (403) unless the origin is listed:
    // any web page can reach a loopback service, and only browsers send the header.
    std::vector<std::string> allowedOrigins;
    // Every request body and WebSocket message arrives at bodyMinBytesPerSecond on average, counted
    // from its start after a grace of bodyGraceSeconds, or its connection closes: a stalled body
    // holds its connection no longer than the grace.
    std::size_t bodyMinBytesPerSecond = 0;
    int bodyGraceSeconds = 0;
    // Bytes of bodies and socket messages received so far and not yet handed on; past a share, 503
    // with Retry-After (a socket message closes its socket with 1013).
    InFlightLimits inFlight;
    // Where bodies admitted to a file are received (in the data folder, so routes can rename them).
    std::filesystem::path receiveFolder;
};

// The open connections of a listener, by remote address. Used on the I/O thread.
class ConnectionCounts : public std::enable_shared_from_this<ConnectionCounts> {
public:
    ConnectionCounts(std::size_t perAddress, std::size_t total) : perAddress_(perAddress), total_(total) {}
    // One more connection from `address` when both limits allow it (none otherwise); the slot
    // gives its place back when the last holder drops it.
    std::shared_ptr<void> admit(const std::string& address);
    std::size_t open() const { return open_; }

private:
    void release(const std::string& address);

    std::size_t perAddress_;
    std::size_t total_;
    std::size_t open_ = 0;
    std::map<std::string, std::size_t> byAddress_;
};

using Dispatcher = std::function<void(const HttpRequest&, Responder)>;
// The WebSocket route for a path, or none.
using WebSocketRouter = std::function<const WebSocketRoute*(const std::string& path)>;

class HttpListener : public std::enable_shared_from_this<HttpListener> {
public:
    // Binds at once; throws boost::system::system_error when the address cannot be used.
    HttpListener(boost::asio::io_context& io, const boost::asio::ip::tcp::endpoint& endpoint,
                 std::shared_ptr<boost::asio::ssl::context> tls, ListenerLimits limits, Dispatcher dispatcher,
                 WebSocketRouter webSockets = {}, BodyAdmitter admitUploads = {}, TrustCheck trustBodies = {});

    void start();
    void stop();
    boost::asio::ip::tcp::endpoint localEndpoint() const { return acceptor_.local_endpoint(); }
    // The bytes of bodies and socket messages received and not yet handed on; on the I/O thread.
    std::size_t bytesInFlight() const { return shared_->budget->held(); }

    // What every connection of the listener shares.
    struct Shared {
        ListenerLimits limits;
        Dispatcher dispatcher;
        WebSocketRouter webSockets;
        BodyAdmitter admitUploads;
        TrustCheck trustBodies;
        std::shared_ptr<InFlightBudget> budget;
    };

private:
    void accept();

    boost::asio::io_context& io_;
    boost::asio::ip::tcp::acceptor acceptor_;
    std::shared_ptr<boost::asio::ssl::context> tls_;
    std::shared_ptr<const Shared> shared_;
    std::shared_ptr<ConnectionCounts> counts_;
    std::shared_ptr<ConnectionCounts> refusals_;  // connections being answered 503
};

}  // namespace velmorant::server
