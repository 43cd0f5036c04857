#pragma once
#include "core/state/screen_model.h"

#include <optional>

namespace velmorant {

// Starts alert delivery once per signed-in uid, after the current frame; the route of a tapped
// alert goes to `pendingRouteProvider`. Signing out only forgets the uid: sign-out stops delivery.
class PushStarterModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT

public:
    using ScreenModel::ScreenModel;

protected:
    void update(Ref& ref) override;

private:
    std::optional<QString> startedFor_;
};

}  // namespace velmorant
