// What the backend client sends and how it reads error answers, without a server.

#include "core/networking/resolve_async.h"
#include "core/supabase/supabase_client.h"
#include "support/settle_task.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <QtTest>

using namespace brinka;

namespace {

// Returns the first value stored under the key, so a repeated parameter would show only its first
// entry. A missing key gives a null string, which still fails a comparison with non-empty expected
// text.
QString queryValue(const HttpRequest& request, const QString& key) {
    for (const auto& [k, v] : request.query) {
        if (k == key)
            return v;
    }
    return {};
}

} // namespace

// Checks the client at its edges: builder chains end in buildRequest(), so the method, path,
// query, headers and body can be compared without sending anything, while canned error answers go
// through throwBackendError and come back as the message a user would read. Only the timeout test
// opens a socket, to a local server that stays silent. Each slot builds what it needs, so no state
// passes between tests. A slot ending in _data fills the table for the slot of the same name,
// which Qt Test then runs once per row.
class TestSupabaseRequests : public QObject {
    Q_OBJECT

private slots:
    void itemsPageRequest() {
        // The base URL ends in a slash here, unlike in the other tests, and the path must still
        // come out as /rest/v1/items.
        SupabaseClient client(QStringLiteral("http://host/"), QStringLiteral("anon"), nullptr);
        const auto request = client.from(QStringLiteral("items"))
                                 .select(QStringLiteral("*, collection:collections!parent_id(*)"))
                                 .eq(QStringLiteral("user_id"), QStringLiteral("u1"))
                                 .isNull(QStringLiteral("parent_id"))
                                 .order(QStringLiteral("is_pinned"), false)
                                 .order(QStringLiteral("created_at"), false)
                                 .range(60, 89)
                                 .buildRequest();
        QCOMPARE(request.method, QByteArray("GET"));
        QCOMPARE(request.path, QStringLiteral("/rest/v1/items"));
        // The space after the comma in the select text is dropped before it becomes a parameter.
        QCOMPARE(queryValue(request, QStringLiteral("select")),
                 QStringLiteral("*,collection:collections!parent_id(*)"));
        QCOMPARE(queryValue(request, QStringLiteral("user_id")), QStringLiteral("eq.u1"));
        QCOMPARE(queryValue(request, QStringLiteral("parent_id")), QStringLiteral("is.null"));
        // Both order() calls end up in one parameter, in call order, so pinned rows sort first and
        // the date only breaks ties. Passing false means descending.
        QCOMPARE(queryValue(request, QStringLiteral("order")),
                 QStringLiteral("is_pinned.desc.nullslast,created_at.desc.nullslast"));
        // range() takes inclusive row positions, while the wire format wants a start and a count:
        // 60 to 89 becomes offset 60 and limit 89 - 60 + 1 = 30.
        QCOMPARE(queryValue(request, QStringLiteral("offset")), QStringLiteral("60"));
        QCOMPARE(queryValue(request, QStringLiteral("limit")), QStringLiteral("30"));
        // Every value is percent-encoded on the wire.
        QVERIFY(request.encodedQuery().contains(
            QLatin1String("select=%2A%2Ccollection%3Acollections%21parent_id%28%2A%29")));
    }

    void writesAskForTheRowBack() {
        SupabaseClient client(QStringLiteral("http://host"), QStringLiteral("anon"), nullptr);
        // select() after insert() is what asks for the written row back, through the Prefer
        // header. single() changes the Accept header so that the answer is one object instead of
        // an array.
        const auto insert = client.from(QStringLiteral("collections"))
                                .insert(QJsonObject{{QStringLiteral("name"), QStringLiteral("A")}})
                                .select(QStringLiteral("*,parent:parent_id(*)"))
                                .single()
                                .buildRequest();
        QCOMPARE(insert.method, QByteArray("POST"));
        QCOMPARE(insert.header("Prefer"), QByteArray("return=representation"));
        QCOMPARE(insert.header("Accept"), QByteArray("application/vnd.pgrst.object+json"));
        QCOMPARE(insert.body, QByteArray("{\"name\":\"A\"}"));

        // Without a select() the delete asks for no rows back, so the Prefer header stays empty.
        const auto remove = client.from(QStringLiteral("collections"))
                                .remove()
                                .eq(QStringLiteral("id"), qint64(7))
                                .buildRequest();
        QCOMPARE(remove.method, QByteArray("DELETE"));
        QCOMPARE(queryValue(remove, QStringLiteral("id")), QStringLiteral("eq.7"));
        QVERIFY(remove.header("Prefer").isEmpty());
    }

