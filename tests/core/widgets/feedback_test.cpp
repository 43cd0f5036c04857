/*
 * Tests the app's feedback pieces. These are the snack-bar host, driven directly and read back
 * through its list model, and the sentences chosen for errors. Also tested are the component texts
 * in each language, where a page's errors go, and the AsyncView, EmptyState and snack-bar
 * components on screen through the UI driver. rowsOf and idOf read the host's model rows by role
 * name, so the tests see entries that are still on their way out. The language is set to English
 * once before the tests.
 */
#include "core/errors/app_exception.h"
#include "core/errors/crash_reporter.h"
#include "core/errors/error_handlers.h"
#include "core/l10n/localization_scope.h"
#include "core/widgets/error_value.h"
#include "core/widgets/feedback.h"
#include "core/widgets/feedback_screen_model.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/widget_texts.h"
#include "support/test_support.h"
#include "support/ui_driver.h"

#include <QJSEngine>
#include <QScopeGuard>
#include <QQuickItem>
#include <QRegularExpression>
#include <QTest>
#include <QtQuickTest/quicktest.h>
#include <QSignalSpy>
#include <stdexcept>

using namespace velmorant;
using velmorant::testing::isShown;
using velmorant::testing::QmlHarness;
using velmorant::testing::UiDriver;

namespace {

// One row of the host's model: its text, whether it uses the error style, and whether it is on its
// way out while a newer one shows.
struct Row {
    QString text;
    bool error;
    bool leaving;
};

// Role numbers come from roleNames by name, so the rows read the same whatever order the roles
// have. A name missing from roleNames gives key 0, which is Qt::DisplayRole.
QList<Row> rowsOf(const SnackBarHost& host) {
    QAbstractListModel* model = host.entries();
    const QHash<int, QByteArray> roles = model->roleNames();
    const auto role = [&](const QByteArray& name) { return roles.key(name); };
    QList<Row> rows;
    for (int i = 0; i < model->rowCount(); ++i) {
        const QModelIndex index = model->index(i);
        rows.append({index.data(role("text")).toString(), index.data(role("error")).toBool(),
                     index.data(role("leaving")).toBool()});
    }
    return rows;
}

// The row's entryId, which remove and dismiss take; a row past the end gives an invalid index,
// whose data converts to 0.
int idOf(const SnackBarHost& host, int row) {
    QAbstractListModel* model = host.entries();
    return model->index(row).data(model->roleNames().key("entryId")).toInt();
}

// Feedback components and a snack-bar host over them.
const QByteArray kScreen = R"(
import QtQuick
import Velmorant

Item {
    id: root
    property int retries: 0
    property alias modelRetries: pageModel.retried
    property int status: AsyncView.Status.Loading
    property var error

    function message(text) { Feedback.showMessageSnackBar(content, text) }
    function failure(error) { Feedback.showErrorSnackBar(content, error) }

    Column {
        id: content
        AsyncView {
            width: 400
            height: 300
            status: root.status
            error: root.error
            onRetry: root.retries++
            builder: Component { Text { objectName: "asyncData"; text: "Data" } }
        }
        AsyncView {
            width: 400
            height: 200
            screenModel: QtObject {
                id: pageModel
                property bool loading: false
                property bool hasError: true
                property string errorMessage: "The order was not found."
                property int retried: 0
                function retry() { retried++; hasError = false }
            }
            builder: Component { Text { objectName: "modelData"; text: "Data" } }
        }
        EmptyState { objectName: "labelOnly"; iconName: "inbox"; title: "Empty"; actionLabel: "New" }
        EmptyState { objectName: "noAction"; iconName: "inbox"; title: "Empty" }
        EmptyState { objectName: "withAction"; iconName: "inbox"; title: "Empty"; actionLabel: "New"; actionCallback: () => {} }
    }
    AppSnackBarHost {
        objectName: "snackBarHost"
        anchors.fill: parent
        displayDuration: 60000
    }
}
)";

// A page's view model that shows nothing of its own.
class PageModel final : public FeedbackScreenModel {
public:
    using FeedbackScreenModel::FeedbackScreenModel;

protected:
    // Left empty, since the page model shows nothing of its own; the tests use only setActive and
    // errorRaised.
    void update(Ref&) override {}
};

