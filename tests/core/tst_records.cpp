// Records: the user profile and storage usage, the uploading image value
// with its storage paths, and the remote configuration with the version check.

#include "core/helpers/json_read.h"
#include "core/services/configs/data/app_configs_model.h"
#include "core/services/files_service/data/file_data.h"
#include "modules/auth/data/user_model.h"

#include "log_capture.h"

#include <QJsonDocument>
#include <QTest>
#include <QTimeZone>

using namespace brinka;

namespace {

// Builds the expected instants in UTC, so the comparisons do not depend on the time zone of the
// machine. QTime holds milliseconds, which is as fine as an expected value can get.
QDateTime utc(int y, int mo, int d, int h = 0, int mi = 0, int s = 0, int ms = 0) {
    return QDateTime(QDate(y, mo, d), QTime(h, mi, s, ms), QTimeZone::utc());
}

// Makes an optional printable for table rows. Present text is put in quotes, so an empty text
// shows as a pair of quotes and cannot be mistaken for a missing value, which shows as the bare
// word absent.
QString show(const std::optional<QString>& value) {
    return value ? QStringLiteral("\"%1\"").arg(*value) : QStringLiteral("absent");
}

} // namespace

// Exercises the record types as plain values: JSON or text goes in, and the resulting fields are
// compared. Qt Test pairs a slot with the slot of the same name ending in _data, runs it once per
// row, and QFETCH picks the cells by column name, so column names and types must match on both
// sides. A failed check returns from the slot at once, which skips the rest of that row but not
// the other rows. The tests share no members, so a new one can be added without regard to order.
class TestRecords : public QObject {
    Q_OBJECT

private slots:
    void userFromJson_data();
    void userFromJson();
    void userFromJsonRejectsWrongKinds_data();
    void userFromJsonRejectsWrongKinds();
    void userToJson();
    void userCopyWith();
    void storageUsageFromJson_data();
    void storageUsageFromJson();
    void usagePercent_data();
    void usagePercent();

    void fileDataValues();
    void fileDataTransitions();
    void fileDataCopyWith_data();
    void fileDataCopyWith();
    void generateUniquePath_data();
    void generateUniquePath();
    void fileUrl_data();
    void fileUrl();
    void pathForDeletion_data();
    void pathForDeletion();

    void appConfigsFromJson_data();
    void appConfigsFromJson();
    void appConfigsRejectsNonText_data();
    void appConfigsRejectsNonText();
    void appConfigsToString();
    void isVersionBelow_data();
    void isVersionBelow();
};

// ---------------------------------------------------------------- UserModel

void TestRecords::userFromJson_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("fullName");
    QTest::addColumn<QDateTime>("createdAt"); // invalid: absent
    QTest::addColumn<bool>("hasUsage");
    // Compared just for rows where hasUsage is true; the other rows carry 0.0 as a filler.
    QTest::addColumn<double>("usedMb");

    // The database counts bytes while the model holds megabytes: 5242880 / 1048576 = 5.0.
    QTest::newRow("full row with embedded usage")
        << QByteArray(R"({"id": "u1", "email": "a@b.co", "full_name": "Ann", "avatar": "u1/a.png",
              "created_at": "2026-03-05T10:20:30.123Z",
              "user_storage_usage": {"bytes_used": 5242880, "file_count": 3, "quota": 50}})")
        << "u1"
        << "Ann" << utc(2026, 3, 5, 10, 20, 30, 123) << true << 5.0;
    // The offset has hours alone and the fraction has six digits. The expected value keeps the
    // first three, so .123456 becomes 123 ms.
    QTest::newRow("backend time stamp with space and short offset")
        << QByteArray(R"({"id": "u1", "created_at": "2026-01-02 03:04:05.123456+00"})") << "u1"
        << "" << utc(2026, 1, 2, 3, 4, 5, 123) << false << 0.0;
    QTest::newRow("PostgREST time stamp with microseconds")
        << QByteArray(R"({"id": "u1", "created_at": "2026-01-02T03:04:05.123456+00:00"})") << "u1"
        << "" << utc(2026, 1, 2, 3, 4, 5, 123) << false << 0.0;
    // 05:04:05 at two hours ahead of UTC is 03:04:05 UTC. Dropping the offset would leave the
    // result two hours late.
    QTest::newRow("offset is honoured")
        << QByteArray(R"({"id": "u1", "created_at": "2026-01-02T05:04:05+02:00"})") << "u1"
        << "" << utc(2026, 1, 2, 3, 4, 5) << false << 0.0;
    QTest::newRow("created_at missing") << QByteArray(R"({"id": "u1"})") << "u1"
                                        << "" << QDateTime() << false << 0.0;
    // A created_at that cannot be read, whether bad text, a number or null, leaves the field
    // absent and the rest of the profile usable. This is more lenient than the handling of email
    // or full_name, where a wrong kind throws.
    QTest::newRow("created_at unparsable")
        << QByteArray(R"({"id": "u1", "created_at": "yesterday"})") << "u1"
        << "" << QDateTime() << false << 0.0;
    QTest::newRow("created_at not text") << QByteArray(R"({"id": "u1", "created_at": 17})") << "u1"
                                         << "" << QDateTime() << false << 0.0;
    QTest::newRow("created_at null") << QByteArray(R"({"id": "u1", "created_at": null})") << "u1"
                                     << "" << QDateTime() << false << 0.0;
    QTest::newRow("usage null") << QByteArray(R"({"id": "u1", "user_storage_usage": null})") << "u1"
                                << "" << QDateTime() << false << 0.0;
    // The row shows that the extra key does not make parsing throw. What becomes of the password
    // value is not compared.
    QTest::newRow("password key accepted")
        << QByteArray(R"({"id": "u1", "full_name": "Ann", "password": "secret"})") << "u1"
        << "Ann" << QDateTime() << false << 0.0;
}

