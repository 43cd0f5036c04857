#pragma once
#include <QMap>
#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace velmorant {

// A stored value in its text form, for maps of texts that may hold other kinds: a number 5 gives
// "5", true gives "true", null gives "null", a list or map its compact JSON.
QString textForm(const QVariant& value);

// Every key and value of `map` in its text form.
QMap<QString, QString> textMap(const QVariantMap& map);

}  // namespace velmorant
