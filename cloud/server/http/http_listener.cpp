#include "http/http_listener.h"

#include "util/address_group.h"
#include "util/throttled_log.h"

#include <algorithm>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>
#include <boost/beast/websocket.hpp>
#include <boost/beast/websocket/ssl.hpp>

#include <chrono>
#include <deque>
#include <optional>

namespace velmorant::server {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace websocket = beast::websocket;
using tcp = boost::asio::ip::tcp;

// The address group of a socket's peer, for the refusal log.
template <typename Stream>
std::string peerGroupOf(Stream& stream) {
    beast::error_code ignored;
    const auto remote = beast::get_lowest_layer(stream).socket().remote_endpoint(ignored);
    return ignored ? std::string("unknown") : addressGroupOf(remote.address().to_string());
}

// How long a socket closed for falling behind may take to say goodbye before it is cut.
constexpr auto kSlowReaderGrace = std::chrono::seconds(30);

// One open WebSocket over `Stream`.
template <typename Stream>
class WebSocketConnection final : public WebSocketChannel, public std::enable_shared_from_this<WebSocketConnection<Stream>> {
public:
    WebSocketConnection(Stream stream, std::shared_ptr<WebSocketHandler> handler, std::size_t maxMessageBytes,
                        std::size_t maxQueuedBytes, std::shared_ptr<void> slot)
        : socket_(std::move(stream)),
          handler_(std::move(handler)),
          maxQueuedBytes_(maxQueuedBytes),
          slot_(std::move(slot)),
          cutTimer_(socket_.get_executor()) {
        beast::get_lowest_layer(socket_).expires_never();
        socket_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        socket_.read_message_max(maxMessageBytes);
        // One frame per message: a text split into frames may cut a UTF-8 sequence in two, and a
        // client that checks each frame's text (Qt's does) then drops the connection.
        socket_.auto_fragment(false);
    }

    void accept(http::request<http::string_body> upgrade) {
        auto request = std::make_shared<http::request<http::string_body>>(std::move(upgrade));
        socket_.async_accept(*request, [self = this->shared_from_this(), request](beast::error_code error) {
            if (error) return self->finish();
            self->handler_->onOpen(self);
            self->read();
        });
    }

    void send(std::string text, std::shared_ptr<void> heldUntilWritten) override {
        if (ended_ || closing_) return;
        // What waits behind the message being written is bounded: a reader that falls behind
        // would otherwise make the service hold every snapshot it has not read. One message alone
        // may wait whatever its size (a large first result is no sign of a slow reader).
        const std::size_t waiting = outbox_.empty() ? 0 : queuedBytes_ - outbox_.front().text.size();
        if (outbox_.size() > 1 && waiting + text.size() > maxQueuedBytes_) return fallBehind();
        queuedBytes_ += text.size();
        outbox_.push_back({std::move(text), std::move(heldUntilWritten)});
        if (outbox_.size() == 1) writeNext();
    }

    void close(int code, std::string reason) override {
        if (ended_ || closing_) return;
        closing_ = true;
        socket_.async_close(websocket::close_reason(static_cast<websocket::close_code>(code), reason),
                            [self = this->shared_from_this()](beast::error_code) { self->finish(); });
    }

private:
    void read() {
        socket_.async_read(buffer_, [self = this->shared_from_this()](beast::error_code error, std::size_t) {
            // A message over the limit ends here: the stream has already closed with 1009.
            if (error) return self->finish();
            if (self->ended_) return;
            const std::string text = beast::buffers_to_string(self->buffer_.data());
            self->buffer_.consume(self->buffer_.size());
            try {
                self->handler_->onMessage(text);
            } catch (const std::exception& failure) {
                refusalLog().write(peerGroupOf(self->socket_), "WebSocket message failed",
                                   std::string("error: WebSocket message failed: ") + failure.what());
                self->close(1011, "internal error");
                return;
            }
            self->read();
        });
    }

