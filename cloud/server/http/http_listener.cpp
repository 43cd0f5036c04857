#include "http/http_listener.h"

#include "http/arriving_text_body.h"
#include "http/received_file.h"
#include "util/address_group.h"
#include "util/crypto.h"
#include "util/log.h"
#include "util/throttled_log.h"

#include <algorithm>
#include <array>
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

// The moment by which a body (or socket message) that began at `start` must have brought more
// than `received` bytes: the grace, then the minimum rate.
std::chrono::steady_clock::time_point bodyDeadline(const ListenerLimits& limits,
                                                   std::chrono::steady_clock::time_point start, std::size_t received) {
    const auto rate = std::max<std::size_t>(limits.bodyMinBytesPerSecond, 1);
    return start + std::chrono::seconds(limits.bodyGraceSeconds) +
           std::chrono::microseconds(
               static_cast<std::int64_t>(received / rate * 1'000'000 + received % rate * 1'000'000 / rate));
}

HttpResponse busyResponse() {
    HttpResponse response =
        errorResponse("unavailable", "The service is receiving too much at once; try again shortly.");
    response.retryAfterSeconds = 5;
    return response;
}

// Bytes a refused body is read (and dropped) before its connection closes: a client that sends its
// body before reading the answer then reads the refusal instead of a reset connection.
constexpr std::size_t kDrainBytes = 16 << 20;

// Where refused bodies are read into and dropped; one per I/O thread, since nothing in it is kept.
boost::asio::mutable_buffer discardBuffer() {
    thread_local std::array<char, 16 << 10> bytes;
    return boost::asio::buffer(bytes);
}