// Keeps the notes the app logs.
class NoteTaker final : public CrashReporter {
public:
    // Points at a list the test owns; the reporter does not own it, so the list must outlive the
    // reporter handed to the error handlers.
    QStringList* notes;
    explicit NoteTaker(QStringList* kept) : notes(kept) {}
    // Every report except recordInfo is dropped, so the test sees only the notes the app logs.
    Task<> setEnabled(bool) override { co_return; }
    void recordError(const QString&, const std::optional<QString>&) override {}
    void recordUiError(const UiErrorDetails&) override {}
    void recordInfo(const QString& message) override { notes->append(message); }
};

}  // namespace

class FeedbackTest : public QObject {
    Q_OBJECT

    testing::IsolatedFolders folders_;

private slots:
    void initTestCase() { LocalizationScope::instance().apply(QStringLiteral("en")); }

    // A new snack bar sends the current one away at once instead of queueing behind it.
    void aNewSnackBarReplacesTheCurrentOne() {
        // Two shows in a row. The first stays in the model but is marked leaving, so it can finish
        // its exit, while currentText already names the second.
        SnackBarHost host;
        host.show(QStringLiteral("Saved"), SnackBarStyle::plain);
        host.show(QStringLiteral("Deleted"), SnackBarStyle::error);
        QCOMPARE(host.currentText(), QStringLiteral("Deleted"));
        const QList<Row> rows = rowsOf(host);
        QCOMPARE(rows.size(), 2);
        QVERIFY(rows[0].leaving);
        QVERIFY(!rows[0].error);
        QVERIFY(!rows[1].leaving);
        QVERIFY(rows[1].error);

        // The first one finishing its exit leaves the new one alone.
        host.remove(idOf(host, 0));
        // Removing the leaving row by its id takes only that row; the current one and its text
        // stay.
        QCOMPARE(host.currentText(), QStringLiteral("Deleted"));
        QCOMPARE(rowsOf(host).size(), 1);
    }

    // A 20 ms display time lets the first snack bar leave by itself within the QTRY wait. With a
    // long display time, dismiss marks the next one leaving at once instead. currentText empties
    // in both cases.
    void aSnackBarLeavesByItselfOrByItsCloseButton() {
        SnackBarHost host;
        host.setDisplayDuration(20);
        host.show(QStringLiteral("Saved"), SnackBarStyle::plain);
        QTRY_VERIFY(rowsOf(host).value(0).leaving);
        QCOMPARE(host.currentText(), QString());

        host.setDisplayDuration(60000);
        host.show(QStringLiteral("Sent"), SnackBarStyle::plain);
        // Row 1, because the row that left by itself stays in the model, marked leaving, until it
        // is removed.
        host.dismiss(idOf(host, 1));
        QVERIFY(rowsOf(host).value(1).leaving);
        QCOMPARE(host.currentText(), QString());
    }

    // Only app failures have their own sentence; anything else reads as the generic one, never
    // as its own message.
    void errorSentencesNeverShowTheRawMessage_data() {
        // A raw string, an empty QVariant and an ErrorValue holding a standard runtime_error; none
        // of them is an app failure.
        QTest::addColumn<QVariant>("error");
        QTest::newRow("plain text") << QVariant(QStringLiteral("SQLSTATE 42P01 relation missing"));
        QTest::newRow("nothing") << QVariant();
        QTest::newRow("a platform failure")
            << QVariant::fromValue(ErrorValue{std::make_exception_ptr(std::runtime_error("socket closed by peer"))});
    }
    void errorSentencesNeverShowTheRawMessage() {
        QFETCH(QVariant, error);
        QCOMPARE(errorMessageForValue(error), QStringLiteral("Something went wrong. Please try again."));
    }

    // errorMessageFor takes an exception_ptr and errorMessageForValue a QVariant holding an
    // ErrorValue; both app exceptions give a sentence of their own instead of the generic one.
    void appFailuresUseTheirLocalizedSentence() {
        const auto notFound = std::make_exception_ptr(NotFoundException(QStringLiteral("ORDER_NOT_FOUND")));
        QCOMPARE(errorMessageFor(notFound), QStringLiteral("We couldn't find what you were looking for."));
        const auto slotFull = std::make_exception_ptr(ConflictException(QStringLiteral("SLOT_FULL")));
        QCOMPARE(errorMessageForValue(QVariant::fromValue(ErrorValue{slotFull})),
                 QStringLiteral("That time slot is no longer available. Pick another one."));
    }

