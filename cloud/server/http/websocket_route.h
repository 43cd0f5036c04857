#pragma once
// WebSocket endpoints: a route makes a handler for each accepted upgrade. Messages are text,
// limited in size while they are read (a larger one closes the socket with 1009).

#include "http/http_types.h"

#include <memory>
#include <string>

namespace velmorant::server {

// The server's side of one open socket. Used on the I/O thread.
class WebSocketChannel {
public:
    virtual ~WebSocketChannel() = default;
    // Queued and sent in order; `heldUntilWritten` (if any) is let go once the frame has been
    // written to the socket or dropped.
    virtual void send(std::string text, std::shared_ptr<void> heldUntilWritten = nullptr) = 0;
    virtual void close(int code, std::string reason) = 0;
    // The socket's peer has signed in: its messages may from now on use the part of the in-flight
    // budget anonymous messages cannot take.
    virtual void trustMessages() {}
};

class WebSocketHandler {
public:
    virtual ~WebSocketHandler() = default;
    virtual void onOpen(std::shared_ptr<WebSocketChannel> channel) = 0;
    virtual void onMessage(const std::string& text) = 0;
    // Once, when the socket has ended for any reason.
    virtual void onClose() = 0;
};

// Makes the handler for an upgrade request to the route's path; none refuses it (403).
using WebSocketRoute = std::function<std::shared_ptr<WebSocketHandler>(const HttpRequest& upgrade)>;

}  // namespace velmorant::server
