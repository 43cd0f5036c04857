#pragma once
#include "core/widgets/feedback_screen_model.h"

namespace velmorant {

class AppRouter;

// A page model that also hands its page the scope's router, for the back arrow of pages opened
// over another (`router.canPop`, `router.pop()`). Null until the model has joined its scope.
class RoutedScreenModel : public FeedbackScreenModel {
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(velmorant::AppRouter* router READ router NOTIFY changed)

public:
    using FeedbackScreenModel::FeedbackScreenModel;
    AppRouter* router() const;
};

}  // namespace velmorant
