// The staff customers list with 200 vehicles: from a keystroke in its search field to the first
// frame drawn after it (the filtered tiles), p50 and p99 of 50 keystrokes that type and erase
// queries by make, plate and customer. The whole app is shown at "/staff/customers" in a 1000 x 800
// window on the offscreen platform, with the register and session seeded in its provider scope.
#include "core/auth/session_providers.h"
#include "core/l10n/localization_scope.h"
#include "core/router/app_router.h"
#include "core/state/provider_container.h"
#include "core/state/provider_scope.h"
#include "core/theme/bundled_fonts.h"
#include "features/chat/data/chat_providers.h"
#include "features/dealership/data/dealership_providers.h"
#include "features/vehicles/data/vehicle_link_providers.h"
#include "features/vehicles/data/vehicle_providers.h"
#include "root/app_router_provider.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStandardPaths>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <vector>

using namespace velmorant;

namespace {

// Builds `count` vehicles for dealership d1, each field derived from the index i. The make and
// model cycle through four pairs by i % 4, and the year runs 2010 to 2024 by i % 15. Only vehicles
// with i % 3 != 0 get an owner name, so i = 0, 3, 6 and so on have none. Odd i are linked and even
// i unlinked.
QList<Vehicle> registerOf(int count) {
    const char* makes[][2] = {{"Nissan", "Versa"}, {"Ford", "Ranger"}, {"Honda", "Civic"}, {"Toyota", "Hilux"}};
    const char* owners[] = {"Ana López", "Luis Prado", "Eva Paz", "Marta Ruiz", "Jorge Sol"};
    QList<Vehicle> vehicles;
    for (int i = 0; i < count; ++i) {
        Vehicle v;
        v.id = QStringLiteral("v%1").arg(i);
        v.dealershipId = "d1";
        // The plate pads i to three digits, so i = 7 gives "P007X" and i = 120 gives "P120X". The
        // VIN suffix pads i to five digits.
        v.plate = QStringLiteral("P%1X").arg(i, 3, 10, QLatin1Char('0'));
        v.vin = QStringLiteral("3N1CN7AP0HL8%1").arg(i, 5, 10, QLatin1Char('0'));
        v.brand = makes[i % 4][0];
        v.model = makes[i % 4][1];
        v.year = 2010 + i % 15;
        v.currentKm = 1000 * i;
        // fromUtf8 keeps the accented owner names intact.
        if (i % 3) v.ownerName = QString::fromUtf8(owners[i % 5]);
        v.linkStatus = i % 2 ? VehicleLinkStatus::linked : VehicleLinkStatus::unlinked;
        vehicles << v;
    }
    return vehicles;
}

// The visible item of that name under `item`, by the visual tree (pages are not QObject children).
QQuickItem* findItem(QQuickItem* item, const QString& name) {
    // An invisible item ends the search for its whole subtree, even if a child is visible. Hidden
    // pages therefore never yield a match.
    if (!item->isVisible()) return nullptr;
    if (item->objectName() == name) return item;
    for (QQuickItem* child : item->childItems()) {
        // Depth first in child order, so the first match found wins.
        if (QQuickItem* found = findItem(child, name)) return found;
    }
    return nullptr;
}

// Waits for the next frame of `window`; false after 5 s without one.
bool nextFrame(QQuickWindow* window) {
    QEventLoop loop;
    bool drawn = false;
    // The loop is the connection's context, and the slot stops the loop at the first swapped
    // frame.
    const auto connection = QObject::connect(window, &QQuickWindow::frameSwapped, &loop, [&] {
        drawn = true;
        loop.quit();
    });
    // Tied to the loop's lifetime, this timer only ends the wait. `drawn` stays false in that
    // case.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    // Requested only after connecting, so a frame swapped right away is not missed.
    window->requestUpdate();
    loop.exec();
    QObject::disconnect(connection);
    return drawn;
}

}  // namespace

