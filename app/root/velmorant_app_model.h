#pragma once
#include "core/router/app_router.h"
#include "core/state/screen_model.h"
#include "core/state/subscription.h"

#include <QPointer>
#include <memory>

namespace velmorant {

class RouterDetailNavigator;

// The root application: the router, whether the dark theme applies (the chosen theme mode, or
// the system's), the window title in the active language, and the navigation to a route left in
// `pendingRouteProvider`.
class VelmorantAppModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(velmorant::AppRouter* router READ router NOTIFY changed)
    Q_PROPERTY(bool dark READ dark NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)

public:
    explicit VelmorantAppModel(QObject* parent = nullptr);
    ~VelmorantAppModel() override;

    AppRouter* router() const { return router_.get(); }
    bool dark() const { return dark_; }
    QString title() const;

    // Theme changes fade over this long, linearly.
    static constexpr int kThemeAnimationMilliseconds = 200;

protected:
    void update(Ref& ref) override;

private:
    void openPendingRoute(const QString& route);

    std::shared_ptr<AppRouter> router_;
    std::unique_ptr<RouterDetailNavigator> detailNavigator_;
    bool dark_ = false;
};

// Whether the system asks for a dark look: its window colour is dark.
bool systemPrefersDark();

}  // namespace velmorant
