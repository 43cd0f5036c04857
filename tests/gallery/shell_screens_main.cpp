// The application's root with a seeded session, as a program for screenshots under Xvfb:
//   velmorant_shells [--session=owner|admin|asesor|mecanico|recepcion|grua] [--location=/staff]
//                    [--unread=N] [--dark] [--lang=es|en|pt] [--size=WxH] [--shot=file.png] [--with-vehicle]
//                    [--act=click:objectName] [--act=type:objectName:text] [--offline] ...
// "Today" is Tuesday 2 March 2027, 08:00, so the agenda's samples fall on it
// (/staff, /staff/appointments/new, /staff/appointments/a1 or a3, /owner/appointments).
// With --shot it saves the window once everything has settled and ends; the actions run before,
// in order (opening a sheet, typing a workshop code, ...).
// /staff/orders/o6 is a delivered order paid to within a fraction of a cent; /staff/chat/c1 a
// conversation. With --offline the lists (orders, vehicles, conversations) fail as they do when
// the service cannot be reached and nothing is cached.
#include "core/errors/app_exception.h"
#include "core/utils/clock.h"
#include "features/chat/data/chat_providers.h"
#include "features/appointments/data/appointment_providers.h"
#include "features/dealership/data/dealership_providers.h"
#include "features/dealership/data/workshop_repository.h"
#include "features/orders/data/service_order_providers.h"
#include "features/vehicles/data/vehicle_link_providers.h"
#include "features/vehicles/data/vehicle_providers.h"
#include "core/firebase/firebase_providers.h"
#include "core/firebase/functions_client.h"
#include "core/firebase/functions_client_provider.h"
#include "core/l10n/localization_scope.h"
#include "core/platform/engine_binding.h"
#include "core/router/app_router.h"
#include "core/shell/shell_seams.h"
#include "core/state/provider_container.h"
#include "core/state/provider_scope.h"
#include "core/state/screen_model.h"
#include "core/theme/theme_mode_controller.h"
#include "core/widgets/error_value.h"
#include "root/app_router_provider.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/storage_client.h"
#include "velmorant/cloud/store_client.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>

using namespace velmorant;

