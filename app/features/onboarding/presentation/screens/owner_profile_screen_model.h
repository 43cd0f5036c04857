#pragma once
#include "core/widgets/feedback_screen_model.h"

#include <QString>
#include <optional>

namespace velmorant {

// The owner's profile page: a name and a mandatory phone, saved with the app's current language.
class OwnerProfileScreenModel : public FeedbackScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QString nameError READ nameError NOTIFY changed)
    Q_PROPERTY(QString phoneError READ phoneError NOTIFY changed)

public:
    using FeedbackScreenModel::FeedbackScreenModel;
    bool busy() const { return busy_; }
    QString nameError() const { return sentenceFor(nameError_); }
    QString phoneError() const { return sentenceFor(phoneError_); }

    // Checks both fields; when they pass, saves the profile. Answers whether they passed.
    Q_INVOKABLE bool save(const QString& name, const QString& phone);

protected:
    void update(Ref& ref) override;

private:
    bool busy_ = false;
    std::optional<QString> nameError_, phoneError_;
};

}  // namespace velmorant
