/*
 * Implements the theme singleton: one heap instance shared by every engine, two colour schemes
 * built lazily from the seed, type styles in the bundled text family, and the colour maths for
 * state layers and opacity. setDark emits colorsChanged only on a real change, and that signal
 * also re-reads colors and railIndicator.
 */
#include "core/theme/app_theme.h"

#include "core/theme/bundled_fonts.h"

#include <QGuiApplication>
#include <QPalette>
#include <QQmlEngine>

namespace velmorant {
namespace {

// Sizes are set in pixels, not points.
QFont typeStyle(int pixelSize, QFont::Weight weight) {
    QFont font(bundledTextFamily());
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

}  // namespace

AppTheme* AppTheme::instance() {
    static AppTheme* theme = new AppTheme;  // lives for the process; every engine shares it
    return theme;
}

AppTheme* AppTheme::create(QQmlEngine*, QJSEngine*) {
    AppTheme* theme = instance();
    // CppOwnership keeps QML from deleting the shared instance when an engine goes away.
    QQmlEngine::setObjectOwnership(theme, QQmlEngine::CppOwnership);
    return theme;
}

const ColorScheme& AppTheme::lightScheme() {
    static const ColorScheme scheme = ColorScheme::fromSeed(QColor::fromRgba(kSeed), Brightness::light);
    return scheme;
}

const ColorScheme& AppTheme::darkScheme() {
    static const ColorScheme scheme = ColorScheme::fromSeed(QColor::fromRgba(kSeed), Brightness::dark);
    return scheme;
}

bool AppTheme::systemPrefersDark() {
    // Without a GUI application there is no palette to read, so light is assumed.
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return false;
    const QPalette palette = QGuiApplication::palette();
    // The system counts as dark when the window background has lower lightness than the window
    // text, e.g. light text on a dark background.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness();
}

void AppTheme::setDark(bool dark) {
    if (dark == dark_flag_) return;
    dark_flag_ = dark;
    emit colorsChanged();
}

AppTheme::PageTransition AppTheme::pageTransition() {
#ifdef Q_OS_ANDROID
    return PageTransition::zoom;
#else
    return PageTransition::fadeForwards;
#endif
}

QString AppTheme::iconFamily() const { return bundledIconFamily(IconStyle::filled); }

QString AppTheme::outlinedIconFamily() const { return bundledIconFamily(IconStyle::outlined); }

QFont AppTheme::displaySmall() const { return typeStyle(36, QFont::Normal); }
QFont AppTheme::headlineMedium() const { return typeStyle(28, QFont::Normal); }
QFont AppTheme::headlineSmall() const { return typeStyle(24, QFont::Normal); }
QFont AppTheme::titleLarge() const { return typeStyle(22, QFont::Normal); }
QFont AppTheme::titleMedium() const { return typeStyle(16, QFont::Medium); }
QFont AppTheme::titleSmall() const { return typeStyle(14, QFont::Medium); }
QFont AppTheme::bodyLarge() const { return typeStyle(16, QFont::Normal); }
QFont AppTheme::bodyMedium() const { return typeStyle(14, QFont::Normal); }
QFont AppTheme::bodySmall() const { return typeStyle(12, QFont::Normal); }
QFont AppTheme::labelLarge() const { return typeStyle(14, QFont::Medium); }
QFont AppTheme::labelMedium() const { return typeStyle(12, QFont::Medium); }
QFont AppTheme::labelSmall() const { return typeStyle(11, QFont::Medium); }

QColor AppTheme::stateLayer(const QColor& container, const QColor& content, bool hovered, bool pressed) {
    // Pressed wins over hovered, giving 10% or 8% of the content colour; neither state means no
    // layer.
    const qreal opacity = pressed ? 0.10 : (hovered ? 0.08 : 0.0);
    if (opacity == 0.0) return container;
    // A transparent container (text and outlined buttons) takes the layer alone.
    const qreal baseAlpha = container.alphaF();
    // This composites the layer source-over onto the container: e.g. opacity 0.08 over an opaque
    // container gives alpha 1, while over a transparent one it gives alpha 0.08 and the pure
    // content colour.
    const qreal alpha = opacity + baseAlpha * (1.0 - opacity);
    const auto mix = [&](qreal over, qreal under) {
        return (over * opacity + under * baseAlpha * (1.0 - opacity)) / alpha;
    };
    return QColor::fromRgbF(mix(content.redF(), container.redF()), mix(content.greenF(), container.greenF()),
                            mix(content.blueF(), container.blueF()), alpha);
}

QColor AppTheme::withAlpha(const QColor& color, qreal alpha) {
    QColor result = color;
    // The opacity multiplies the existing alpha, e.g. 0.38 on a half-transparent colour gives
    // 0.19.
    result.setAlphaF(static_cast<float>(alpha * color.alphaF()));
    return result;
}

}  // namespace velmorant
