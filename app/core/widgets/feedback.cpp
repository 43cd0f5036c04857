/*
 * Gives C++ and QML one way to show snack bars and error sentences. The free functions find the
 * nearest SnackBarHost for a context object and throw when none is found. The Feedback singleton
 * runs them through guarded, and it offers the widgets' fixed texts as properties that refresh
 * when the language changes.
 */
#include "core/widgets/feedback.h"

#include "core/l10n/localization_scope.h"
#include "core/utils/guarded.h"
#include "core/widgets/error_value.h"
#include "core/widgets/snack_bar_host.h"
#include "core/widgets/widget_texts.h"

#include <stdexcept>

namespace velmorant {
namespace {

// A missing host throws logic_error instead of returning null, so a caller either shows its
// message or fails.
SnackBarHost& hostFor(QObject* context) {
    SnackBarHost* host = SnackBarHost::nearest(context);
    if (!host) throw std::logic_error("no snack-bar host is shown for this item");
    return *host;
}

}  // namespace

void showMessageSnackBar(QObject* context, const QString& text) { hostFor(context).show(text, SnackBarStyle::plain); }

void showErrorSnackBar(QObject* context, const std::exception_ptr& error) {
    hostFor(context).show(errorMessageFor(error), SnackBarStyle::error);
}

QString errorMessageForValue(const QVariant& error) {
    // Only a QVariant that holds an ErrorValue keeps its exception. Anything else, including an
    // empty variant, passes a null exception_ptr to errorMessageFor.
    if (error.metaType() == QMetaType::fromType<ErrorValue>()) return errorMessageFor(error.value<ErrorValue>().error);
    return errorMessageFor(nullptr);
}

bool emptyStateShowsAction(const QString& label, const QJSValue& callback) {
    // The button needs both: a label without a callable, or a callable with an empty label, shows
    // no button.
    return !label.isEmpty() && callback.isCallable();
}

Feedback::Feedback() {
    // Bindings to the texts follow a change of language.
    connect(&LocalizationScope::instance(), &LocalizationScope::languageChanged, this, &Feedback::textsChanged);
}

void Feedback::showMessageSnackBar(QObject* context, const QString& text) {
    guarded([&] { velmorant::showMessageSnackBar(context, text); });
}

void Feedback::showErrorSnackBar(QObject* context, const QVariant& error) {
    // The QVariant is turned into a sentence here because the free showErrorSnackBar takes an
    // exception_ptr.
    guarded([&] { hostFor(context).show(errorMessageForValue(error), SnackBarStyle::error); });
}

QString Feedback::errorMessage(const QVariant& error) const {
    // If building the sentence fails, the generic error text is returned instead.
    return guardedOr(widgetText(WidgetText::genericError), [&] { return errorMessageForValue(error); });
}

QString Feedback::retryText() const { return widgetText(WidgetText::retry); }
QString Feedback::genericErrorText() const { return widgetText(WidgetText::genericError); }
QString Feedback::nothingSelectedTitle() const { return widgetText(WidgetText::nothingSelectedTitle); }
QString Feedback::nothingSelectedMessage() const { return widgetText(WidgetText::nothingSelectedMessage); }
QString Feedback::okText() const { return widgetText(WidgetText::ok); }
QString Feedback::cancelText() const { return widgetText(WidgetText::cancel); }
QString Feedback::closeText() const { return widgetText(WidgetText::close); }
QString Feedback::selectDateText() const { return widgetText(WidgetText::selectDate); }
QString Feedback::selectTimeText() const { return widgetText(WidgetText::selectTime); }
QString Feedback::previousMonthText() const { return widgetText(WidgetText::previousMonth); }
QString Feedback::nextMonthText() const { return widgetText(WidgetText::nextMonth); }

}  // namespace velmorant
