#pragma once
#include "core/widgets/feedback_screen_model.h"
#include "features/dealership/domain/dealership_features.h"
#include "features/dealership/domain/loyalty_config.h"
#include "features/dealership/domain/towing_config.h"

#include <optional>

namespace velmorant {

// The feature switches. The dealership is copied once, when it first arrives; later changes of
// the document do not reach the page, and a save writes the page's copies over it.
class FeaturesScreenModel : public FeedbackScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool faultReports READ faultReports NOTIFY changed)
    Q_PROPERTY(bool towing READ towing NOTIFY changed)
    Q_PROPERTY(bool ratings READ ratings NOTIFY changed)
    Q_PROPERTY(bool loyalty READ loyalty NOTIFY changed)
    Q_PROPERTY(bool inspections READ inspections NOTIFY changed)
    Q_PROPERTY(QString towingPhone READ towingPhone NOTIFY changed)
    Q_PROPERTY(QString pointsPerService READ pointsPerService NOTIFY changed)
    Q_PROPERTY(bool showPointsWarning READ showPointsWarning NOTIFY changed)

public:
    using FeedbackScreenModel::FeedbackScreenModel;

    // The trimmed text as a whole number; 0 when empty or not a number.
    static qint64 wholeNumber(const QString& text);
    // The towing settings a save writes: the phone trimmed, none when blank.
    static TowingConfig towingToSave(const TowingConfig& working, const QString& phoneText);

    bool loaded() const { return loaded_; }
    bool busy() const { return busy_; }
    bool faultReports() const { return features_.faultReports; }
    bool towing() const { return features_.towing; }
    bool ratings() const { return features_.ratings; }
    bool loyalty() const { return features_.loyalty; }
    bool inspections() const { return features_.inspections; }
    QString towingPhone() const { return towing_.phone.value_or(QString()); }
    QString pointsPerService() const { return QString::number(loyalty_.pointsPerService); }
    bool showPointsWarning() const { return !loyalty_.grantsPoints(); }

    // "faultReports", "towing", "ratings", "loyalty" or "inspections".
    Q_INVOKABLE void setFeature(const QString& name, bool on);
    Q_INVOKABLE void setPointsText(const QString& text);
    Q_INVOKABLE void save(const QString& towingPhoneText);

protected:
    void update(Ref& ref) override;

private:
    Task<> saveNow(TowingConfig towing);

    bool loaded_ = false;
    bool busy_ = false;
    DealershipFeatures features_;
    TowingConfig towing_;
    LoyaltyConfig loyalty_;
};

}  // namespace velmorant
