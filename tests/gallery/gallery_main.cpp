// The control gallery as a program, for screenshots under Xvfb:
//   velmorant_gallery [--dark] [--lang=es|en|pt] [--size=WxH] [--open=dialog|menu|sheet|date|time|dropdown|adaptive|snack|error]
//                     [--shot=file.png]
// With --shot it saves the window once everything has settled and ends.
#include "core/l10n/localization_scope.h"
#include "core/theme/app_theme.h"
#include "support/ui_driver.h"

#include <QCommandLineParser>
#include <QGuiApplication>
#include <QQuickItem>
#include <QTimer>
#include <cstdio>

// Parses the options and applies theme and language before the QML loads, so the first frame
// already uses them. It then shows the gallery, optionally opens one surface and schedules a
// screenshot.
int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    QCommandLineParser parser;
    parser.addOptions(
        {{QStringLiteral("dark"), QStringLiteral("dark theme")},
         {QStringLiteral("lang"), QStringLiteral("language"), QStringLiteral("code"), QStringLiteral("en")},
         {QStringLiteral("size"), QStringLiteral("window size"), QStringLiteral("WxH"), QStringLiteral("1280x900")},
         {QStringLiteral("open"), QStringLiteral("surface to open"), QStringLiteral("name")},
         {QStringLiteral("shot"), QStringLiteral("screenshot file"), QStringLiteral("file")}});
    parser.process(app);

    velmorant::AppTheme::instance()->setDark(parser.isSet(QStringLiteral("dark")));
    velmorant::LocalizationScope::instance().apply(parser.value(QStringLiteral("lang")));
    // The size text is split on x: the default 1280x900 gives 1280 and 900, and a missing or
    // non-numeric part becomes 0 through toInt.
    const QStringList size = parser.value(QStringLiteral("size")).split(QLatin1Char('x'));
    velmorant::testing::QmlHarness harness;
    // The GALLERY_QML environment variable, when set, replaces the compiled-in gallery path.
    QQuickWindow* window =
        harness.show(QUrl::fromLocalFile(qEnvironmentVariable("GALLERY_QML", QStringLiteral(VELMORANT_GALLERY_QML))),
                     QSize(size.value(0).toInt(), size.value(1).toInt()));
    if (!window) {
        std::fprintf(stderr, "%s\n", qPrintable(harness.warningText()));
        return 1;
    }
    // The gallery root is the content item's first child; value(0) gives null when there is none.
    QObject* gallery = window->contentItem()->childItems().value(0);
    if (parser.isSet(QStringLiteral("open")))
        QMetaObject::invokeMethod(gallery, "open", Q_ARG(QVariant, parser.value(QStringLiteral("open"))));
    if (parser.isSet(QStringLiteral("shot"))) {
        // The capture waits 1200 ms after the event loop starts, then saves and quits; without
        // --shot the program runs until it is closed.
        QTimer::singleShot(1200, &app, [&] {
            window->grabWindow().save(parser.value(QStringLiteral("shot")));
            app.quit();
        });
    }
    return app.exec();
}