    void writeNext() {
        socket_.text(true);
        socket_.async_write(boost::asio::buffer(outbox_.front().text), [self = this->shared_from_this()](beast::error_code error, std::size_t) {
            if (error) return self->finish();
            self->queuedBytes_ -= self->outbox_.front().text.size();
            self->outbox_.pop_front();
            if (!self->outbox_.empty()) self->writeNext();
        });
    }

    // Drops what waits (the message being written stays until its write ends), says why, and
    // cuts the connection should the peer not take the close in time.
    void fallBehind() {
        refusalLog().write(peerGroupOf(socket_), "slow WebSocket reader",
                           "closing a WebSocket whose reader fell behind");
        while (outbox_.size() > 1) {
            queuedBytes_ -= outbox_.back().text.size();
            outbox_.pop_back();
        }
        close(static_cast<int>(websocket::close_code::policy_error), "the client reads too slowly");
        cutTimer_.expires_after(kSlowReaderGrace);
        cutTimer_.async_wait([self = this->shared_from_this()](beast::error_code error) {
            if (error || self->ended_) return;
            beast::get_lowest_layer(self->socket_).close();
        });
    }

    void finish() {
        if (ended_) return;
        ended_ = true;
        outbox_.clear();
        queuedBytes_ = 0;
        cutTimer_.cancel();
        slot_.reset();
        // The handler may hold this channel: letting it go here breaks the cycle.
        std::shared_ptr<WebSocketHandler> handler = std::move(handler_);
        handler->onClose();
    }

    websocket::stream<Stream> socket_;
    std::shared_ptr<WebSocketHandler> handler_;
    beast::flat_buffer buffer_;
    struct Frame {
        std::string text;
        std::shared_ptr<void> hold;  // let go with the frame
    };
    std::deque<Frame> outbox_;
    std::size_t queuedBytes_ = 0;
    std::size_t maxQueuedBytes_;
    std::shared_ptr<void> slot_;  // this connection's place in the listener's counts
    boost::asio::steady_timer cutTimer_;
    bool closing_ = false;
    bool ended_ = false;
};

// One connection. `Stream` is a plain TCP stream or a TLS stream over one.
template <typename Stream>
class Connection : public std::enable_shared_from_this<Connection<Stream>> {
public:
    // A connection not `admitted` is over a limit: it reads one request head and answers 503.
    Connection(Stream stream, std::string remoteAddress, const ListenerLimits& limits, Dispatcher dispatcher,
               WebSocketRouter webSockets, std::shared_ptr<void> slot, bool admitted)
        : stream_(std::move(stream)),
          remote_(std::move(remoteAddress)),
          limits_(limits),
          dispatcher_(std::move(dispatcher)),
          webSockets_(std::move(webSockets)),
          slot_(std::move(slot)),
          admitted_(admitted) {}

