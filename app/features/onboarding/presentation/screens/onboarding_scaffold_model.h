#pragma once
#include "core/widgets/feedback_screen_model.h"

namespace velmorant {

// The sign-out action of every onboarding page; a failed sign-out shows its error snack bar.
class OnboardingScaffoldModel : public FeedbackScreenModel {
    Q_OBJECT
    QML_ELEMENT

public:
    using FeedbackScreenModel::FeedbackScreenModel;
    Q_INVOKABLE void signOut();

protected:
    void update(Ref& ref) override;
};

}  // namespace velmorant
