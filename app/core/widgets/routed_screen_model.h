#pragma once
#include "core/widgets/feedback_screen_model.h"

namespace velmorant {

class AppRouter;

// A page model that also hands its page the scope's router, for pages that navigate from QML
// (the back arrow itself comes with `AppScaffold`). Null until the model has joined its scope.
class RoutedScreenModel : public FeedbackScreenModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(velmorant::AppRouter* router READ router NOTIFY changed)

public:
    using FeedbackScreenModel::FeedbackScreenModel;
    AppRouter* router() const;
};

}  // namespace velmorant
