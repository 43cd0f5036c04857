/*
 * Checks the HCT colour code and the app theme built on it. Known sRGB colours are read into hue,
 * chroma and tone and compared with fixed figures. Colours solved from HCT are read back to check
 * that tone and hue survive and that chroma can only be cut. The light and dark schemes are then
 * checked role by role for tone, primary and tertiary hue, and text contrast. AppTheme's
 * brightness switch and state-layer mixing are checked last.
 */
#include "core/theme/app_theme.h"
#include "core/theme/color_scheme.h"
#include "core/theme/hct.h"

#include <QSignalSpy>
#include <QTest>
#include <cmath>
#include <functional>

using namespace velmorant;

namespace {

// Gives the distance between two hues on the circle, from 0 to 180 degrees. For example, 350 and
// 10 give fmod(340, 360) = 340 and then min(340, 20) = 20. fmod also folds differences beyond 360,
// so an unnormalised input such as seedHue + 60 still compares correctly.
double hueDistance(double a, double b) {
    const double d = std::fmod(std::abs(a - b), 360.0);
    return std::min(d, 360.0 - d);
}

using Role = std::function<QColor(const ColorScheme&)>;

// A role, the palette it comes from, and its tone in light and in dark.
struct RoleTone {
    // Row name shown in the test log.
    const char* name;
    // Reads the role's colour from a scheme. Member pointers to ColorScheme fields convert to this
    // std::function.
    Role role;
    // Expected L* of the role in the light scheme, checked within 0.6.
    double lightTone;
    // Expected L* of the role in the dark scheme, checked within 0.6.
    double darkTone;
};

// The function-local static builds the table once, on first use by the data function.
const QList<RoleTone>& roleTones() {
    static const QList<RoleTone> table{
        {"primary", &ColorScheme::primary, 40, 80},
        {"onPrimary", &ColorScheme::onPrimary, 100, 20},
        {"primaryContainer", &ColorScheme::primaryContainer, 90, 30},
        {"onPrimaryContainer", &ColorScheme::onPrimaryContainer, 10, 90},
        {"secondaryContainer", &ColorScheme::secondaryContainer, 90, 30},
        {"tertiary", &ColorScheme::tertiary, 40, 80},
        {"error", &ColorScheme::error, 40, 80},
        {"errorContainer", &ColorScheme::errorContainer, 90, 30},
        {"surface", &ColorScheme::surface, 98, 6},
        {"onSurface", &ColorScheme::onSurface, 10, 90},
        {"onSurfaceVariant", &ColorScheme::onSurfaceVariant, 30, 80},
        {"surfaceContainerLowest", &ColorScheme::surfaceContainerLowest, 100, 4},
        {"surfaceContainerLow", &ColorScheme::surfaceContainerLow, 96, 10},
        {"surfaceContainer", &ColorScheme::surfaceContainer, 94, 12},
        {"surfaceContainerHigh", &ColorScheme::surfaceContainerHigh, 92, 17},
        {"surfaceContainerHighest", &ColorScheme::surfaceContainerHighest, 90, 22},
        {"outline", &ColorScheme::outline, 50, 60},
        {"outlineVariant", &ColorScheme::outlineVariant, 80, 30},
    };
    return table;
}

}  // namespace

// Lets a std::function sit in a QTest column. QFETCH(Role, ...) relies on this.
Q_DECLARE_METATYPE(Role)