    void componentTextsFollowTheLanguage_data() {
        QTest::addColumn<QString>("language");
        QTest::addColumn<QString>("retry");
        QTest::addColumn<QString>("generic");
        QTest::newRow("es") << QStringLiteral("es") << QStringLiteral("Reintentar")
                            << QStringLiteral("Algo salió mal. Inténtalo de nuevo.");
        QTest::newRow("en") << QStringLiteral("en") << QStringLiteral("Retry")
                            << QStringLiteral("Something went wrong. Please try again.");
        QTest::newRow("pt") << QStringLiteral("pt") << QStringLiteral("Tentar novamente")
                            << QStringLiteral("Algo deu errado. Tente novamente.");
    }
    void componentTextsFollowTheLanguage() {
        QFETCH(QString, language);
        QFETCH(QString, retry);
        QFETCH(QString, generic);
        Feedback feedback;
        // Connected before apply, so the spy counts the changes from both apply calls in this
        // test.
        QSignalSpy changed(&feedback, &Feedback::textsChanged);
        LocalizationScope::instance().apply(language);
        QCOMPARE(feedback.retryText(), retry);
        QCOMPARE(feedback.errorMessage(QStringLiteral("raw")), generic);
        // English is put back for the tests that follow.
        LocalizationScope::instance().apply(QStringLiteral("en"));
        // Applying English while English is current emits no textsChanged, so the spy stays empty
        // only in the English row; any other language emits on the way there or back.
        QCOMPARE(changed.isEmpty(), language == QLatin1String("en"));
    }

