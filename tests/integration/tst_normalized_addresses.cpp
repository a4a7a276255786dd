// The backend's items.url_normalized against the local backend: the SQL
// form agrees with the app's normalizedUrl, and it follows every insert and
// change of the address whatever a client sends for it.

#include "core/helpers/url_normalization.h"
#include "support/backend_fixture.h"

using namespace brinka;
using namespace brinka::testing;

// Both tests sign up an account, insert rows through the client as an app would, and read back
// what the backend stored. One compares the stored forms with the result of normalizedUrl for many
// addresses; the other follows a single row through a series of updates and checks fixed texts, so
// its steps depend on their order.
class TestNormalizedAddresses : public QObject {
    Q_OBJECT

private:
    BackendEnv m_env;
    std::unique_ptr<TempPreferences> m_prefs;

    // Asks for the stored columns in the same request as the insert, so the returned rows show
    // what the backend made of them and not what was sent.
    static QJsonArray insert(TestClient& test, const QJsonArray& rows) {
        return settle(test.client->from(QStringLiteral("items"))
                          .insert(rows)
                          .select(QStringLiteral("id,url,url_normalized"))
                          .execute())
            .toArray();
    }

private slots:
    void initTestCase() { m_env = backendEnv(); }
    // Runs before each test function, and cleanup after each, also when one failed, so that no
    // test starts from another's preferences or profile.
    void init() { m_prefs = std::make_unique<TempPreferences>(); }
    void cleanup() { clearProfile(); }

    void sqlAgreesWithTheApp() {
        // Addresses as people paste them; each one's form must be the app's.
        const QStringList addresses{
            QStringLiteral("https://example.com/a"),
            QStringLiteral("HTTPS://Example.COM/Path"),
            QStringLiteral("https://example.com:443/a"),
            QStringLiteral("http://example.com:80"),
            QStringLiteral("http://example.com:8080/a"),
            QStringLiteral("https://example.com:8443/"),
            QStringLiteral("https://example.com/a/"),
            QStringLiteral("https://example.com/"),
            QStringLiteral("https://example.com//"),
            QStringLiteral("https://example.com/a#part"),
            QStringLiteral("https://example.com/a?x=1#frag?y=2"),
            QStringLiteral("https://example.com/a?utm_source=x&id=7&fbclid=y&b=2&gclid=z&mc_cid=1"
                           "&mc_eid=2"),
            QStringLiteral("https://example.com/a?utm_medium=m"),
            QStringLiteral("https://example.com/a?UTM_Source=1&Q=A&q=b"),
            QStringLiteral("https://example.com/a?"),
            QStringLiteral("https://example.com/a?b=2&&a=1&b=1"),
            QStringLiteral("https://example.com?a=1"),
            QStringLiteral("https://example.com/search?q=a%20b&lang=en"),
            QStringLiteral("  https://example.com/padded  "),
            QStringLiteral("https://user:pw@Example.com:443/a"),
            QStringLiteral("https://[::1]:443/x"),
            QStringLiteral("http://127.0.0.1:80/y/"),
            QStringLiteral("ftp://Files.Example.com/pub/"),
            QStringLiteral("mailto:Ada@Example.com"),
            QStringLiteral("example.com/no-scheme"),
            QStringLiteral("plain words"),
            QStringLiteral(""),
            // Texts a parser would re-encode or refuse: compared as written.
            QStringLiteral("https://example.com/a b/ü?q=ä ö#x"),
            QStringLiteral("https://Bücher.Example/Straße/"),
            QStringLiteral("HTTP://EXAMPLE.com:00080/"),
            QStringLiteral("https://example.com:65536/a"),
            QStringLiteral("https://example.com:123456/a"),
            QStringLiteral("https://example.com:/a"),
            QStringLiteral("https://example.com:8a/a"),
            QStringLiteral("https://a:b:c/"),
            QStringLiteral("https://[::1]/v6"),
            QStringLiteral("https://[::1]x:81/odd"),
            QStringLiteral("https://us@er@Host.example:443"),
            QStringLiteral("https://example.com/a?%75tm_source=1&UTM_x&=v&fbclid"),
            QStringLiteral("\t https://example.com/tab\n"),
            QStringLiteral("\u00a0https://example.com/nbsp"),
            QStringLiteral("ht!tp://example.com/"),
            QStringLiteral("1http://example.com/"),
            QStringLiteral("web+app:Thing/"),
            QStringLiteral("https:relative/path/"),
            QStringLiteral("https://example.com/a#frag/"),
            QStringLiteral("https://example.com?"),
        };
        auto test = signedUpClient(m_env, QStringLiteral("normalize"));
        QJsonArray rows;
        // All addresses go in one request, without url_normalized, so the backend has to work out
        // every form itself.
        for (const auto& address : addresses)
            rows.append(QJsonObject{{QStringLiteral("url"), address}});
        const QJsonArray stored = insert(test, rows);
        // Without this check an empty answer would pass, as the loop below would compare nothing.
        QCOMPARE(stored.size(), addresses.size());
        for (const auto& value : stored) {
            const QJsonObject row = value.toObject();
            // The address is taken from the stored row and not from the list above, so the order
            // of the returned rows does not matter.
            const QString url = row.value(QStringLiteral("url")).toString();
            QCOMPARE(row.value(QStringLiteral("url_normalized")).toString(), normalizedUrl(url));
        }
    }

