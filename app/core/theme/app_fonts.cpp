#include "core/theme/app_fonts.h"

#include <QDir>
#include <QFont>
#include <QFontDatabase>

namespace brinka {

QStringList loadAppFonts(const QString& folder) {
    QStringList failed;
    const QDir dir(folder);
    for (const auto& name : dir.entryList({QStringLiteral("*.ttf"), QStringLiteral("*.otf")},
                                          QDir::Files, QDir::Name)) {
        if (QFontDatabase::addApplicationFont(dir.filePath(name)) < 0)
            failed.append(name);
    }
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
