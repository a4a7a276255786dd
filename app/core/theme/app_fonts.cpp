#include "core/theme/app_fonts.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>

namespace brinka {

namespace {

bool isDisplayFace(const QString& file) {
    return file.startsWith(QLatin1String("CormorantGaramond")) ||
           file.startsWith(QLatin1String("Lalezar"));
}

// The font files of `folder` that are (or are not) display faces.
QStringList addFonts(const QString& folder, bool display) {
    QStringList failed;
    const QDir dir(folder);
    for (const auto& name : dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")},
                                          QDir::Files, QDir::Name)) {
        if (isDisplayFace(name) != display)
            continue;
        if (QFontDatabase::addApplicationFont(dir.filePath(name)) < 0)
            failed.append(name);
    }
    return failed;
}

} // namespace

QStringList loadDisplayFonts(const QString& folder) {
    static bool loaded = false;
    if (loaded)
        return {};
    loaded = true;
    return addFonts(folder, true);
}

QStringList loadAppFonts(const QString& folder) {
    const QStringList failed = addFonts(folder, false);
    // The names the views ask for, mapped to the families in the files.
    // "Palestine" is the Arabic display face; a free face stands in for it.
    QFont::insertSubstitution(QStringLiteral("FrauncesRegular"), QStringLiteral("Fraunces"));
    QFont::insertSubstitution(QStringLiteral("IBMPlexSansArabic"),
                              QStringLiteral("IBM Plex Sans Arabic"));
    QFont::insertSubstitution(QStringLiteral("CormorantGaramond"),
                              QStringLiteral("Cormorant Garamond"));
    QFont::insertSubstitution(QStringLiteral("Palestine"), QStringLiteral("Lalezar"));
    return failed;
}

} // namespace brinka
