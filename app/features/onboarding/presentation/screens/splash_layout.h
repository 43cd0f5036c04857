#pragma once
#include <QObject>
#include <QtQmlIntegration>

namespace velmorant {

// The splash page's sizes: the logo takes 0.6 of the window width, kept between 160 and 280.
class SplashLayout : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static constexpr double kLogoWidthShare = 0.6;
    static constexpr double kMinLogoWidth = 160;
    static constexpr double kMaxLogoWidth = 280;

    Q_INVOKABLE static double logoWidth(double windowWidth);
};

}  // namespace velmorant
