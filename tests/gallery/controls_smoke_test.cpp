/*
 * Drives the gallery QML through QmlHarness once per data row, setting the shared theme first,
 * then opening each named surface through the gallery root's open method and closing it with
 * Escape. After the loop it requires an object named snackBar and an empty warning list. It then
 * puts the theme back to light, so the next row or test starts from the default.
 */
#include "core/theme/app_theme.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <QQuickItem>
#include <QTest>

using namespace velmorant;
using velmorant::testing::QmlHarness;
using velmorant::testing::UiDriver;

// Builds the gallery (every control and feedback component), opens each surface in both
// brightnesses and at a compact and a wide width, and fails on any QML warning on the way.
class ControlsSmokeTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    void everyControlBuildsWithoutWarnings_data() {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QSize>("size");
        QTest::newRow("light, wide") << false << QSize(1280, 900);
        QTest::newRow("dark, wide") << true << QSize(1280, 900);
        QTest::newRow("light, compact") << false << QSize(480, 800);
    }
    void everyControlBuildsWithoutWarnings() {
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        AppTheme::instance()->setDark(dark);
        QmlHarness harness;
        QQuickWindow* window = harness.show(QUrl::fromLocalFile(QStringLiteral(VELMORANT_GALLERY_QML)), size);
        QVERIFY2(window, qPrintable(harness.warningText()));
        // The gallery root is the first child of the window's content item; invoking open on it
        // selects the surface by name.
        QQuickItem* gallery = window->contentItem()->childItems().value(0);
        UiDriver ui(window);

        const QStringList surfaces{
            QStringLiteral("dialog"),   QStringLiteral("menu"),         QStringLiteral("sheet"),
            QStringLiteral("date"),     QStringLiteral("time"),         QStringLiteral("dropdown"),
            QStringLiteral("adaptive"), QStringLiteral("adaptiveList"), QStringLiteral("push"),
            QStringLiteral("snack"),    QStringLiteral("error")};
        for (const QString& surface : surfaces) {
            QMetaObject::invokeMethod(gallery, "open", Q_ARG(QVariant, surface));
            QTest::qWait(50);  // lets enter transitions run their first frames
            ui.pressKey(Qt::Key_Escape);
        }
        // The snack surface opened in the loop is the one expected to leave this object behind.
        QVERIFY2(ui.waitForObject(QStringLiteral("snackBar")), qPrintable(ui.lastError()));
        QVERIFY2(harness.warnings().isEmpty(), qPrintable(harness.warningText()));
        AppTheme::instance()->setDark(false);
    }
};

QTEST_MAIN(ControlsSmokeTest)
#include "controls_smoke_test.moc"