class ColorSchemeTest : public QObject {
    Q_OBJECT

private slots:
    // Published CAM16 figures of the sRGB primaries and the extremes.
    void readsHueChromaAndToneOfKnownColours_data() {
        QTest::addColumn<uint>("rgb");
        QTest::addColumn<double>("hue");
        QTest::addColumn<double>("chroma");
        QTest::addColumn<double>("tone");
        QTest::newRow("red") << 0xFFFF0000u << 27.408 << 113.358 << 53.233;
        QTest::newRow("green") << 0xFF00FF00u << 142.140 << 108.410 << 87.737;
        QTest::newRow("blue") << 0xFF0000FFu << 282.788 << 87.231 << 32.303;
        // A hue of -1 marks white and black, whose hue the test does not check.
        QTest::newRow("white") << 0xFFFFFFFFu << -1.0 << 2.869 << 100.0;
        QTest::newRow("black") << 0xFF000000u << -1.0 << 0.0 << 0.0;
    }
    void readsHueChromaAndToneOfKnownColours() {
        QFETCH(uint, rgb);
        QFETCH(double, hue);
        QFETCH(double, chroma);
        QFETCH(double, tone);
        const Hct hct = Hct::fromRgb(rgb);
        // Rows marked -1 skip the hue check. Hue is compared around the circle, so values near 0
        // and 360 still match.
        if (hue >= 0) QVERIFY2(hueDistance(hct.hue, hue) < 0.1, qPrintable(QString::number(hct.hue)));
        QVERIFY2(std::abs(hct.chroma - chroma) < 0.1, qPrintable(QString::number(hct.chroma)));
        // Tone is held to 0.05, which is tighter than the 0.1 allowed for hue and chroma.
        QVERIFY2(std::abs(hct.tone - tone) < 0.05, qPrintable(QString::number(hct.tone)));
    }

    // Solving keeps hue and tone; a chroma out of reach is cut to the gamut's edge, not wrapped.
    void solvedColoursKeepHueAndTone_data() {
        QTest::addColumn<double>("hue");
        QTest::addColumn<double>("chroma");
        QTest::addColumn<double>("tone");
        QTest::newRow("seed-like blue, mid tone") << 260.0 << 36.0 << 40.0;
        QTest::newRow("light container") << 260.0 << 36.0 << 90.0;
        QTest::newRow("dark tone") << 260.0 << 36.0 << 10.0;
        QTest::newRow("error red") << 25.0 << 84.0 << 40.0;
        // Named as beyond the gamut. The checks below only require the solved chroma to stay at or
        // below the request, not to match it.
        QTest::newRow("chroma beyond gamut") << 200.0 << 150.0 << 50.0;
        QTest::newRow("near white, strong chroma") << 90.0 << 80.0 << 98.0;
    }
    void solvedColoursKeepHueAndTone() {
        QFETCH(double, hue);
        QFETCH(double, chroma);
        QFETCH(double, tone);
        // Solves to sRGB and reads the result back, so only what sRGB can hold survives the round
        // trip.
        const Hct solved = Hct::fromRgb(Hct::toRgb(hue, chroma, tone));
        QVERIFY2(std::abs(solved.tone - tone) < 0.5, qPrintable(QString::number(solved.tone)));
        // Chroma may come back lower, but never more than 1 above the request.
        QVERIFY2(solved.chroma <= chroma + 1.0, qPrintable(QString::number(solved.chroma)));
        // Hue is checked only above chroma 5, because a near-grey colour's hue is poorly
        // determined and can swing widely.
        if (solved.chroma > 5) QVERIFY2(hueDistance(solved.hue, hue) < 2.0, qPrintable(QString::number(solved.hue)));
    }

    void rolesTakeTheirTonesInEachBrightness_data() {
        QTest::addColumn<Role>("role");
        QTest::addColumn<double>("lightTone");
        QTest::addColumn<double>("darkTone");
        // Makes one row per roleTones() entry, named after the role.
        for (const RoleTone& r : roleTones()) QTest::newRow(r.name) << r.role << r.lightTone << r.darkTone;
    }
    void rolesTakeTheirTonesInEachBrightness() {
        QFETCH(Role, role);
        QFETCH(double, lightTone);
        QFETCH(double, darkTone);
        // Tone is measured as the L* of the final colour, in both the light and the dark scheme.
        QVERIFY(std::abs(lstarFromRgb(role(AppTheme::lightScheme()).rgb()) - lightTone) < 0.6);
        QVERIFY(std::abs(lstarFromRgb(role(AppTheme::darkScheme()).rgb()) - darkTone) < 0.6);
    }

