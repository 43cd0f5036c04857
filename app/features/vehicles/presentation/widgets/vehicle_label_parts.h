#pragma once
#include <QObject>
#include <QString>
#include <QtQmlIntegration>

namespace velmorant {

// A stored vehicle label is the vehicle's name, a space and its plate (a plate holds no spaces).
// On a line too short for it the name gives way and the plate stays whole, so the two are shown
// apart: the plate is the label's last word, the name all before it (empty for a one-word label).
struct VehicleLabelParts {
    QString name;
    QString plate;

    static VehicleLabelParts of(const QString& label);
    bool operator==(const VehicleLabelParts&) const = default;
};

// The parts of a stored label for QML.
class VehicleLabelSplit : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;
    Q_INVOKABLE QString name(const QString& label) const { return VehicleLabelParts::of(label).name; }
    Q_INVOKABLE QString plate(const QString& label) const { return VehicleLabelParts::of(label).plate; }
};

}  // namespace velmorant
