// A fault report from the owner's action to the workshop's inbox: a service with the app's backend
// on loopback; the owner's SupportController sends a report with three 1600 x 1200 JPEG photos (as
// the photo step stores them: quality 80, with detail so they do not compress away); the staff
// member's live inbox (dealershipFaultsProvider) is open. A sample is the time from reportFault
// until the inbox lists the new report (the three uploads one after another, the report's write and
// the live query's snapshot). 30 reports, p50 and p99.
#include "bench_stats.h"
#include "bench_event_loop.h"
#include "backend/velmorant_backend.h"
#include "cloud_server.h"
#include "documents/store_service.h"
#include "util/log.h"

#include "core/auth/session_providers.h"
#include "core/firebase/firebase_providers.h"
#include "core/state/provider_container.h"
#include "core/state/providers.h"
#include "features/support/data/support_providers.h"
#include "features/support/presentation/controllers/support_controller.h"
#include "features/vehicles/domain/vehicle.h"

#include "velmorant/cloud/auth_client.h"
#include "velmorant/cloud/cloud_core.h"
#include "velmorant/cloud/storage_client.h"
#include "velmorant/cloud/store_client.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>
#include <QRandomGenerator>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <vector>

using namespace velmorant;

using namespace velmorant::bench;

namespace {

// Ends the run with exit code 1 after printing the reason.
[[noreturn]] void stop(const char* what) {
    std::fprintf(stderr, "%s\n", what);
    std::exit(1);
}

// One signed-in person with the app's state on their own clients and a fixed session.
struct BenchPerson {
    // Each person gets a separate core, so the two sign-ins never share client state.
    std::shared_ptr<cloud::CloudCore> core = std::make_shared<cloud::CloudCore>();
    std::shared_ptr<cloud::AuthClient> auth;
    std::shared_ptr<cloud::StoreClient> store;
    QString uid;
    std::unique_ptr<ProviderContainer> container;

    // The auth client keeps its sign-in in `folder`, so each person's folder must differ.
    BenchPerson(const QUrl& url, const QString& folder, const QString& email) {
        core->initialize({QStringLiteral("velmorant"), url});
        auth = std::make_shared<cloud::AuthClient>(core, folder);
        store = std::make_shared<cloud::StoreClient>(core, auth);
        // Sign-up is only attempted after the stored sign-in has been tried (within 10 s);
        // otherwise a late restore could interfere.
        if (!runUntil([&] { return auth->isRestored(); }, 10'000)) stop("the stored sign-in was never tried");
        uid = runToEnd(auth->createUserWithEmailAndPassword(email, QStringLiteral("secret1")), "sign-up").uid;
    }
    void enter(SessionState session, QVariantMap userDocument) {
        // Replaces any earlier container. The session, uid and user document are fixed values, and
        // a new storage client is made for each call.
        container = std::make_unique<ProviderContainer>(std::vector<ProviderOverride>{
            cloudCoreProvider.overrideWithValue(core), firebaseAuthProvider.overrideWithValue(auth),
            firestoreProvider.overrideWithValue(store),
            firebaseStorageProvider.overrideWithValue(std::make_shared<cloud::StorageClient>(core, auth)),
            sessionProvider.overrideWithValue(std::move(session)),
            currentUidProvider.overrideWithValue(std::optional<QString>(uid)),
            currentUserDocProvider.overrideWithValue(
                AsyncValue<std::optional<QVariantMap>>::data(std::optional<QVariantMap>(std::move(userDocument))))});
    }
};

// A stored photo: 1600 x 1200, quality 80, a gradient under noise.
QByteArray photo(int seed) {
    // The red channel ramps across x with 0–23 of noise. Green ramps down y, and blue is random in
    // 96–159. The noise keeps the JPEG from shrinking to almost nothing, and the seed makes each
    // photo repeatable.
    QImage image(1600, 1200, QImage::Format_RGB32);
    QRandomGenerator random(static_cast<quint32>(seed));
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x)
            line[x] = qRgb((x * 255) / 1600 + int(random.bounded(24)), (y * 255) / 1200, int(random.bounded(64)) + 96);
    }
    // Encodes into memory through a QBuffer, with no file written.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "jpeg");
    writer.setQuality(80);
    if (!writer.write(image)) stop("the photo was not encoded");
    return bytes;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication application(argc, argv);
    // The scratch folder is removed when the program ends. A folder given as the first argument is
    // used instead and kept.
    QTemporaryDir scratch;
    const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : scratch.path();

