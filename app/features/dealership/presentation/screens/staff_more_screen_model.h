#pragma once
#include "core/auth/session_state.h"
#include "core/widgets/feedback_screen_model.h"
#include "features/dealership/domain/dealership.h"

#include <QString>
#include <optional>

namespace velmorant {

class AppLocalizations;

// The staff "More" hub: the dealership card with its customer code, the member's role, and the
// entries to administration (administrators) and to fault reports (when the dealership offers them).
class StaffMoreScreenModel : public FeedbackScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool hasDealership READ hasDealership NOTIFY changed)
    Q_PROPERTY(QString dealershipName READ dealershipName NOTIFY changed)
    Q_PROPERTY(QString dealershipLine READ dealershipLine NOTIFY changed)
    Q_PROPERTY(QString customerCode READ customerCode NOTIFY changed)
    Q_PROPERTY(QString roleLabel READ roleLabel NOTIFY changed)
    Q_PROPERTY(bool showAdministration READ showAdministration NOTIFY changed)
    Q_PROPERTY(bool showFaultReports READ showFaultReports NOTIFY changed)

public:
    using FeedbackScreenModel::FeedbackScreenModel;

    struct Rows {
        std::optional<QString> roleLabel;  // staff only
        bool administration = false;       // administrators only
        bool faultReports = false;
    };
    // The rows under the card. Fault reports show while the dealership is unknown, or when it has
    // fault reports or towing on.
    static Rows rowsFor(const AppLocalizations& texts, const SessionState& session,
                        const std::optional<Dealership>& dealership);
    // "3 vehicles · MXN".
    static QString dealershipLineFor(const AppLocalizations& texts, const Dealership& dealership);

    bool hasDealership() const { return dealership_.has_value(); }
    QString dealershipName() const { return dealership_ ? dealership_->name : QString(); }
    QString dealershipLine() const;
    QString customerCode() const { return dealership_ ? dealership_->inviteCodeOwner.value_or(QString()) : QString(); }
    QString roleLabel() const;
    bool showAdministration() const;
    bool showFaultReports() const;

    // Copies the customer code and confirms it.
    Q_INVOKABLE void copyCode();

protected:
    void update(Ref& ref) override;

private:
    SessionState session_;
    std::optional<Dealership> dealership_;
};

}  // namespace velmorant
