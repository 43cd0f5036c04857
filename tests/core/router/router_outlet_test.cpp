#include "core/router/app_router.h"
#include "core/router/router_page_model.h"
#include "core/router/routes.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QGuiApplication>
#include <QTest>
#include <QWheelEvent>
#include <QSignalSpy>

using namespace velmorant;

namespace {

QVariantMap page(const QString& key, const QString& location) {
    return {{"key", key},
            {"source", QUrl("qrc:/Velmorant/PlaceholderPage.qml")},
            {"properties", QVariantMap{{"screen", key}, {"location", location}}},
            {"location", location}};
}

// Every item below `root` in the visual tree (delegates have no object parent to search).
QList<QQuickItem*> itemsBelow(QQuickItem* root) {
    QList<QQuickItem*> items;
    for (QQuickItem* child : root->childItems()) items << child << itemsBelow(child);
    return items;
}

// The screen a page item is: placeholders name theirs, real pages are known by their object
// names ("settingsScreen" is SettingsScreen, "emptyDetailPane" EmptyDetailPane).
QVariant screenOf(const QQuickItem* item) {
    const QString name = item->objectName();
    if (name == QLatin1String("emptyDetailPane") || name.endsWith(QLatin1String("Screen")))
        return QVariant(name.left(1).toUpper() + name.mid(1));
    return item->property("screen");
}

// The pages the user can see, by the screen they are.
QMap<QString, QQuickItem*> shownScreens(QQuickItem* root) {
    QMap<QString, QQuickItem*> shown;
    for (QQuickItem* item : itemsBelow(root)) {
        const QVariant screen = screenOf(item);
        if (screen.isValid() && item->isVisible()) shown.insert(screen.toString(), item);
    }
    return shown;
}

}  // namespace

class RouterOutletTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    // A stack that keeps its first pages keeps their rows (their page items live on).
    void pageModelKeepsCommonRows() {
        RouterPageModel model;
        model.setPages({page("a", "/a"), page("b", "/a/b"), page("c", "/a/b/c")});
        const QPersistentModelIndex a = model.index(0);
        const QPersistentModelIndex b = model.index(1);
        QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);

        model.setPages({page("a", "/a"), page("b", "/a/b?x=1"), page("d", "/a/b/d")});
        QCOMPARE(removed.count(), 1);
        QCOMPARE(inserted.count(), 1);
        QCOMPARE(a.row(), 0);
        QCOMPARE(b.row(), 1);
        QCOMPARE(b.data(RouterPageModel::locationRole).toString(), "/a/b?x=1");  // changed in place
        QCOMPARE(model.index(2).data(RouterPageModel::keyRole).toString(), "d");

        model.setPages({page("a", "/a")});  // popped to the first page, which is now on top
        QCOMPARE(a.row(), 0);
        QVERIFY(!b.isValid());
        QVERIFY(a.data(RouterPageModel::isTopRole).toBool());

        model.setPages({page("x", "/x")});  // a different first page replaces everything
        QVERIFY(!a.isValid());
        QCOMPARE(model.rowCount(), 1);
    }

    // A page pushed on a stack hides the one below it and takes every press, hover and wheel turn
    // that falls on it, also where it shows nothing that reacts: none reaches what lies behind.
    void aPageOnTopTakesThePointerFromWhatLiesBehind() {
        testing::QmlHarness harness;
        QQuickWindow* window = harness.showQml(R"qml(
import QtQuick
import Velmorant
Item {
    property alias pages: stack.pages
    property int reachedBehind: 0
    property bool hoveredBehind: behind.containsMouse
    MouseArea {
        id: behind
        anchors.fill: parent
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onPressed: parent.reachedBehind++
        onWheel: parent.reachedBehind++
    }
    TapHandler { onTapped: parent.reachedBehind++ }
    RouterPageStack { id: stack; anchors.fill: parent }
}
)qml",
                                               {800, 600});
        QVERIFY2(window, qPrintable(harness.warningText()));
        QQuickItem* root = window->contentItem()->childItems().value(0);
        root->setProperty("pages", QVariantList{page("a", "/a")});
        QQuickItem* below = shownScreens(root).value("a");
        QVERIFY(below);
        root->setProperty("pages", QVariantList{page("a", "/a"), page("b", "/a/b")});  // pushed
        QCOMPARE(shownScreens(root).keys(), QStringList({"b"}));
        QVERIFY(!below->isVisible());

        const QPoint empty(40, 560);  // no text of the page there
        QTest::mouseMove(window, QPoint(780, 20));
        QTest::mouseMove(window, empty);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, empty);
        QTest::mouseClick(window, Qt::RightButton, Qt::NoModifier, empty);
        QWheelEvent wheel(empty, window->mapToGlobal(empty), {}, QPoint(0, -120), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QGuiApplication::sendEvent(window, &wheel);
        QCOMPARE(root->property("reachedBehind").toInt(), 0);
        QVERIFY(!root->property("hoveredBehind").toBool());
        QVERIFY2(harness.warnings().isEmpty(), qPrintable(harness.warningText()));
    }

    void outletShowsShellBranchesPanesAndCoveringPages() {
        // A page that turns into another component gets that component's inputs only.
        QTest::failOnWarning(QRegularExpression("non-existent property"));
        QQuickWindow window;
        window.resize(1000, 700);
        QQmlEngine engine;
        engine.addImportPath("qrc:/");
        AppRouter router(appRouteTable(), {}, "/staff/customers");
        QQmlComponent component(&engine, QUrl("qrc:/Velmorant/RouterOutlet.qml"));
        std::unique_ptr<QObject> created(
            component.createWithInitialProperties({{"router", QVariant::fromValue(&router)}}));
        QVERIFY2(created, qPrintable(component.errorString()));
        auto* outlet = qobject_cast<QQuickItem*>(created.get());
        outlet->setParentItem(window.contentItem());
        outlet->setSize(QSizeF(1000, 700));

        QCOMPARE(shownScreens(outlet).keys(), QStringList({"StaffCustomersScreen"}));  // one pane: the list as page

        router.setTwoPane(true);
        QCOMPARE(shownScreens(outlet).keys(), QStringList({"EmptyDetailPane", "StaffCustomersScreen"}));
        QCOMPARE(shownScreens(outlet).value("StaffCustomersScreen")->width(), 360.0);
        router.setTwoPane(false);
        QCOMPARE(shownScreens(outlet).keys(), QStringList({"StaffCustomersScreen"}));
        QVERIFY(shownScreens(outlet).value("StaffCustomersScreen")->width() > 360.0);  // the whole page again
        router.setTwoPane(true);

        router.openDetail(Routes::staffVehicle("v1"));
        QMap<QString, QQuickItem*> shown = shownScreens(outlet);
        QCOMPARE(shown.keys(), QStringList({"StaffCustomersScreen", "StaffVehicleScreen"}));
        QQuickItem* vehiclePage = shown.value("StaffVehicleScreen");
        QQuickItem* list = shown.value("StaffCustomersScreen");
        // Beside the list and its divider.
        QCOMPARE(vehiclePage->mapToItem(outlet, QPointF(0, 0)).x() - list->mapToItem(outlet, QPointF(0, 0)).x(), 361.0);

        router.openDetail(Routes::staffVehicle("v2"));  // the list stays while the detail changes
        QCOMPARE(shownScreens(outlet).value("StaffCustomersScreen"), list);
        router.openDetail(Routes::staffVehicle("v1"));
        router.push(Routes::staffVehicleEdit("v1"));  // the vehicle page hides under its edit page
        QCOMPARE(shownScreens(outlet).keys(), QStringList({"StaffCustomersScreen", "VehicleEditScreen"}));
        router.pop();

        router.goBranch(1);
        QCOMPARE(shownScreens(outlet).keys(), QStringList({"StaffOrdersScreen"}));
        router.goBranch(2);  // the branch's page comes back, not a new one
        vehiclePage = shownScreens(outlet).value("StaffVehicleScreen");
        router.goBranch(1);
        router.goBranch(2);
        QCOMPARE(shownScreens(outlet).value("StaffVehicleScreen"), vehiclePage);

        router.push("/settings");  // covers the shell
        QCOMPARE(shownScreens(outlet).keys(), QStringList({"SettingsScreen"}));
        router.pop();
        QCOMPARE(shownScreens(outlet).value("StaffVehicleScreen"), vehiclePage);

        router.go("/nowhere");
        QVERIFY(shownScreens(outlet).isEmpty());
        const QList<QQuickItem*> all = itemsBelow(outlet);
        const auto errorPage = std::find_if(all.begin(), all.end(), [](QQuickItem* item) {
            return item->property("reason").toString() == "notFound" && item->isVisible();
        });
        QVERIFY(errorPage != all.end());
        QCOMPARE((*errorPage)->property("message").toString().isEmpty(), false);
    }
};

QTEST_MAIN(RouterOutletTest)
#include "router_outlet_test.moc"
