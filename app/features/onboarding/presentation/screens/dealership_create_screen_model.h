#pragma once
#include "core/widgets/feedback_screen_model.h"

#include <QString>
#include <QStringList>
#include <optional>

namespace velmorant {

// Registering a dealership: a required name, an optional phone and e-mail (checked only when not
// blank), and the currency and time zone chosen from fixed lists.
class DealershipCreateScreenModel : public FeedbackScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(QStringList currencies READ currencies CONSTANT)
    Q_PROPERTY(QStringList timeZones READ timeZones CONSTANT)
    Q_PROPERTY(QString currency READ currency WRITE setCurrency NOTIFY changed)
    Q_PROPERTY(QString timeZone READ timeZone WRITE setTimeZone NOTIFY changed)
    Q_PROPERTY(QString nameError READ nameError NOTIFY changed)
    Q_PROPERTY(QString phoneError READ phoneError NOTIFY changed)
    Q_PROPERTY(QString emailError READ emailError NOTIFY changed)

public:
    using FeedbackScreenModel::FeedbackScreenModel;

    static QStringList currencies();
    static QStringList timeZones();

    bool busy() const { return busy_; }
    QString currency() const { return currency_; }
    // A choice outside the list (or none) keeps the previous one.
    void setCurrency(const QString& currency);
    QString timeZone() const { return timeZone_; }
    void setTimeZone(const QString& timeZone);
    QString nameError() const { return sentenceFor(nameError_); }
    QString phoneError() const { return sentenceFor(phoneError_); }
    QString emailError() const { return sentenceFor(emailError_); }

    // Checks the fields; when they pass, registers the dealership in the app's current language.
    // Answers whether they passed.
    Q_INVOKABLE bool submit(const QString& name, const QString& phone, const QString& email);
    Q_INVOKABLE void goToJoin();

protected:
    void update(Ref& ref) override;

private:
    bool busy_ = false;
    QString currency_ = QStringLiteral("USD");
    QString timeZone_ = QStringLiteral("America/Mexico_City");
    std::optional<QString> nameError_, phoneError_, emailError_;
};

}  // namespace velmorant
