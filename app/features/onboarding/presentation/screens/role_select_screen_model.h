#pragma once
#include "core/widgets/feedback_screen_model.h"

namespace velmorant {

// The role choice: a signed-in user without a role has it written at once; anyone else keeps it
// as the pending role and goes on to sign in for it.
class RoleSelectScreenModel : public FeedbackScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    using FeedbackScreenModel::FeedbackScreenModel;
    bool busy() const { return busy_; }
    Q_INVOKABLE void choose(bool isStaff);

protected:
    void update(Ref& ref) override;

private:
    bool busy_ = false;
};

}  // namespace velmorant