    // An error a page raises reaches the window's snack bar only while the page is on screen;
    // once it has closed (left the window), is hidden or inactive, the error goes to the log.
    void errorsOfAPageNotShownGoOnlyToTheLog() {
        QStringList notes;
        // The handlers must be in place before any error is raised, so the returned task is
        // checked to have finished already.
        auto installing = installErrorHandlersWith(std::make_unique<NoteTaker>(&notes), nullptr);
        QVERIFY(installing.isReady());
        // Uninstalls the handlers when the test ends, also when a failed check returns early.
        const auto uninstall = qScopeGuard([] { uninstallErrorHandlers(); });
        // Each case puts the page out of sight in one way, or leaves it on screen, and says
        // whether the error should still show.
        struct Case {
            const char* name;
            std::function<void(QQuickItem* page, PageModel* model)> leave;
            bool shown;
        };
        const QList<Case> cases{
            {"on screen", [](QQuickItem*, PageModel*) {}, true},
            {"closed", [](QQuickItem* page, PageModel*) { page->setParentItem(nullptr); }, false},
            {"covered", [](QQuickItem* page, PageModel*) { page->setVisible(false); }, false},
            {"inactive", [](QQuickItem*, PageModel* model) { model->setActive(false); }, false},
        };
        // Each case gets its own harness and window, so no snack bar from one case is still
        // current in the next.
        for (const Case& c : cases) {
            QmlHarness harness;
            QQuickWindow* window = harness.showQml(R"(
import QtQuick
import Velmorant
Item {
    Item { objectName: "page"; anchors.fill: parent }
    AppSnackBarHost { objectName: "snackBarHost"; anchors.fill: parent; displayDuration: 60000 }
}
)",
                                                   {400, 400});
            QVERIFY2(window, qPrintable(harness.warningText()));
            UiDriver ui(window);
            QQuickItem* page = ui.findItem(QStringLiteral("page"));
            auto* host = qobject_cast<SnackBarHost*>(ui.find(QStringLiteral("snackBarHost")));
            QVERIFY(page && host);
            // Parented to the page, so deleting the page at the end of the case deletes the model
            // too.
            auto* model = new PageModel(page);
            // Cleared after the harness is built, so only the notes of this case are counted.
            notes.clear();

            c.leave(page, model);
            // The signal is emitted by hand, as the page's model would when a call fails.
            emit model->errorRaised(QStringLiteral("You don't have permission to do this."));
            // On screen the error becomes the host's current text and nothing is logged; otherwise
            // the host stays empty and exactly one note holds the sentence.
            QVERIFY2(host->currentText().isEmpty() == !c.shown, c.name);
            QVERIFY2(notes.size() == (c.shown ? 0 : 1), c.name);
            if (!c.shown)
                QVERIFY2(notes.value(0).contains(QStringLiteral("You don't have permission to do this.")), c.name);
            // Deleted while its window still exists, before the harness goes out of scope at the
            // end of the loop body.
            delete page;
        }
    }

    void emptyStateShowsItsButtonOnlyWithLabelAndCallback() {
        QJSEngine js;
        const QJSValue callback = js.evaluate(QStringLiteral("(function () {})"));
        // The button needs both a non-empty label and a callback. A default QJSValue is undefined
        // and counts as no callback, and an empty label with a callback shows no button either.
        QVERIFY(emptyStateShowsAction(QStringLiteral("New"), callback));
        QVERIFY(!emptyStateShowsAction(QStringLiteral("New"), QJSValue()));
        QVERIFY(!emptyStateShowsAction(QString(), callback));
    }

    void componentsBehaveOnScreen() {
        QmlHarness harness;
        QQuickWindow* window = harness.showQml(kScreen, {800, 900});
        QVERIFY2(window, qPrintable(harness.warningText()));
        QQuickItem* root = window->contentItem()->childItems().value(0);
        UiDriver ui(window);

        // With a view model: its sentence, and "Retry" starts its content again.
        QCOMPARE(ui.findAll(QStringLiteral("asyncViewErrorMessage")).size(), 1);
        // Only the second AsyncView shows an error at first, while the first is still loading, so
        // the one message found is the model's own sentence.
        QCOMPARE(ui.find(QStringLiteral("asyncViewErrorMessage"))->property("text").toString(),
                 QStringLiteral("The order was not found."));
        QVERIFY2(ui.click(QStringLiteral("asyncViewRetry")), qPrintable(ui.lastError()));
        // Retry called the model's retry, which counts the call and clears hasError, so the
        // model's data shows next.
        QCOMPARE(root->property("modelRetries").toInt(), 1);
        QVERIFY2(ui.waitForVisible(QStringLiteral("modelData")), qPrintable(ui.lastError()));

        // AsyncView: spinner, then the error with a working "Retry", then the data.
        QVERIFY(isShown(ui.findItem(QStringLiteral("asyncViewLoading"))));
        // The raw text given as the error must never appear; the message waited for is the generic
        // sentence.
        root->setProperty("error", QStringLiteral("raw failure text"));
        root->setProperty("status", 1);
        QVERIFY2(ui.waitForProperty(QStringLiteral("asyncViewErrorMessage"), "text",
                                    QStringLiteral("Something went wrong. Please try again.")),
                 qPrintable(ui.lastError()));
        QVERIFY2(ui.click(QStringLiteral("asyncViewRetry")), qPrintable(ui.lastError()));
        // This Retry reaches the view's onRetry, which counts on the root; the model's counter is
        // separate.
        QCOMPARE(root->property("retries").toInt(), 1);
        root->setProperty("status", 2);
        QVERIFY2(ui.waitForVisible(QStringLiteral("asyncData")), qPrintable(ui.lastError()));
        // find returning nothing shows the error view has been removed, not only hidden.
        QVERIFY2(ui.waitUntil([&] { return !ui.find(QStringLiteral("asyncViewError")); },
                              QStringLiteral("the error view to go")),
                 qPrintable(ui.lastError()));

        // EmptyState: a label without a callback shows no button and keeps no room for one.
        QQuickItem* labelOnly = ui.findItem(QStringLiteral("labelOnly"));
        // A label with no callback keeps no room for a button: same height as no label at all,
        // lower than with both.
        QCOMPARE(labelOnly->implicitHeight(), ui.findItem(QStringLiteral("noAction"))->implicitHeight());
        QVERIFY(ui.findItem(QStringLiteral("withAction"))->implicitHeight() > labelOnly->implicitHeight());

        // Snack bars: the second replaces the first, which leaves without waiting for its time.
        QMetaObject::invokeMethod(root, "message", Q_ARG(QVariant, QStringLiteral("Vehicle saved")));
        // The second message comes at once, so the first has to leave without waiting out its 60 s
        // display time.
        QMetaObject::invokeMethod(root, "message", Q_ARG(QVariant, QStringLiteral("Order closed")));
        QVERIFY2(ui.waitUntil([&] { return ui.findAll(QStringLiteral("snackBar")).size() == 1; },
                              QStringLiteral("the first snack bar to leave")),
                 qPrintable(ui.lastError()));
        QCOMPARE(ui.find(QStringLiteral("snackBar"))->property("text").toString(), QStringLiteral("Order closed"));

        // Raw text given as a failure shows as the generic sentence in the error style, replacing
        // the message bar.
        QMetaObject::invokeMethod(root, "failure", Q_ARG(QVariant, QStringLiteral("raw failure text")));
        QVERIFY2(ui.waitUntil([&] { return ui.findAll(QStringLiteral("snackBar")).size() == 1; },
                              QStringLiteral("one snack bar")),
                 qPrintable(ui.lastError()));
        QObject* errorBar = ui.find(QStringLiteral("snackBar"));
        QCOMPARE(errorBar->property("text").toString(), QStringLiteral("Something went wrong. Please try again."));
        QVERIFY(errorBar->property("isError").toBool());

        // Closing by the button empties the host; the bar is removed once its exit ends.
        QVERIFY2(ui.click(QStringLiteral("snackBarClose")), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitUntil([&] { return ui.findAll(QStringLiteral("snackBar")).isEmpty(); },
                              QStringLiteral("the snack bar to close")),
                 qPrintable(ui.lastError()));
        QVERIFY2(harness.warnings().isEmpty(), qPrintable(harness.warningText()));
    }

    // The sentences of EmptyState and of AsyncView's failure read on one line where they fit, the
    // block sized by its content as wide as its longest line, and wrap where they do not; no width
    // loops as the window is dragged narrower a pixel at a time, past the width of a word.
    void wrappedSentencesFitWithoutABindingLoop() {
        // Fails the test as soon as such a warning is printed; the loop at the end also checks the
        // warnings the harness kept.
        QTest::failOnWarning(QRegularExpression(QStringLiteral("Binding loop")));
        QmlHarness harness;
        QQuickWindow* window = harness.showQml(R"qml(
            import QtQuick
            import Velmorant
            Item {
                EmptyState {
                    objectName: "filling"
                    width: parent.width
                    height: 300
                    iconName: "inbox"
                    title: "There are no open service orders."
                    message: "Orders opened at the front desk show up here."
                    actionLabel: "New order"
                    actionCallback: () => {}
                }
                AsyncView {
                    y: 300
                    width: parent.width
                    height: 300
                    status: AsyncView.Status.Failed
                    errorText: "The service cannot be reached. Check your connection and try again."
                }
                Item {
                    y: 600
                    width: parent.width
                    height: 200
                    EmptyState { objectName: "byContent"; anchors.centerIn: parent; iconName: "inbox"; title: "No photos yet" }
                }
            }
        )qml",
                                               {1280, 800});
        QVERIFY2(window, qPrintable(harness.warningText()));
        UiDriver ui(window);
        QVERIFY(QQuickTest::qWaitForPolish(window));
        // The lineCount of the index-th item found by that object name.
        const auto lines = [&](const char* name, int index = 0) {
            return ui.findAll(QString::fromLatin1(name)).value(index)->property("lineCount").toInt();
        };
        QCOMPARE(lines("emptyStateTitle"), 1);
        QCOMPARE(lines("emptyStateMessage"), 1);
        QCOMPARE(lines("asyncViewErrorMessage"), 1);
        QQuickItem* byContent = ui.findItem(QStringLiteral("byContent"));
        QQuickItem* ownTitle = nullptr;
        // Each EmptyState has its own title, so the title of byContent is picked as the one whose
        // parent item's parent item is byContent.
        for (QObject* title : ui.findAll(QStringLiteral("emptyStateTitle")))
            if (qobject_cast<QQuickItem*>(title)->parentItem()->parentItem() == byContent)
                ownTitle = qobject_cast<QQuickItem*>(title);
        QVERIFY(ownTitle);
        QCOMPARE(ownTitle->property("lineCount").toInt(), 1);
        // byContent takes its width from its content, here its one-line title plus 64; at 320 wide
        // the message below must likewise fit within 320 less 64.
        QCOMPARE(byContent->width(), ownTitle->width() + 64);

        // At 320 wide the message and the error sentence no longer fit on one line and must wrap.
        QVERIFY(ui.resize(QSize(320, 800)));
        QVERIFY(QQuickTest::qWaitForPolish(window));
        QVERIFY(lines("emptyStateMessage") > 1);
        QVERIFY(lines("asyncViewErrorMessage") > 1);
        QVERIFY(ui.findItem(QStringLiteral("emptyStateMessage"))->width() <= 320 - 64);

        QVERIFY2(ui.narrow(320, 40, 800), qPrintable(ui.lastError()));
        for (const QQmlError& warning : harness.warnings())
            QVERIFY2(!warning.description().contains(QStringLiteral("Binding loop")), qPrintable(warning.toString()));
    }

    // An error raised while a sheet or a dialog is open shows above it and its dimmed background:
    // the snack bar's close button takes the click, and the sheet or dialog stays open.
    void aSnackBarShowsAboveOpenSheetsAndDialogs_data() {
        // Each row names the popup by its objectName; the test opens it and raises an error from
        // inside it.
        QTest::addColumn<QString>("popup");
        QTest::newRow("bottom sheet") << "sheet";
        QTest::newRow("dialog") << "dialog";
    }
    void aSnackBarShowsAboveOpenSheetsAndDialogs() {
        QFETCH(QString, popup);
        QmlHarness harness;
        // failure anchors the snack bar at the popup's contentItem, so the error comes from inside
        // the open popup.
        QQuickWindow* window = harness.showQml(R"qml(
import QtQuick
import Velmorant
Item {
    function failure(popup, error) { Feedback.showErrorSnackBar(popup.contentItem, error) }
    AppBottomSheet {
        objectName: "sheet"
        Item { width: 500; height: 300 }
    }
    AppDialog {
        objectName: "dialog"
        title: "Payment"
        Item { width: 300; height: 600 }
    }
    AppSnackBarHost { anchors.fill: parent; displayDuration: 60000 }
}
)qml",
                                               {500, 800});
        QVERIFY2(window, qPrintable(harness.warningText()));
        QQuickItem* root = window->contentItem()->childItems().value(0);
        UiDriver ui(window);
        QObject* shown = ui.find(popup);
        QMetaObject::invokeMethod(shown, "open");
        QVERIFY2(ui.waitForProperty(popup, "opened", true), qPrintable(ui.lastError()));

        // The popup is passed as a QVariant, so failure can reach its contentItem.
        QMetaObject::invokeMethod(root, "failure", Q_ARG(QVariant, QVariant::fromValue(shown)),
                                  Q_ARG(QVariant, QStringLiteral("offline")));
        // Full opacity means the bar has finished coming in, so its place is measured once it has
        // settled.
        QVERIFY2(ui.waitForProperty(QStringLiteral("snackBar"), "opacity", 1.0), qPrintable(ui.lastError()));
        // At the bottom of the window, as wide as a compact window allows.
        QQuickItem* bar = ui.findItem(QStringLiteral("snackBar"));
        // In scene coordinates the bar must keep 8 from the left, right and bottom edges of the
        // 500 by 800 window. For example, a bar 48 high sits at 8, 744 and is 484 wide.
        const auto placed = [&] {
            const QRectF at = bar->mapRectToScene(QRectF(0, 0, bar->width(), bar->height()));
            return at == QRectF(8, 800 - 8 - bar->height(), 500 - 16, bar->height());
        };
        QVERIFY2(ui.waitUntil(placed, QStringLiteral("the snack bar at the bottom")), qPrintable(ui.lastError()));
        // The click must reach the bar's close button rather than the popup's dimmed background.
        QVERIFY2(ui.click(QStringLiteral("snackBarClose")), qPrintable(ui.lastError()));
        QVERIFY2(ui.waitUntil([&] { return ui.findAll(QStringLiteral("snackBar")).isEmpty(); },
                              QStringLiteral("the snack bar to close")),
                 qPrintable(ui.lastError()));
        // The popup stayed open, so the click did not pass through to its background.
        QVERIFY(shown->property("opened").toBool());
        QVERIFY2(harness.warnings().isEmpty(), qPrintable(harness.warningText()));
    }
};

// Creates the application and runs each private slot of FeedbackTest as a test.
QTEST_MAIN(FeedbackTest)
#include "feedback_test.moc"
