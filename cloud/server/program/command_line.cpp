#include "program/command_line.h"

#include <charconv>

namespace velmorant::server {
namespace {

// "HOST:PORT", "[V6]:PORT"; false when it is neither.
bool parseListen(const std::string& text, std::string& host, unsigned short& port) {
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
    host = text.substr(0, colon);
    if (host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    unsigned value = 0;
    const char* begin = text.data() + colon + 1;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end || value > 65535) return false;
    port = static_cast<unsigned short>(value);
    return !host.empty();
}

}  // namespace

std::string usageText() {
    return "usage: velmorant-cloud [--data DIR] [--listen HOST:PORT] [--tls-cert FILE --tls-key FILE] [--project ID]\n"
           "  --data DIR          data folder: database, signing key, mail outbox (default ./velmorant-cloud-data)\n"
           "  --listen HOST:PORT  address to serve (default 127.0.0.1:8080; TLS is required off loopback)\n"
           "  --tls-cert FILE     PEM certificate chain\n"
           "  --tls-key FILE      PEM private key\n"
           "  --project ID        project id named in ID tokens (default velmorant)\n"
           "  --retry-set-aside   queue the server duties set aside after failing once more, then serve\n"
           "\n"
           "A server duty that keeps failing is set aside: the log names it with its reason\n"
           "(\"server duty ... set aside\"). To list the entries set aside, with the service stopped or not:\n"
           "  sqlite3 DIR/velmorant-store.sqlite3 \\\n"
           "    \"SELECT path FROM documents WHERE parent = 'serverDuties/triggers/failed'\"\n";
}

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    CommandLine line;
    line.config.dataFolder = "velmorant-cloud-data";
    line.config.port = 8080;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (name == "--help" || name == "-h") {
            line.showHelp = true;
            continue;
        }
        if (name == "--retry-set-aside") {
            line.config.retrySetAside = true;
            continue;
        }
        if (i + 1 >= arguments.size()) {
            line.error = name.rfind("--", 0) == 0 ? name + " needs a value" : "unknown argument " + name;
            return line;
        }
        const std::string& value = arguments[++i];
        if (name == "--data") {
            line.config.dataFolder = value;
        } else if (name == "--listen") {
            if (!parseListen(value, line.config.listenHost, line.config.port)) {
                line.error = "--listen takes HOST:PORT, not " + value;
                return line;
            }
        } else if (name == "--tls-cert") {
            line.config.tlsCertificate = value;
        } else if (name == "--tls-key") {
            line.config.tlsKey = value;
        } else if (name == "--project") {
            line.config.projectId = value;
        } else {
            line.error = "unknown argument " + name;
            return line;
        }
    }
    if (line.config.projectId.empty()) line.error = "--project needs a value";
    return line;
}

}  // namespace velmorant::server