void TestRecords::userFromJson() {
    QFETCH(QByteArray, json);
    QFETCH(QString, id);
    QFETCH(QString, fullName);
    QFETCH(QDateTime, createdAt);
    QFETCH(bool, hasUsage);
    QFETCH(double, usedMb);

    const UserModel model = UserModel::fromJson(QJsonDocument::fromJson(json).object());
    QCOMPARE(model.id, std::optional<QString>(id));
    // An absent name and an empty one both compare as empty text here, so this check does not tell
    // them apart.
    QCOMPARE(model.fullName.value_or(QString()), fullName);
    QCOMPARE(model.createdAt.has_value(), createdAt.isValid());
    // The guard keeps the test from reading an empty optional. Rows without a date have already
    // been settled by the has_value() comparison above.
    if (createdAt.isValid())
        QCOMPARE(model.createdAt->toUTC(), createdAt);
    QCOMPARE(model.storageUsage.has_value(), hasUsage);
    if (hasUsage)
        QCOMPARE(model.storageUsage->usedMb, usedMb);
}

void TestRecords::userFromJsonRejectsWrongKinds_data() {
    QTest::addColumn<QByteArray>("json");
    // Each text in this table is valid JSON, so the parser accepts it and the exception has to
    // come from the model's own check of the value's kind.
    QTest::newRow("email is a number") << QByteArray(R"({"id": "u1", "email": 5})");
    QTest::newRow("full_name is a list") << QByteArray(R"({"full_name": ["Ann"]})");
    QTest::newRow("usage is text") << QByteArray(R"({"user_storage_usage": "lots"})");
    // The wrong kind sits one level down, so the error raised for the usage object must pass out
    // through UserModel::fromJson. The text "5" is not converted to a number.
    QTest::newRow("bytes_used is text")
        << QByteArray(R"({"user_storage_usage": {"bytes_used": "5", "quota": 50}})");
}

void TestRecords::userFromJsonRejectsWrongKinds() {
    QFETCH(QByteArray, json);
    // Another exception type, or none, fails the row. The cast to void drops the result that the
    // call would return.
    QVERIFY_THROWS_EXCEPTION(JsonFormatError,
                             (void)UserModel::fromJson(QJsonDocument::fromJson(json).object()));
}

