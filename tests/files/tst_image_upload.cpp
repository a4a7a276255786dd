// The image upload behind the upload component: which dropped file is taken,
// a newer choice winning over a slower upload, upload errors, the quota.

#include "core/di/service_registry.h"
#include "core/services/files_service/data/files_service.h"
#include "core/services/files_service/ui/image_upload_controller.h"
#include "modules/auth/data/profile_store.h"
#include "shell/setup_di.h"
#include "support/gate.h"

#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

using namespace brinka;

namespace {

// Each upload waits until the test answers it. The upload, and the uploader
// awaiting it, go on with the answer inside answer(): once that returns, an
// upload marked settled has had its answer handled.
class ManualFiles : public FilesService {
public:
    // One pending upload, shared by the list and the waiting coroutine, so a test can still read
    // its state after the coroutine has finished.
    struct Upload {
        QString localPath;
        QString stored;
        QString error;
        brinka::testing::Gate answered{false};
        bool settled = false;
    };
    QList<std::shared_ptr<Upload>> uploads;

    QCoro::Task<QString> uploadFile(QString localPath, QString) override {
        auto upload = std::make_shared<Upload>();
        upload->localPath = localPath;
        // The upload is listed before the wait begins, so a test can see it and answer it while it
        // is still running. Its place in the list is the index that answer() takes.
        uploads.append(upload);
        co_await upload->answered.pass();
        // Set before the error is thrown, so a failed upload counts as settled too.
        upload->settled = true;
        if (!upload->error.isEmpty())
            throw std::runtime_error(upload->error.toStdString());
        const QString stored = upload->stored;
        co_return stored;
    }
    [[nodiscard]] std::optional<QString> getFileUrl(const QString&,
                                                    const QString& path) const override {
        // The fixed prefix makes the address predictable: the path u/x.png becomes the address
        // that the display test expects.
        return QStringLiteral("https://storage.test/") + path;
    }
    QCoro::Task<void> deleteFile(QString, QString) override { co_return; }

    void answer(int index, const QString& stored, const QString& error = {}) {
        const auto upload = uploads[index];
        // Both results must be in place before the gate opens, because opening it resumes the
        // coroutine at once and it reads them during that call.
        upload->stored = stored;
        upload->error = error;
        upload->answered.open();
    }
};

} // namespace

class TestImageUpload : public QObject {
    Q_OBJECT
    std::shared_ptr<ManualFiles> files;

private slots:
    // The registry outlives a single test, so the fake left by the previous one is removed before
    // a new one is registered. A fresh fake also makes upload indexes start at 0 again, and
    // clearing the profile keeps the user of one quota row out of the next test.
    void init() {
        files = std::make_shared<ManualFiles>();
        if (sl().isRegistered<FilesService>())
            sl().unregister<FilesService>();
        sl().registerSingleton<FilesService>(files);
        clearProfile();
    }

    // The expected rule: the first path with an image extension is taken, whatever its letter
    // case. Without an image a lone other file is still taken, and an empty drop gives an empty
    // string.
    void dropChoice_data() {
        QTest::addColumn<QStringList>("dropped");
        QTest::addColumn<QString>("taken");
        QTest::newRow("pdf and jpeg") << QStringList{"/d/a.pdf", "/d/b.JPEG"} << "/d/b.JPEG";
        QTest::newRow("only a pdf") << QStringList{"/d/a.pdf"} << "/d/a.pdf";
        QTest::newRow("first image wins")
            << QStringList{"/d/x.txt", "/d/p.heic", "/d/q.png"} << "/d/p.heic";
        // The extension has to come from the file name. In /d.png/file the dot belongs to the
        // folder, so the later webp file is taken.
        QTest::newRow("dot in folder only")
            << QStringList{"/d.png/file", "/d/w.webp"} << "/d/w.webp";
        QTest::newRow("nothing") << QStringList{} << "";
    }
    void dropChoice() {
        QFETCH(QStringList, dropped);
        QFETCH(QString, taken);
        QCOMPARE(ImageUploadController::chooseDropped(dropped), taken);
    }

    void aNewerChoiceWinsOverASlowerUpload() {
        ImageUploadController upload;
        QSignalSpy changes(&upload, &ImageUploadController::changed);
        upload.pickFile(QUrl::fromLocalFile(QStringLiteral("/pics/first.png")));
        // The upload may start after pickFile has returned, so the test runs the event loop until
        // the fake has seen it. Waiting here also fixes the order: index 0 is the first file and
        // index 1 the second.
        QTRY_COMPARE(files->uploads.size(), 1);
        QCOMPARE(upload.current().status, FileStatus::uploading);
        upload.pickFile(QUrl::fromLocalFile(QStringLiteral("/pics/second.png")));
        QTRY_COMPARE(files->uploads.size(), 2);

        // The answers come in reverse order: the second upload finishes while the first is still
        // waiting.
        files->answer(1, QStringLiteral("u/second.png"));
        QTRY_COMPARE(upload.current().status, FileStatus::uploaded);
        QCOMPARE(upload.current().uploadedUrl,
                 std::optional<QString>(QStringLiteral("u/second.png")));
        // The count is taken just before the late answer, so the last check can show that the
        // outdated result emits no change signal at all, not merely that the final value is right.
        const auto seen = changes.size();
        files->answer(0, QStringLiteral("u/first.png"));
        QVERIFY(files->uploads[0]->settled); // the late answer has been handled
        QCOMPARE(upload.current().uploadedUrl,
                 std::optional<QString>(QStringLiteral("u/second.png")));
        QCOMPARE(upload.current().path, std::optional<QString>(QStringLiteral("/pics/second.png")));
        QCOMPARE(changes.size(), seen);
    }

