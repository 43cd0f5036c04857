/*
 * Looks up each fixed component text in the active language's AppLocalizations. The texts are read
 * from LocalizationScope on every call, so a change of language shows on the next lookup.
 */
#include "core/widgets/widget_texts.h"

#include "core/l10n/localization_scope.h"

namespace velmorant {

QString widgetText(WidgetText key) {
    const AppLocalizations& texts = LocalizationScope::instance().texts();
    switch (key) {
    case WidgetText::retry: return texts.retry();
    case WidgetText::genericError: return texts.errorGeneric();
    case WidgetText::nothingSelectedTitle: return texts.emptyDetailTitle();
    case WidgetText::nothingSelectedMessage: return texts.emptyDetailMessage();
    case WidgetText::ok: return texts.dialogOk();
    case WidgetText::cancel: return texts.dialogCancel();
    case WidgetText::close: return texts.snackBarClose();
    case WidgetText::selectDate: return texts.datePickerTitle();
    case WidgetText::selectTime: return texts.timePickerTitle();
    case WidgetText::previousMonth: return texts.datePickerPreviousMonth();
    case WidgetText::nextMonth: return texts.datePickerNextMonth();
    }
    // Reached only for a value that is none of the enum's members, such as one cast from an
    // integer. It falls back to the generic error text.
    return texts.errorGeneric();
}

}  // namespace velmorant