    void start() {
        if constexpr (std::is_same_v<Stream, beast::ssl_stream<beast::tcp_stream>>) {
            beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(limits_.idleSeconds));
            stream_.async_handshake(boost::asio::ssl::stream_base::server,
                                    [self = this->shared_from_this()](beast::error_code error) {
                                        if (!error) self->read();
                                    });
        } else {
            read();
        }
    }

private:
    void read() {
        parser_.emplace();
        parser_->body_limit(std::max(limits_.maxBodyBytes, limits_.maxUploadBytes));
        parser_->header_limit(static_cast<std::uint32_t>(limits_.maxHeaderBytes));
        beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(limits_.idleSeconds));
        // The header first: the body limit depends on the target.
        http::async_read_header(stream_, buffer_, *parser_, [self = this->shared_from_this()](beast::error_code error, std::size_t) {
            if (error) return self->onRead(error);
            if (!self->admitted_)
                return self->send(errorResponse("unavailable", "Too many open connections; try again later."), false);
            const std::string target(self->parser_->get().target());
            const auto& limits = self->limits_;
            const bool upload = !limits.uploadPathPrefix.empty() && target.starts_with(limits.uploadPathPrefix);
            const std::size_t limit = upload ? limits.maxUploadBytes : limits.maxBodyBytes;
            const auto declared = self->parser_->content_length();
            if (declared && *declared > limit) return self->onRead(http::error::body_limit);
            self->parser_->body_limit(limit);  // what a chunked body may still bring
            http::async_read(self->stream_, self->buffer_, *self->parser_,
                             [self](beast::error_code error, std::size_t) { self->onRead(error); });
        });
    }

    void onRead(beast::error_code error) {
        if (error == http::error::end_of_stream || error == beast::error::timeout ||
            error == boost::asio::error::operation_aborted || error == boost::asio::error::connection_reset ||
            error == boost::asio::error::eof)
            return close();
        if (error == http::error::body_limit) {
            // Refused from its declared length (or once a chunked body passes the limit): the rest is never read.
            return send(errorResponse("invalid-argument", "The request body is too large.", nullptr, 413), false);
        }
        if (error == http::error::header_limit)
            return send(errorResponse("invalid-argument", "The request headers are too large.", nullptr, 431), false);
        if (error) return send(errorResponse("invalid-argument", "The request is not valid HTTP."), false);

        auto& message = parser_->get();
        HttpRequest request;
        request.method = std::string(message.method_string());
        const std::string target(message.target());
        const std::size_t question = target.find('?');
        request.path = target.substr(0, question);
        if (question != std::string::npos) request.query = target.substr(question + 1);
        request.contentType = std::string(message[http::field::content_type]);
        request.authorization = std::string(message[http::field::authorization]);
        request.origin = std::string(message[http::field::origin]);
        request.body = std::move(message.body());  // a copy of up to 10 MiB would cost the I/O thread
        request.remoteAddress = remote_;
        request.addressGroup = addressGroupOf(remote_);
        keepAlive_ = message.keep_alive();
        version_ = message.version();

        if (websocket::is_upgrade(message)) return upgrade(request);

        auto self = this->shared_from_this();
        dispatcher_(request, [self](HttpResponse response) { self->send(std::move(response), self->keepAlive_); });
    }

    void upgrade(const HttpRequest& request) {
        if (!request.origin.empty() && std::find(limits_.allowedOrigins.begin(), limits_.allowedOrigins.end(),
                                                 request.origin) == limits_.allowedOrigins.end())
            return send(errorResponse("permission-denied", "The socket was refused for its origin."), false);
        const WebSocketRoute* route = webSockets_ ? webSockets_(request.path) : nullptr;
        if (!route) return send(errorResponse("not-found", "No such route."), false);
        std::shared_ptr<WebSocketHandler> handler;
        try {
            handler = (*route)(request);
        } catch (const std::exception& error) {
            refusalLog().write(request.addressGroup, "WebSocket upgrade failed",
                               std::string("error: WebSocket upgrade failed: ") + error.what());
        }
        if (!handler) return send(errorResponse("permission-denied", "The socket was refused."), false);
        auto socket = std::make_shared<WebSocketConnection<Stream>>(std::move(stream_), std::move(handler),
                                                                    limits_.maxWebSocketMessageBytes,
                                                                    limits_.maxWebSocketQueuedBytes, std::move(slot_));
        socket->accept(parser_->release());
    }

    void send(HttpResponse response, bool keepAlive) {
        auto reply = std::make_shared<http::response<http::string_body>>(static_cast<http::status>(response.status), version_);
        reply->set(http::field::server, "velmorant-cloud");
        reply->set(http::field::content_type, response.contentType);
        reply->set(http::field::cache_control, "no-store");
        reply->keep_alive(keepAlive);
        reply->body() = std::move(response.body);
        reply->prepare_payload();
        beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(limits_.idleSeconds));
        http::async_write(stream_, *reply, [self = this->shared_from_this(), reply, keepAlive](beast::error_code error, std::size_t) {
            if (error || !keepAlive) return self->close();
            self->read();
        });
    }

    void close() {
        beast::error_code ignored;
        if constexpr (std::is_same_v<Stream, beast::ssl_stream<beast::tcp_stream>>) {
            beast::get_lowest_layer(stream_).socket().shutdown(tcp::socket::shutdown_both, ignored);
        } else {
            stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        }
    }

    Stream stream_;
    std::string remote_;
    ListenerLimits limits_;
    Dispatcher dispatcher_;
    WebSocketRouter webSockets_;
    std::shared_ptr<void> slot_;  // this connection's place in the listener's counts
    bool admitted_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    bool keepAlive_ = false;
    unsigned version_ = 11;
};

