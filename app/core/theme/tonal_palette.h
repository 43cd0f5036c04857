#pragma once
#include "core/theme/hct.h"

#include <QColor>

namespace velmorant {

// All tones of one hue and chroma; a colour role picks one tone from one palette.
struct TonalPalette {
    double hue = 0;
    double chroma = 0;

    QColor tone(double t) const { return QColor::fromRgb(Hct::toRgb(hue, chroma, t)); }
};

}  // namespace velmorant