    void theColumnFollowsTheAddress() {
        auto test = signedUpClient(m_env, QStringLiteral("follow"));
        // A new row keeps the form its client sent (the apps send the
        // backend's own); after that, only the address decides it.
        const QJsonArray stored = insert(
            test,
            QJsonArray{QJsonObject{{QStringLiteral("url"), QStringLiteral("https://A.example/x/")},
                                   {QStringLiteral("url_normalized"), QStringLiteral("sent")}},
                       QJsonObject{{QStringLiteral("url"), QStringLiteral("https://C.example/")}},
                       QJsonObject{{QStringLiteral("url_normalized"), QStringLiteral("sent")}}});
        // The id is a JSON number; it is read as a 64-bit integer and turned into text for the
        // filter in `update`.
        const QString id =
            QString::number(stored.first().toObject().value(QStringLiteral("id")).toInteger());
        QCOMPARE(stored.at(0).toObject().value(QStringLiteral("url_normalized")).toString(),
                 QStringLiteral("sent"));
        // Worked out by the backend: the host in lower case and the lone slash dropped.
        QCOMPARE(stored.at(1).toObject().value(QStringLiteral("url_normalized")).toString(),
                 QStringLiteral("https://c.example"));
        // Without an address even a sent form is not kept. isNull is false for a missing key, so
        // the column must be there and hold null.
        QVERIFY(stored.at(2).toObject().value(QStringLiteral("url_normalized")).isNull());

        // Changes the one row and returns its form afterwards. The value stays a QJsonValue, so
        // that null can be told from an empty text. Each call builds on the row as the last one
        // left it.
        const auto update = [&](const QJsonObject& values) {
            return settle(test.client->from(QStringLiteral("items"))
                              .update(values)
                              .eq(QStringLiteral("id"), id)
                              .select(QStringLiteral("url_normalized"))
                              .single()
                              .execute())
                .toObject()
                .value(QStringLiteral("url_normalized"));
        };
        // Another column changes, so the form stays as sent, although it does not fit the address.
        QCOMPARE(update({{QStringLiteral("title"), QStringLiteral("Kept")}}).toString(),
                 QStringLiteral("sent"));
        QCOMPARE(
            update({{QStringLiteral("url"), QStringLiteral("https://b.example/?utm_source=x")}})
                .toString(),
            QStringLiteral("https://b.example"));
        // The address is not part of this update, so the client's form is ignored, unlike at the
        // insert.
        QCOMPARE(update({{QStringLiteral("url_normalized"), QStringLiteral("forged")}}).toString(),
                 QStringLiteral("https://b.example"));
        QCOMPARE(update({{QStringLiteral("title"), QStringLiteral("Renamed")}}).toString(),
                 QStringLiteral("https://b.example"));
        // Sent as an explicit null, which clears the address and its form with it. It comes last
        // because the checks above need the address.
        QVERIFY(update({{QStringLiteral("url"), QJsonValue::Null}}).isNull());
    }
};

// Runs with a QCoreApplication and no GUI, so the test needs no display.
QTEST_GUILESS_MAIN(TestNormalizedAddresses)
#include "tst_normalized_addresses.moc"
