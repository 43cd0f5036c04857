// What a staff shell's live results hold on the service. A dealership filled as a busy one is (open
// orders with line items, payments, diagnoses and photos; delivered orders; 200 vehicles; a
// conversation per order, the busiest with more messages than a thread shows; today's agenda and
// pending requests; open fault reports, assistance and link requests; a full alert inbox), written
// in the app's field shapes, the duties numbering the orders and opening their conversations as
// they do in service. Then the administrator and an advisor each open the real application (its
// pages, router and repositories over an in-process service) and visit every main page of the
// staff shell, an order, a vehicle and a conversation among them: after each page, the query
// results the service holds for that account (its listen share, each target's documents whole).
// With the argument "heavy", every text is as long as a person would make it at most (complaints,
// diagnoses, notes and messages of a page or more, 16 photos before and after, a long status history).
// Run it with QT_QPA_PLATFORM=offscreen (set when unset). Usage: staff_shell_bench [heavy]
#include "cloud_server.h"
#include "documents/listen_budget.h"
#include "features/dealership/data/dealership_repository.h"
#include "features/dealership/data/invite_service.h"
#include "support/journey_fixture.h"

#include <velmorant/store/resource_path.h>
#include <velmorant/store/value.h>
#include <velmorant/store/write.h>

#include <QDateTime>
#include <QGuiApplication>
#include <QTest>

#include <cstdio>
#include <string>
#include <vector>

using namespace velmorant;
using store::Array;
using store::Map;
using store::ResourcePath;
using store::Timestamp;
using store::Value;
using store::Write;

namespace {

// Order indices 0 to 129 are open orders in orders(); only these get a conversation collected in
// main, so there are 130 chats.
constexpr int kOpenOrders = 130;       // more than the board's 100
// Delivered orders take indices 130 to 289 and go on vehicle o % 8, so each of the first eight
// vehicles gets 20 of them.
constexpr int kDeliveredOrders = 160;  // the history a vehicle page lists
constexpr int kVehicles = 200;
// Only the first chat in the list (that of order 0, the newest open one) gets this many; every
// other chat gets kThreadMessages.
constexpr int kBusyThreadMessages = 120;  // more than a thread's 100
constexpr int kThreadMessages = 6;
// Counted per recipient: requestsAndAlerts writes this many for each uid it is given.
constexpr int kAlertsEach = 110;  // more than the inbox's 100

// Ids as the service makes them: 20 characters.
std::string idOf(const char* prefix, int n) {
    // Example: idOf("v", 7) is "v7" plus 18 'x' characters. When prefix and number already exceed
    // 20 characters the padding is zero and the id is left longer, not cut.
    std::string id = prefix + std::to_string(n);
    return id + std::string(20 - std::min<std::size_t>(id.size(), 20), 'x');
}

// The stored timestamp is in microseconds since the epoch, matching `now` and kMinute below.
Value at(std::int64_t micros) { return Value{Timestamp{micros}}; }

// How long the texts are, and how many photos and status changes an order has.
struct Sizes {
    // Text lengths are bytes of UTF-8, as prose() measures them. `photos` is the length of each
    // before and after list; `history` is the status-entry count of a delivered order.
    std::size_t complaint = 160, diagnosis = 300, note = 80, message = 120, description = 200;
    int photos = 4, history = 7;
};
constexpr Sizes kOrdinary;
// Positional in member order: complaint 1000, diagnosis 4000, note 500, message 1000, description
// 2000 bytes, 16 photos, 20 history entries.
constexpr Sizes kHeavy{1'000, 4'000, 500, 1'000, 2'000, 16, 20};

// Text of `length` characters, as a person writes it (words, not one letter repeated).
std::string prose(std::size_t length, int seed) {
    // Exactly 20 words, which the loop below relies on through `w % 20`; some are multi-byte in
    // UTF-8.
    static const char* words[] = {"ruido",   "al",  "frenar", "revisar", "balatas", "delanteras", "cambio",
                                  "aceite",  "y",   "filtro", "cliente", "reporta", "vibración",  "en",
                                  "volante", "sin", "fugas",  "motor",   "presión", "llantas"};
    std::string text;
    // Starts at word `seed % 20`, so different seeds give different openings, and appends words
    // with a trailing space until the text is at least `length` bytes.
    for (int w = seed; text.size() < length; ++w) text += std::string(words[w % 20]) + ' ';
    // Cutting at a byte count can split a multi-byte letter in two.
    text.resize(length);
    while (!text.empty() && (static_cast<unsigned char>(text.back()) & 0x80)) text.pop_back();  // a whole last letter
    return text;
}

// Builds the dealership's documents in the field shapes the app reads and commits them through the
// journey service in batches. Every method stamps times relative to the single `now` taken at
// construction.
class BusyDealership {
public:
    // photos_ is the photo address prefix built from the running service's base URL, so photo()
    // only appends the per-photo part.
    BusyDealership(testing::JourneyService& journey, Sizes sizes, std::string dealershipId, std::string admin,
                   std::string advisor, std::string mechanic)
        : journey_(journey),
          sizes_(sizes),
          photos_(journey.service().baseUrl().toStdString() + "/v0/b/default/o/dealerships%2F"),
          dealershipId_(std::move(dealershipId)),
          admin_(std::move(admin)),
          advisor_(std::move(advisor)),
          mechanic_(std::move(mechanic)) {}

