#pragma once
#include "core/layout/window_size_class.h"

#include <QObject>
#include <QSizeF>
#include <QtQmlIntegration>

class QQmlEngine;
class QJSEngine;

namespace velmorant {

// The largest box of a dialog-shaped adaptive sheet: at most `maxWidth` wide and 0.85 of the
// window high (never wider than the window).
QSizeF adaptiveDialogBounds(QSizeF window, double maxWidth);

// The height of a sheet body on a window that is not compact: 0.7 of the window, at most 560.
double adaptiveSheetBodyHeight(double windowHeight);

// The same numbers for QML.
class AdaptiveSheetGeometry : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static AdaptiveSheetGeometry* create(QQmlEngine*, QJSEngine*) { return new AdaptiveSheetGeometry; }

    Q_INVOKABLE QSizeF dialogBounds(double windowWidth, double windowHeight, double maxWidth) const {
        return adaptiveDialogBounds({windowWidth, windowHeight}, maxWidth);
    }
    Q_INVOKABLE double bodyHeight(double windowHeight) const { return adaptiveSheetBodyHeight(windowHeight); }
};

}  // namespace velmorant