    // All service logging is discarded, so it does not count in the timings.
    server::setLogSink([](const std::string&) {});
    server::ServerConfig config;
    config.dataFolder = (folder + "/service").toStdString();
    // The minimal hashing cost keeps the two sign-ups fast.
    config.passwordCost = server::PasswordCost::minimal();
    server::CloudServer service(config);
    server::installVelmorantBackend(service);
    service.start();
    const QUrl url(QString::fromStdString(service.baseUrl()));

    BenchPerson owner(url, folder + "/owner", "owner@example.com");
    BenchPerson staff(url, folder + "/staff", "staff@example.com");
    // The client-side copy of the vehicle document seeded below as vehicles/v1. Its fields must
    // agree with that document.
    const QVariantMap vehicleData{{"dealershipId", "d1"}, {"plate", "ABC123"},     {"brand", "Nissan"},
                                  {"model", "Versa"},     {"ownerUid", owner.uid}, {"ownerName", "Ana Ruiz"}};
    service.onIoThread([&] {
        using store::ResourcePath;
        using store::Write;
        // Written as the server on its I/O thread, bypassing access rules. This creates the
        // dealership with fault reports turned on, the staff member as an active asesor of d1, and
        // the owner's vehicle.
        service.documents().commitAsServer(
            {{Write::set(ResourcePath::parseDocument("dealerships/d1"),
                         {{"name", "Bench"}, {"locale", "es"}, {"features", store::Map{{"faultReports", true}}}}),
              Write::set(ResourcePath::parseDocument("dealerships/d1/members/" + staff.uid.toStdString()),
                         {{"role", "asesor"}, {"active", true}}),
              Write::set(ResourcePath::parseDocument("vehicles/v1"), {{"dealershipId", "d1"},
                                                                      {"plate", "ABC123"},
                                                                      {"brand", "Nissan"},
                                                                      {"model", "Versa"},
                                                                      {"ownerUid", owner.uid.toStdString()},
                                                                      {"ownerName", "Ana Ruiz"}})},
             {}});
    });
    owner.enter(SessionOwner{owner.uid}, {{"displayName", "Ana Ruiz"}, {"phone", "+52 55 1234 5678"}});
    staff.enter(SessionStaff{staff.uid, QStringLiteral("d1"), StaffRole::asesor}, {{"displayName", "Luis"}});

    // Stays -1 until the inbox delivers its first list, so a count of 0 means it has really
    // opened.
    qsizetype listed = -1;
    bool failed = false;
    const Subscription inbox =
        staff.container->listen(dealershipFaultsProvider, [&](const auto&, const AsyncValue<QList<FaultReport>>& next) {
            // Sticky: once any update carries an error, every later wait stops.
            failed = failed || next.hasError();
            if (const QList<FaultReport>* reports = next.valueOrNull()) listed = reports->size();
        });
    staff.container->read(dealershipFaultsProvider);
    // The inbox must first show zero reports. Each later count then maps to the number of reports
    // sent.
    if (!runUntil([&] { return listed == 0 || failed; }, 10'000) || failed) stop("the inbox never opened");

    // Encoded once, before any timing, so the JPEG encoding is not part of the samples.
    const QList<QByteArray> photos{photo(1), photo(2), photo(3)};
    const Vehicle vehicle = Vehicle::fromDoc(QStringLiteral("v1"), vehicleData);
    constexpr int reports = 30;
    std::vector<double> samples;
    // After report i is sent, the inbox must list i + 1. For example, the third report (i = 2)
    // ends its sample when 3 are listed.
    for (int i = 0; i < reports; ++i) {
        const auto start = BenchClock::now();
        // Waits for the whole send, including the three uploads and the report's write. The
        // returned flag is false when the report was refused.
        const bool sent = runToEnd(
            owner.container->notifier(supportControllerProvider)
                .reportFault(QStringLiteral("Ruido al frenar %1").arg(i), photos, FaultSeverity::medium, vehicle),
            "reportFault");
        if (!sent) stop("a report was refused");
        if (!runUntil([&] { return listed == i + 1 || failed; }, 10'000) || failed)
            stop("the inbox never listed a report");
        // The sample also includes the wait for the live query's snapshot.
        samples.push_back(millisecondsSince(start));
    }
    std::printf(
        "fault report: reportFault with 3 photos (%.0f KB in all) -> staff inbox lists it, %d reports: "
        "p50 %.1f ms, p99 %.1f ms (goal p50 <= 500 ms)\n",
        double(photos[0].size() + photos[1].size() + photos[2].size()) / 1e3, reports, percentile(samples, 0.5),
        percentile(samples, 0.99));
    service.stop();
    return 0;
}