    // Microseconds since the epoch, fixed once per instance so all written documents agree on the
    // same reference time.
    std::int64_t now = QDateTime::currentMSecsSinceEpoch() * 1000;
    // A minute in microseconds; a day is written as 1440 * kMinute throughout.
    static constexpr std::int64_t kMinute = 60'000'000;

    // Owners cycle through 150 ids, so indices n and n + 150 share the same owner uid.
    std::string ownerOf(int n) const { return idOf("u", n % 150); }
    std::string ownerNameOf(int n) const { return "María Fernanda Gutiérrez " + std::to_string(n % 150); }
    std::string vehicleLabelOf(int n) const { return "Toyota Corolla 2019 ABC-" + std::to_string(1000 + n); }

    // One vehicle document per index; vehicle v was updated v minutes ago, so v0 is the most
    // recent.
    void vehicles() {
        std::vector<Write> writes;
        for (int v = 0; v < kVehicles; ++v) {
            writes.push_back(Write::set(
                ResourcePath::parse("vehicles/" + idOf("v", v)),
                {{"dealershipId", dealershipId_},
                 {"vin", "3VWFE21C04M" + std::to_string(100000 + v)},
                 {"plate", "ABC-" + std::to_string(1000 + v)},
                 {"brand", "Toyota"},
                 {"model", "Corolla"},
                 {"year", std::int64_t{2019}},
                 {"type", "car"},
                 {"color", "Gris plata"},
                 {"linkStatus", "linked"},
                 {"ownerUid", ownerOf(v)},
                 {"ownerName", ownerNameOf(v)},
                 {"ownerPhone", "+52 55 1234 " + std::to_string(1000 + v)},
                 {"currentKm", std::int64_t{84'512 + v}},
                 {"currentKmAt", at(now - v * kMinute)},
                 {"purchaseDate", at(now - 3 * 365 * 1440 * kMinute)},
                 {"lastServiceAt", at(now - 30 * 1440 * kMinute)},
                 {"warranty", Map{{"until", at(now + 365 * 1440 * kMinute)}, {"kmLimit", std::int64_t{100'000}}}},
                 {"nextService", Map{{"km", std::int64_t{90'000}}, {"at", at(now + 90 * 1440 * kMinute)}}},
                 {"photos", Array{Value{photo("v", v, 0)}, Value{photo("v", v, 1)}}},
                 {"createdAt", at(now - 400 * 1440 * kMinute)},
                 {"updatedAt", at(now - v * kMinute)}}));
            // One write per vehicle, so this commits after every 20 vehicles.
            flush(writes, 20);
        }
        // Commits the remainder; with 200 vehicles and batches of 20 it is empty and flush returns
        // at once.
        flush(writes, 0);
    }

    // Open orders on vehicles of their own (the most recent first on the board), delivered ones
    // spread over the first eight vehicles; every order with its line items, the open ones quoted.
    void orders() {
        // The six open statuses, cycled by `o % 6` for the order's status and by `h % 6` for its
        // history.
        static const char* open[] = {"abierta", "diagnostico", "cotizada", "aprobada", "en_proceso", "lista"};
        std::vector<Write> writes;
        for (int o = 0; o < kOpenOrders + kDeliveredOrders; ++o) {
            const bool delivered = o >= kOpenOrders;
            // Each open order sits on the vehicle with its own index; delivered ones share
            // vehicles 0 to 7.
            const int vehicle = delivered ? o % 8 : o;
            const std::string status = delivered ? "entregada" : open[o % 6];
            // Open order o was updated 7 * o minutes ago, so o0 is the newest; delivered order o
            // was updated (o - 130 + 2) days ago, from 2 days for o130 to 161 days for o289.
            const std::int64_t updated = now - (delivered ? 1440 * kMinute * (o - kOpenOrders + 2) : o * 7 * kMinute);
            const std::string path = "serviceOrders/" + idOf("o", o);
            Array history;
            // Open orders get a history sized to their status position: with history 7, `(o % 6 +
            // 1) * 7 / 7` gives 1 to 6 entries; with 20, o % 6 == 5 gives 120 / 7 = 17 entries.
            const int changes = delivered ? sizes_.history : (o % 6 + 1) * sizes_.history / 7;
            for (int h = 0; h < changes; ++h)
                history.emplace_back(Map{{"status", delivered && h == changes - 1 ? "entregada" : open[h % 6]},
                                         {"at", at(updated - (changes - h) * 30 * kMinute)},
                                         {"byUid", advisor_}});
            Array before, after;
            for (int p = 0; p < sizes_.photos; ++p) before.emplace_back(photo("o", o, p));
            // Only delivered orders have after photos, numbered after the before ones so every
            // address within an order differs.
            if (delivered)
                for (int p = 0; p < sizes_.photos; ++p) after.emplace_back(photo("o", o, sizes_.photos + p));
            // Six line items of 901.0 each (2 at 450.5), the same totals the items below carry.
            const double subtotal = 6 * 901.0;
            Map order{{"dealershipId", dealershipId_},
                      {"vehicleId", idOf("v", vehicle)},
                      {"ownerUid", ownerOf(vehicle)},
                      {"ownerName", ownerNameOf(vehicle)},
                      {"vehicleLabel", vehicleLabelOf(vehicle)},
                      {"status", status},
                      {"advisorUid", advisor_},
                      {"mechanicUid", mechanic_},
                      {"kmIn", std::int64_t{84'512 + o}},
                      {"kmOut", delivered ? Value{std::int64_t{84'530 + o}} : Value{nullptr}},
                      {"complaint", prose(sizes_.complaint, o)},
                      {"diagnosis", o % 6 == 0 && !delivered ? Value{nullptr} : Value{prose(sizes_.diagnosis, o + 3)}},
                      {"estimate", Map{{"subtotal", subtotal},
                                       {"tax", subtotal * 0.16},
                                       {"total", subtotal * 1.16},
                                       {"currency", "MXN"}}},
                      {"approval", Map{{"status", o % 6 >= 3 || delivered ? "approved" : "pending"},
                                       {"at", o % 6 >= 3 || delivered ? at(updated - kMinute) : Value{nullptr}},
                                       {"byUid", o % 6 >= 3 || delivered ? Value{ownerOf(vehicle)} : Value{nullptr}}}},
                      {"paidTotal", delivered ? subtotal * 1.16 : 0.0},
                      {"photosBefore", std::move(before)},
                      {"photosAfter", std::move(after)},
                      {"statusHistory", std::move(history)},
                      {"promisedAt", at(updated + 1440 * kMinute)},
                      {"createdBy", advisor_},
                      {"createdAt", at(updated - 8 * 30 * kMinute)},
                      {"updatedAt", at(updated)}};
            // Only delivered orders get deliveredAt, equal to their updatedAt.
            if (delivered) order.emplace("deliveredAt", at(updated));
            writes.push_back(Write::set(ResourcePath::parse(path), std::move(order)));
            // Item ids are the same for every order; the order's path keeps the documents
            // distinct.
            for (int i = 0; i < 6; ++i)
                writes.push_back(Write::set(ResourcePath::parse(path + "/items/" + idOf("i", i)),
                                            {{"description", prose(40, i)},
                                             {"quantity", std::int64_t{2}},
                                             {"unitPrice", 450.5},
                                             {"kind", i % 2 ? "labor" : "part"},
                                             {"total", 901.0},
                                             {"approved", o % 6 >= 3 || delivered ? Value{true} : Value{nullptr}},
                                             {"createdAt", at(updated - 7 * 30 * kMinute)},
                                             {"updatedAt", at(updated - 7 * 30 * kMinute)}}));
            // Delivered orders and those in "lista" (o % 6 == 5) get two payments of 0.58 of the
            // subtotal, which together give the 1.16 total: 2 × 0.58 × 5406 = 6270.96.
            for (int p = 0; p < (delivered || o % 6 == 5 ? 2 : 0); ++p)
                writes.push_back(Write::set(ResourcePath::parse(path + "/payments/" + idOf("p", p)),
                                            {{"amount", subtotal * 0.58},
                                             {"currency", "MXN"},
                                             {"method", "card"},
                                             {"receivedBy", advisor_},
                                             {"note", prose(40, p)},
                                             {"createdAt", at(updated - p * kMinute)}}));
            // An order yields 7 to 9 writes, so a batch commits once 40 or more have gathered and
            // can run a little past 40.
            flush(writes, 40);
        }
        flush(writes, 0);
    }

    // The owners' messages in the open orders' conversations (the newest order's past what a
    // thread shows), each alerting the order's staff as in service.
    void messages(const std::vector<std::string>& chats) {
        // `chats` follows the open-order index, so chat c belongs to order c on vehicle c and chat
        // 0 is the busiest.
        std::vector<Write> writes;
        for (std::size_t c = 0; c < chats.size(); ++c) {
            const int count = c == 0 ? kBusyThreadMessages : kThreadMessages;
            for (int m = 0; m < count; ++m)
                writes.push_back(Write::set(ResourcePath::parse("chats/" + chats[c] + "/messages/" + idOf("m", m)),
                                            {{"senderUid", m % 2 ? advisor_ : ownerOf(int(c))},
                                             {"type", "text"},
                                             {"text", prose(sizes_.message, m)},
                                             {"dealershipId", dealershipId_},
                                             {"createdAt", at(now - (count - m) * kMinute)}}));
            flush(writes, 40);
        }
        flush(writes, 0);
    }

    // Today's agenda (a slot every half hour), later confirmed ones, and requests to confirm.
    void appointments() {
        // Local 08:00 today, the start of the agenda.
        const QDateTime today(QDate::currentDate(), QTime(8, 0));
        std::vector<Write> writes;
        for (int a = 0; a < 80; ++a) {
            const bool pending = a >= 60;
            // The first 20 take half-hour slots from 08:00 to 17:30; the rest are spaced 8 hours
            // apart from 16:00 today (a = 20 gives (20 - 19) × 480 minutes after 08:00), and
            // indices 60 to 79 stay pending.
            const std::int64_t start =
                today.toMSecsSinceEpoch() * 1000 + (a < 20 ? a * 30 * kMinute : (a - 19) * 1440 * kMinute / 3);
            Map appointment{{"dealershipId", dealershipId_},
                            {"vehicleId", idOf("v", a)},
                            {"ownerUid", ownerOf(a)},
                            {"ownerName", ownerNameOf(a)},
                            {"vehicleLabel", vehicleLabelOf(a)},
                            {"status", pending ? "solicitada" : "confirmada"},
                            {"requestedStart", at(start)},
                            {"confirmedStart", pending ? Value{nullptr} : at(start)},
                            {"slotKey", std::to_string(start / kMinute)},
                            {"notes", prose(sizes_.note, a)},
                            {"createdAt", at(now - a * kMinute)},
                            {"updatedAt", at(now - a * kMinute)}};
            // 80 appointments in one list, committed together by the final flush.
            writes.push_back(Write::set(ResourcePath::parse("appointments/" + idOf("a", a)), std::move(appointment)));
        }
        flush(writes, 0);
    }

    // Open fault reports, assistance requests and link requests, and alerts enough to fill the
    // inbox of each staff member named.
    void requestsAndAlerts(const std::vector<std::string>& staff) {
        std::vector<Write> writes;
        // Three writes per index, so the flush below commits after every 10 indices.
        for (int f = 0; f < 30; ++f) {
            writes.push_back(Write::set(ResourcePath::parse("faultReports/" + idOf("f", f)),
                                        {{"dealershipId", dealershipId_},
                                         {"vehicleId", idOf("v", f)},
                                         {"ownerUid", ownerOf(f)},
                                         {"ownerName", ownerNameOf(f)},
                                         {"vehicleLabel", vehicleLabelOf(f)},
                                         {"description", prose(sizes_.description, f)},
                                         {"status", f % 2 ? "nuevo" : "en_revision"},
                                         {"severity", "medium"},
                                         {"photos", Array{Value{photo("f", f, 0)}}},
                                         {"createdAt", at(now - f * kMinute)}}));
            writes.push_back(Write::set(ResourcePath::parse("assistanceRequests/" + idOf("s", f)),
                                        {{"dealershipId", dealershipId_},
                                         {"vehicleId", idOf("v", f)},
                                         {"ownerUid", ownerOf(f)},
                                         {"ownerName", ownerNameOf(f)},
                                         {"ownerPhone", "+52 55 1234 5678"},
                                         {"vehicleLabel", vehicleLabelOf(f)},
                                         {"status", f % 2 ? "solicitada" : "en_camino"},
                                         {"location", Map{{"lat", 19.4326}, {"lng", -99.1332}}},
                                         {"notes", prose(sizes_.note, f)},
                                         {"createdAt", at(now - f * kMinute)}}));
            // Here the owner uid comes from ownerOf(f + 150), which the modulo in ownerOf maps to
            // the same uid as ownerOf(f).
            writes.push_back(Write::set(ResourcePath::parse("vehicleLinkRequests/" + idOf("l", f)),
                                        {{"dealershipId", dealershipId_},
                                         {"vehicleId", idOf("v", f)},
                                         {"ownerUid", ownerOf(f + 150)},
                                         {"ownerName", ownerNameOf(f)},
                                         {"vehicleLabel", vehicleLabelOf(f)},
                                         {"status", "pending"},
                                         {"createdAt", at(now - f * kMinute)}}));
            flush(writes, 30);
        }
        // The mechanic is not passed in main, so only the admin and the advisor get alerts.
        for (const std::string& uid : staff)
            for (int n = 0; n < kAlertsEach; ++n) {
                writes.push_back(
                    Write::set(ResourcePath::parse("notifications/" + idOf(("n" + uid.substr(0, 4)).c_str(), n)),
                               {{"recipientUid", uid},
                                {"dealershipId", dealershipId_},
                                {"title", "Orden #" + std::to_string(n + 1) + " aprobada"},
                                {"body", "María Fernanda Gutiérrez aprobó la cotización de " + vehicleLabelOf(n) + "."},
                                {"category", "orders"},
                                {"read", n % 3 == 0},
                                {"data", Map{{"route", "/staff/orders/" + idOf("o", n)}}},
                                {"createdAt", at(now - (kAlertsEach - n) * kMinute)}}));
                flush(writes, 40);
            }
        flush(writes, 0);
    }

private:
    // A stored photo's address on the service, as uploads are kept (none is there: thumbnails stay empty).
    std::string photo(const char* kind, int n, int p) const {
        // Path segments after the dealership are joined with an encoded slash (%2F): dealership,
        // kind with index, then photo number plus ".jpg".
        return photos_ + dealershipId_ + "%2F" + kind + std::to_string(n) + "%2F" + std::to_string(p) +
               ".jpg?alt=media&token=7c1e4a52-2f0b-4d9e-9a63-0b5d3c8e1f27";
    }
    // Commits the gathered writes once there are `atLeast` of them (0: whatever is left).
    void flush(std::vector<Write>& writes, std::size_t atLeast) {
        // Batches smaller than `atLeast` stay gathered; with 0 any non-empty batch is committed.
        if (writes.empty() || writes.size() < atLeast) return;
        journey_.write(std::move(writes));
        // Clearing after the move leaves the vector in a known empty state for the next writes.
        writes.clear();
    }

    testing::JourneyService& journey_;
    Sizes sizes_;
    std::string photos_;
    std::string dealershipId_, admin_, advisor_, mechanic_;
};

// Reads the account's listen usage from the server's budget on its IO thread and returns it to the
// caller's thread.
server::ListenUse heldBy(testing::JourneyService& journey, const QString& uid) {
    auto& server = journey.service().server();
    return server.onIoThread([&server, account = uid.toStdString()] { return server.listenBudget().usedBy(account); });
}

// Waits until what the account holds stays the same for half a second (its pages' queries
// answered); what it then holds.
server::ListenUse settled(testing::JourneyService& journey, const QString& uid) {
    // Polls every 50 ms; any change in result or query bytes restarts the half-second window.
    // After 30 seconds it returns the last value seen even if it never settled.
    server::ListenUse last = heldBy(journey, uid);
    auto since = std::chrono::steady_clock::now();
    const auto deadline = since + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        QTest::qWait(50);
        const server::ListenUse now = heldBy(journey, uid);
        if (now.resultBytes != last.resultBytes || now.queryBytes != last.queryBytes) {
            last = now;
            since = std::chrono::steady_clock::now();
        } else if (std::chrono::steady_clock::now() - since > std::chrono::milliseconds(500)) {
            break;
        }
    }
    return last;
}

// Bytes divided by 1,048,576.
double mib(std::size_t bytes) { return double(bytes) / (1 << 20); }

// Opens the staff shell of `person` and visits each page; false when one did not open.
bool walk(testing::JourneyService& journey, testing::JourneyClient& person, const char* who,
          const std::vector<QString>& pages, std::size_t& held) {
    // openAt returns an error text, empty when the staff shell opened.
    const QString opened = person.openAt({1280, 900}, QStringLiteral("/staff"));
    if (!opened.isEmpty()) {
        std::fprintf(stderr, "%s: the staff shell did not open: %s\n", who, qPrintable(opened));
        return false;
    }
    // The client is activated before the first measurement so the opening page's queries are
    // counted.
    person.activate();
    server::ListenUse use = settled(journey, person.uid);
    std::printf("%s, %-32s %8.1f KiB of results, %6zu bytes of queries\n", who, "start (agenda)",
                use.resultBytes / 1024.0, use.queryBytes);
    for (const QString& page : pages) {
        person.go(page);
        // Gives each page 20 seconds to reach its route before the walk stops with the client's
        // last error.
        if (!person.ui->waitForRoute(page, 20000)) {
            std::fprintf(stderr, "%s: %s did not open: %s\n", who, qPrintable(page),
                         qPrintable(person.ui->lastError()));
            return false;
        }
        use = settled(journey, person.uid);
        std::printf("%s, %-32s %8.1f KiB of results, %6zu bytes of queries\n", who, qPrintable(page),
                    use.resultBytes / 1024.0, use.queryBytes);
    }
    // Only the usage after the last page is reported back, as what the shell holds with every page
    // visited.
    held = use.resultBytes;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // An existing platform setting is kept; only an unset one becomes offscreen.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // Line-buffered stdout so each report line appears as soon as it is printed, even when piped.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // Only a first argument of exactly "heavy" selects the long texts.
    const bool heavy = argc > 1 && std::string(argv[1]) == "heavy";
    auto journey = std::make_unique<testing::JourneyService>();
    int exitCode = 1;
    // Running the setup in a lambda lets every early return skip to teardown below with exitCode
    // still 1.
    [&] {
        testing::JourneyClient& admin = journey->client("admin", "luis@example.com");
        const QString dealershipId = admin.createDealership("Taller Mora");
        if (dealershipId.isEmpty()) return;
        // The admin creates an invite for the role, a new client redeems it, and the result is
        // null unless that client reaches the staff session.
        const auto join = [&](const char* name, StaffRole role) -> testing::JourneyClient* {
            const QString code = testing::waitTask(admin.container->read(inviteServiceProvider)->createInvite(role));
            testing::JourneyClient& person = journey->client(name, QString(name) + "@example.com");
            testing::waitTask(person.container->read(dealershipRepositoryProvider)->redeemInvite(code));
            return person.waitForSession(QStringLiteral("SessionStaff")) ? &person : nullptr;
        };
        testing::JourneyClient* advisor = join("advisor", StaffRole::asesor);
        testing::JourneyClient* mechanic = join("mechanic", StaffRole::mecanico);
        if (!advisor || !mechanic) {
            std::fprintf(stderr, "the staff did not join\n");
            return;
        }

        BusyDealership world(*journey, heavy ? kHeavy : kOrdinary, dealershipId.toStdString(), admin.uid.toStdString(),
                             advisor->uid.toStdString(), mechanic->uid.toStdString());
        world.vehicles();
        world.orders();
        // The duties number every order and open its conversation.
        std::vector<std::string> chats;
        // Polls for up to 300 s until the duties are done and every open order carries a chatId;
        // `chats` is rebuilt on each poll, so on success it holds one id per open order in index
        // order.
        const bool numbered = QTest::qWaitFor(
            [&] {
                if (!journey->service().dutiesDone()) return false;
                chats.clear();
                for (int o = 0; o < kOpenOrders; ++o) {
                    const auto order = journey->stored("serviceOrders/" + QString::fromStdString(idOf("o", o)));
                    // The default iterator is only taken when the order is missing, and the
                    // short-circuit below never compares it.
                    const auto chat = order ? order->fields.find("chatId") : store::Map::const_iterator{};
                    if (!order || chat == order->fields.end()) return false;
                    chats.push_back(chat->second.asString());
                }
                return true;
            },
            300'000);
        if (!numbered) {
            std::fprintf(stderr, "the orders were not numbered\n");
            return;
        }
        world.messages(chats);
        world.appointments();
        world.requestsAndAlerts({admin.uid.toStdString(), advisor->uid.toStdString()});
        // The messages, appointments, requests and alerts start more duties, which must finish
        // before the pages are measured.
        if (!QTest::qWaitFor([&] { return journey->service().dutiesDone(); }, 300'000)) {
            std::fprintf(stderr, "the duties did not finish\n");
            return;
        }
        // Order o0 has the busiest conversation, and vehicle v0 carries 20 delivered orders plus
        // open order o0.
        const QString busiestOrder = QString::fromStdString(idOf("o", 0));
        const QString busiestChat = QString::fromStdString(chats.front());
        const QString historyVehicle = QString::fromStdString(idOf("v", 0));
        std::printf(
            "a busy dealership%s: %d open orders and %d delivered (6 line items each), %d vehicles, %d conversations "
            "(one of %d messages), 80 appointments (20 today, 20 to confirm), 30 fault reports, assistance and link "
            "requests, %d alerts for each of two staff\n",
            heavy ? " (long texts, 16 photos an order)" : "", kOpenOrders, kDeliveredOrders, kVehicles,
            int(chats.size()), kBusyThreadMessages, kAlertsEach);

        // Visited in this order, each one after the previous page's usage has settled.
        const std::vector<QString> pages{"/staff/orders",
                                         "/staff/orders/" + busiestOrder,
                                         "/staff/customers",
                                         "/staff/vehicles/" + historyVehicle,
                                         "/staff/inbox",
                                         "/staff/chat/" + busiestChat,
                                         "/staff/more/notifications",
                                         "/staff/support"};
        std::size_t adminHeld = 0, advisorHeld = 0;
        if (!walk(*journey, admin, "admin", pages, adminHeld)) return;
        // The advisor walks only if the admin's walk opened every page.
        if (!walk(*journey, *advisor, "advisor", pages, advisorHeld)) return;

        // A default-built config supplies the service's listen limits; each is divided by the
        // larger shell to show how many such shells it fits.
        const server::ServerConfig bounds;
        const std::size_t shell = std::max(adminHeld, advisorHeld);
        std::printf(
            "a staff shell with every page open holds %.2f MiB of results (admin %.2f, advisor %.2f); shares: "
            "account %.0f MiB (%.1f shells), address %.0f MiB (%.1f shells), service %.0f MiB, reserve %.0f MiB "
            "(%.1f shells)\n",
            mib(shell), mib(adminHeld), mib(advisorHeld), mib(bounds.maxListenResultBytesPerAccount),
            double(bounds.maxListenResultBytesPerAccount) / shell, mib(bounds.maxListenResultBytesPerAddress),
            double(bounds.maxListenResultBytesPerAddress) / shell, mib(bounds.maxListenResultBytes),
            mib(bounds.listenResultReservePerAccount), double(bounds.listenResultReservePerAccount) / shell);
        exitCode = 0;
    }();
    // Ends the service and client sessions and returns any warnings; it runs after every early
    // return from the lambda as well.
    const QString warnings = testing::JourneyService::end(journey);
    if (!warnings.isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(warnings));
    return exitCode;
}
