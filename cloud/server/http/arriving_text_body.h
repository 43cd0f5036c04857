#pragma once
// A request body read into memory as text that grows as its bytes arrive. The network library's
// own text body reserves a declared length before any of it comes, so heads that declare large
// bodies and send little would hold that memory; this one reserves nothing up front (the
// listener refuses a declared length past its bound on the head, and counts bytes as they come).

#include <boost/asio/buffer.hpp>
#include <boost/beast/http/error.hpp>
#include <boost/beast/http/message.hpp>
#include <boost/beast/http/string_body.hpp>
#include <boost/optional.hpp>

#include <cstdint>
#include <string>

namespace velmorant::server {

struct ArrivingTextBody {
    using value_type = std::string;

    static std::uint64_t size(const value_type& body) { return body.size(); }

    class reader {
    public:
        template <bool isRequest, class Fields>
        reader(boost::beast::http::header<isRequest, Fields>&, value_type& body) : body_(body) {}

        void init(const boost::optional<std::uint64_t>&, boost::beast::error_code& error) { error = {}; }

        template <class ConstBufferSequence>
        std::size_t put(const ConstBufferSequence& buffers, boost::beast::error_code& error) {
            const std::size_t extra = boost::asio::buffer_size(buffers);
            if (extra > body_.max_size() - body_.size()) {
                error = boost::beast::http::error::buffer_overflow;
                return 0;
            }
            for (auto it = boost::asio::buffer_sequence_begin(buffers); it != boost::asio::buffer_sequence_end(buffers);
                 ++it) {
                const boost::asio::const_buffer piece(*it);
                body_.append(static_cast<const char*>(piece.data()), piece.size());
            }
            error = {};
            return extra;
        }

        void finish(boost::beast::error_code& error) { error = {}; }

    private:
        value_type& body_;
    };

    // Not sent by this service; what the network library's text body writes.
    using writer = boost::beast::http::string_body::writer;
};

}  // namespace velmorant::server
