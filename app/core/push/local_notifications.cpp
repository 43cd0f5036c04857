#include "core/push/local_notifications.h"

#include "core/state/providers.h"
#include "core/utils/guarded.h"

#include <QFileInfo>
#include <QLibrary>
#include <dlfcn.h>

namespace velmorant {
namespace {

void diagnose(const QString& line) { qWarning().noquote() << line; }

// The folder app.so was loaded from.
QString libraryFolder() {
    Dl_info info{};
    if (!dladdr(reinterpret_cast<void*>(&libraryFolder), &info) || !info.dli_fname) return {};
    return QFileInfo(QString::fromLocal8Bit(info.dli_fname)).absolutePath();
}

}  // namespace

LocalNotifications::LocalNotifications(Loader loader) : loader_(std::move(loader)) {}

LocalNotifications::~LocalNotifications() {
    *state_ = State::off;  // answers arriving later find nothing to do
}

std::unique_ptr<DesktopNotifier> LocalNotifications::loadDesktopNotifier(QString& error) {
    // The library stays loaded for the run (its notifier's code lives there): one loader, held for
    // the whole process, serves every call.
    static QLibrary* const library = new QLibrary(libraryFolder() + QStringLiteral("/desktop_notifications.so"));
    auto create =
        reinterpret_cast<VelmorantDesktopNotifierCreate>(library->resolve("velmorant_desktop_notifier_create"));
    if (!create) {
        error = library->errorString();
        return nullptr;
    }
    return std::unique_ptr<DesktopNotifier>(create());
}

void LocalNotifications::initialize(const QString& appName, DesktopNotifier::Tap onTap) {
    *onTap_ = std::move(onTap);
    if (*state_ != State::idle) return;
    *state_ = State::starting;
    QString error;
    notifier_ = loader_(error);
    if (!notifier_) {
        *state_ = State::off;
        diagnose(QStringLiteral("Desktop alerts could not start: ") + error);
        return;
    }
    std::weak_ptr<State> state = state_;
    std::weak_ptr<QList<DesktopToast>> waiting = waiting_;
    std::weak_ptr<DesktopNotifier::Tap> tap = onTap_;
    notifier_->initialize(
        appName,
        [this, state, waiting](bool ok, const QString& reason) {
            const auto alive = state.lock();
            if (!alive || *alive != State::starting) return;
            *alive = ok ? State::ready : State::off;
            if (!ok) diagnose(QStringLiteral("Desktop alerts could not start: ") + reason);
            const QList<DesktopToast> queued = std::exchange(*waiting.lock(), {});
            if (ok)
                for (const DesktopToast& toast : queued) raise(toast);
        },
        [tap](const QString& payload) {
            guarded([&] {
                if (const auto handler = tap.lock(); handler && *handler) (*handler)(payload);
            });
        });
}

void LocalNotifications::show(const DesktopToast& toast) {
    switch (*state_) {
    case State::idle:
    case State::starting: waiting_->append(toast); return;
    case State::ready: raise(toast); return;
    case State::off: return;
    }
}

void LocalNotifications::raise(const DesktopToast& toast) {
    notifier_->show(toast, [](bool ok, const QString& reason) {
        if (!ok) diagnose(QStringLiteral("No se pudo mostrar el aviso de escritorio: ") + reason);
    });
}

const Provider<std::shared_ptr<LocalNotifications>> localNotificationsProvider([](Ref&) {
    return std::make_shared<LocalNotifications>();
});

}  // namespace velmorant
