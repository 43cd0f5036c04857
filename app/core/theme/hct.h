#pragma once
#include <QRgb>

namespace velmorant {

// A colour as hue, chroma and tone: hue and chroma from the CAM16 appearance model (default viewing
// conditions), tone as L* of CIELAB. Tone alone fixes the contrast between two colours, which is
// why tonal palettes are built in this space.
struct Hct {
    double hue = 0;     // degrees, 0 up to below 360
    double chroma = 0;  // 0 for greys; the sRGB gamut bounds it per hue and tone
    double tone = 0;    // 0 (black) to 100 (white)

    static Hct fromRgb(QRgb rgb);
    // The sRGB colour with exactly this hue and tone and the given chroma, or the largest chroma
    // the sRGB gamut allows at that hue and tone when the given one is out of reach.
    static QRgb toRgb(double hue, double chroma, double tone);
};

// L* of an sRGB colour.
double lstarFromRgb(QRgb rgb);

// The WCAG contrast ratio between two tones (1 to 21).
double contrastRatioOfTones(double toneA, double toneB);

}  // namespace velmorant