    // A removal must also outdate an upload in progress. Otherwise the late answer would bring
    // back a file that the user has just removed.
    void aRemovalWinsOverTheRunningUpload() {
        ImageUploadController upload;
        upload.pickFile(QUrl::fromLocalFile(QStringLiteral("/pics/a.png")));
        QTRY_COMPARE(files->uploads.size(), 1);
        QSignalSpy deleted(&upload, &ImageUploadController::deleted);
        upload.remove();
        // Checked without waiting: the signal has to come during remove() itself, while the upload
        // is still unanswered.
        QCOMPARE(deleted.size(), 1);
        files->answer(0, QStringLiteral("u/a.png"));
        QVERIFY(files->uploads[0]->settled);
        QCOMPARE(upload.current().status, FileStatus::none);
    }

    void failuresBecomeTheErrorValue_data() {
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("error");
        QTest::addColumn<QString>("message");
        QTest::newRow("thrown") << ""
                                << "Payload too large (413)"
                                << "Payload too large (413)";
        // Here nothing is thrown. The upload ends normally but returns an empty path, which must
        // count as a failure and gets a general message, since there is no exception text to show.
        QTest::newRow("no path back") << ""
                                      << ""
                                      << "Upload failed";
    }
    void failuresBecomeTheErrorValue() {
        QFETCH(QString, stored);
        QFETCH(QString, error);
        QFETCH(QString, message);
        ImageUploadController upload;
        upload.dropFiles({QUrl::fromLocalFile(QStringLiteral("/pics/big.png"))});
        QTRY_COMPARE(files->uploads.size(), 1);
        files->answer(0, stored, error);
        QTRY_COMPARE(upload.current().status, FileStatus::error);
        QCOMPARE(upload.errorMessage(), message);
        // The local path survives the failure, so the value still tells which file could not be
        // uploaded.
        QCOMPARE(upload.current().path, std::optional<QString>(QStringLiteral("/pics/big.png")));
    }

    // Setting an equal value again must be silent. Two calls with the same stored file give one
    // change signal, and as the file is already uploaded, neither call starts an upload.
    void ownerDataIsTakenOnlyWhenItDiffers() {
        ImageUploadController upload;
        QSignalSpy changes(&upload, &ImageUploadController::changed);
        const auto stored =
            QVariant::fromValue(FileValue(FileData::fromUploadedUrl(QStringLiteral("u/x.png"))));
        upload.setInitialData(stored);
        upload.setInitialData(stored);
        QCOMPARE(changes.size(), 1);
        // The value holds only the stored path; the full address shown comes from getFileUrl of
        // the registered service.
        QCOMPARE(upload.displayUrl(), QStringLiteral("https://storage.test/u/x.png"));
        QVERIFY(files->uploads.isEmpty());
        // A local file handed in starts its upload.
        upload.setInitialData(
            QVariant::fromValue(FileValue(FileData::fromLocalPath(QStringLiteral("/pics/l.png")))));
        QTRY_COMPARE(files->uploads.size(), 1);
        QCOMPARE(upload.current().status, FileStatus::uploading);
        files->answer(0, QStringLiteral("u/l.png"));
        QTRY_COMPARE(upload.current().status, FileStatus::uploaded);
    }

    // The limit is inclusive: 50 used of 50 already counts as exceeded, while 25 of 50 does not.
    void quota_data() {
        QTest::addColumn<double>("used");
        QTest::addColumn<double>("quota");
        QTest::addColumn<bool>("exceeded");
        QTest::newRow("half") << 25.0 << 50.0 << false;
        QTest::newRow("full") << 50.0 << 50.0 << true;
        QTest::newRow("over") << 51.0 << 50.0 << true;
    }
    void quota() {
        QFETCH(double, used);
        QFETCH(double, quota);
        QFETCH(bool, exceeded);
        UserModel user;
        user.id = QStringLiteral("u");
        user.storageUsage = StorageUsage{used, 0, quota, std::nullopt};
        // The profile is registered and the account connected before the controller is created, so
        // the answer is there when the controller is asked.
        registerProfile(user);
        connectAccount(); // the app's answer to "is the storage full?"
        QCOMPARE(ImageUploadController().quotaExceeded(), exceeded);
    }
};

// Runs without a GUI application but still with a core one, whose event loop the QTRY checks need.
QTEST_GUILESS_MAIN(TestImageUpload)
#include "tst_image_upload.moc"
