#pragma once
#include "core/widgets/feedback_screen_model.h"

#include <QString>

namespace velmorant {

// The owner "More" hub: the profile card and, when the dealership of the first vehicle runs a
// loyalty programme, the owner's points there.
class OwnerMoreScreenModel : public FeedbackScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString phone READ phone NOTIFY changed)
    Q_PROPERTY(QString vehiclesText READ vehiclesText NOTIFY changed)
    Q_PROPERTY(bool showLoyalty READ showLoyalty NOTIFY changed)
    Q_PROPERTY(QString pointsText READ pointsText NOTIFY changed)

public:
    using FeedbackScreenModel::FeedbackScreenModel;

    // "You have not earned any points yet." for 0, else the counted points.
    static QString pointsTextFor(const class AppLocalizations& texts, qint64 points);

    QString displayName() const { return displayName_; }
    QString phone() const { return phone_; }
    QString vehiclesText() const;
    bool showLoyalty() const { return showLoyalty_; }
    QString pointsText() const;

protected:
    void update(Ref& ref) override;

private:
    QString displayName_;
    QString phone_;
    qint64 vehicles_ = 0;
    bool showLoyalty_ = false;
    qint64 points_ = 0;
};

}  // namespace velmorant
