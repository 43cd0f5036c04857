/*
 * Turns a position and a phone number into on-screen text and external addresses, and opens a map
 * through the URL launcher. mapPositionText feeds both geoAddress and webMapAddress, so the two
 * addresses carry the same number form. openMap builds both addresses up front, tries the geo one,
 * and falls back to the web one.
 */
#include "features/support/presentation/widgets/support_addresses.h"

#include "core/platform/url_launcher.h"

#include <QLocale>

namespace velmorant {
namespace {

// QLocale::FloatingPointShortest gives the fewest digits that read back as the same double, so
// 19.5 gives "19.5". A whole value such as -99 comes out without a point as "-99", which is why
// ".0" is appended to make "-99.0".
QString shortestDecimal(double value) {
    QString text = QString::number(value, 'f', QLocale::FloatingPointShortest);
    if (!text.contains(u'.')) text += QStringLiteral(".0");
    return text;
}

}  // namespace

QString coordinatesText(double latitude, double longitude) {
    // QString::number ignores the locale: the separator is always ".".
    return QString::number(latitude, 'f', 5) + QStringLiteral(", ") + QString::number(longitude, 'f', 5);
}

QString mapPositionText(double latitude, double longitude) {
    return shortestDecimal(latitude) + u',' + shortestDecimal(longitude);
}

QUrl geoAddress(double latitude, double longitude) {
    // The position is computed once and used both as the geo path and as the q query, e.g. 19.5,
    // -99 gives "geo:19.5,-99.0?q=19.5,-99.0".
    const QString position = mapPositionText(latitude, longitude);
    return QUrl(QStringLiteral("geo:") + position + QStringLiteral("?q=") + position);
}

QUrl webMapAddress(double latitude, double longitude) {
    return QUrl(QStringLiteral("https://www.google.com/maps/search/?api=1&query=") +
                mapPositionText(latitude, longitude));
}

// Trimming comes first so a leading space does not hide the "+". Example: " +52 (55) 1234-5678 "
// keeps the digits "525512345678", and because the trimmed text starts with "+" it yields
// "tel:+525512345678".
std::optional<QUrl> telAddress(const QString& phone) {
    const QString trimmed = phone.trimmed();
    QString number;
    for (const QChar c : trimmed)
        if (c >= u'0' && c <= u'9') number += c;
    if (number.isEmpty()) return std::nullopt;
    if (trimmed.startsWith(u'+')) number.prepend(u'+');
    return QUrl(QStringLiteral("tel:") + number);
}

Task<bool> openMap(std::shared_ptr<UrlLauncherService> launcher, double latitude, double longitude) {
    // A null launcher cannot open anything, so it is reported as false rather than thrown.
    if (!launcher) co_return false;
    // Addresses live in locals: GCC 12 mishandles temporaries inside co_await expressions.
    const QUrl geo = geoAddress(latitude, longitude);
    const QUrl web = webMapAddress(latitude, longitude);
    const bool mapApp = co_await launcher->canLaunch(geo);
    // When the map application is not available, or its launch reports failure, control falls
    // through to the web address, whose launch result becomes the answer.
    if (mapApp && co_await launcher->launch(geo)) co_return true;
    co_return co_await launcher->launch(web);
}

}  // namespace velmorant
