#include "core/widgets/error_value.h"

#include "core/errors/app_exception.h"
#include "core/widgets/localized_error_seam.h"
#include "core/widgets/widget_texts.h"

namespace velmorant {

QString errorMessageFor(const std::exception_ptr& error) {
    if (const AppException* app = asAppException(error)) return localizedAppError(*app);
    return widgetText(WidgetText::genericError);
}

}  // namespace velmorant