    void primaryFollowsTheSeedHue() {
        // Both schemes' primary must sit within 2 degrees of this hue and have chroma above 30.
        const double seedHue = Hct::fromRgb(AppTheme::kSeed).hue;
        for (const ColorScheme* scheme : {&AppTheme::lightScheme(), &AppTheme::darkScheme()}) {
            const Hct primary = Hct::fromRgb(scheme->primary.rgb());
            QVERIFY2(hueDistance(primary.hue, seedHue) < 2.0, qPrintable(QString::number(primary.hue)));
            QVERIFY(primary.chroma > 30);
            // The tertiary palette sits 60 degrees further round.
            QVERIFY(hueDistance(Hct::fromRgb(scheme->tertiary.rgb()).hue, seedHue + 60) < 3.0);
        }
    }

    // Text on each container and accent must stay readable (WCAG AA for body text).
    void contentPairsAreReadable() {
        // Each pair is a content colour followed by the colour it sits on. The ratio comes from
        // the two L* tones and is checked in both schemes.
        const QList<QPair<Role, Role>> pairs{
            {&ColorScheme::onPrimary, &ColorScheme::primary},
            {&ColorScheme::onPrimaryContainer, &ColorScheme::primaryContainer},
            {&ColorScheme::onSecondaryContainer, &ColorScheme::secondaryContainer},
            {&ColorScheme::onTertiaryContainer, &ColorScheme::tertiaryContainer},
            {&ColorScheme::onError, &ColorScheme::error},
            {&ColorScheme::onErrorContainer, &ColorScheme::errorContainer},
            {&ColorScheme::onSurface, &ColorScheme::surface},
            {&ColorScheme::onSurfaceVariant, &ColorScheme::surfaceContainerHighest},
            {&ColorScheme::onInverseSurface, &ColorScheme::inverseSurface},
        };
        for (const ColorScheme* scheme : {&AppTheme::lightScheme(), &AppTheme::darkScheme()}) {
            for (const auto& [content, container] : pairs) {
                const double ratio =
                    contrastRatioOfTones(lstarFromRgb(content(*scheme).rgb()), lstarFromRgb(container(*scheme).rgb()));
                // On failure the message names both colours and the measured ratio.
                QVERIFY2(ratio >= 4.5,
                         qPrintable(content(*scheme).name() + QLatin1String(" on ") + container(*scheme).name() +
                                    QLatin1String(": ") + QString::number(ratio)));
            }
        }
    }

    // setDark(true) is called twice before false. The repeated call must not signal, so exactly
    // two changes are expected. railIndicator follows the dark scheme's secondaryContainer.
    void switchingBrightnessSwapsTheSchemeAndTellsQml() {
        AppTheme* theme = AppTheme::instance();
        QSignalSpy changed(theme, &AppTheme::colorsChanged);
        theme->setDark(true);
        QCOMPARE(theme->colors(), AppTheme::darkScheme());
        QCOMPARE(theme->railIndicator(), AppTheme::darkScheme().secondaryContainer);
        theme->setDark(true);
        theme->setDark(false);
        QCOMPARE(theme->colors(), AppTheme::lightScheme());
        QCOMPARE(changed.count(), 2);
    }

    void stateLayerTintsOpaqueAndTransparentContainers() {
        const QColor primary(0, 0, 255);
        const QColor white(255, 255, 255);
        // With both flags false, the container comes back unchanged. With the first flag set, blue
        // under white content gives an opaque tint whose red is above 0 but under 40. With the
        // second flag set on a transparent container, the result is the content colour at about
        // 10% alpha.
        QCOMPARE(AppTheme::stateLayer(primary, white, false, false), primary);
        const QColor hovered = AppTheme::stateLayer(primary, white, true, false);
        QCOMPARE(hovered.alpha(), 255);
        QVERIFY(hovered.red() > 0 && hovered.red() < 40);
        // On a transparent container (text button) the layer is the content colour, faint.
        const QColor onNothing = AppTheme::stateLayer(Qt::transparent, primary, false, true);
        QCOMPARE(onNothing.blue(), 255);
        QVERIFY(std::abs(onNothing.alphaF() - 0.10) < 0.01);
    }
};

QTEST_GUILESS_MAIN(ColorSchemeTest)
#include "color_scheme_test.moc"