void TestRecords::userToJson() {
    // Password and usage are filled in on purpose: their absence from the output means something
    // only if the model held them. Avatar stays unset to show how a missing value is written.
    UserModel model;
    model.id = QStringLiteral("u1");
    model.email = QStringLiteral("a@b.co");
    model.password = QStringLiteral("secret");
    model.fullName = QStringLiteral("Ann");
    model.createdAt = utc(2026, 3, 5, 10, 20, 30, 123);
    model.storageUsage = StorageUsage{1, 2, 50, std::nullopt};

    const QJsonObject json = model.toJson();
    QStringList keys = json.keys();
    keys.sort();
    // The full key list is compared, so a newly written field fails here until it is added. The
    // avatar key is present even though the model has no avatar.
    QCOMPARE(keys, (QStringList{"avatar", "created_at", "email", "full_name", "id"}));
    // Searching the whole serialised text finds the password under whatever key it might be
    // written.
    QVERIFY(!QJsonDocument(json).toJson().contains("secret"));
    // isNull() is false for a key that is not there, so this proves an explicit null was written
    // and the key was not left out.
    QVERIFY(json.value(QStringLiteral("avatar")).isNull());
    QCOMPARE(json.value(QStringLiteral("created_at")).toString(),
             QStringLiteral("2026-03-05T10:20:30.123Z"));

    // What it writes reads back as the same profile, less password and usage.
    UserModel expected = model;
    // Password and usage are not written, so they cannot come back. They are cleared in the
    // expected value before the two profiles are compared as a whole.
    expected.password.reset();
    expected.storageUsage.reset();
    // The avatar makes the trip as well: absent in the model, null in the JSON, and absent again
    // after reading.
    QCOMPARE(UserModel::fromJson(json), expected);

    model.createdAt.reset();
    QVERIFY(model.toJson().value(QStringLiteral("created_at")).isNull());
}

void TestRecords::userCopyWith() {
    UserModel model;
    model.id = QStringLiteral("u1");
    model.email = QStringLiteral("old@b.co");
    model.fullName = QStringLiteral("Old");
    model.avatar = QStringLiteral("u1/a.png");
    const StorageUsage usage{25, 3, 50, std::nullopt};

    // The arguments are email, full name and usage, in that order. An absent argument means keep
    // the current value, so passing std::nullopt for the email leaves it as it was and does not
    // clear it.
    const UserModel renamed = model.copyWith(std::nullopt, QStringLiteral("New"));
    QCOMPARE(renamed.fullName, std::optional<QString>(QStringLiteral("New")));
    QCOMPARE(renamed.email, model.email);
    QCOMPARE(renamed.avatar, model.avatar);
    QCOMPARE(renamed.id, model.id);

    const UserModel withUsage = model.copyWith(QStringLiteral("new@b.co"), std::nullopt, usage);
    QCOMPARE(withUsage.email, std::optional<QString>(QStringLiteral("new@b.co")));
    QCOMPARE(withUsage.fullName, model.fullName);
    // The starting model has no usage, so the value found here can only have come from the
    // argument.
    QCOMPARE(withUsage.storageUsage, std::optional<StorageUsage>(usage));
    QCOMPARE(model.copyWith(), model);
}

void TestRecords::storageUsageFromJson_data() {
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<double>("usedMb");
    QTest::addColumn<qint64>("fileCount");
    QTest::addColumn<double>("quota");
    QTest::addColumn<bool>("hasUpdatedAt");

    // The quota is already in megabytes and passes through unchanged, while bytes_used is divided
    // by 1048576. That gives 1.0 here, 25.0 for 26214400 and 0.5 for 524288.
    QTest::newRow("one megabyte") << QByteArray(
                                         R"({"bytes_used": 1048576, "file_count": 1, "quota": 50})")
                                  << 1.0 << qint64(1) << 50.0 << false;
    QTest::newRow("25 MB") << QByteArray(
                                  R"({"bytes_used": 26214400, "file_count": 9, "quota": 50})")
                           << 25.0 << qint64(9) << 50.0 << false;
    QTest::newRow("half a megabyte")
        << QByteArray(R"({"bytes_used": 524288})") << 0.5 << qint64(0) << 0.0 << false;
    // Missing numbers read as zero, and so do nulls in the next row. Neither throws, unlike a
    // number sent as text.
    QTest::newRow("everything missing") << QByteArray("{}") << 0.0 << qint64(0) << 0.0 << false;
    QTest::newRow("nulls") << QByteArray(
                                  R"({"bytes_used": null, "file_count": null, "quota": null})")
                           << 0.0 << qint64(0) << 0.0 << false;
    QTest::newRow("updated_at parsed") << QByteArray(R"({"updated_at": "2026-03-05T10:00:00Z"})")
                                       << 0.0 << qint64(0) << 0.0 << true;
    // A date that cannot be read is treated like a missing one, and the other fields still get
    // their values.
    QTest::newRow("updated_at unparsable")
        << QByteArray(R"({"updated_at": "soon"})") << 0.0 << qint64(0) << 0.0 << false;
}

