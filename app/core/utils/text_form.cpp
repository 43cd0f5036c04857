/*
 * Turns stored values into text: null and booleans by hand, whatever Qt can convert to a string
 * directly, and compact JSON for everything else.
 */
#include "core/utils/text_form.h"

#include "core/utils/field_reader.h"

#include <QJsonDocument>

namespace velmorant {

QString textForm(const QVariant& value) {
    if (FieldReader::isNull(value)) return QStringLiteral("null");
    if (value.typeId() == QMetaType::Bool) return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (value.canConvert<QString>()) return value.toString();
    // The value is wrapped in a one-element list so that JSON accepts a lone value, then the outer
    // brackets are cut off: [[1,2]] gives [1,2].
    return QString::fromUtf8(QJsonDocument::fromVariant(QVariantList{value}).toJson(QJsonDocument::Compact))
        .mid(1)
        .chopped(1);
}

QMap<QString, QString> textMap(const QVariantMap& map) {
    QMap<QString, QString> texts;
    for (auto it = map.cbegin(); it != map.cend(); ++it) texts.insert(it.key(), textForm(it.value()));
    return texts;
}

}  // namespace velmorant