namespace {

// A workshop with a team and plans, so the administration pages have something to show.
Dealership sampleDealership() {
    // Sets only the fields the administration pages read. Working hours hold three days keyed by
    // short day names, each with one opening and closing pair.
    Dealership dealership;
    dealership.id = "dealership-1";
    dealership.name = "Taller Mora";
    dealership.currency = "MXN";
    dealership.vehicleCount = 42;
    dealership.inviteCodeOwner = "K7M2QX";
    dealership.features.towing = true;
    dealership.towingConfig.phone = "+52 55 1111 2222";
    dealership.workingHours = {
        {"mon", {{"09:00", "18:00"}}}, {"tue", {{"09:00", "18:00"}}}, {"sat", {{"09:00", "13:00"}}}};
    return dealership;
}

// Three members in three roles, all with the third field true. The third has no display name but a
// mail address in the next slot, so a team row without a name is shown.
QList<Member> sampleMembers() {
    Member ana{"staff-1", StaffRole::admin, true, QStringLiteral("Ana Mora"), std::nullopt, std::nullopt, std::nullopt};
    Member eva{"staff-2",    StaffRole::mecanico, true,        QStringLiteral("Eva Paz"),
               std::nullopt, std::nullopt,        std::nullopt};
    Member luis{"staff-3",    StaffRole::recepcion, true, std::nullopt, QStringLiteral("luis@example.com"),
                std::nullopt, std::nullopt};
    return {ana, eva, luis};
}

// Two plans, one for cars with a single rule row and one for trucks with two rows. Each row is
// given positionally as two numbers and an empty optional.
QList<MaintenancePlan> samplePlans() {
    return {{"p1", "Básico", VehicleType::auto_, {{5000, 6, std::nullopt}}},
            {"p2", "Carga pesada", VehicleType::camion, {{10000, 12, std::nullopt}, {0, 1, std::nullopt}}}};
}

// A register with a linked, an unlinked and a pending vehicle, for the customers list.
QList<Vehicle> sampleVehicles() {
    QList<Vehicle> vehicles;
    // Table of rows expanded below; a null owner leaves ownerName unset, as for the motorcycle
    // row.
    const struct {
        const char* id;
        const char* plate;
        const char* brand;
        const char* model;
        VehicleType type;
        VehicleLinkStatus status;
        const char* owner;
    } rows[] = {
        {"v1", "ABC123", "Nissan", "Versa", VehicleType::auto_, VehicleLinkStatus::linked, "Ana López"},
        {"v2", "MTO77", "Honda", "CB500", VehicleType::moto, VehicleLinkStatus::unlinked, nullptr},
        {"v3", "TRK9001", "Ford", "F-350", VehicleType::camion, VehicleLinkStatus::pendingDealership, "Luis Prado"}};
    for (const auto& row : rows) {
        Vehicle vehicle;
        vehicle.id = row.id;
        vehicle.plate = row.plate;
        vehicle.brand = row.brand;
        vehicle.model = row.model;
        vehicle.type = row.type;
        vehicle.linkStatus = row.status;
        // Every vehicle gets the same distance and workshop id. The year is set only for
        // non-motorcycle types, so the motorcycle row has none.
        vehicle.currentKm = 48250;
        vehicle.dealershipId = "dealership-1";
        if (row.owner) vehicle.ownerName = QString::fromUtf8(row.owner);
        if (row.type != VehicleType::moto) vehicle.year = 2021;
        vehicles << vehicle;
    }
    return vehicles;
}

// Service orders in every state, for the orders board: numbered and not, with and without a
// customer, a mechanic, a promised date and a total.
QList<ServiceOrder> sampleBoardOrders() {
    QList<ServiceOrder> orders;
    // Times here come from QDateTime::currentDateTime, read once so every row shares the same
    // base.
    const QDateTime now = QDateTime::currentDateTime();
    const struct {
        const char* id;
        int number;  // 0: not numbered yet
        OrderStatus status;
        const char* vehicle;
        const char* owner;
        const char* mechanic;
        int promisedInDays;  // -1: none
        double total;
    } rows[] = {{"o1", 128, OrderStatus::cotizada, "Nissan Versa ABC123", "Ana López", "staff-2", 2, 4850.5},
                {"o2", 127, OrderStatus::enProceso, "Ford F-350 TRK9001", "Luis Prado", "staff-1", 1, 12300},
                {"o3", 0, OrderStatus::abierta, "Honda CB500 MTO77", nullptr, nullptr, -1, 0},
                {"o4", 125, OrderStatus::lista, "Toyota Hilux JKL456", "Marta Ruiz", "staff-2", 0, 2200},
                {"o5", 124, OrderStatus::diagnostico, "Chevrolet Aveo QWE789", "Pedro Gil", nullptr, 3, 0},
                {"o6", 120, OrderStatus::entregada, "Kia Rio ZXC321", "Sofía Vega", "staff-2", -1, 1800},
                {"o7", 118, OrderStatus::cancelada, "Mazda 3 POI654", "Jorge Sáenz", nullptr, -1, 0}};
    for (const auto& row : rows) {
        ServiceOrder order;
        order.id = row.id;
        order.dealershipId = "dealership-1";
        // A zero number leaves the field unset, which makes o3 the one row without a number.
        if (row.number) order.number = row.number;
        order.status = row.status;
        order.vehicleLabel = QString::fromUtf8(row.vehicle);
        // A null owner or mechanic leaves that field unset; o3 has neither.
        if (row.owner) order.ownerName = QString::fromUtf8(row.owner);
        if (row.mechanic) order.mechanicUid = QString::fromUtf8(row.mechanic);
        // Promised dates fall at midnight of today plus the row's days: o4's 0 gives today's
        // midnight and o2's 1 tomorrow's. The -1 rows get none.
        if (row.promisedInDays >= 0) order.promisedAt = QDateTime(now.date().addDays(row.promisedInDays), QTime(0, 0));
        order.estimate.total = row.total;
        order.estimate.currency = "MXN";
        // Each row is an hour older than the one before: o1 is one hour back and o7 seven, so the
        // table order is newest update first.
        order.updatedAt = now.addSecs(-3600 * (orders.size() + 1));
        orders << order;
    }
    return orders;
}

// One vehicle of the register as its file shows it: v1 with a plan, a warranty and its dates.
std::optional<Vehicle> sampleVehicleFile(const QString& id) {
    // Iterates by value so the extra fields go on a copy; an id not in the register gives nullopt.
    for (Vehicle vehicle : sampleVehicles()) {
        if (vehicle.id != id) continue;
        vehicle.dealershipId = "dealership-1";
        vehicle.vin = "3N1CN7AP0HL800001";
        vehicle.color = QStringLiteral("Gris");
        vehicle.ownerPhone = QStringLiteral("+52 55 1234 5678");
        vehicle.currentKmAt = QDateTime(QDate(2026, 12, 10), QTime(10, 0));
        vehicle.purchaseDate = QDateTime(QDate(2021, 5, 3), QTime(10, 0));
        // Only v1 gets a plan, a next service and a warranty; v2 and v3 keep just the common file
        // fields.
        if (id == QLatin1String("v1")) {
            vehicle.lastServiceAt = QDateTime(QDate(2026, 6, 2), QTime(10, 0));
            vehicle.maintenancePlanId = QStringLiteral("p1");
            // The numbers agree with the register's distance: 48250 + 4750 = 53000.
            vehicle.nextService = NextService{53000, QDateTime(QDate(2027, 6, 2), QTime(10, 0)), 4750, std::nullopt};
            vehicle.warranty =
                VehicleWarranty{QDateTime(QDate(2021, 5, 3), QTime(10, 0)), QDateTime(QDate(2027, 5, 3), QTime(10, 0)),
                                100000, QStringLiteral("Tren motriz")};
        }
        return vehicle;
    }
    return std::nullopt;
}

// The service orders of a vehicle: one delivered, one waiting on its quote, one not numbered yet.
QList<ServiceOrder> sampleOrders(const QString& vehicleId) {
    // Creation days 12, 9 and 2 of one month put the rows in newest-first order. Every order is
    // tied to the given vehicle id, whatever it is.
    QList<ServiceOrder> orders;
    const struct {
        const char* id;
        int number;
        OrderStatus status;
        int day;
    } rows[] = {{"o3", 0, OrderStatus::abierta, 12},
                {"o2", 118, OrderStatus::cotizada, 9},
                {"o1", 87, OrderStatus::entregada, 2}};
    for (const auto& row : rows) {
        ServiceOrder order;
        order.id = row.id;
        order.vehicleId = vehicleId;
        order.status = row.status;
        // As on the board, a zero number leaves the field unset.
        if (row.number) order.number = row.number;
        order.createdAt = QDateTime(QDate(2026, 12, row.day), QTime(10, 0));
        orders << order;
    }
    return orders;
}

// The order page's sample: a quoted order with two items, part paid in cash.
std::optional<ServiceOrder> samplePageOrder(const QString& id) {
    // Starts from the board order with the same id and adds the page's fields, so status, owner
    // and mechanic match the board; an unknown id gives nullopt.
    for (ServiceOrder order : sampleBoardOrders()) {
        if (order.id != id) continue;
        order.ownerUid = QStringLiteral("owner-1");
        order.complaint = QStringLiteral("Ruido al frenar");
        order.kmIn = 48250;
        // This total matches the items: 1 × 1200 + 2 × 825.15 = 2850.30.
        order.estimate.total = Number(2850.3);
        // The delivered order was paid in full, the last payment rounded a fraction of a cent up.
        order.paidTotal = order.status == OrderStatus::entregada ? Number(2850.304) : Number(qint64(500));
        return order;
    }
    return std::nullopt;
}

QList<OrderItem> samplePageItems() {
    // Labour keeps the default item kind; only the part sets OrderItemKind::part.
    OrderItem labour;
    labour.id = "i1";
    labour.description = QStringLiteral("Cambio de balatas delanteras");
    labour.quantity = Number(qint64(1));
    labour.unitPrice = Number(qint64(1200));
    OrderItem part;
    part.id = "i2";
    part.description = QStringLiteral("Balatas cerámicas");
    part.kind = OrderItemKind::part;
    part.quantity = Number(qint64(2));
    part.unitPrice = Number(825.15);
    return {labour, part};
}

QList<OrderPayment> samplePagePayments() {
    // A single cash payment of 500, the amount the non-delivered page order shows as paid.
    OrderPayment cash;
    cash.id = "p1";
    cash.amount = Number(qint64(500));
    cash.method = PaymentMethod::efectivo;
    cash.createdAt = QDateTime(QDate(2027, 3, 1), QTime(10, 0));
    return {cash};
}

// The owner's pending link requests and the staff list's, with and without a name.
QList<VehicleLinkRequest> sampleRequests() {
    // The second request sets only an id and a plate, so the list shows a row with no owner,
    // phone, workshop or creation time.
    VehicleLinkRequest named;
    named.id = "r1";
    named.plate = "ABC123";
    named.ownerName = QStringLiteral("Ana López");
    named.ownerPhone = QStringLiteral("+52 55 1234 5678");
    named.dealershipName = QStringLiteral("Taller Mora");
    named.createdAt = QDateTime(QDate(2026, 12, 14), QTime(10, 30));
    VehicleLinkRequest blank;
    blank.id = "r2";
    blank.plate = "ZZZ999";
    return {named, blank};
}

// The owner's vehicles: one with a next service by distance and date, one overdue, one without.
QList<Vehicle> sampleOwnerVehicles() {
    // The indexes follow the row order of sampleVehicles: [0] is v1 and [1] is v2, while v3 at [2]
    // keeps no next service.
    QList<Vehicle> vehicles = sampleVehicles();
    NextService both;
    both.kmRemaining = 1750;
    both.dueDate = QDateTime(QDate(2027, 3, 9), QTime(12, 0));
    vehicles[0].nextService = both;
    NextService overdue;
    // A negative remaining distance with no due date is the overdue case.
    overdue.kmRemaining = -320;
    vehicles[1].nextService = overdue;
    return vehicles;
}

// Answers the workshop-code lookup with the sample workshop.
class SampleFunctions final : public FunctionsClient {
public:
    // Ignores the function name and payload and answers every call with the same map, completing
    // at once.
    Task<QVariantMap> call(QString, QVariantMap) override {
        co_return QVariantMap{
            {"dealershipId", "dealership-1"}, {"name", "Taller Mora"}, {"address", "Av. Juárez 10, Ciudad de México"}};
    }
};

// A conversation about the first order, the owner's last message not read yet.
Chat sampleChat() {
    // The last message below has the same text and sender as the last entry of sampleMessages, so
    // the list preview and the thread agree.
    Chat chat;
    chat.id = "c1";
    chat.dealershipId = "dealership-1";
    chat.participantUids = {"owner-1", "staff-1"};
    chat.vehicleId = "v1";
    chat.vehicleLabel = QStringLiteral("Nissan Versa ABC123");
    chat.ownerName = QStringLiteral("Ana López");
    chat.ownerUid = QStringLiteral("owner-1");
    chat.serviceOrderId = QStringLiteral("o1");
    chat.orderNumber = 128;
    chat.lastMessage = LastMessage{QStringLiteral("¿Ya está listo el presupuesto? Necesito el coche para el viernes."),
                                   "owner-1", MessageType::text, QDateTime(QDate(2027, 3, 2), QTime(7, 40))};
    // One unread message is counted for the staff member, and updatedAt equals the last message's
    // time.
    chat.unreadCount = {{"staff-1", 1}};
    chat.updatedAt = chat.lastMessage->at;
    return chat;
}

QList<ChatMessage> sampleMessages() {
    const struct {
        const char* sender;
        const char* text;
        int minute;
    } rows[] = {{"staff-1", "Buenos días, ya recibimos su Versa. Le enviamos la cotización en un momento.", 10},
                {"owner-1", "¿Ya está listo el presupuesto? Necesito el coche para el viernes.", 40}};
    QList<ChatMessage> messages;
    for (const auto& row : rows) {
        ChatMessage message;
        // Ids count up from m1, taken from the list's size before each append.
        message.id = QStringLiteral("m%1").arg(messages.size() + 1);
        message.senderUid = row.sender;
        message.text = QString::fromUtf8(row.text);
        // Both messages are on kToday at the row's minute within the seventh hour, earlier than
        // the fixed clock's hour.
        message.createdAt = QDateTime(QDate(2027, 3, 2), QTime(7, row.minute));
        messages << message;
    }
    return messages;
}

// A list as it reads when the service cannot be reached and nothing is cached; else the sample.
template <typename T>
Stream<T> listOrOffline(bool offline, T sample) {
    // Returns either a stream that yields the sample once or one that fails at once with
    // NetworkException. The single --offline flag decides for every list that uses this.
    return offline ? Stream<T>::failure(std::make_exception_ptr(NetworkException()))
                   : Stream<T>::just(std::move(sample));
}

// Cloud clients of a service that cannot be reached, for the page controllers: the pages read the
// samples above, and what they would write fails as offline.
struct UnreachableClients {
    // All members, the folder and the core included, are initialized before this body runs. So the
    // core exists to be initialized, and the clients are built on it afterwards. The auth client
    // keeps its files in the temporary folder, which is removed with this object.
    UnreachableClients() {
        // The core points at a loopback address, so any request the clients make stays on this
        // machine.
        core->initialize({QStringLiteral("velmorant"), QUrl(QStringLiteral("http://127.0.0.1:9"))});
        auth = std::make_shared<cloud::AuthClient>(core, folder.path());
        store = std::make_shared<cloud::StoreClient>(core, auth);
        storage = std::make_shared<cloud::StorageClient>(core, auth);
    }
    QTemporaryDir folder;
    std::shared_ptr<cloud::CloudCore> core = std::make_shared<cloud::CloudCore>();
    std::shared_ptr<cloud::AuthClient> auth;
    std::shared_ptr<cloud::StoreClient> store;
    std::shared_ptr<cloud::StorageClient> storage;
};

// The sample "today".
const QDate kToday(2027, 3, 2);

// Two confirmed visits today, a request waiting and a cancelled one in the owner's list.
QList<Appointment> sampleAppointments() {
    const struct {
        const char* id;
        AppointmentStatus status;
        int hour;
        const char* vehicle;
        const char* owner;
        const char* notes;
    } rows[] = {{"a1", AppointmentStatus::confirmada, 9, "Nissan Versa ABC123", "Ana López",
                 "Cambio de aceite y revisión de frenos"},
                {"a2", AppointmentStatus::enTaller, 11, "Ford F-350 TRK9001", "Luis Prado", nullptr},
                {"a3", AppointmentStatus::solicitada, 15, "Honda CB500 MTO77", nullptr, "Ruido en la cadena"},
                {"a4", AppointmentStatus::cancelada, 16, "Nissan Versa ABC123", "Ana López", nullptr}};
    QList<Appointment> appointments;
    for (const auto& row : rows) {
        // All four appointments belong to v1 in the sample workshop.
        Appointment appointment;
        appointment.id = row.id;
        appointment.dealershipId = "dealership-1";
        appointment.vehicleId = "v1";
        appointment.status = row.status;
        // Every row starts on the hour on kToday. All but the requested one also get a confirmed
        // start equal to the requested one, the cancelled row included.
        appointment.requestedStart = QDateTime(kToday, QTime(row.hour, 0));
        if (row.status != AppointmentStatus::solicitada) appointment.confirmedStart = appointment.requestedStart;
        // The slot key is the ISO date plus the zero-padded hour: hour 9 gives the date followed
        // by T09:00, and hour 15 by T15:00.
        appointment.slotKey =
            kToday.toString(Qt::ISODate) + QStringLiteral("T%1:00").arg(row.hour, 2, 10, QLatin1Char('0'));
        appointment.vehicleLabel = QString::fromUtf8(row.vehicle);
        if (row.owner) appointment.ownerName = QString::fromUtf8(row.owner);
        if (row.notes) appointment.notes = QString::fromUtf8(row.notes);
        appointments << appointment;
    }
    return appointments;
}

// Keeps the order of sampleAppointments; an empty status list yields an empty list.
QList<Appointment> withStatus(std::initializer_list<AppointmentStatus> statuses) {
    QList<Appointment> chosen;
    for (const Appointment& appointment : sampleAppointments())
        if (std::find(statuses.begin(), statuses.end(), appointment.status) != statuses.end()) chosen << appointment;
    return chosen;
}

}  // namespace

