#pragma once
#include <QString>

namespace velmorant {

// The fixed texts of the shared components, in the active language (the app's texts, docs/texts.md).
enum class WidgetText {
    retry,
    genericError,
    nothingSelectedTitle,
    nothingSelectedMessage,
    ok,
    cancel,
    close,
    selectDate,
    selectTime,
    previousMonth,
    nextMonth,
};

QString widgetText(WidgetText key);

}  // namespace velmorant
