/*
 * Converts between sRGB and HCT colours. Going in, a colour is linearised, moved to CIE XYZ, and
 * passed through CAM16 under one fixed set of viewing conditions to get hue and chroma, while tone
 * comes straight from XYZ luminance as L*. Going out, the tone fixes a luminance, and bisection
 * over CAM16 lightness finds the colour with that luminance at the given hue and chroma. When that
 * colour lies outside sRGB, a second bisection lowers chroma until it fits. The viewing conditions
 * and the inverse matrices are computed once and shared through function-local statics.
 */
#include "core/theme/hct.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace velmorant {
namespace {

using Vec3 = std::array<double, 3>;
using Mat3 = std::array<Vec3, 3>;

constexpr double kPi = std::numbers::pi;

Vec3 multiply(const Mat3& m, const Vec3& v) {
    return {m[0][0] * v[0] + m[0][1] * v[1] + m[0][2] * v[2], m[1][0] * v[0] + m[1][1] * v[1] + m[1][2] * v[2],
            m[2][0] * v[0] + m[2][1] * v[1] + m[2][2] * v[2]};
}

// Linear sRGB (0..100) to CIE XYZ (D65), and back.
constexpr Mat3 kRgbToXyz{
    {{0.41233895, 0.35762064, 0.18051042}, {0.2126, 0.7152, 0.0722}, {0.01932141, 0.11916382, 0.95034478}}};
// XYZ to the CAM16 cone space, and back.
constexpr Mat3 kXyzToCam16{
    {{0.401288, 0.650173, -0.051461}, {-0.250268, 1.204414, 0.045854}, {-0.002079, 0.048952, 0.953127}}};
// The XYZ of D65 white with Y scaled to 100, matching the 0..100 range of linear RGB.
constexpr Vec3 kWhitePoint{95.047, 100.0, 108.883};

// Inverts by cofactors divided by the determinant; it is used only on the two constant matrices
// above.
Mat3 inverse(const Mat3& m) {
    const double det = m[0][0] * (m[1][1] * m[2][2] - m[1][2] * m[2][1]) -
                       m[0][1] * (m[1][0] * m[2][2] - m[1][2] * m[2][0]) +
                       m[0][2] * (m[1][0] * m[2][1] - m[1][1] * m[2][0]);
    Mat3 r{};
    r[0][0] = (m[1][1] * m[2][2] - m[1][2] * m[2][1]) / det;
    r[0][1] = (m[0][2] * m[2][1] - m[0][1] * m[2][2]) / det;
    r[0][2] = (m[0][1] * m[1][2] - m[0][2] * m[1][1]) / det;
    r[1][0] = (m[1][2] * m[2][0] - m[1][0] * m[2][2]) / det;
    r[1][1] = (m[0][0] * m[2][2] - m[0][2] * m[2][0]) / det;
    r[1][2] = (m[0][2] * m[1][0] - m[0][0] * m[1][2]) / det;
    r[2][0] = (m[1][0] * m[2][1] - m[1][1] * m[2][0]) / det;
    r[2][1] = (m[0][1] * m[2][0] - m[0][0] * m[2][1]) / det;
    r[2][2] = (m[0][0] * m[1][1] - m[0][1] * m[1][0]) / det;
    return r;
}

// Computed on first use and kept, so the per-colour conversions never re-invert the matrix.
const Mat3& xyzToRgb() {
    static const Mat3 m = inverse(kRgbToXyz);
    return m;
}

const Mat3& cam16ToXyz() {
    static const Mat3 m = inverse(kXyzToCam16);
    return m;
}

// The sRGB transfer curve from one 0..255 channel to linear light on 0..100; for example, 255
// gives 100 and 0 gives 0.
double linearized(int channel) {
    const double normalized = channel / 255.0;
    const double linear = normalized <= 0.040449936 ? normalized / 12.92 : std::pow((normalized + 0.055) / 1.055, 2.4);
    return linear * 100.0;
}

// The inverse of linearized, rounded and clamped, so small overshoots from the solver still give a
// valid byte; for example, linear -0.5 gives 0.
int delinearized(double linear) {
    const double normalized = linear / 100.0;
    const double gamma = normalized <= 0.0031308 ? normalized * 12.92 : 1.055 * std::pow(normalized, 1.0 / 2.4) - 0.055;
    return std::clamp(static_cast<int>(std::lround(gamma * 255.0)), 0, 255);
}

// CIELAB's f: a cube root above the threshold e and a straight-line segment below it.
double labF(double t) {
    constexpr double e = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    return t > e ? std::cbrt(t) : (kappa * t + 16.0) / 116.0;
}

// The inverse of labF applied to L*; for example, L* 50 gives a Y of about 18.4 and L* 100 gives
// 100.
double yFromLstar(double lstar) {
    constexpr double e = 216.0 / 24389.0;
    constexpr double kappa = 24389.0 / 27.0;
    const double ft = (lstar + 16.0) / 116.0;
    const double ft3 = ft * ft * ft;
    return 100.0 * (ft3 > e ? ft3 : (116.0 * ft - 16.0) / kappa);
}

double lstarFromY(double y) { return 116.0 * labF(y / 100.0) - 16.0; }

// fmod keeps the sign of its input, so negative results are shifted up; for example, -30 becomes
// 330.
double sanitizedDegrees(double degrees) {
    degrees = std::fmod(degrees, 360.0);
    return degrees < 0 ? degrees + 360.0 : degrees;
}

double signum(double x) { return x < 0 ? -1.0 : (x > 0 ? 1.0 : 0.0); }

// The default viewing conditions: D65 white, a 50 L* background, average surround, and an adapting
// luminance of 200/pi * Y(L* 50) / 100.
struct ViewingConditions {
    Vec3 rgbD{};
    // The luminance adaptation fl and its fourth root, the background factor n, the exponent base
    // z, the induction factors nbb and ncb, the surround values c and nc, and aw, the achromatic
    // response of white. None of them change after construction.
    double fl = 0, fLRoot = 0, n = 0, z = 0, nbb = 0, ncb = 0, c = 0, nc = 0, aw = 0;