void TestRecords::storageUsageFromJson() {
    QFETCH(QByteArray, json);
    QFETCH(double, usedMb);
    QFETCH(qint64, fileCount);
    QFETCH(double, quota);
    QFETCH(bool, hasUpdatedAt);

    const StorageUsage usage = StorageUsage::fromJson(QJsonDocument::fromJson(json).object());
    QCOMPARE(usage.usedMb, usedMb);
    QCOMPARE(usage.fileCount, fileCount);
    QCOMPARE(usage.quota, quota);
    // Only the presence of the date is compared; the table holds no expected instant.
    QCOMPARE(usage.updatedAt.has_value(), hasUpdatedAt);
}

void TestRecords::usagePercent_data() {
    QTest::addColumn<bool>("hasUsage");
    QTest::addColumn<double>("usedMb");
    QTest::addColumn<double>("quota");
    QTest::addColumn<double>("fraction");

    // Without a usage record the result is 0.0, so callers need not test for one first.
    QTest::newRow("no usage") << false << 0.0 << 0.0 << 0.0;
    // Despite the name, the result is a fraction and not a number up to 100: 25 / 50 = 0.5.
    QTest::newRow("25 of 50") << true << 25.0 << 50.0 << 0.5;
    QTest::newRow("10 of 50") << true << 10.0 << 50.0 << 0.2;
    QTest::newRow("nothing used") << true << 0.0 << 50.0 << 0.0;
    QTest::newRow("full") << true << 50.0 << 50.0 << 1.0;
    // The fraction is not capped: 60 / 50 = 1.2. Code that draws it as a bar has to expect values
    // above 1.
    QTest::newRow("over quota") << true << 60.0 << 50.0 << 1.2;
}

void TestRecords::usagePercent() {
    QFETCH(bool, hasUsage);
    QFETCH(double, usedMb);
    QFETCH(double, quota);
    QFETCH(double, fraction);

    UserModel model;
    if (hasUsage)
        model.storageUsage = StorageUsage{usedMb, 0, quota, std::nullopt};
    // QCOMPARE allows a tiny relative difference between doubles, so 10 / 50 matches 0.2 without
    // being equal to the last bit.
    QCOMPARE(model.usagePercent(), fraction);
}

// ----------------------------------------------------------------- FileData

void TestRecords::fileDataValues() {
    const FileData none = FileData::empty();
    QCOMPARE(none.status, FileStatus::none);
    QCOMPARE(none.progress, 0.0);
    QVERIFY(!none.path && !none.uploadedUrl && !none.errorMessage);

    const FileData local = FileData::fromLocalPath(QStringLiteral("/tmp/a.png"));
    QCOMPARE(local.status, FileStatus::local);
    QCOMPARE(local.progress, 0.0);
    QCOMPARE(local.path, std::optional<QString>(QStringLiteral("/tmp/a.png")));

    // Despite its name, uploadedUrl can hold a bare storage path as well as a full address. An
    // uploaded value starts at progress 1.0, the finished end of the scale.
    const FileData stored = FileData::fromUploadedUrl(QStringLiteral("u1/2026-03-05/1-000001.png"));
    QCOMPARE(stored.status, FileStatus::uploaded);
    QCOMPARE(stored.progress, 1.0);
    QCOMPARE(stored.uploadedUrl,
             std::optional<QString>(QStringLiteral("u1/2026-03-05/1-000001.png")));

    QVERIFY(none != local);
    // Changing progress alone must make two values unequal, so equality covers more than status
    // and path.
    FileData halfway = stored;
    halfway.progress = 0.5;
    QVERIFY(halfway != stored);
}