int main(int argc, char** argv) {
    // An explicitly set platform, such as xcb, is left as it is.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // Test mode moves QStandardPaths locations away from the user's own folders for the app's
    // files.
    QStandardPaths::setTestModeEnabled(true);
    LocalizationScope::instance().apply(QStringLiteral("en"));

    const QList<Vehicle> vehicles = registerOf(200);
    // The router starts at the customers page, so no navigation is needed before measuring.
    auto router =
        std::make_shared<AppRouter>(appRouteTable(), AppRouter::Redirect{}, QStringLiteral("/staff/customers"));
    // The vehicle stream yields the 200 seeded vehicles once. The unread count, the current
    // dealership and the pending link requests are fixed as zero, none and empty, so no backend is
    // reached.
    ProviderContainer container(
        {appRouterProvider.overrideWithValue(router),
         sessionProvider.overrideWithValue(SessionStaff{"u1", "d1", StaffRole::asesor}),
         dealershipVehiclesProvider.overrideWith([vehicles](Ref&) { return Stream<QList<Vehicle>>::just(vehicles); }),
         unreadTotalProvider.overrideWithValue(0), currentDealershipProvider.overrideWith([](Ref&) {
             return Stream<std::optional<Dealership>>::just(std::nullopt);
         }),
         pendingLinkRequestsProvider.overrideWith([](Ref&) { return Stream<QList<VehicleLinkRequest>>::just({}); })});

    loadBundledFonts();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQuickWindow windowHolder;  // made first, so the app's items go before their window
    // The container must be installed before the component is created, so the app's providers
    // resolve through it.
    ProviderScope::install(engine, container);
    QQmlComponent component(&engine, QUrl(QStringLiteral("qrc:/Velmorant/VelmorantApp.qml")));
    std::unique_ptr<QObject> root(component.create());
    auto* item = qobject_cast<QQuickItem*>(root.get());
    // create() returns null when the QML fails to load. The component's error string then tells
    // why.
    if (!item) {
        std::fprintf(stderr, "the app could not be built: %s\n", qPrintable(component.errorString()));
        return 1;
    }
    QQuickWindow* window = &windowHolder;
    // The app item is parented into the window's content item, so it renders there and receives
    // the window's key events.
    item->setParentItem(window->contentItem());
    window->resize(1000, 800);
    item->setSize(QSizeF(1000, 800));
    window->show();

    QQuickItem* search = nullptr;
    QElapsedTimer waited;
    waited.start();
    // Processes events in 50 ms slices until both the search field and the first tile are visible,
    // or until 20 s have passed.
    while (!((search = findItem(window->contentItem(), QStringLiteral("customersSearch"))) &&
             findItem(window->contentItem(), QStringLiteral("vehicleTile_0"))) &&
           waited.elapsed() < 20000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    // The wait can end on the timeout, so both items are checked again here.
    if (!search || !findItem(window->contentItem(), QStringLiteral("vehicleTile_0"))) {
        std::fprintf(stderr, "the customers list did not show at %s\n", qPrintable(router->location()));
        return 1;
    }
    // Key events sent to the window reach the focused item, which must be the search field.
    search->forceActiveFocus();
    // Five frames are drawn before the first sample, so that start-up work is not counted.
    for (int i = 0; i < 5; ++i) nextFrame(window);

    // Typed queries, each erased again: 50 keystrokes.
    const QString script =
        QStringLiteral("nissan\b\b\b\b\b\bp12\b\b\bana\b\b\bford r\b\b\b\b\b\bciv\b\b\b2021\b\b\b\b");
    std::vector<double> times;
    QObject* list = nullptr;
    for (const QChar key : script) {
        const bool erase = key == u'\b';
        // Letters and digits map to their uppercase Unicode value, which is how Qt's key codes for
        // A–Z and 0–9 are numbered. For example, 'n' gives Qt::Key_N.
        const int code =
            erase ? int(Qt::Key_Backspace) : (key == u' ' ? int(Qt::Key_Space) : int(key.toUpper().unicode()));
        // A backspace carries no text, and only the key code tells the field to erase.
        const QString text = erase ? QString() : QString(key);
        QElapsedTimer timer;
        // The timer starts before the events are sent, so each sample covers delivery, filtering
        // and drawing.
        timer.start();
        QKeyEvent press(QEvent::KeyPress, code, Qt::NoModifier, text);
        QKeyEvent release(QEvent::KeyRelease, code, Qt::NoModifier, text);
        // sendEvent is synchronous: the field handles the key before the frame is requested.
        QGuiApplication::sendEvent(window, &press);
        QGuiApplication::sendEvent(window, &release);
        if (!nextFrame(window)) {
            std::fprintf(stderr, "no frame after a keystroke\n");
            return 1;
        }
        times.push_back(double(timer.nsecsElapsed()) / 1e6);
        // Looked up after each keystroke, so the last list found is the one whose count is
        // printed.
        list = findItem(window->contentItem(), QStringLiteral("customersList"));
    }
    std::sort(times.begin(), times.end());
    // Takes the element at floor(share × n), clamped to the last index. With 50 samples, p50 is
    // index 25 and p99 is index 49, the maximum.
    const auto at = [&](double share) { return times[std::min(times.size() - 1, std::size_t(share * times.size()))]; };
    std::printf(
        "customers list, 200 vehicles, keystroke to frame over %zu keystrokes: p50 %.2f ms, p99 %.2f ms "
        "(max %.2f ms); query at the end \"%s\", %d tiles\n",
        times.size(), at(0.5), at(0.99), times.back(), qPrintable(search->property("text").toString()),
        list ? list->property("count").toInt() : -1);
    return 0;
}
