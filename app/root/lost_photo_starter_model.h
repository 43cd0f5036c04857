#pragma once
#include "core/state/screen_model.h"

#include <QString>
#include <optional>

namespace velmorant {

// Behind LostPhotoStarter: once per signed-in uid (again after a sign-out, even for the same user),
// after the current frame, runs lost-photo recovery; a recovered photo is announced with a plain
// snack bar while the starter is still shown.
class LostPhotoStarterModel : public ScreenModel {
    Q_OBJECT
    QML_ELEMENT

public:
    explicit LostPhotoStarterModel(QObject* parent = nullptr);

    // Recovery runs started so far (diagnostics and tests).
    int runs() const { return runs_; }

signals:
    // A recovered photo was uploaded; the message to show.
    void photoRecovered(const QString& message);

protected:
    void update(Ref& ref) override;

private:
    void startRecovery();

    std::optional<QString> lastUid_;
    int runs_ = 0;
};

}  // namespace velmorant
