#pragma once
#include "core/theme/color_scheme.h"

#include <QColor>
#include <QFont>
#include <QObject>
#include <QtQmlIntegration>

class QQmlEngine;
class QJSEngine;

namespace velmorant {

// The app's look for QML: the colour scheme of the current brightness, generated from the seed,
// the type scale, and every shape and size the controls share. One instance serves every engine;
// the root application sets `dark` from the chosen theme mode.
class AppTheme : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY colorsChanged)
    Q_PROPERTY(velmorant::ColorScheme colors READ colors NOTIFY colorsChanged)
    Q_PROPERTY(QColor seed READ seed CONSTANT)
    // The navigation rail's selection indicator.
    Q_PROPERTY(QColor railIndicator READ railIndicator NOTIFY colorsChanged)

    // Shapes (corner radii) and sizes.
    Q_PROPERTY(int cardRadius MEMBER cardRadius CONSTANT)
    Q_PROPERTY(int buttonRadius MEMBER buttonRadius CONSTANT)
    Q_PROPERTY(int fieldRadius MEMBER fieldRadius CONSTANT)
    Q_PROPERTY(int dialogRadius MEMBER dialogRadius CONSTANT)
    Q_PROPERTY(int sheetRadius MEMBER sheetRadius CONSTANT)
    Q_PROPERTY(int chipRadius MEMBER chipRadius CONSTANT)
    Q_PROPERTY(int menuRadius MEMBER menuRadius CONSTANT)
    Q_PROPERTY(int fabRadius MEMBER fabRadius CONSTANT)
    Q_PROPERTY(int buttonMinWidth MEMBER buttonMinWidth CONSTANT)
    Q_PROPERTY(int buttonMinHeight MEMBER buttonMinHeight CONSTANT)
    Q_PROPERTY(int fieldHeight MEMBER fieldHeight CONSTANT)
    Q_PROPERTY(int listRowHorizontalPadding MEMBER listRowHorizontalPadding CONSTANT)
    Q_PROPERTY(int listRowVerticalPadding MEMBER listRowVerticalPadding CONSTANT)
    Q_PROPERTY(int appBarHeight MEMBER appBarHeight CONSTANT)
    Q_PROPERTY(int appBarScrolledElevation MEMBER appBarScrolledElevation CONSTANT)
    Q_PROPERTY(int iconSize MEMBER iconSize CONSTANT)
    Q_PROPERTY(velmorant::AppTheme::PageTransition pageTransition READ pageTransition CONSTANT)
    Q_PROPERTY(int pageTransitionDuration MEMBER pageTransitionDuration CONSTANT)

    // Icon font families: the filled and the outlined Material Icons.
    Q_PROPERTY(QString iconFamily READ iconFamily CONSTANT)
    Q_PROPERTY(QString outlinedIconFamily READ outlinedIconFamily CONSTANT)

    // The Material 3 type scale in Roboto.
    Q_PROPERTY(QFont displaySmall READ displaySmall CONSTANT)
    Q_PROPERTY(QFont headlineMedium READ headlineMedium CONSTANT)
    Q_PROPERTY(QFont headlineSmall READ headlineSmall CONSTANT)
    Q_PROPERTY(QFont titleLarge READ titleLarge CONSTANT)
    Q_PROPERTY(QFont titleMedium READ titleMedium CONSTANT)
    Q_PROPERTY(QFont titleSmall READ titleSmall CONSTANT)
    Q_PROPERTY(QFont bodyLarge READ bodyLarge CONSTANT)
    Q_PROPERTY(QFont bodyMedium READ bodyMedium CONSTANT)
    Q_PROPERTY(QFont bodySmall READ bodySmall CONSTANT)
    Q_PROPERTY(QFont labelLarge READ labelLarge CONSTANT)
    Q_PROPERTY(QFont labelMedium READ labelMedium CONSTANT)
    Q_PROPERTY(QFont labelSmall READ labelSmall CONSTANT)

public:
    enum class PageTransition { fadeForwards, zoom };
    Q_ENUM(PageTransition)

    static constexpr quint32 kSeed = 0xFF1B5E9E;

    static AppTheme* instance();
    static AppTheme* create(QQmlEngine*, QJSEngine*);

    // The two schemes, built once from the seed.
    static const ColorScheme& lightScheme();
    static const ColorScheme& darkScheme();

    // Whether the system's own colours are dark (Qt 6.4 names no colour scheme; the palette tells).
    // The "system" theme mode follows this.
    Q_INVOKABLE static bool systemPrefersDark();

    bool dark() const { return dark_flag_; }
    void setDark(bool dark);
    const ColorScheme& colors() const { return dark_flag_ ? darkScheme() : lightScheme(); }
    QColor seed() const { return QColor::fromRgba(kSeed); }
    QColor railIndicator() const { return colors().secondaryContainer; }
    static PageTransition pageTransition();

    QString iconFamily() const;
    QString outlinedIconFamily() const;

    QFont displaySmall() const;
    QFont headlineMedium() const;
    QFont headlineSmall() const;
    QFont titleLarge() const;
    QFont titleMedium() const;
    QFont titleSmall() const;
    QFont bodyLarge() const;
    QFont bodyMedium() const;
    QFont bodySmall() const;
    QFont labelLarge() const;
    QFont labelMedium() const;
    QFont labelSmall() const;

    // `content` laid over `container` as the state layer of a hovered or pressed control.
    Q_INVOKABLE static QColor stateLayer(const QColor& container, const QColor& content, bool hovered, bool pressed);
    // `color` with the given opacity (disabled content uses 0.38, disabled containers 0.12).
    Q_INVOKABLE static QColor withAlpha(const QColor& color, qreal alpha);
    // The app bar's elevation: flat until content scrolls under it.
    Q_INVOKABLE int appBarElevation(bool contentScrolledUnder) const {
        return contentScrolledUnder ? appBarScrolledElevation : 0;
    }

    int cardRadius = 16;
    int buttonRadius = 12;
    int fieldRadius = 12;
    int dialogRadius = 16;
    int sheetRadius = 28;
    int chipRadius = 8;
    int menuRadius = 4;
    int fabRadius = 16;
    int buttonMinWidth = 64;
    int buttonMinHeight = 40;
    int fieldHeight = 56;
    int listRowHorizontalPadding = 16;
    int listRowVerticalPadding = 4;
    int appBarHeight = 64;
    int appBarScrolledElevation = 2;
    int iconSize = 24;
    int pageTransitionDuration = 300;

signals:
    void colorsChanged();

private:
    explicit AppTheme(QObject* parent = nullptr) : QObject(parent) {}
    bool dark_flag_ = false;
};

}  // namespace velmorant