void TestRecords::fileDataTransitions() {
    const QString path = QStringLiteral("/tmp/a.png");
    FileData failed = FileData::fromLocalPath(path);
    // Gives the local file an earlier upload too, as when a stored picture is being replaced. The
    // checks below can then show that the old address survives a failure and a retry.
    failed.uploadedUrl = QStringLiteral("old/url.png");

    // The capture has to exist before toError() runs, or the line logged there would be missed.
    LogCapture log;
    // The transitions return a new value and leave the old one alone, so the result must be
    // assigned. Progress falls back to 0.0, while path and address are kept, which leaves enough
    // to try again.
    failed = failed.toError(QStringLiteral("413 Payload too large"));
    QCOMPARE(log.debugLines(),
             QStringList{QStringLiteral("===> Error uploading image: 413 Payload too large")});
    QCOMPARE(failed.status, FileStatus::error);
    QCOMPARE(failed.progress, 0.0);
    QCOMPARE(failed.errorMessage, std::optional<QString>(QStringLiteral("413 Payload too large")));
    QCOMPARE(failed.path, std::optional<QString>(path));
    QCOMPARE(failed.uploadedUrl, std::optional<QString>(QStringLiteral("old/url.png")));

    // A retry starts from the failed value: the message goes, and the local path and old address
    // stay until a new upload succeeds.
    const FileData uploading = failed.toUploading();
    QCOMPARE(uploading.status, FileStatus::uploading);
    QCOMPARE(uploading.progress, 0.0);
    QVERIFY(!uploading.errorMessage.has_value());
    QCOMPARE(uploading.path, std::optional<QString>(path));
    QCOMPARE(uploading.uploadedUrl, failed.uploadedUrl);

    // Starts from the failed value and not from the uploading one, so it shows that toUploaded()
    // clears the message itself and replaces the old address.
    const FileData uploaded = failed.toUploaded(QStringLiteral("u1/2026-03-05/2-000002.png"));
    QCOMPARE(uploaded.status, FileStatus::uploaded);
    QCOMPARE(uploaded.progress, 1.0);
    QVERIFY(!uploaded.errorMessage.has_value());
    QCOMPARE(uploaded.uploadedUrl,
             std::optional<QString>(QStringLiteral("u1/2026-03-05/2-000002.png")));
    QCOMPARE(uploaded.path, std::optional<QString>(path));
    QCOMPARE(log.debugLines().size(), 1); // only toError writes a line
}

void TestRecords::fileDataCopyWith_data() {
    QTest::addColumn<QVariant>("url");     // invalid: not given
    QTest::addColumn<QVariant>("message"); // invalid: not given
    QTest::addColumn<bool>("clearMessage");
    QTest::addColumn<QString>("expectedUrl"); // "absent" or the quoted text
    QTest::addColumn<QString>("expectedMessage");

    // The starting value has url "old" and message "was".
    QTest::newRow("nothing given: url kept, message dropped")
        << QVariant() << QVariant() << false << "\"old\""
        << "absent";
    // The two optional arguments differ when left out: a missing url keeps "old", but a missing
    // message drops "was". A caller that wants to keep a message must pass it again.
    QTest::newRow("url replaced") << QVariant(QStringLiteral("new")) << QVariant() << false
                                  << "\"new\""
                                  << "absent";
    QTest::newRow("message given")
        << QVariant() << QVariant(QStringLiteral("now")) << false << "\"old\""
        << "\"now\"";
    QTest::newRow("clear wins over a given message")
        << QVariant() << QVariant(QStringLiteral("now")) << true << "\"old\""
        << "absent";
}

void TestRecords::fileDataCopyWith() {
    QFETCH(QVariant, url);
    QFETCH(QVariant, message);
    QFETCH(bool, clearMessage);
    QFETCH(QString, expectedUrl);
    QFETCH(QString, expectedMessage);

    FileData start = FileData::fromUploadedUrl(QStringLiteral("old"));
    start.errorMessage = QStringLiteral("was");
    // An invalid QVariant stands for an argument that was not given. Empty text is still valid and
    // would be passed on as a given value.
    const auto opt = [](const QVariant& v) {
        return v.isValid() ? std::optional<QString>(v.toString()) : std::nullopt;
    };
    // The starting value is uploaded with progress 1.0, so the status and progress checked below
    // must come from the arguments.
    const FileData copy =
        start.copyWith(FileStatus::uploading, 0.0, opt(url), opt(message), clearMessage);
    QCOMPARE(copy.status, FileStatus::uploading);
    QCOMPARE(copy.progress, 0.0);
    QCOMPARE(show(copy.uploadedUrl), expectedUrl);
    QCOMPARE(show(copy.errorMessage), expectedMessage);
}

