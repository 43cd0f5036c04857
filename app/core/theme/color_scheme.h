/*
 * Declares the scheme's roles as a QML value type. Each field is a QColor property that QML reads
 * and writes directly through MEMBER, and because the struct is a gadget it is copied rather than
 * shared. QML cannot construct one itself, so values come from fromSeed. The defaulted equality
 * makes two schemes equal only when the dark flag and every role match.
 */
#pragma once
#include <QColor>
#include <QObject>
#include <QtQmlIntegration>

namespace velmorant {

// Selects which of each role's two tones fromSeed reads.
enum class Brightness { light, dark };

// The colour roles of the Material 3 scheme, generated from one seed colour ("tonal spot"):
// primary from the seed's hue, secondary a muted version of it, tertiary 60 degrees further,
// neutrals nearly grey with a hint of the seed, and a red error palette.
struct ColorScheme {
    // Q_GADGET gives the struct a meta-object without QObject, which the Q_PROPERTY lines and
    // QML_VALUE_TYPE rely on.
    Q_GADGET
    QML_VALUE_TYPE(colorScheme)
    QML_UNCREATABLE("The colour scheme comes from AppTheme.colors")

    Q_PROPERTY(bool dark MEMBER dark)
    Q_PROPERTY(QColor primary MEMBER primary)
    Q_PROPERTY(QColor onPrimary MEMBER onPrimary)
    Q_PROPERTY(QColor primaryContainer MEMBER primaryContainer)
    Q_PROPERTY(QColor onPrimaryContainer MEMBER onPrimaryContainer)
    Q_PROPERTY(QColor inversePrimary MEMBER inversePrimary)
    Q_PROPERTY(QColor secondary MEMBER secondary)
    Q_PROPERTY(QColor onSecondary MEMBER onSecondary)
    Q_PROPERTY(QColor secondaryContainer MEMBER secondaryContainer)
    Q_PROPERTY(QColor onSecondaryContainer MEMBER onSecondaryContainer)
    Q_PROPERTY(QColor tertiary MEMBER tertiary)
    Q_PROPERTY(QColor onTertiary MEMBER onTertiary)
    Q_PROPERTY(QColor tertiaryContainer MEMBER tertiaryContainer)
    Q_PROPERTY(QColor onTertiaryContainer MEMBER onTertiaryContainer)
    Q_PROPERTY(QColor error MEMBER error)
    Q_PROPERTY(QColor onError MEMBER onError)
    Q_PROPERTY(QColor errorContainer MEMBER errorContainer)
    Q_PROPERTY(QColor onErrorContainer MEMBER onErrorContainer)
    Q_PROPERTY(QColor background MEMBER background)
    Q_PROPERTY(QColor onBackground MEMBER onBackground)
    Q_PROPERTY(QColor surface MEMBER surface)
    Q_PROPERTY(QColor onSurface MEMBER onSurface)
    Q_PROPERTY(QColor surfaceVariant MEMBER surfaceVariant)
    Q_PROPERTY(QColor onSurfaceVariant MEMBER onSurfaceVariant)
    Q_PROPERTY(QColor surfaceDim MEMBER surfaceDim)
    Q_PROPERTY(QColor surfaceBright MEMBER surfaceBright)
    Q_PROPERTY(QColor surfaceContainerLowest MEMBER surfaceContainerLowest)
    Q_PROPERTY(QColor surfaceContainerLow MEMBER surfaceContainerLow)
    Q_PROPERTY(QColor surfaceContainer MEMBER surfaceContainer)
    Q_PROPERTY(QColor surfaceContainerHigh MEMBER surfaceContainerHigh)
    Q_PROPERTY(QColor surfaceContainerHighest MEMBER surfaceContainerHighest)
    Q_PROPERTY(QColor surfaceTint MEMBER surfaceTint)
    Q_PROPERTY(QColor inverseSurface MEMBER inverseSurface)
    Q_PROPERTY(QColor onInverseSurface MEMBER onInverseSurface)
    Q_PROPERTY(QColor outline MEMBER outline)
    Q_PROPERTY(QColor outlineVariant MEMBER outlineVariant)
    Q_PROPERTY(QColor shadow MEMBER shadow)
    Q_PROPERTY(QColor scrim MEMBER scrim)

public:
    // True when the scheme was built for Brightness::dark, so QML can branch on it without knowing
    // the seed.
    bool dark = false;
    // Default-constructed QColors are invalid until fromSeed assigns them.
    QColor primary, onPrimary, primaryContainer, onPrimaryContainer, inversePrimary;
    QColor secondary, onSecondary, secondaryContainer, onSecondaryContainer;
    QColor tertiary, onTertiary, tertiaryContainer, onTertiaryContainer;
    QColor error, onError, errorContainer, onErrorContainer;
    QColor background, onBackground;
    QColor surface, onSurface, surfaceVariant, onSurfaceVariant, surfaceDim, surfaceBright;
    QColor surfaceContainerLowest, surfaceContainerLow, surfaceContainer, surfaceContainerHigh, surfaceContainerHighest;
    // fromSeed sets surfaceTint equal to primary, and shadow and scrim both to black.
    QColor surfaceTint, inverseSurface, onInverseSurface, outline, outlineVariant, shadow, scrim;

    // Only the seed's RGB is converted, so its alpha has no effect on the result.
    static ColorScheme fromSeed(QColor seed, Brightness brightness);

    // Compares member by member, so any field added to the struct is included automatically.
    bool operator==(const ColorScheme&) const = default;
};

}  // namespace velmorant