// Connections answered 503 at a time, from one address and in all; beyond, they are dropped unanswered.
constexpr std::size_t kRefusalsPerAddress = 4;
constexpr std::size_t kRefusals = 64;

}  // namespace

std::shared_ptr<void> ConnectionCounts::admit(const std::string& address) {
    const auto found = byAddress_.find(address);
    const std::size_t fromAddress = found == byAddress_.end() ? 0 : found->second;
    if (open_ >= total_ || fromAddress >= perAddress_) return nullptr;
    ++open_;
    ++byAddress_[address];
    class Slot {
    public:
        Slot(std::shared_ptr<ConnectionCounts> counts, std::string address)
            : counts_(std::move(counts)), address_(std::move(address)) {}
        Slot(const Slot&) = delete;
        Slot& operator=(const Slot&) = delete;
        ~Slot() { counts_->release(address_); }

    private:
        std::shared_ptr<ConnectionCounts> counts_;
        std::string address_;
    };
    return std::make_shared<Slot>(shared_from_this(), address);
}

void ConnectionCounts::release(const std::string& address) {
    --open_;
    const auto found = byAddress_.find(address);
    if (found != byAddress_.end() && --found->second == 0) byAddress_.erase(found);
}

HttpListener::HttpListener(boost::asio::io_context& io, const tcp::endpoint& endpoint,
                           std::shared_ptr<boost::asio::ssl::context> tls, ListenerLimits limits, Dispatcher dispatcher,
                           WebSocketRouter webSockets)
    : io_(io),
      acceptor_(io),
      tls_(std::move(tls)),
      limits_(limits),
      dispatcher_(std::move(dispatcher)),
      webSockets_(std::move(webSockets)),
      counts_(std::make_shared<ConnectionCounts>(limits_.maxConnectionsPerAddress, limits_.maxConnections)),
      refusals_(std::make_shared<ConnectionCounts>(kRefusalsPerAddress, kRefusals)) {
    acceptor_.open(endpoint.protocol());
    acceptor_.set_option(boost::asio::socket_base::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen(boost::asio::socket_base::max_listen_connections);
}

void HttpListener::start() {
    accept();
}

void HttpListener::stop() {
    beast::error_code ignored;
    acceptor_.close(ignored);
}

void HttpListener::accept() {
    acceptor_.async_accept(io_, [self = shared_from_this()](beast::error_code error, tcp::socket socket) {
        if (error == boost::asio::error::operation_aborted || !self->acceptor_.is_open()) return;
        if (!error) {
            beast::error_code ignored;
            const auto remote = socket.remote_endpoint(ignored);
            const std::string address = ignored ? std::string("unknown") : remote.address().to_string();
            // One person may hold a whole IPv6 /64: connections count by address group.
            const std::string group = addressGroupOf(address);
            std::shared_ptr<void> slot = self->counts_->admit(group);
            const bool admitted = slot != nullptr;
            // Over a limit: answered 503 while few such answers are under way, dropped unanswered beyond.
            if (!admitted) slot = self->refusals_->admit(group);
            if (!admitted)
                refusalLog().write(group, "too many open connections",
                                   "refusing a connection from " + address + ": too many open connections");
            if (!slot) return self->accept();
            if (self->tls_) {
                std::make_shared<Connection<beast::ssl_stream<beast::tcp_stream>>>(
                    beast::ssl_stream<beast::tcp_stream>(beast::tcp_stream(std::move(socket)), *self->tls_), address,
                    self->limits_, self->dispatcher_, self->webSockets_, std::move(slot), admitted)
                    ->start();
            } else {
                std::make_shared<Connection<beast::tcp_stream>>(beast::tcp_stream(std::move(socket)), address, self->limits_,
                                                                self->dispatcher_, self->webSockets_, std::move(slot), admitted)
                    ->start();
            }
        }
        self->accept();
    });
}

}  // namespace velmorant::server
