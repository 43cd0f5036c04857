/*
 * Padding as a value type shared between C++ and QML; QML cannot create one and gets it from
 * `readablePadding`.
 */
#pragma once
#include <QObject>
#include <QtQmlIntegration>

namespace velmorant {

// Padding on the four sides, in logical pixels.
struct EdgeInsets {
    Q_GADGET
    QML_VALUE_TYPE(edgeInsets)
    QML_UNCREATABLE("Edge insets come from WindowSize.readablePadding")
    Q_PROPERTY(double left MEMBER left)
    Q_PROPERTY(double top MEMBER top)
    Q_PROPERTY(double right MEMBER right)
    Q_PROPERTY(double bottom MEMBER bottom)

public:
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;

    // Equal when all four sides are equal.
    bool operator==(const EdgeInsets&) const = default;
};

}  // namespace velmorant
