/*
 * Runs lost-photo recovery once per signed-in uid. update() tracks the uid and defers
 * startRecovery past the current frame. The recover coroutine then reports a recovered photo
 * through photoRecovered and the nearest snack bar host.
 */
#include "lost_photo_starter_model.h"

#include "core/auth/session_providers.h"
#include "core/l10n/localization_scope.h"
#include "core/photos/lost_photo_recovery.h"
#include "core/state/providers.h"
#include "core/utils/guarded.h"
#include "core/widgets/snack_bar_host.h"

#include <QPointer>
#include <QTimer>

namespace velmorant {
namespace {

Task<> recover(std::shared_ptr<LostPhotoRecovery> recovery, QPointer<LostPhotoStarterModel> starter) {
    const std::optional<PendingPhoto> recovered = co_await recovery->run();
    // The starter is held through a QPointer. If it was destroyed during the run, nothing is
    // announced.
    if (!recovered || !starter) co_return;
    const QString message = LocalizationScope::instance().texts().lostPhotoUploaded();
    emit starter->photoRecovered(message);
    if (SnackBarHost* host = SnackBarHost::nearest(starter)) host->show(message, SnackBarStyle::plain);
}

}  // namespace

LostPhotoStarterModel::LostPhotoStarterModel(QObject* parent) : ScreenModel(parent) {}

void LostPhotoStarterModel::update(Ref& ref) {
    const std::optional<QString> uid = ref.watch(currentUidProvider);
    if (!uid) {
        // Forgetting the uid on sign-out lets the same uid start a new run after signing back in.
        lastUid_.reset();
        return;
    }
    if (uid == lastUid_) return;
    lastUid_ = uid;
    // After the current frame: the page the session change brings is built first.
    QTimer::singleShot(0, this, [this] { guarded([this] { startRecovery(); }); });
}

void LostPhotoStarterModel::startRecovery() {
    ProviderContainer* scope = container();
    // Without a container no run is counted or started. The uid is already recorded, so the same
    // uid does not retry.
    if (!scope) return;
    ++runs_;
    spawn(recover(scope->read(lostPhotoRecoveryProvider), QPointer<LostPhotoStarterModel>(this)));
}

}  // namespace velmorant
