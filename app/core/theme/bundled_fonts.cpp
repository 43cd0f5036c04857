/*
 * Registers the bundled text and icon fonts once per process and keeps the family names they
 * report in one function-local static. The getters return the built-in defaults until
 * loadBundledFonts runs, and the registered names after that. Loading also sets a 14-pixel
 * application font, but only when a QGuiApplication exists.
 */
#include "core/theme/bundled_fonts.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QStringList>
#include <cstdio>

namespace velmorant {
namespace {

// A default is replaced only by a non-empty registered name, so a font that fails to load leaves
// its default in place and lookups always get a name.
struct Families {
    QString text = QStringLiteral("Roboto");
    QString filledIcons = QStringLiteral("Material Icons");
    QString outlinedIcons = QStringLiteral("Material Icons Outlined");
    bool loaded = false;
};

Families& families() {
    static Families f;
    return f;
}

// The first family a font file registers; empty when the file is missing or unreadable.
QString addFont(const QString& path) {
    const int id = QFontDatabase::addApplicationFont(path);
    const QStringList names = id < 0 ? QStringList{} : QFontDatabase::applicationFontFamilies(id);
    if (names.isEmpty()) {
        std::fprintf(stderr, "Font %s could not be loaded.\n", qPrintable(path));
        return {};
    }
    return names.first();
}

}  // namespace

void loadBundledFonts() {
    Families& f = families();
    // The flag is set before loading, so a second call returns at once even when some files
    // failed.
    if (f.loaded) return;
    f.loaded = true;
    for (const char* weight : {"Regular", "Medium", "Bold", "Italic"}) {
        const QString family = addFont(QStringLiteral(":/fonts/Roboto-%1.ttf").arg(QLatin1String(weight)));
        // The family reported by the last weight that loads is the one kept.
        if (!family.isEmpty()) f.text = family;
    }
    if (const QString family = addFont(QStringLiteral(":/fonts/material-icons.woff2")); !family.isEmpty())
        f.filledIcons = family;
    if (const QString family = addFont(QStringLiteral(":/fonts/material-icons-outlined.woff2")); !family.isEmpty())
        f.outlinedIcons = family;
    // qobject_cast gives null for a plain QCoreApplication or for no application, so console runs
    // skip setting the font.
    if (qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        QFont font(f.text);
        font.setPixelSize(14);
        QGuiApplication::setFont(font);
    }
}

QString bundledTextFamily() { return families().text; }

QString bundledIconFamily(IconStyle style) {
    return style == IconStyle::filled ? families().filledIcons : families().outlinedIcons;
}

}  // namespace velmorant