    // The text passes through two layers of escaping. First %, _ and backslash get a backslash so
    // that ilike matches them literally, then backslashes and quotes are escaped again for the
    // quoted filter value. The C++ literals below double every backslash once more.
    void searchValueIsQuotedAndLiteral_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("expected");
        QTest::newRow("plain") << "owl"
                               << "or=(title.ilike.\"%owl%\",description.ilike.\"%owl%\")";
        // Commas, dots, colons and parentheses are part of the filter syntax, so they rely on the
        // surrounding quotes to count as plain text.
        QTest::newRow("punctuation")
            << "a,b.c:d(e)"
            << "or=(title.ilike.\"%a,b.c:d(e)%\",description.ilike.\"%a,b.c:d(e)%\")";
        QTest::newRow("quote")
            << "say \"x\""
            << "or=(title.ilike.\"%say \\\"x\\\"%\",description.ilike.\"%say \\\"x\\\"%\")";
        // 5%_ becomes 5\%\_ for the pattern and then 5\\%\\_ inside the quotes. The outer % signs
        // stay bare because they make it a "contains" match.
        QTest::newRow("wildcards")
            << "5%_"
            << "or=(title.ilike.\"%5\\\\%\\\\_%\",description.ilike.\"%5\\\\%\\\\_%\")";
        // One backslash becomes two for the pattern and four inside the quotes, written as eight
        // in this literal.
        QTest::newRow("backslash")
            << "a\\b"
            << "or=(title.ilike.\"%a\\\\\\\\b%\",description.ilike.\"%a\\\\\\\\b%\")";
    }

    void searchValueIsQuotedAndLiteral() {
        QFETCH(QString, text);
        QFETCH(QString, expected);
        SupabaseClient client(QStringLiteral("http://host"), QStringLiteral("anon"), nullptr);
        const auto request = client.from(QStringLiteral("items"))
                                 .orContainsIgnoreCase(
                                     {QStringLiteral("title"), QStringLiteral("description")}, text)
                                 .buildRequest();
        // The value itself starts at the parenthesis. The prefix is added so that it lines up with
        // the rows.
        QCOMPARE(QStringLiteral("or=") + queryValue(request, QStringLiteral("or")), expected);
    }

    void errorBodiesBecomeTheirKinds_data() {
        // The service travels through the table as an int and is cast back to BackendService in
        // the test.
        QTest::addColumn<int>("service");
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("failure");

        const int auth = int(BackendService::auth), rest = int(BackendService::rest),
                  storage = int(BackendService::storage);
        QTest::newRow("auth, versioned body")
            << auth << 400
            << QByteArray(
                   "{\"code\":\"invalid_credentials\",\"message\":\"Invalid login credentials\"}")
            << "Invalid request: Invalid login credentials";
        // Here code is a number, the textual code sits in error_code and the text in msg, so a
        // reader expecting a string code and a message would find neither.
        QTest::newRow("auth, older body")
            << auth << 422
            << QByteArray("{\"code\":422,\"error_code\":\"user_already_exists\",\"msg\":\"User "
                          "already registered\"}")
            << "User already registered";
        // The expected sentence is not the error_description from the body but a text of the
        // client's own.
        QTest::newRow("auth, oldest body")
            << auth << 400
            << QByteArray(
                   "{\"error\":\"invalid_grant\",\"error_description\":\"Email not confirmed\"}")
            << "Please confirm your email before signing in.";
        QTest::newRow("auth, rate limit")
            << auth << 429
            << QByteArray("{\"code\":\"over_request_rate_limit\",\"message\":\"Request rate limit "
                          "reached\"}")
            << "Too many requests. Please try again later.";
        QTest::newRow("rest, policy")
            << rest << 403
            << QByteArray("{\"code\":\"42501\",\"details\":null,\"hint\":null,\"message\":\"new "
                          "row violates row-level security policy for table \\\"items\\\"\"}")
            << "new row violates row-level security policy for table \"items\"";
        QTest::newRow("rest, single row")
            << rest << 406
            << QByteArray("{\"code\":\"PGRST116\",\"details\":\"The result contains 0 "
                          "rows\",\"hint\":null,\"message\":\"JSON object requested, multiple (or "
                          "no) rows returned\"}")
            << "Database error: JSON object requested, multiple (or no) rows returned";
        // A body that is not JSON is shown as it stands, behind the service's prefix.
        QTest::newRow("rest, not json")
            << rest << 502 << QByteArray("Bad Gateway") << "Database error: Bad Gateway";
        // The same duplicate can arrive as HTTP 400 with 409 in the body or, as in the next row,
        // as a plain HTTP 409. Both must read the same.
        QTest::newRow("storage, duplicate as 400")
            << storage << 400
            << QByteArray("{\"statusCode\":\"409\",\"error\":\"Duplicate\",\"message\":\"The "
                          "resource already exists\"}")
            << "Storage error: The resource already exists";
        QTest::newRow("storage, duplicate as 409")
            << storage << 409
            << QByteArray("{\"code\":\"ResourceAlreadyExists\",\"message\":\"The resource already "
                          "exists\"}")
            << "Storage error: The resource already exists";
        // The HTTP status is only 400, so the size limit has to be recognised from the body.
        QTest::newRow("storage, too large")
            << storage << 400
            << QByteArray("{\"statusCode\":\"413\",\"error\":\"Payload too "
                          "large\",\"message\":\"The object exceeded the maximum allowed size\"}")
            << "The file is too large. Maximum size is 50MB.";
        // statusCode is a number here and a string in the rows above, and both forms must be
        // accepted.
        QTest::newRow("storage, numeric code")
            << storage << 403
            << QByteArray("{\"statusCode\":403,\"error\":\"Unauthorized\",\"message\":\"denied\"}")
            << "You don't have permission to access this file.";
    }

    void errorBodiesBecomeTheirKinds() {
        QFETCH(int, service);
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, failure);
        HttpResponse response{status, body, {}, {}};
        // The co_return makes the lambda a coroutine, so the exception is stored in its task and
        // surfaces when that task is awaited, instead of escaping from the call itself.
        auto result = settle(resolveSupabaseAsync([&]() -> QCoro::Task<void> {
            throwBackendError(BackendService(service), response);
            co_return;
        }));
        // QVERIFY leaves the slot on failure, so error() is read only when there is one.
        QVERIFY(!result);
        QCOMPARE(result.error().message, failure);
    }

    void silentServerTimesOut() {
        QTcpServer server;
        // No port is given, so the system picks a free one, which the client's URL then reads from
        // serverPort().
        QVERIFY(server.listen(QHostAddress::LocalHost));
        QList<QTcpSocket*> held; // accept and never answer
        connect(&server, &QTcpServer::newConnection, this,
                [&] { held.append(server.nextPendingConnection()); });
        SupabaseClient client(QStringLiteral("http://127.0.0.1:%1").arg(server.serverPort()),
                              QStringLiteral("anon"), nullptr);
        // 300 ms keeps the test short, as the request can only end by running out of time.
        client.setRequestTimeout(300);
        auto result = settle(resolveSupabaseAsync([&] {
            return client.from(QStringLiteral("items")).select(QStringLiteral("*")).execute();
        }));
        QVERIFY(!result);
        QCOMPARE(result.error().message, QStringLiteral("Request timed out. Please try again."));
    }

    void jwtPayloadIsReadWithoutVerifying() {
        // JWT parts are base64url without padding, so the payload is encoded the same way.
        const QByteArray payload =
            QByteArray("{\"sub\":\"u1\",\"exp\":123}")
                .toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
        // The last part is no real signature, yet the claims must still be readable: decoding only
        // parses and proves nothing about who issued the token.
        const auto claims = decodeJwtPayload(QStringLiteral("e30.") + QString::fromLatin1(payload) +
                                             QStringLiteral(".sig"));
        QVERIFY(claims);
        QCOMPARE(claims->value(QStringLiteral("sub")).toString(), QStringLiteral("u1"));
        QVERIFY(!decodeJwtPayload(QStringLiteral("garbage")));
    }

    void sessionNeedsBothTokensAndExpiry_data() {
        QTest::addColumn<QByteArray>("json");
        QTest::addColumn<bool>("valid");
        const QByteArray user = "\"user\":{\"id\":\"u1\",\"email\":\"a@b.co\"}";
        QTest::newRow("complete")
            << QByteArray("{\"access_token\":\"a\",\"refresh_token\":\"r\",\"expires_in\":3600," +
                          user + "}")
            << true;
        QTest::newRow("no refresh token")
            << QByteArray("{\"access_token\":\"a\",\"expires_in\":3600," + user + "}") << false;
        QTest::newRow("no expiry")
            << QByteArray("{\"access_token\":\"a\",\"refresh_token\":\"r\"," + user + "}") << false;
        // A user object alone, with no tokens around it, must not count as a session.
        QTest::newRow("bare user") << QByteArray("{\"id\":\"u1\",\"email\":\"a@b.co\"}") << false;
    }

    void sessionNeedsBothTokensAndExpiry() {
        QFETCH(QByteArray, json);
        QFETCH(bool, valid);
        // The second argument stands for the current time in seconds, so expires_in 3600 gives an
        // expiry of 1000 + 3600 = 4600.
        const auto session = Session::fromJson(QJsonDocument::fromJson(json).object(), 1000);
        QCOMPARE(session.has_value(), valid);
        if (session)
            QCOMPARE(session->expiresAt, 4600);
    }
};

// The guiless main creates a QCoreApplication, which gives the socket test its event loop without
// needing a display.
QTEST_GUILESS_MAIN(TestSupabaseRequests)
#include "tst_supabase_requests.moc"