    ViewingConditions() {
        const double adaptingLuminance = (200.0 / kPi) * yFromLstar(50.0) / 100.0;
        const double backgroundY = yFromLstar(50.0);
        const Vec3 rgbW = multiply(kXyzToCam16, kWhitePoint);
        constexpr double f = 1.0;  // average surround
        c = 0.69;
        nc = f;
        // The degree of adaptation, clamped to 0..1; with an adapting luminance of about 11.7 it
        // comes out near 0.85.
        const double d = std::clamp(f * (1.0 - (1.0 / 3.6) * std::exp((-adaptingLuminance - 42.0) / 92.0)), 0.0, 1.0);
        for (int i = 0; i < 3; ++i) rgbD[i] = d * (100.0 / rgbW[i]) + 1.0 - d;
        const double k = 1.0 / (5.0 * adaptingLuminance + 1.0);
        const double k4 = k * k * k * k;
        const double k4F = 1.0 - k4;
        fl = k4 * adaptingLuminance + 0.1 * k4F * k4F * std::cbrt(5.0 * adaptingLuminance);
        fLRoot = std::pow(fl, 0.25);
        n = backgroundY / kWhitePoint[1];
        z = 1.48 + std::sqrt(n);
        nbb = 0.725 / std::pow(n, 0.2);
        ncb = nbb;
        Vec3 rgbAW{};
        for (int i = 0; i < 3; ++i) {
            const double factor = std::pow(fl * rgbD[i] * rgbW[i] / 100.0, 0.42);
            rgbAW[i] = 400.0 * factor / (factor + 27.13);
        }
        // aw is computed exactly like ac in cam16FromXyz, but for white, so white gets lightness j
        // equal to 100.
        aw = (2.0 * rgbAW[0] + rgbAW[1] + 0.05 * rgbAW[2]) * nbb;
    }
};

const ViewingConditions& conditions() {
    static const ViewingConditions vc;
    return vc;
}

struct Cam16 {
    double hue, chroma, j;
};

// The forward CAM16 step. It adapts the cone responses, compresses each one while keeping its
// sign, then forms the opponent axes a and b for hue and the achromatic signal ac for lightness j.
Cam16 cam16FromXyz(const Vec3& xyz) {
    const ViewingConditions& vc = conditions();
    const Vec3 cone = multiply(kXyzToCam16, xyz);
    Vec3 adapted{};
    for (int i = 0; i < 3; ++i) {
        const double d = vc.rgbD[i] * cone[i];
        const double af = std::pow(vc.fl * std::abs(d) / 100.0, 0.42);
        adapted[i] = signum(d) * 400.0 * af / (af + 27.13);
    }
    const auto [rA, gA, bA] = adapted;
    const double a = (11.0 * rA + -12.0 * gA + bA) / 11.0;
    const double b = (rA + gA - 2.0 * bA) / 9.0;
    const double u = (20.0 * rA + 20.0 * gA + 21.0 * bA) / 20.0;
    const double p2 = (40.0 * rA + 20.0 * gA + bA) / 20.0;
    const double hue = sanitizedDegrees(std::atan2(b, a) * 180.0 / kPi);
    const double ac = p2 * vc.nbb;
    const double j = 100.0 * std::pow(ac / vc.aw, vc.c * vc.z);
    const double huePrime = hue < 20.14 ? hue + 360.0 : hue;
    const double eHue = 0.25 * (std::cos(huePrime * kPi / 180.0 + 2.0) + 3.8);
    const double p1 = 50000.0 / 13.0 * eHue * vc.nc * vc.ncb;
    const double t = p1 * std::hypot(a, b) / (u + 0.305);
    const double alpha = std::pow(t, 0.9) * std::pow(1.64 - std::pow(0.29, vc.n), 0.73);
    return {hue, alpha * std::sqrt(j / 100.0), j};
}

// Linear sRGB (0..100) of the colour with CAM16 lightness j, chroma and hue.
Vec3 linearRgbFromCam16(double j, double chroma, double hue) {
    const ViewingConditions& vc = conditions();
    // A zero chroma or zero lightness gives alpha 0 directly, which avoids dividing by sqrt(0)
    // when j is 0.
    const double alpha = (chroma == 0.0 || j == 0.0) ? 0.0 : chroma / std::sqrt(j / 100.0);
    const double t = std::pow(alpha / std::pow(1.64 - std::pow(0.29, vc.n), 0.73), 1.0 / 0.9);
    const double hRad = hue * kPi / 180.0;
    const double eHue = 0.25 * (std::cos(hRad + 2.0) + 3.8);
    const double ac = vc.aw * std::pow(j / 100.0, 1.0 / vc.c / vc.z);
    const double p1 = eHue * (50000.0 / 13.0) * vc.nc * vc.ncb;
    const double p2 = ac / vc.nbb;
    const double hSin = std::sin(hRad);
    const double hCos = std::cos(hRad);
    // Recovers the opponent magnitude gamma from t, the hue and the achromatic target p2,
    // reversing the forward a, b and u formulas.
    const double gamma = 23.0 * (p2 + 0.305) * t / (23.0 * p1 + 11.0 * t * hCos + 108.0 * t * hSin);
    const double a = gamma * hCos;
    const double b = gamma * hSin;
    const Vec3 adapted{(460.0 * p2 + 451.0 * a + 288.0 * b) / 1403.0, (460.0 * p2 - 891.0 * a - 261.0 * b) / 1403.0,
                       (460.0 * p2 - 220.0 * a - 6300.0 * b) / 1403.0};
    Vec3 cone{};
    for (int i = 0; i < 3; ++i) {
        // max keeps the base non-negative when an adapted value reaches 400 or more, so pow gets 0
        // instead of a negative base.
        const double base = std::max(0.0, 27.13 * std::abs(adapted[i]) / (400.0 - std::abs(adapted[i])));
        cone[i] = signum(adapted[i]) * (100.0 / vc.fl) * std::pow(base, 1.0 / 0.42) / vc.rgbD[i];
    }
    return multiply(xyzToRgb(), multiply(cam16ToXyz(), cone));
}

// Allows an overshoot of 0.01 on the 0..100 scale, so results that sit right at the gamut edge are
// accepted.
bool inGamut(const Vec3& linear) {
    constexpr double tolerance = 0.01;
    return std::ranges::all_of(linear, [](double v) { return v >= -tolerance && v <= 100.0 + tolerance; });
}

QRgb rgbFromLinear(const Vec3& linear) {
    return qRgb(delinearized(linear[0]), delinearized(linear[1]), delinearized(linear[2]));
}

// The CAM16 lightness at which hue and chroma give the luminance `y`: luminance grows with
// lightness at fixed hue and chroma, so bisection finds it.
Vec3 solveForLuminance(double hue, double chroma, double y) {
    double low = 0.0;
    double high = 100.0;
    Vec3 linear{};
    // Forty halvings narrow the 0..100 range of lightness below 1e-10, and the colour returned is
    // the one from the last midpoint.
    for (int i = 0; i < 40; ++i) {
        const double j = (low + high) / 2.0;
        linear = linearRgbFromCam16(j, chroma, hue);
        const double luminance =
            kRgbToXyz[1][0] * linear[0] + kRgbToXyz[1][1] * linear[1] + kRgbToXyz[1][2] * linear[2];
        (luminance < y ? low : high) = j;
    }
    return linear;
}

}  // namespace