// One open WebSocket over `Stream`.
template <typename Stream>
class WebSocketConnection final : public WebSocketChannel,
                                  public std::enable_shared_from_this<WebSocketConnection<Stream>> {
public:
    WebSocketConnection(Stream stream, std::shared_ptr<WebSocketHandler> handler,
                        std::shared_ptr<const HttpListener::Shared> shared, std::unique_ptr<InFlightBudget::Hold> hold,
                        std::shared_ptr<void> slot)
        : socket_(std::move(stream)),
          handler_(std::move(handler)),
          shared_(std::move(shared)),
          hold_(std::move(hold)),
          slot_(std::move(slot)),
          cutTimer_(socket_.get_executor()),
          messageTimer_(socket_.get_executor()) {
        beast::get_lowest_layer(socket_).expires_never();
        socket_.set_option(websocket::stream_base::timeout::suggested(beast::role_type::server));
        socket_.read_message_max(shared_->limits.maxWebSocketMessageBytes);
        // One frame per message: a text split into frames may cut a UTF-8 sequence in two, and a
        // client that checks each frame's text (Qt's does) then drops the connection.
        socket_.auto_fragment(false);
    }

    template <typename Body>
    void accept(http::request<Body> upgrade) {
        auto request = std::make_shared<http::request<Body>>(std::move(upgrade));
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
        if (outbox_.size() > 1 && waiting + text.size() > shared_->limits.maxWebSocketQueuedBytes) return fallBehind();
        queuedBytes_ += text.size();
        outbox_.push_back({std::move(text), std::move(heldUntilWritten)});
        if (outbox_.size() == 1) writeNext();
    }

    void trustMessages() override { hold_->trust(); }

    void close(int code, std::string reason) override {
        if (ended_ || closing_) return;
        closing_ = true;
        socket_.async_close(websocket::close_reason(static_cast<websocket::close_code>(code), reason),
                            [self = this->shared_from_this()](beast::error_code) { self->finish(); });
    }

private:
    // A message is read piece by piece: each piece counts in the in-flight budget as it arrives,
    // and a message begun must go on arriving at the minimum rate.
    void read() {
        socket_.async_read_some(
            buffer_, kReadPiece, [self = this->shared_from_this()](beast::error_code error, std::size_t bytes) {
                // A message over the limit ends here: the stream has already closed with 1009.
                if (error) return self->finish();
                if (self->ended_) return;
                if (!self->holdPiece(bytes))
                    return self->close(static_cast<int>(websocket::close_code::try_again_later), "the service is busy");
                if (!self->socket_.is_message_done()) return self->awaitRestOfMessage();
                self->messageTimer_.cancel();
                self->messageStarted_ = false;
                const std::string text = beast::buffers_to_string(self->buffer_.data());
                self->buffer_.consume(self->buffer_.size());
                self->hold_->clear();
                if (self->signingIn_) {
                    self->signingIn_ = false;
                    self->hold_->distrust();  // the handler trusts the socket once its peer has signed in
                }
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

    // Counts a piece of the message being read. Past the anonymous part, a small message from a
    // socket not yet signed in may still come in the room kept for signed-in users: it may carry the
    // ID token that signs the socket in. Each socket holds at most kSignInMessageBytes that way.
    bool holdPiece(std::size_t bytes) {
        if (hold_->grow(bytes)) return true;
        if (hold_->trusted() || buffer_.size() > kSignInMessageBytes) return false;
        hold_->trust();
        signingIn_ = true;
        return hold_->grow(bytes);
    }

    void awaitRestOfMessage() {
        if (!messageStarted_) {
            messageStarted_ = true;
            messageStart_ = std::chrono::steady_clock::now();
        }
        messageTimer_.expires_at(bodyDeadline(shared_->limits, messageStart_, buffer_.size()));
        messageTimer_.async_wait([self = this->shared_from_this()](beast::error_code error) {
            // A wait that ran out as the message ended, or as its deadline moved, cuts nothing.
            if (error || self->ended_ || !self->messageStarted_ ||
                std::chrono::steady_clock::now() < self->messageTimer_.expiry())
                return;
            refusalLog().write(peerGroupOf(self->socket_), "stalled WebSocket message",
                               "closing a WebSocket whose message stalled");
            beast::get_lowest_layer(self->socket_).close();
        });
        read();
    }

    void writeNext() {
        socket_.text(true);
        socket_.async_write(boost::asio::buffer(outbox_.front().text),
                            [self = this->shared_from_this()](beast::error_code error, std::size_t) {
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
        messageTimer_.cancel();
        hold_->clear();
        slot_.reset();
        // The handler may hold this channel: letting it go here breaks the cycle.
        std::shared_ptr<WebSocketHandler> handler = std::move(handler_);
        handler->onClose();
    }

    static constexpr std::size_t kReadPiece = 64 << 10;
    // A message that signs a socket in (an ID token, about 1 KiB) fits with room to spare.
    static constexpr std::size_t kSignInMessageBytes = 16 << 10;

    websocket::stream<Stream> socket_;
    std::shared_ptr<WebSocketHandler> handler_;
    std::shared_ptr<const HttpListener::Shared> shared_;
    std::unique_ptr<InFlightBudget::Hold> hold_;  // the message being read
    beast::flat_buffer buffer_;
    struct Frame {
        std::string text;
        std::shared_ptr<void> hold;  // let go with the frame
    };
    std::deque<Frame> outbox_;
    std::size_t queuedBytes_ = 0;
    std::shared_ptr<void> slot_;  // this connection's place in the listener's counts
    boost::asio::steady_timer cutTimer_;
    boost::asio::steady_timer messageTimer_;
    std::chrono::steady_clock::time_point messageStart_;
    bool messageStarted_ = false;
    bool signingIn_ = false;  // the message being read came in the room kept for signed-in users
    bool closing_ = false;
    bool ended_ = false;
};

// One connection. `Stream` is a plain TCP stream or a TLS stream over one.
template <typename Stream>
class Connection : public std::enable_shared_from_this<Connection<Stream>> {
public:
    // A connection not `admitted` is over a limit: it reads one request head and answers 503.
    Connection(Stream stream, std::string remoteAddress, std::shared_ptr<const HttpListener::Shared> shared,
               std::shared_ptr<void> slot, bool admitted)
        : stream_(std::move(stream)),
          remote_(std::move(remoteAddress)),
          group_(addressGroupOf(remote_)),
          shared_(std::move(shared)),
          limits_(shared_->limits),
          slot_(std::move(slot)),
          admitted_(admitted) {}

    void start() {
        if constexpr (kTls) {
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
    static constexpr bool kTls = std::is_same_v<Stream, beast::ssl_stream<beast::tcp_stream>>;

    void read() {
        parser_.emplace();
        fileParser_.reset();
        hold_.reset();
        parser_->body_limit(std::max(limits_.maxBodyBytes, limits_.maxUploadBytes));
        parser_->header_limit(static_cast<std::uint32_t>(limits_.maxHeaderBytes));
        beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(limits_.idleSeconds));
        // The head first: what may follow depends on the target and, for uploads, on the route.
        http::async_read_header(
            stream_, buffer_, *parser_, [self = this->shared_from_this()](beast::error_code error, std::size_t) {
                if (error) return self->onReadFailed(error);
                if (!self->admitted_)
                    return self->send(errorResponse("unavailable", "Too many open connections; try again later."),
                                      false);
                self->onHead();
            });
    }

    void onHead() {
        auto& message = parser_->get();
        const std::string_view target(message.target().data(), message.target().size());
        const std::size_t question = target.find('?');
        head_ = HttpRequest{};
        head_.method = std::string(message.method_string());
        head_.path = std::string(target.substr(0, question));
        if (question != std::string_view::npos) head_.query = std::string(target.substr(question + 1));
        head_.contentType = std::string(message[http::field::content_type]);
        head_.authorization = std::string(message[http::field::authorization]);
        head_.origin = std::string(message[http::field::origin]);
        head_.remoteAddress = remote_;
        head_.addressGroup = group_;
        keepAlive_ = message.keep_alive();
        version_ = message.version();

        std::optional<std::uint64_t> declared;
        if (const auto length = parser_->content_length()) declared = *length;
        const bool upload = !limits_.uploadPathPrefix.empty() && target.starts_with(limits_.uploadPathPrefix);
        if (declared && *declared > (upload ? limits_.maxUploadBytes : limits_.maxBodyBytes))
            return onReadFailed(http::error::body_limit);
        BodyAdmission admission;
        if (upload && shared_->admitUploads) admission = shared_->admitUploads(head_, declared);
        if (admission.refusal) return refuse(std::move(*admission.refusal));
        const std::size_t limit = admission.streamToFile ? limits_.maxUploadBytes : limits_.maxBodyBytes;
        if (declared && *declared > limit) return onReadFailed(http::error::body_limit);

        // Nothing is held for a head: the body counts as it arrives, so heads cannot take the room.
        if (!parser_->is_done())
            hold_ = shared_->budget->hold(group_, admission.accountUid, !admission.accountUid.empty());
        bodyStart_ = std::chrono::steady_clock::now();
        received_ = 0;
        if (!admission.streamToFile) {
            parser_->body_limit(limit);  // what a chunked body may still bring
            return readBody(*parser_);
        }
        fileParser_.emplace(std::move(*parser_));
        fileParser_->body_limit(limit);
        receiving_ = std::make_shared<ReceivedFile>(limits_.receiveFolder / ("upload-" + randomToken(12)));
        beast::error_code error;
        fileParser_->get().body().open(receiving_->path().c_str(), beast::file_mode::write_new, error);
        if (error) {
            logError("cannot make a file to receive an upload in " + limits_.receiveFolder.string() + ": " +
                     error.message());
            return refuse(errorResponse("internal", "The upload could not be received."));
        }
        readBody(*fileParser_);
    }

    // Reads the body piece by piece, each piece within the deadline the minimum rate sets.
    template <typename Parser>
    void readBody(Parser& parser) {
        if (parser.is_done()) return onBody();
        beast::get_lowest_layer(stream_).expires_at(bodyDeadline(limits_, bodyStart_, received_));
        http::async_read_some(
            stream_, buffer_, parser,
            [self = this->shared_from_this(), &parser](beast::error_code error, std::size_t bytes) {
                if (error) return self->onReadFailed(error);
                self->received_ += bytes;
                if (!self->holdArrived(bytes)) {
                    refusalLog().write(self->group_, "bytes in flight",
                                       "refusing a request body from " + self->remote_ + ": too many bytes in flight");
                    return self->refuse(busyResponse());
                }
                // A body that is coming is read in large pieces (the buffer left by the head holds
                // less than 1 KiB); one that is not holds no more than that.
                if (self->buffer_.capacity() < kBodyReadPiece) self->buffer_.reserve(kBodyReadPiece);
                self->readBody(parser);
            });
    }

    // Counts bytes of the body that just arrived; past the anonymous part, a body from a signed-in
    // user (or one signing in) goes on in the room kept for them.
    bool holdArrived(std::size_t bytes) {
        if (hold_->grow(bytes)) return true;
        if (hold_->trusted() || !shared_->trustBodies || !shared_->trustBodies(head_)) return false;
        hold_->trust();
        return hold_->grow(bytes);
    }

    static constexpr std::size_t kBodyReadPiece = 64 << 10;

    void onReadFailed(beast::error_code error) {
        if (error == http::error::end_of_stream || error == beast::error::timeout ||
            error == boost::asio::error::operation_aborted || error == boost::asio::error::connection_reset ||
            error == boost::asio::error::eof)
            return close();
        // Refused from its declared length (or once a chunked body passes the limit): the rest is never kept.
        if (error == http::error::body_limit)
            return refuse(errorResponse("invalid-argument", "The request body is too large.", nullptr, 413));
        if (error == http::error::header_limit)
            return refuse(errorResponse("invalid-argument", "The request headers are too large.", nullptr, 431));
        refuse(errorResponse("invalid-argument", "The request is not valid HTTP."));
    }

    void onBody() {
        HttpRequest request = std::move(head_);
        if (fileParser_) {
            auto& file = fileParser_->get().body().file();
            beast::error_code error;
            receiving_->setSize(static_cast<std::int64_t>(file.size(error)));
            file.close(error);
            if (error) {
                logError("cannot finish receiving an upload: " + error.message());
                return refuse(errorResponse("internal", "The upload could not be received."));
            }
            request.bodyFile = std::move(receiving_);
        } else {
            request.body = std::move(parser_->get().body());  // a copy would cost the I/O thread
        }
        hold_.reset();  // received: no longer in flight
        if (!fileParser_ && websocket::is_upgrade(parser_->get())) return upgrade(request);
        auto self = this->shared_from_this();
        shared_->dispatcher(request,
                            [self](HttpResponse response) { self->send(std::move(response), self->keepAlive_); });
    }

    void upgrade(const HttpRequest& request) {
        const auto& origins = limits_.allowedOrigins;
        if (!request.origin.empty() && std::find(origins.begin(), origins.end(), request.origin) == origins.end())
            return send(errorResponse("permission-denied", "The socket was refused for its origin."), false);
        const WebSocketRoute* route = shared_->webSockets ? shared_->webSockets(request.path) : nullptr;
        if (!route) return send(errorResponse("not-found", "No such route."), false);
        std::shared_ptr<WebSocketHandler> handler;
        try {
            handler = (*route)(request);
        } catch (const std::exception& error) {
            refusalLog().write(request.addressGroup, "WebSocket upgrade failed",
                               std::string("error: WebSocket upgrade failed: ") + error.what());
        }
        if (!handler) return send(errorResponse("permission-denied", "The socket was refused."), false);
        auto hold = shared_->budget->hold(group_, {}, false);
        auto socket = std::make_shared<WebSocketConnection<Stream>>(std::move(stream_), std::move(handler), shared_,
                                                                    std::move(hold), std::move(slot_));
        socket->accept(parser_->release());
    }

    // Answers and closes, reading (and dropping) what the client still sends of its body first.
    void refuse(HttpResponse response) {
        draining_ = true;
        send(std::move(response), false);
    }

    void send(HttpResponse response, bool keepAlive) {
        auto reply =
            std::make_shared<http::response<http::string_body>>(static_cast<http::status>(response.status), version_);
        reply->set(http::field::server, "velmorant-cloud");
        reply->set(http::field::content_type, response.contentType);
        reply->set(http::field::cache_control, "no-store");
        if (response.retryAfterSeconds > 0)
            reply->set(http::field::retry_after, std::to_string(response.retryAfterSeconds));
        reply->keep_alive(keepAlive);
        reply->body() = std::move(response.body);
        reply->prepare_payload();
        beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(limits_.idleSeconds));
        http::async_write(stream_, *reply,
                          [self = this->shared_from_this(), reply, keepAlive](beast::error_code error, std::size_t) {
                              if (error) return self->close();
                              if (keepAlive) return self->read();
                              if (!self->draining_) return self->close();
                              if constexpr (!kTls) {
                                  beast::error_code ignored;
                                  self->stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
                              }
                              self->hold_.reset();
                              self->bodyStart_ = std::chrono::steady_clock::now();
                              self->received_ = 0;
                              self->drain();
                          });
    }

    void drain() {
        if (received_ >= kDrainBytes) return close();
        beast::get_lowest_layer(stream_).expires_at(bodyDeadline(limits_, bodyStart_, received_));
        stream_.async_read_some(discardBuffer(),
                                [self = this->shared_from_this()](beast::error_code error, std::size_t bytes) {
                                    if (error) return self->close();
                                    self->received_ += bytes;
                                    self->drain();
                                });
    }

    void close() {
        beast::error_code ignored;
        if constexpr (kTls) {
            beast::get_lowest_layer(stream_).socket().shutdown(tcp::socket::shutdown_both, ignored);
        } else {
            stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        }
    }

    Stream stream_;
    std::string remote_;
    std::string group_;
    std::shared_ptr<const HttpListener::Shared> shared_;
    const ListenerLimits& limits_;
    std::shared_ptr<void> slot_;  // this connection's place in the listener's counts
    bool admitted_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<ArrivingTextBody>> parser_;
    std::optional<http::request_parser<http::file_body>> fileParser_;
    std::shared_ptr<ReceivedFile> receiving_;  // the file an upload's body is written to
    HttpRequest head_;
    std::unique_ptr<InFlightBudget::Hold> hold_;  // the body being received
    std::chrono::steady_clock::time_point bodyStart_;
    std::size_t received_ = 0;
    bool draining_ = false;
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
                           WebSocketRouter webSockets, BodyAdmitter admitUploads, TrustCheck trustBodies)
    : io_(io),
      acceptor_(io),
      tls_(std::move(tls)),
      shared_(std::make_shared<const Shared>(Shared{limits, std::move(dispatcher), std::move(webSockets),
                                                    std::move(admitUploads), std::move(trustBodies),
                                                    std::make_shared<InFlightBudget>(limits.inFlight)})),
      counts_(std::make_shared<ConnectionCounts>(limits.maxConnectionsPerAddress, limits.maxConnections)),
      refusals_(std::make_shared<ConnectionCounts>(kRefusalsPerAddress, kRefusals)) {
    acceptor_.open(endpoint.protocol());
    acceptor_.set_option(boost::asio::socket_base::reuse_address(true));
    acceptor_.bind(endpoint);
    acceptor_.listen(boost::asio::socket_base::max_listen_connections);
}

void HttpListener::start() { accept(); }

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
                    self->shared_, std::move(slot), admitted)
                    ->start();
            } else {
                std::make_shared<Connection<beast::tcp_stream>>(beast::tcp_stream(std::move(socket)), address,
                                                                self->shared_, std::move(slot), admitted)
                    ->start();
            }
        }
        self->accept();
    });
}

}  // namespace velmorant::server