void TestRecords::generateUniquePath_data() {
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QDateTime>("now");
    QTest::addColumn<quint32>("random");
    QTest::addColumn<QString>("expectedName"); // after the date folder; "<ms>" is now in ms

    // The time is local, so its milliseconds since the epoch vary with the machine's time zone.
    // That is why the rows hold a placeholder and not a fixed number.
    const QDateTime day = QDateTime(QDate(2026, 3, 5), QTime(9, 7, 1, 250), Qt::LocalTime);
    // The extension is put in lower case and the random number is padded with zeros to six digits,
    // so 42 becomes 000042.
    QTest::newRow("upper-case PNG")
        << "/home/u/Pictures/Photo.PNG" << day << quint32(42) << "<ms>-000042.png";
    QTest::newRow("no dot gives jpg")
        << "/home/u/Pictures/photo" << day << quint32(7) << "<ms>-000007.jpg";
    // A dot counts only in the last part of the path. Searching the whole text would take
    // "pictures/photo" for the extension.
    QTest::newRow("dot only in the folder name")
        << "/home/u/my.pictures/photo" << day << quint32(7) << "<ms>-000007.jpg";
    QTest::newRow("last dot decides")
        << "archive.tar.GZ" << day << quint32(123456) << "<ms>-123456.gz";
    QTest::newRow("zero random") << "a.webp" << day << quint32(0) << "<ms>-000000.webp";
    // 999998 fills all six digits, so the number needs no padding.
    QTest::newRow("largest random") << "a.jpeg" << day << quint32(999998) << "<ms>-999998.jpeg";
    QTest::newRow("single-digit month and day")
        << "a.png" << QDateTime(QDate(2027, 1, 9), QTime(23, 59), Qt::LocalTime) << quint32(1)
        << "<ms>-000001.png";
}

void TestRecords::generateUniquePath() {
    QFETCH(QString, fileName);
    QFETCH(QDateTime, now);
    QFETCH(quint32, random);
    QFETCH(QString, expectedName);

    // Time and random number are passed in, not read inside the function, which makes the result
    // repeatable.
    const QString path =
        storage_paths::generateUniquePath(QStringLiteral("user-1"), fileName, now, random);
    // The folder uses the local date of now, so the first row expects user-1/2026-03-05/, then the
    // milliseconds, then -000042.png. The replacement works on a copy of the fetched name.
    const QString expected =
        QStringLiteral("user-1/") + now.date().toString(QStringLiteral("yyyy-MM-dd")) +
        QLatin1Char('/') +
        QString(expectedName)
            .replace(QStringLiteral("<ms>"), QString::number(now.toMSecsSinceEpoch()));
    QCOMPARE(path, expected);
}

void TestRecords::fileUrl_data() {
    QTest::addColumn<QString>("supabaseUrl");
    QTest::addColumn<QString>("bucket");
    QTest::addColumn<QString>("path");
    QTest::addColumn<QString>("expected"); // "absent" or the quoted address

    const QString project = QStringLiteral("https://abc.supabase.co");
    // A bare path is joined to the project address, the public storage route and the bucket, and
    // the quality parameter is added at the end.
    QTest::newRow("avatar path") << project << "avatars"
                                 << "u1/2026-03-05/1-000001.png"
                                 << "\"https://abc.supabase.co/storage/v1/object/public/avatars/"
                                    "u1/2026-03-05/1-000001.png?quality=75\"";
    QTest::newRow("items path") << project << "items"
                                << "u1/x.jpg"
                                << "\"https://abc.supabase.co/storage/v1/object/public/items/"
                                   "u1/x.jpg?quality=75\"";
    // Text that is already a web address comes back untouched: no project, bucket or quality
    // parameter is added.
    QTest::newRow("https address unchanged") << project << "items"
                                             << "https://cdn.example/x.png"
                                             << "\"https://cdn.example/x.png\"";
    QTest::newRow("http address unchanged") << project << "items"
                                            << "http://cdn.example/x.png"
                                            << "\"http://cdn.example/x.png\"";
    // Without a project address no full address can be built from a bare path, so the result is
    // absent and not a broken link. A complete address, as in the next row, does not need one.
    QTest::newRow("no project address") << ""
                                        << "items"
                                        << "u1/x.jpg"
                                        << "absent";
    QTest::newRow("no project address, full address") << ""
                                                      << "items"
                                                      << "https://cdn.example/x.png"
                                                      << "\"https://cdn.example/x.png\"";
}

void TestRecords::fileUrl() {
    QFETCH(QString, supabaseUrl);
    QFETCH(QString, bucket);
    QFETCH(QString, path);
    QFETCH(QString, expected);
    QCOMPARE(show(storage_paths::fileUrl(supabaseUrl, bucket, path)), expected);
}

