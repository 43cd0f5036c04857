#pragma once
#include "core/widgets/feedback_screen_model.h"
#include "features/dealership/domain/maintenance_plan.h"

#include <QVariantList>

namespace velmorant {

class AppLocalizations;

// The maintenance plans: the live list and deleting; editing happens in PlanSheetModel.
class PlansScreenModel : public FeedbackScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList plans READ plans NOTIFY changed)
    Q_PROPERTY(bool isEmpty READ isEmpty NOTIFY changed)

public:
    using FeedbackScreenModel::FeedbackScreenModel;

    // "5000 km / 6 months"; both parts only when above 0; empty for an empty interval.
    static QString intervalLabel(const AppLocalizations& texts, const MaintenanceInterval& interval);
    // The intervals' labels joined by " · ".
    static QString planSubtitle(const AppLocalizations& texts, const MaintenancePlan& plan);

    // {id, name, icon, subtitle} per plan, sorted by name.
    QVariantList plans() const;
    bool isEmpty() const { return plans_.isEmpty(); }
    Q_INVOKABLE void deletePlan(const QString& id);

protected:
    void update(Ref& ref) override;

private:
    QList<MaintenancePlan> plans_;
};

// The plan sheet's working copy: name, vehicle type and intervals, a new plan starting as a car
// plan of 5000 km / 6 months. Saving checks the name and that some interval is usable.
class PlanSheetModel : public FeedbackScreenModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString planId READ planId WRITE setPlanId NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(QString name READ name NOTIFY changed)
    Q_PROPERTY(int typeIndex READ typeIndex WRITE setTypeIndex NOTIFY changed)
    Q_PROPERTY(QStringList typeLabels READ typeLabels NOTIFY changed)
    Q_PROPERTY(QVariantList intervals READ intervals NOTIFY changed)
    Q_PROPERTY(bool canRemove READ canRemove NOTIFY changed)
    Q_PROPERTY(QString nameError READ nameError NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)

public:
    using FeedbackScreenModel::FeedbackScreenModel;

    QString planId() const { return planId_; }
    void setPlanId(const QString& id);
    QString title() const;
    QString name() const { return name_; }
    int typeIndex() const;
    void setTypeIndex(int index);
    QStringList typeLabels() const;
    // {km, months} per working interval, as texts.
    QVariantList intervals() const;
    bool canRemove() const { return working_.size() >= 2; }
    QString nameError() const { return sentenceFor(nameError_); }
    bool busy() const { return busy_; }

    const QList<MaintenanceInterval>& workingIntervals() const { return working_; }
    VehicleType vehicleType() const { return type_; }

    Q_INVOKABLE void setKm(int index, const QString& text);
    Q_INVOKABLE void setMonths(int index, const QString& text);
    Q_INVOKABLE void removeInterval(int index);
    Q_INVOKABLE void addInterval();
    // Checks and saves; `saved` follows a success. False when the check stopped it.
    Q_INVOKABLE bool save(const QString& name);

signals:
    void saved();

protected:
    void update(Ref& ref) override;

private:
    Task<> saveNow(QString name);

    QString planId_;
    bool loaded_ = false;
    bool busy_ = false;
    QString name_;
    VehicleType type_ = VehicleType::auto_;
    QList<MaintenanceInterval> working_{{5000, 6, std::nullopt}};
    std::optional<QString> nameError_;
};

}  // namespace velmorant
