/*
 * Turns the program's arguments into a ServerConfig, and builds the help text from the same table
 * of bounds, so each bound option is both parsed and documented from one entry. parseCommandLine
 * walks the arguments in order. It takes --help, -h and --retry-set-aside on their own, and every
 * other name with the argument after it as its value. It stops at the first error, which it leaves
 * in CommandLine::error together with the config as parsed so far. Bound values are given in the
 * option's unit and stored multiplied by its scale; usageText divides a default ServerConfig's
 * fields by that scale to show the defaults.
 */
#include "program/command_line.h"

#include <algorithm>
#include <charconv>
#include <functional>
#include <limits>

namespace velmorant::server {
namespace {

// "HOST:PORT", "[V6]:PORT"; false when it is neither.
bool parseListen(const std::string& text, std::string& host, unsigned short& port) {
    // Splitting at the last colon lets a bracketed IPv6 address keep its own colons: "[::1]:8080"
    // gives host "[::1]" and port text "8080". No colon, an empty host before it or an empty port
    // after it is refused.
    const auto colon = text.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == text.size()) return false;
    host = text.substr(0, colon);
    // Brackets come off only when both are present, so "[::1]" becomes "::1"; "[]:80" leaves an
    // empty host, which the last line refuses. The caller's host is written even when false is
    // returned.
    if (host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    unsigned value = 0;
    const char* begin = text.data() + colon + 1;
    const char* end = text.data() + text.size();
    // All of the remaining text must be digits: "80x" stops early and fails, and a value above
    // 65535 is refused before the narrowing cast.
    const auto [stop, error] = std::from_chars(begin, end, value);
    if (error != std::errc() || stop != end || value > 65535) return false;
    port = static_cast<unsigned short>(value);
    return !host.empty();
}

// A numeric field of the configuration, read and written as a 64-bit number.
struct BoundField {
    // get widens the member to 64 bits for usageText; set casts the value back to the member's own
    // type.
    std::function<std::int64_t(const ServerConfig&)> get;
    std::function<void(ServerConfig&, std::int64_t)> set;
};

// The lambdas capture the member pointer, so one BoundField reads and writes the same field of
// whichever config it is handed.
template <typename Number>
BoundField fieldOf(Number ServerConfig::*member) {
    return {[member](const ServerConfig& config) { return static_cast<std::int64_t>(config.*member); },
            [member](ServerConfig& config, std::int64_t value) { config.*member = static_cast<Number>(value); }};
}

// The bounds an operator may change, each a whole number of `unit`s.
struct BoundOption {
    const char* name;
    const char* unit;    // as --help shows it
    // The stored value is the given number times scale: --in-flight-mib 64 stores 64 × 1048576 =
    // 67108864, and --refusal-log-seconds 5 stores 5000000 microseconds.
    std::int64_t scale;  // bytes per unit, or 1
    const char* help;
    BoundField field;
};

const std::vector<BoundOption>& boundOptions() {
    // A function-local static, built once on first use. Its order is the order --help lists the
    // options, and names are matched exactly.
    static const std::vector<BoundOption> options{
        {"--listen-targets", "N", 1, "targets one listen socket holds",
         fieldOf(&ServerConfig::maxListenTargetsPerSocket)},
        {"--listen-socket-kib", "KIB", 1024, "query text one listen socket holds",
         fieldOf(&ServerConfig::maxListenQueryBytesPerSocket)},
        {"--listen-address-mib", "MIB", 1 << 20, "query text the listen sockets of one address hold together",
         fieldOf(&ServerConfig::maxListenQueryBytesPerAddress)},
        {"--listen-total-mib", "MIB", 1 << 20, "query text all listen sockets hold together",
         fieldOf(&ServerConfig::maxListenQueryBytes)},
        {"--uploads-per-day", "N", 1, "files one account uploads in a day",
         fieldOf(&ServerConfig::uploadsPerAccountPerDay)},
        {"--upload-mib-per-day", "MIB", 1 << 20, "bytes one account uploads in a day",
         fieldOf(&ServerConfig::uploadBytesPerAccountPerDay)},
        {"--min-free-disk-mib", "MIB", 1 << 20, "free disk space below which uploads and growing commits are refused",
         fieldOf(&ServerConfig::minFreeDiskBytes)},
        {"--duty-writes-per-second", "N", 1, "writes starting server duties one account makes a second",
         fieldOf(&ServerConfig::dutyWritesPerAccountPerSecond)},
        {"--duty-write-burst", "N", 1, "writes starting server duties one account makes at once",
         fieldOf(&ServerConfig::dutyWriteBurstPerAccount)},
        {"--writes-per-second", "N", 1, "documents one account's commits write a second",
         fieldOf(&ServerConfig::writesPerAccountPerSecond)},
        {"--write-burst", "N", 1, "documents one account's commits write at once",
         fieldOf(&ServerConfig::writeBurstPerAccount)},
        {"--written-kib-per-second", "KIB", 1024, "bytes of documents one account's commits write a second",
         fieldOf(&ServerConfig::writtenBytesPerAccountPerSecond)},
        {"--written-mib-burst", "MIB", 1 << 20, "bytes of documents one account's commits write at once",
         fieldOf(&ServerConfig::writtenBytesBurstPerAccount)},
        {"--disk-floor-retry-seconds", "S", 1, "wait a commit refused at the disk's floor is told",
         fieldOf(&ServerConfig::diskFloorRetryAfterSeconds)},
        {"--duty-turn-us", "US", 1, "time the duty runner takes before serving requests again",
         fieldOf(&ServerConfig::dutyTurnMicros)},
        {"--refusal-log-seconds", "S", 1'000'000, "one log line per address and kind of refusal in this time",
         fieldOf(&ServerConfig::refusalLogIntervalMicros)},
        {"--missing-index-shapes", "N", 1, "query shapes without an index that are remembered and logged",
         fieldOf(&ServerConfig::maxMissingIndexShapes)},
        {"--dealership-stored-gib", "GIB", std::int64_t(1) << 30, "documents and files one dealership stores",
         fieldOf(&ServerConfig::storedBytesPerDealership)},
        {"--account-stored-mib", "MIB", 1 << 20, "documents one account with no dealership stores",
         fieldOf(&ServerConfig::storedBytesPerAccount)},
        {"--body-min-kib-per-second", "KIB", 1024, "rate a request body or socket message must keep (else closed)",
         fieldOf(&ServerConfig::bodyMinBytesPerSecond)},
        {"--body-grace-seconds", "S", 1, "time a body or socket message has before that rate applies",
         fieldOf(&ServerConfig::bodyGraceSeconds)},
        {"--in-flight-mib", "MIB", 1 << 20, "bytes of bodies being received, in all (503 beyond)",
         fieldOf(&ServerConfig::maxInFlightBytes)},
        {"--in-flight-address-mib", "MIB", 1 << 20, "bytes of bodies being received from one address",
         fieldOf(&ServerConfig::maxInFlightBytesPerAddress)},
        {"--in-flight-account-mib", "MIB", 1 << 20, "bytes of bodies being received for one account",
         fieldOf(&ServerConfig::maxInFlightBytesPerAccount)},
        {"--in-flight-anonymous-mib", "MIB", 1 << 20, "bytes of bodies being received not from signed-in users",
         fieldOf(&ServerConfig::maxAnonymousInFlightBytes)},
        {"--listen-account-kib", "KIB", 1024, "query text the listen sockets of one account hold together",
         fieldOf(&ServerConfig::maxListenQueryBytesPerAccount)},
        {"--results-socket-mib", "MIB", 1 << 20, "query results one listen socket holds",
         fieldOf(&ServerConfig::maxListenResultBytesPerSocket)},
        {"--results-account-mib", "MIB", 1 << 20, "query results the listen sockets of one account hold",
         fieldOf(&ServerConfig::maxListenResultBytesPerAccount)},
        {"--results-address-mib", "MIB", 1 << 20, "query results the listen sockets of one address hold",
         fieldOf(&ServerConfig::maxListenResultBytesPerAddress)},
        {"--results-total-mib", "MIB", 1 << 20, "documents all live query results hold, each once",
         fieldOf(&ServerConfig::maxListenResultBytes)},
        {"--results-reserve-mib", "MIB", 1 << 20, "query results one account holds however full the service is",
         fieldOf(&ServerConfig::listenResultReservePerAccount)},
        {"--listen-shapes", "N", 1, "query shapes one account listens to on one collection",
         fieldOf(&ServerConfig::maxListenShapesPerAccountCollection)},
    };
    return options;
}

}  // namespace

std::string usageText() {
    std::string text =
        "usage: velmorant-cloud [--data DIR] [--listen HOST:PORT] [--tls-cert FILE --tls-key FILE] [--project ID]\n"
        "                       [--public-origin URL]... [--retry-set-aside] [bounds]\n"
        "  --data DIR                 data folder: database, signing key, mail outbox (default "
        "./velmorant-cloud-data)\n"
        "  --listen HOST:PORT         address to serve (default 127.0.0.1:8080; TLS is required off loopback)\n"
        "  --tls-cert FILE            PEM certificate chain\n"
        "  --tls-key FILE             PEM private key\n"
        "  --project ID               project id named in ID tokens (default velmorant)\n"
        "  --public-origin URL        an address clients reach the service by (https://cloud.example.com),\n"
        "                             once per address; photo addresses in records must name one of these,\n"
        "                             the listen address or localhost. Required when listening on 0.0.0.0 or ::\n"
        "  --retry-set-aside          queue the server duties set aside after failing once more, then serve\n"
        "bounds (what one account or socket may take; past one the request is refused as resource-exhausted,\n"
        "for now with Retry-After past a pace or the disk's floor):\n";
    // Defaults shown in help come from a default-constructed ServerConfig, divided by the scale
    // with integer division, so a default that is not a whole number of units is shown rounded
    // down.
    const ServerConfig defaults;
    for (const auto& option : boundOptions()) {
        // Pads name and unit to 29 columns so the help texts line up: "  --listen-targets N" is 20
        // characters and gets 9 spaces, while a head of 29 or more, such as "
        // --in-flight-address-mib MIB", gets a single space.
        const std::string head = std::string("  ") + option.name + " " + option.unit;
        text += head + std::string(head.size() < 29 ? 29 - head.size() : 1, ' ') + option.help + " (default " +
                std::to_string(option.field.get(defaults) / option.scale) + ")\n";
    }
    text +=
        "\n"
        "A server duty that keeps failing is set aside: the log names it with its reason\n"
        "(\"server duty ... set aside\"). To list the entries set aside, with the service stopped or not:\n"
        "  sqlite3 DIR/velmorant-store.sqlite3 \\\n"
        "    \"SELECT path FROM documents WHERE parent = 'serverDuties/triggers/failed'\"\n";
    return text;
}

CommandLine parseCommandLine(const std::vector<std::string>& arguments) {
    // The data folder and port are set before the loop, so a --data or --listen argument overrides
    // them.
    CommandLine line;
    line.config.dataFolder = "velmorant-cloud-data";
    line.config.port = 8080;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        // Help does not end parsing: later arguments are still read and may still set an error,
        // while main checks showHelp first.
        if (name == "--help" || name == "-h") {
            line.showHelp = true;
            continue;
        }
        if (name == "--retry-set-aside") {
            line.config.retrySetAside = true;
            continue;
        }
        // Every remaining name needs an argument after it. At the last position a name starting
        // with "--" is reported as needing a value; anything else is reported as unknown.
        if (i + 1 >= arguments.size()) {
            line.error = name.rfind("--", 0) == 0 ? name + " needs a value" : "unknown argument " + name;
            return line;
        }
        // The value is consumed before the name is checked, and a value that looks like an option
        // is still taken as a value: "--data --listen" sets the data folder to "--listen".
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
        } else if (name == "--public-origin") {
            // Each --public-origin adds one entry, in order, with duplicates kept; every other
            // option keeps only its last value.
            line.config.publicOrigins.push_back(value);
        } else if (const auto bound = std::find_if(boundOptions().begin(), boundOptions().end(),
                                                   [&](const BoundOption& o) { return name == o.name; });
                   bound != boundOptions().end()) {
            std::int64_t number = 0;
            const auto [stop, failure] = std::from_chars(value.data(), value.data() + value.size(), number);
            // Only a string made entirely of digits with a value above zero is taken; from_chars
            // accepts a leading "-", which the positive check then refuses. The upper bound
            // divides the maximum by scale instead of multiplying the number, so the check itself
            // cannot overflow: with a scale of 2^30 the largest count accepted is 8589934591.
            if (failure != std::errc() || stop != value.data() + value.size() || number <= 0 ||
                number > std::numeric_limits<std::int64_t>::max() / bound->scale) {
                line.error = name + " takes a positive whole number, not " + value;
                return line;
            }
            // The product fits in 64 bits by the check above; set then casts it to the member's
            // type.
            bound->field.set(line.config, number * bound->scale);
        } else {
            line.error = "unknown argument " + name;
            return line;
        }
    }
    // Checked after the loop, so an empty project id, for example from --project "", is an error
    // even though every argument parsed.
    if (line.config.projectId.empty()) line.error = "--project needs a value";
    return line;
}

}  // namespace velmorant::server
