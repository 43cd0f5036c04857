/*
 * Formats a date in a locale's abbreviated year-month-day form, using ICU's best pattern for the
 * locale. Returns an empty string for an invalid date or when ICU reports a failure.
 */
#include "features/appointments/presentation/widgets/appointment_date.h"

#include <memory>
#include <unicode/dtptngen.h>
#include <unicode/smpdtfmt.h>

namespace velmorant {

QString appointmentDateMedium(const QDateTime& value, const QString& localeName) {
    if (!value.isValid()) return {};
    UErrorCode status = U_ZERO_ERROR;
    const icu::Locale locale(localeName.toUtf8().constData());
    std::unique_ptr<icu::DateTimePatternGenerator> generator(icu::DateTimePatternGenerator::createInstance(locale, status));
    if (U_FAILURE(status)) return {};
    const icu::UnicodeString pattern = generator->getBestPattern(icu::UnicodeString(u"yMMMd"), status);
    icu::SimpleDateFormat format(pattern, locale, status);
    // A single status is shared by pattern lookup and formatter construction, so a failure in
    // either is caught here.
    if (U_FAILURE(status)) return {};
    icu::UnicodeString text;
    format.format(static_cast<UDate>(value.toMSecsSinceEpoch()), text);
    // Copies ICU's UTF-16 buffer into a QString.
    return QString(reinterpret_cast<const QChar*>(text.getBuffer()), text.length());
}

}  // namespace velmorant
