// The bundled fonts: the text faces at start, the onboarding page's display
// faces only once asked for.

#include "core/theme/app_fonts.h"

#include <QFontDatabase>
#include <QTest>

using namespace brinka;

// Reads the application-wide font family list before and after the second load, in one test
// function because the first reading must come before any display face is registered.
class TestAppFonts : public QObject {
    Q_OBJECT

private slots:
    void displayFacesComeOnlyWhenAsked() {
        QVERIFY(loadAppFonts().isEmpty());
        const QStringList atStart = QFontDatabase::families();
        QVERIFY(atStart.contains(QStringLiteral("Fraunces")));
        QVERIFY(atStart.contains(QStringLiteral("IBM Plex Sans Arabic")));
        // System fonts are listed too, so a machine with either face installed fails here.
        QVERIFY(!atStart.contains(QStringLiteral("Cormorant Garamond")));
        QVERIFY(!atStart.contains(QStringLiteral("Lalezar")));

        QVERIFY(loadDisplayFonts().isEmpty());
        // The earlier list is a snapshot, so the families are read again.
        const QStringList shown = QFontDatabase::families();
        QVERIFY(shown.contains(QStringLiteral("Cormorant Garamond")));
        QVERIFY(shown.contains(QStringLiteral("Lalezar")));
    }
};

// Supplies the GUI application object that QFontDatabase needs.
QTEST_MAIN(TestAppFonts)
#include "tst_app_fonts.moc"