void TestRecords::pathForDeletion_data() {
    QTest::addColumn<QString>("url");
    QTest::addColumn<QString>("expected"); // "absent" or the quoted path

    // Must agree with the project address and bucket passed in pathForDeletion(), because the rows
    // below count as own addresses through this prefix.
    const QString prefix =
        QStringLiteral("https://abc.supabase.co/storage/v1/object/public/items/");
    // Undoes what fileUrl() adds: the prefix in front and the query behind are cut off, leaving
    // the path as it is named in the bucket.
    QTest::newRow("public address with quality") << prefix + "u1/2026-03-05/1-000042.png?quality=75"
                                                 << "\"u1/2026-03-05/1-000042.png\"";
    QTest::newRow("public address, several parameters") << prefix + "u1/a.png?quality=75&width=10"
                                                        << "\"u1/a.png\"";
    QTest::newRow("public address without query") << prefix + "u1/a.png"
                                                  << "\"u1/a.png\"";
    // Records may hold the bare path, so text that is not an address is returned as it is.
    QTest::newRow("plain storage path") << "u1/2026-03-05/1-000042.png"
                                        << "\"u1/2026-03-05/1-000042.png\"";
    // An address from elsewhere gives no path, so a caller is not led to delete a file in the
    // bucket on account of it.
    QTest::newRow("outside address") << "https://images.example.com/a.png?quality=75"
                                     << "absent";
    // The project matches but the bucket is avatars, while the test asks about items. Returning
    // u1/a.png would point at a different file in the wrong bucket.
    QTest::newRow("other bucket of the project")
        << "https://abc.supabase.co/storage/v1/object/public/avatars/u1/a.png"
        << "absent";
    QTest::newRow("empty") << ""
                           << "absent";
}

void TestRecords::pathForDeletion() {
    QFETCH(QString, url);
    QFETCH(QString, expected);
    QCOMPARE(show(storage_paths::pathForDeletion(QStringLiteral("https://abc.supabase.co"),
                                                 QStringLiteral("items"), url)),
             expected);
}

// ------------------------------------------------------- Remote configuration

void TestRecords::appConfigsFromJson_data() {
    QTest::addColumn<QByteArray>("row");
    QTest::addColumn<QString>("shown"); // the five values, "|"-joined, "absent" when absent

    QTest::newRow("all five")
        << QByteArray(R"({"id": 1, "configs": {"android_min_v": "1.0.0", "ios_min_v": "1.1.0",
              "macos_min_v": "1.2.0", "windows_min_v": "1.3.0", "linux_min_v": "1.4.0"}})")
        << "\"1.0.0\"|\"1.1.0\"|\"1.2.0\"|\"1.3.0\"|\"1.4.0\"";
    QTest::newRow("no configs") << QByteArray(R"({"id": 1})")
                                << "absent|absent|absent|absent|absent";
    QTest::newRow("configs null") << QByteArray(R"({"configs": null})")
                                  << "absent|absent|absent|absent|absent";
    QTest::newRow("only windows") << QByteArray(R"({"configs": {"windows_min_v": "2.0"}})")
                                  << "absent|absent|absent|\"2.0\"|absent";
    // Empty text stays a value of its own and is not turned into absent; the quotes added by
    // show() make the difference visible.
    QTest::newRow("empty text kept") << QByteArray(R"({"configs": {"windows_min_v": ""}})")
                                     << "absent|absent|absent|\"\"|absent";
    QTest::newRow("null value") << QByteArray(R"({"configs": {"windows_min_v": null}})")
                                << "absent|absent|absent|absent|absent";
}

void TestRecords::appConfigsFromJson() {
    QFETCH(QByteArray, row);
    QFETCH(QString, shown);

    const auto model = AppConfigsModel::fromJson(QJsonDocument::fromJson(row).object());
    // The order is Android, iOS, macOS, Windows, Linux and must match the "shown" column, since
    // position alone tells the platforms apart.
    const QStringList parts{show(model.minVersionAndroid), show(model.minVersionIOS),
                            show(model.macosMinV), show(model.windowsMinV), show(model.linuxMinV)};
    QCOMPARE(parts.join(QLatin1Char('|')), shown);
}

void TestRecords::appConfigsRejectsNonText_data() {
    QTest::addColumn<QByteArray>("row");
    // The number 1.2 is refused and not turned into the text "1.2". Missing and null are the
    // accepted ways to give no minimum.
    QTest::newRow("number") << QByteArray(R"({"configs": {"windows_min_v": 1.2}})");
    // A wrong kind is refused for whichever platform carries it, so one bad entry makes the whole
    // row unreadable on other platforms too.
    QTest::newRow("boolean on another platform")
        << QByteArray(R"({"configs": {"ios_min_v": true}})");
    QTest::newRow("object") << QByteArray(R"({"configs": {"linux_min_v": {"v": "1"}}})");
    QTest::newRow("configs is text") << QByteArray(R"({"configs": "1.0.0"})");
}

