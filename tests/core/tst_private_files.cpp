// The files that hold a user's data and session are theirs alone: the data
// folder is 0700, the session file 0600 and replaced in one step.
#include "core/helpers/app_paths.h"
#include "core/supabase/session_store.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace brinka;

// Checks file modes and replacement on the real file system. Each test makes its own temporary
// folder, so neither sees the other's files.
class TestPrivateFiles : public QObject {
    Q_OBJECT

private slots:
    void dataFolderIsTheUsersOnly() {
        QTemporaryDir root;
        const QString folder = root.filePath(QStringLiteral("data"));
        // The variable has to be set before appDataDir() is called, since the comparison below
        // expects this folder back.
        qputenv("BRINKA_DATA_DIR", folder.toUtf8());
        QCOMPARE(appDataDir(), folder);
        const auto others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                            QFileDevice::ExeGroup | QFileDevice::ReadOther |
                            QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(QFile::permissions(folder) & others, QFileDevice::Permissions());
        qunsetenv("BRINKA_DATA_DIR");
    }

    void sessionFileIsReplacedWholeAndPrivate() {
        QTemporaryDir root;
        const FileSessionStore store(root.filePath(QStringLiteral("session.json")));
        QVERIFY(store.write("first"));
        QVERIFY(store.write("second"));
        QCOMPARE(store.read(), std::optional<QByteArray>("second"));
        // Masking out owner and user read and write leaves the group, other and execute bits, so
        // 0600 gives zero while 0640 or 0700 would not.
        QCOMPARE(QFile::permissions(store.path()) &
                     ~(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadUser |
                       QFileDevice::WriteUser),
                 QFileDevice::Permissions());
        // Two writes must leave one visible file; a second entry, such as a leftover temporary
        // file, fails here.
        QCOMPARE(QDir(root.path()).entryList(QDir::Files), QStringList{"session.json"});
    }
};

QTEST_GUILESS_MAIN(TestPrivateFiles)
#include "tst_private_files.moc"
