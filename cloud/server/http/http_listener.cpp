#include "http/http_listener.h"

#include "util/log.h"

#include <boost/asio/strand.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <boost/beast/ssl.hpp>

#include <chrono>
#include <optional>

namespace velmorant::server {
namespace {

namespace beast = boost::beast;
namespace http = beast::http;
using tcp = boost::asio::ip::tcp;

// One connection. `Stream` is a plain TCP stream or a TLS stream over one.
template <typename Stream>
class Connection : public std::enable_shared_from_this<Connection<Stream>> {
public:
    Connection(Stream stream, std::string remoteAddress, ListenerLimits limits, Dispatcher dispatcher)
        : stream_(std::move(stream)), remote_(std::move(remoteAddress)), limits_(limits), dispatcher_(std::move(dispatcher)) {}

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
        parser_->body_limit(limits_.maxBodyBytes);
        parser_->header_limit(static_cast<std::uint32_t>(limits_.maxHeaderBytes));
        beast::get_lowest_layer(stream_).expires_after(std::chrono::seconds(limits_.idleSeconds));
        http::async_read(stream_, buffer_, *parser_, [self = this->shared_from_this()](beast::error_code error, std::size_t) {
            self->onRead(error);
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

        const auto& message = parser_->get();
        HttpRequest request;
        request.method = std::string(message.method_string());
        const std::string target(message.target());
        request.path = target.substr(0, target.find('?'));
        request.contentType = std::string(message[http::field::content_type]);
        request.authorization = std::string(message[http::field::authorization]);
        request.body = message.body();
        request.remoteAddress = remote_;
        keepAlive_ = message.keep_alive();
        version_ = message.version();

        auto self = this->shared_from_this();
        dispatcher_(request, [self](HttpResponse response) { self->send(std::move(response), self->keepAlive_); });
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
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    bool keepAlive_ = false;
    unsigned version_ = 11;
};

}  // namespace

HttpListener::HttpListener(boost::asio::io_context& io, const tcp::endpoint& endpoint,
                           std::shared_ptr<boost::asio::ssl::context> tls, ListenerLimits limits, Dispatcher dispatcher)
    : io_(io), acceptor_(io), tls_(std::move(tls)), limits_(limits), dispatcher_(std::move(dispatcher)) {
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
            if (self->tls_) {
                std::make_shared<Connection<beast::ssl_stream<beast::tcp_stream>>>(
                    beast::ssl_stream<beast::tcp_stream>(beast::tcp_stream(std::move(socket)), *self->tls_), address,
                    self->limits_, self->dispatcher_)
                    ->start();
            } else {
                std::make_shared<Connection<beast::tcp_stream>>(beast::tcp_stream(std::move(socket)), address, self->limits_,
                                                                self->dispatcher_)
                    ->start();
            }
        }
        self->accept();
    });
}

}  // namespace velmorant::server