void TestRecords::appConfigsRejectsNonText() {
    QFETCH(QByteArray, row);
    QVERIFY_THROWS_EXCEPTION(
        JsonFormatError, (void)AppConfigsModel::fromJson(QJsonDocument::fromJson(row).object()));
}

void TestRecords::appConfigsToString() {
    AppConfigsModel model;
    // Five different values, so that two swapped fields would show up in the text.
    model.minVersionAndroid = QStringLiteral("1.0.0");
    model.minVersionIOS = QStringLiteral("1.0.1");
    model.macosMinV = QStringLiteral("1.0.2");
    model.windowsMinV = QStringLiteral("1.0.3");
    model.linuxMinV = QStringLiteral("1.0.4");
    QCOMPARE(model.toString(),
             QStringLiteral("minVersionAndroid: 1.0.0, minVersionIOS: 1.0.1, "
                            "macosMinV: 1.0.2, windowsMinV: 1.0.3, linuxMinV: 1.0.4"));
}

void TestRecords::isVersionBelow_data() {
    QTest::addColumn<QString>("running");
    QTest::addColumn<QString>("minimum");
    QTest::addColumn<bool>("below");

    // Below is strict: running exactly the minimum version is enough.
    QTest::newRow("equal") << "1.2.0"
                           << "1.2.0" << false;
    // The middle parts decide, 1 against 0, so the last parts, 0 against 5, are no longer looked
    // at.
    QTest::newRow("first differing part decides (not below)") << "1.1.0"
                                                              << "1.0.5" << false;
    QTest::newRow("lower minor") << "1.1.9"
                                 << "1.2.0" << true;
    QTest::newRow("higher major") << "2.0.0"
                                  << "1.9.9" << false;
    QTest::newRow("lower major") << "1.9.9"
                                 << "2.0.0" << true;
    QTest::newRow("extra running part") << "2.0.1"
                                        << "2.0" << false;
    QTest::newRow("extra zero part") << "2.0.0"
                                     << "2.0" << false;
    // The shorter version is filled up with zeros: 1 is read as 1.0.0, which is below 1.0.1.
    QTest::newRow("missing running parts count 0") << "1"
                                                   << "1.0.1" << true;
    QTest::newRow("missing running zero parts") << "1"
                                                << "1.0.0" << false;
    // Parts are compared as numbers, 9 < 10. As text, "10" would sort before "9" and the answer
    // would be wrong.
    QTest::newRow("numeric, not text") << "1.9.3"
                                       << "1.10.0" << true;
    QTest::newRow("numeric, not text (higher)") << "1.10.0"
                                                << "1.9.3" << false;
    QTest::newRow("leading zeros") << "1.02.0"
                                   << "1.2.0" << false;
    // The whole part "3-beta" counts as 0, not as 3. So 1.2.3-beta is read as 1.2.0, which is
    // below 1.2.1.
    QTest::newRow("non-numeric running part is 0") << "1.2.3-beta"
                                                   << "1.2.1" << true;
    // The same rule on the other side lowers the minimum to 1.2.0, and the running version equals
    // it.
    QTest::newRow("non-numeric minimum part is 0") << "1.2.0"
                                                   << "1.2.3-beta" << false;
    // The gap between the dots keeps its place as a zero: 1..5 is read as 1.0.5, which is not
    // below 1.0.4.
    QTest::newRow("empty part is 0") << "1..5"
                                     << "1.0.4" << false;
    // An empty version counts as zero throughout, so it is below 0.0.1, while an empty minimum in
    // the next row blocks nothing.
    QTest::newRow("empty running") << ""
                                   << "0.0.1" << true;
    QTest::newRow("empty minimum") << "0.0.1"
                                   << "" << false;
    // The lead in the first part, 2 against 1, settles it, although both later parts are lower
    // than those of the minimum.
    QTest::newRow("later part cannot cancel an earlier lead") << "2.0.0"
                                                              << "1.5.5" << false;
}

void TestRecords::isVersionBelow() {
    QFETCH(QString, running);
    QFETCH(QString, minimum);
    QFETCH(bool, below);
    // The namespace is spelled out because the test slot has the same name and would hide the free
    // function inside this class.
    QCOMPARE(brinka::isVersionBelow(running, minimum), below);
}

// Runs the tests with a core application, so no display is needed. The moc file is included
// afterwards because a class with Q_OBJECT defined in a source file needs its generated code in
// the same unit.
QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