// Parses the options, fixes the clock and language, and builds the session and router. It then
// overrides every data provider with the samples, shows the app root, and schedules the actions
// and the screenshot on timers.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions({{"session", "who is signed in", "kind", "owner"},
                       {"location", "where to start", "path", ""},
                       {"unread", "unread conversations of staff", "count", "0"},
                       {"dark", "dark theme"},
                       {"lang", "language of the texts", "code", "en"},
                       {"size", "window size", "WxH", "1300x800"},
                       {"shot", "screenshot file", "file"},
                       {"with-vehicle", "hand the first sample vehicle to the location (the forms' extra)"},
                       {"act", "an action before the shot", "click:name or type:name:text"},
                       {"offline", "the lists fail as when the service cannot be reached"}});
    parser.process(app);

    testing::IsolatedFolders folders;
    // The clock is fixed before any provider or page reads the time, so every run sees kToday at
    // the same hour.
    Clock::setForTesting([] { return QDateTime(kToday, QTime(8, 0)); });
    LocalizationScope::instance().apply(parser.value("lang"));
    ScreenModel::setErrorText(errorMessageFor);
    const QString kind = parser.value("session");
    SessionState session = SessionOwner{"owner-1"};
    // Any other kind must name a staff role; an unknown one ends with exit code 2 before any
    // window is made.
    if (kind != QLatin1String("owner")) {
        const std::optional<StaffRole> role = staffRoleFromValue(kind);
        if (!role) {
            std::fprintf(stderr, "unknown session %s\n", qPrintable(kind));
            return 2;
        }
        session = SessionStaff{"staff-1", "dealership-1", *role};
    }
    QString location = parser.value("location");
    // Without --location the start is /owner for the owner session and /staff for every staff
    // role.
    if (location.isEmpty()) location = kind == QLatin1String("owner") ? "/owner" : "/staff";

    const bool offline = parser.isSet("offline");
    // The router starts at the location; with --with-vehicle it goes there again, carrying the
    // first sample vehicle as the extra.
    auto router = std::make_shared<AppRouter>(appRouteTable(), AppRouter::Redirect{}, location);
    if (parser.isSet("with-vehicle")) router->go(location, QVariant::fromValue(sampleVehicles().first()));
    // Declared before the container, so it is destroyed after it and the clients outlive every
    // provider that holds them.
    UnreachableClients clients;
    // Each override replaces a provider with a fixed value or a factory over the samples; only the
    // factories that capture offline fail under --offline. The item and payment overrides ignore
    // their id, while serviceOrderProvider gives nullopt for ids not on the board. The owner's own
    // link requests hold only the first, named request.
    ProviderContainer container(
        {cloudCoreProvider.overrideWithValue(clients.core),
         firebaseAuthProvider.overrideWithValue(clients.auth),
         firestoreProvider.overrideWithValue(clients.store),
         firebaseStorageProvider.overrideWithValue(clients.storage),
         sessionSeamProvider.overrideWithValue(session),
         sessionProvider.overrideWithValue(session),
         unreadTotalSeamProvider.overrideWithValue(parser.value("unread").toInt()),
         appRouterProvider.overrideWithValue(router),
         themeModeControllerProvider.overrideWithValue(parser.isSet("dark") ? ThemeMode::dark : ThemeMode::light),
         currentDealershipProvider.overrideWith(
             [](Ref&) { return Stream<std::optional<Dealership>>::just(sampleDealership()); }),
         dealershipMembersProvider.overrideWith([](Ref&) { return Stream<QList<Member>>::just(sampleMembers()); }),
         maintenancePlansProvider.overrideWith(
             [](Ref&) { return Stream<QList<MaintenancePlan>>::just(samplePlans()); }),
         dealershipVehiclesProvider.overrideWith([offline](Ref&) { return listOrOffline(offline, sampleVehicles()); }),
         vehicleProvider.overrideWith(
             [](Ref&, const QString& id) { return Stream<std::optional<Vehicle>>::just(sampleVehicleFile(id)); }),
         vehicleOrdersProvider.overrideWith(
             [](Ref&, const QString& id) { return Stream<QList<ServiceOrder>>::just(sampleOrders(id)); }),
         dayAppointmentsProvider.overrideWith([](Ref&) {
             // The day's agenda gets a1 and a2; the pending list below gets a3 only.
             return Stream<QList<Appointment>>::just(
                 withStatus({AppointmentStatus::confirmada, AppointmentStatus::enTaller}));
         }),
         pendingRequestsProvider.overrideWith(
             [](Ref&) { return Stream<QList<Appointment>>::just(withStatus({AppointmentStatus::solicitada})); }),
         myAppointmentsProvider.overrideWith(
             [](Ref&) { return Stream<QList<Appointment>>::just(sampleAppointments()); }),
         appointmentProvider.overrideWith([](Ref&, const QString& id) {
             // Looks the id up among the four appointments; no match yields nullopt.
             std::optional<Appointment> found;
             for (const Appointment& appointment : sampleAppointments())
                 if (appointment.id == id) found = appointment;
             return Stream<std::optional<Appointment>>::just(found);
         }),
         dealershipByIdProvider.overrideWith(
             [](Ref&, const QString&) { return Stream<std::optional<Dealership>>::just(sampleDealership()); }),
         ordersByStatusProvider.overrideWith([offline](Ref&, const QStringList& statuses) {
             // Keeps the board orders whose status value is in the requested list, then applies
             // the offline switch to that subset.
             QList<ServiceOrder> shown;
             for (const ServiceOrder& order : sampleBoardOrders())
                 if (statuses.contains(orderStatusValue(order.status))) shown << order;
             return listOrOffline(offline, shown);
         }),
         myChatsProvider.overrideWith([offline](Ref&) { return listOrOffline(offline, QList<Chat>{sampleChat()}); }),
         chatProvider.overrideWith([](Ref&, const QString& id) {
             // Only c1 exists; any other id yields nullopt.
             return Stream<std::optional<Chat>>::just(id == sampleChat().id ? std::optional(sampleChat())
                                                                            : std::nullopt);
         }),
         chatMessagesProvider.overrideWith(
             [](Ref&, const QString&) { return Stream<QList<ChatMessage>>::just(sampleMessages()); }),
         serviceOrderProvider.overrideWith(
             [](Ref&, const QString& id) { return Stream<std::optional<ServiceOrder>>::just(samplePageOrder(id)); }),
         orderItemsProvider.overrideWith(
             [](Ref&, const QString&) { return Stream<QList<OrderItem>>::just(samplePageItems()); }),
         orderPaymentsProvider.overrideWith(
             [](Ref&, const QString&) { return Stream<QList<OrderPayment>>::just(samplePagePayments()); }),
         pendingLinkRequestsProvider.overrideWith(
             [](Ref&) { return Stream<QList<VehicleLinkRequest>>::just(sampleRequests()); }),
         myLinkRequestsProvider.overrideWith(
             [](Ref&) { return Stream<QList<VehicleLinkRequest>>::just({sampleRequests().first()}); }),
         myVehiclesProvider.overrideWith([](Ref&) { return Stream<QList<Vehicle>>::just(sampleOwnerVehicles()); }),
         functionsClientProvider.overrideWithValue(
             std::shared_ptr<FunctionsClient>(std::make_shared<SampleFunctions>()))});
    // The default 1300x800 splits into 1300 and 800; a missing or non-numeric part becomes 0
    // through toInt.
    const QStringList size = parser.value("size").split(QLatin1Char('x'));
    testing::QmlHarness harness;
    // No window in the binding: the splash period is not waited for.
    EngineBinding::attachForTests(&harness.engine(), nullptr);
    // Installed before the root QML is loaded, so its providers resolve to the container above.
    ProviderScope::install(harness.engine(), container);
    QQuickWindow* window =
        harness.show(QUrl("qrc:/Velmorant/VelmorantApp.qml"), QSize(size.value(0).toInt(), size.value(1).toInt()));
    // A failed load prints the collected warnings and exits with 1.
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(harness.warningText()));
        return 1;
    }
    testing::UiDriver driver(window);
    const QStringList actions = parser.values("act");
    for (int i = 0; i < actions.size(); ++i) {
        // Action i fires 800 + 400·i ms after the loop starts: the first at 800 and the second at
        // 1200, so they run in the order given.
        QTimer::singleShot(800 + 400 * i, &app, [&driver, action = actions[i]] {
            const QStringList parts = action.split(QLatin1Char(':'));
            // Anything other than click is typed. The text is everything after the second colon,
            // joined back so colons in it survive: type:field:a:b types a:b. A failed action only
            // prints its error.
            const bool done = parts.value(0) == QLatin1String("click")
                                  ? driver.click(parts.value(1))
                                  : driver.typeText(parts.value(1), parts.mid(2).join(':'));
            if (!done) std::fprintf(stderr, "%s: %s\n", qPrintable(action), qPrintable(driver.lastError()));
        });
    }
    if (parser.isSet("shot")) {
        // The shot waits 400 ms past the last action: with two actions at 800 and 1200 it fires at
        // 2000, and with none at 1200.
        QTimer::singleShot(1200 + 400 * int(actions.size()), &app, [&] {
            window->grabWindow().save(parser.value("shot"));
            app.quit();
        });
    }
    const int result = app.exec();
    // Warnings collected during the run are printed, but the exit code stays the event loop's.
    if (!harness.warnings().isEmpty()) std::fprintf(stderr, "%s\n", qPrintable(harness.warningText()));
    return result;
}
