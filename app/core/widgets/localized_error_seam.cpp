#include "core/widgets/localized_error_seam.h"

#include "core/errors/app_exception.h"
#include "core/widgets/widget_texts.h"

namespace velmorant {

// Until the error sentences exist every app failure reads as the generic sentence.
QString localizedAppError(const AppException&) {
    return widgetText(WidgetText::genericError);
}

}  // namespace velmorant