// Hue and chroma come from CAM16, but tone is the L* of the colour's own Y rather than CAM16
// lightness j.
Hct Hct::fromRgb(QRgb rgb) {
    const Vec3 linear{linearized(qRed(rgb)), linearized(qGreen(rgb)), linearized(qBlue(rgb))};
    const Vec3 xyz = multiply(kRgbToXyz, linear);
    const Cam16 cam = cam16FromXyz(xyz);
    return {cam.hue, cam.chroma, lstarFromY(xyz[1])};
}

QRgb Hct::toRgb(double hue, double chroma, double tone) {
    // Only the luminance uses the clamped tone; the grey test below sees the raw value, so a tone
    // of 150 returns white.
    const double y = yFromLstar(std::clamp(tone, 0.0, 100.0));
    // Near-zero chroma and the tone extremes skip the solver and return the grey of that
    // luminance; for example, tone 50 with chroma 0 gives 119 on each channel.
    if (chroma < 0.0001 || tone <= 0.0001 || tone >= 99.9999) {
        const int grey = delinearized(y);
        return qRgb(grey, grey, grey);
    }
    hue = sanitizedDegrees(hue);
    const Vec3 atFullChroma = solveForLuminance(hue, chroma, y);
    if (inGamut(atFullChroma)) return rgbFromLinear(atFullChroma);

    // Out of gamut: the reachable chromas at this hue and tone form one interval from 0.
    double low = 0.0;
    // This bisection keeps the largest in-gamut chroma it tries, and 24 steps narrow the range to
    // chroma divided by 2^24. best starts as the grey at this tone, which is what returns if no
    // tried chroma fits.
    double high = chroma;
    Vec3 best = solveForLuminance(hue, 0.0, y);
    for (int i = 0; i < 24; ++i) {
        const double middle = (low + high) / 2.0;
        const Vec3 candidate = solveForLuminance(hue, middle, y);
        if (inGamut(candidate)) {
            low = middle;
            best = candidate;
        } else {
            high = middle;
        }
    }
    return rgbFromLinear(best);
}

double lstarFromRgb(QRgb rgb) {
    const Vec3 linear{linearized(qRed(rgb)), linearized(qGreen(rgb)), linearized(qBlue(rgb))};
    return lstarFromY(multiply(kRgbToXyz, linear)[1]);
}

// The luminances are on a 0..100 scale, so the offset 5 plays the role of WCAG's 0.05; for
// example, tones 100 and 0 give 105/5, which is 21.
double contrastRatioOfTones(double toneA, double toneB) {
    const double lighter = yFromLstar(std::max(toneA, toneB));
    const double darker = yFromLstar(std::min(toneA, toneB));
    return (lighter + 5.0) / (darker + 5.0);
}

}  // namespace velmorant
