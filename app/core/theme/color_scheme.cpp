/*
 * Builds a full Material colour scheme from one seed. The seed is converted to HCT, six tonal
 * palettes of fixed chroma are derived from it, and each role reads one tone of one palette, with
 * separate tones for light and dark.
 */
#include "core/theme/color_scheme.h"

#include "core/theme/hct.h"
#include "core/theme/tonal_palette.h"

#include <cmath>

namespace velmorant {

ColorScheme ColorScheme::fromSeed(QColor seed, Brightness brightness) {
    const Hct source = Hct::fromRgb(seed.rgb());
    // Only the seed's hue carries over and its chroma is replaced by fixed values, so a vivid seed
    // and a dull seed of the same hue give the same scheme.
    const TonalPalette p{source.hue, 36.0};
    const TonalPalette s{source.hue, 16.0};
    // fmod keeps the rotated hue below 360; for example, hue 330 gives 30.
    const TonalPalette t{std::fmod(source.hue + 60.0, 360.0), 24.0};
    const TonalPalette n{source.hue, 6.0};
    const TonalPalette nv{source.hue, 8.0};
    // The error palette does not depend on the seed at all.
    const TonalPalette e{25.0, 84.0};
    const bool dark = brightness == Brightness::dark;
    // Each role is one tone of its palette, the light tone first.
    const auto pick = [dark](const TonalPalette& palette, double lightTone, double darkTone) {
        return palette.tone(dark ? darkTone : lightTone);
    };

    ColorScheme c;
    c.dark = dark;
    c.primary = pick(p, 40, 80);
    c.onPrimary = pick(p, 100, 20);
    c.primaryContainer = pick(p, 90, 30);
    c.onPrimaryContainer = pick(p, 10, 90);
    c.inversePrimary = pick(p, 80, 40);
    c.secondary = pick(s, 40, 80);
    c.onSecondary = pick(s, 100, 20);
    c.secondaryContainer = pick(s, 90, 30);
    c.onSecondaryContainer = pick(s, 10, 90);
    c.tertiary = pick(t, 40, 80);
    c.onTertiary = pick(t, 100, 20);
    c.tertiaryContainer = pick(t, 90, 30);
    c.onTertiaryContainer = pick(t, 10, 90);
    c.error = pick(e, 40, 80);
    c.onError = pick(e, 100, 20);
    c.errorContainer = pick(e, 90, 30);
    c.onErrorContainer = pick(e, 10, 90);
    c.background = pick(n, 98, 6);
    c.onBackground = pick(n, 10, 90);
    c.surface = pick(n, 98, 6);
    c.onSurface = pick(n, 10, 90);
    c.surfaceVariant = pick(nv, 90, 30);
    c.onSurfaceVariant = pick(nv, 30, 80);
    c.surfaceDim = pick(n, 87, 6);
    c.surfaceBright = pick(n, 98, 24);
    c.surfaceContainerLowest = pick(n, 100, 4);
    c.surfaceContainerLow = pick(n, 96, 10);
    c.surfaceContainer = pick(n, 94, 12);
    c.surfaceContainerHigh = pick(n, 92, 17);
    c.surfaceContainerHighest = pick(n, 90, 22);
    c.surfaceTint = c.primary;
    c.inverseSurface = pick(n, 20, 90);
    c.onInverseSurface = pick(n, 95, 20);
    c.outline = pick(nv, 50, 60);
    c.outlineVariant = pick(nv, 80, 30);
    // Tone 0 is black for any palette, because toRgb returns a grey for tones at or below 0.0001
    // and the luminance there is 0.
    c.shadow = n.tone(0);
    c.scrim = n.tone(0);
    return c;
}

}  // namespace velmorant
