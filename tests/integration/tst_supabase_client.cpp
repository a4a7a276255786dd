// The backend client against the local backend, over loopback.

#include "core/networking/resolve_async.h"
#include "core/services/files_service/data/supabase_files_repo.h"
#include "modules/auth/data/profile_store.h"
#include "support/backend_fixture.h"
#include "support/event_loop.h"
#include "support/flaky_proxy.h"

#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryFile>

using namespace brinka;
using namespace brinka::testing;

// Drives the backend client through sign-in, session restore, token refresh, table, procedure and
// storage calls against a running backend, and checks both the answers and the auth events they
// cause. Asynchronous calls go through settle, which waits and gives the value or throws; calls
// expected to fail go through failureOf. Most tests sign up a fresh account, so that row and file
// counts start from nothing. Clients built on the same session path share a session through its
// file, which the restore and refresh tests rely on.
class TestSupabaseClient : public QObject {
    Q_OBJECT

private:
    // Filled once by initTestCase and shared by the tests. A test that needs another address
    // changes a copy, so later tests still reach the backend.
    BackendEnv m_env;

    // The call goes through resolveSupabaseAsync, which turns a thrown error into a Failure inside
    // the result, so the message compared is the mapped one. Tests that need the raw status code
    // call settle directly and catch the exception instead.
    template <class Action> Failure failureOf(Action action) {
        auto result = settle(resolveSupabaseAsync(std::move(action)));
        // Ends the whole run, not just the current test. QVERIFY does not fit here, because by
        // default it leaves with a return that carries no value, and this function has to return a
        // Failure.
        if (result)
            qFatal("expected a failure");
        return result.error();
    }

    // Sends no user_id; tablesReadWriteAndSingleObject checks that the row comes back with the
    // caller's id all the same. The result is the stored row with its parent embedded under
    // "parent".
    static QJsonObject insertCollection(SupabaseClient& client, const QString& name,
                                        std::optional<qint64> parentId = std::nullopt) {
        QJsonObject row{{QStringLiteral("name"), name}};
        // Without a parent the key is left out of the row instead of being sent as null.
        if (parentId)
            row.insert(QStringLiteral("parent_id"), *parentId);
        // The select makes the insert answer with the written row, and single makes that answer an
        // object. Given an array, toObject would return an empty object and the callers' checks
        // would fail on missing values.
        return settle(client.from(QStringLiteral("collections"))
                          .insert(row)
                          .select(QStringLiteral("*,parent:parent_id(*)"))
                          .single()
                          .execute())
            .toObject();
    }

private slots:
    // Qt Test calls this by name before the first test, so m_env is ready when the tests copy it.
    void initTestCase() { m_env = backendEnv(); }

    // One account goes through sign-up, sign-out and password sign-in on the same client, then a
    // second client tries the two refusals: a wrong password and an address already taken.
    void signUpSignInAndEvents() {
        TestClient test(m_env);
        settle(test.client->initialize());
        QVERIFY(!test.client->currentSession());
        // Attached after initialize, so whatever that call emits is not part of the count checked
        // below.
        QSignalSpy events(test.client.get(), &SupabaseClient::authStateChanged);

        const QString email = uniqueEmail();
        const auto signedUp = settle(
            test.client->signUp(email, QStringLiteral("secret-password"),
                                QJsonObject{{QStringLiteral("full_name"), QStringLiteral("Ada")},
                                            {QStringLiteral("email"), email}}));
        // Sign-up has to return a session at once. A backend set to wait for an email confirmation
        // would fail here.
        QVERIFY(signedUp.session);
        QCOMPARE(signedUp.user->email, email);
        QCOMPARE(signedUp.user->metadataText(QStringLiteral("full_name")), QStringLiteral("Ada"));

        settle(test.client->signOut());
        QVERIFY(!test.client->currentSession());
        // The stored session has to go with the one in memory, or a new client on the same path
        // would restore it.
        QVERIFY(!QFile::exists(test.sessionPath));

        const auto signedIn =
            settle(test.client->signInWithPassword(email, QStringLiteral("secret-password")));
        QVERIFY(signedIn.session);
        // The same id shows that the password led back to the account made above.
        QCOMPARE(test.client->currentUser()->id, signedUp.user->id);

        // Sign-up gives signedIn, sign-out gives signedOut and the password sign-in gives signedIn
        // again: three events in that order.
        QCOMPARE(events.size(), 3);
        QCOMPARE(events.at(0).at(0).value<AuthChangeEvent>(), AuthChangeEvent::signedIn);
        QCOMPARE(events.at(1).at(0).value<AuthChangeEvent>(), AuthChangeEvent::signedOut);
        QCOMPARE(events.at(2).at(0).value<AuthChangeEvent>(), AuthChangeEvent::signedIn);

        // The server answers "Invalid login credentials", capitalised, so the
        // case-sensitive test of the handler does not match.
        TestClient other(m_env);
        QCOMPARE(failureOf([&] {
                     return other.client->signInWithPassword(email, QStringLiteral("wrong"));
                 }).message,
                 QStringLiteral("Invalid request: Invalid login credentials"));
        // The address was registered at the start of this test, so this second sign-up has to be
        // refused.
        const auto duplicate = failureOf(
            [&] { return other.client->signUp(email, QStringLiteral("secret-password"), {}); });
        QVERIFY2(duplicate.message.contains(QLatin1String("already registered")),
                 qPrintable(duplicate.message));
    }

    // The first client leaves its session in a file, and the second gets nothing but that file's
    // path. What it knows about the user after initialize therefore comes from the stored session.
    void sessionRestoredByNewInstanceFromPrivateFile() {
        auto first = signedUpClient(m_env);
        QVERIFY(QFile::exists(first.sessionPath));
        // The mask keeps the group and other read and write bits, and none may be left. Mode 0600
        // gives an empty set and passes; 0640 leaves ReadGroup and fails. The owner's bits are not
        // compared.
        QCOMPARE(QFileInfo(first.sessionPath).permissions() &
                     (QFileDevice::ReadGroup | QFileDevice::ReadOther | QFileDevice::WriteGroup |
                      QFileDevice::WriteOther),
                 QFileDevice::Permissions());
        const QByteArray stored = [&] {
            QFile f(first.sessionPath);
            f.open(QIODevice::ReadOnly);
            return f.readAll();
        }();
        QVERIFY(!stored.contains("secret-password"));

        TestClient second(m_env, first.sessionPath);
        // Has to be attached before initialize, because the initialSession event checked below is
        // emitted while that call runs.
        QSignalSpy events(second.client.get(), &SupabaseClient::authStateChanged);
        settle(second.client->initialize());
        QVERIFY(second.client->currentSession());
        QCOMPARE(second.client->currentUser()->id, first.client->currentUser()->id);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.at(0).at(0).value<AuthChangeEvent>(), AuthChangeEvent::initialSession);
        // The restored token is accepted by the server.
        QCOMPARE(settle(second.client->getUser()).id, first.client->currentUser()->id);
    }

    // A refresh must hand out a new refresh token and make the previous one useless. The second
    // half proves this by sending the old token again by hand.
    void refreshRotatesTheRefreshToken() {
        auto test = signedUpClient(m_env);
        // Copied before the refresh, which replaces the session that holds it.
        const QString oldRefresh = test.client->currentSession()->refreshToken;
        QSignalSpy events(test.client.get(), &SupabaseClient::authStateChanged);
        const auto refreshed = settle(test.client->refreshSession());
        QVERIFY(refreshed.refreshToken != oldRefresh);
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.at(0).at(0).value<AuthChangeEvent>(), AuthChangeEvent::tokenRefreshed);

        // The old refresh token no longer works.
        HttpRequest reuse;
        // Built as a raw request because the client has already moved on to the new token and
        // would not send the old one itself.
        reuse.method = "POST";
        reuse.path = QStringLiteral("/auth/v1/token");
        reuse.query = {{QStringLiteral("grant_type"), QStringLiteral("refresh_token")}};
        reuse.headers = {{"Content-Type", "application/json"}};
        reuse.body = QJsonDocument(QJsonObject{{QStringLiteral("refresh_token"), oldRefresh}})
                         .toJson(QJsonDocument::Compact);
        // A client with no session of its own sends the request, so the outcome depends on the
        // token in the body.
        TestClient anonymous(m_env);
        bool refused = false;
        try {
            settle(anonymous.client->send(BackendService::auth, reuse));
        } catch (const AuthException& e) {
            // The status code is text, hence the comparison with a string. Another status leaves
            // refused false, and an exception of another type is not caught here; the test fails
            // in both cases.
            refused = e.statusCode == QStringLiteral("400");
        }
        QVERIFY(refused);
    }

    // The stored session claims to be valid while its token has expired, so the client learns of
    // the expiry from the server's refusal. It has to refresh, send the request again and hand
    // back the rows. The second part repeats this with a refresh that cannot succeed.
    void expiredTokenIsRefreshedOnceAndRetried() {
        auto test = signedUpClient(m_env);
        auto session = *test.client->currentSession();
        // Starting from the claims of a real token keeps the user and the rest intact, so the two
        // times changed below are the whole difference.
        const auto claims = *decodeJwtPayload(session.accessToken);
        auto expiredClaims = claims;
        const qint64 now = QDateTime::currentSecsSinceEpoch();
        // With now at 10000, iat becomes 2800 and exp 6400: a token that lived one hour and ended
        // an hour ago.
        expiredClaims[QStringLiteral("iat")] = now - 7200;
        expiredClaims[QStringLiteral("exp")] = now - 3600;
        // Signed with the backend's own secret, so the token is refused for its age and not for
        // its signature. The refresh token is left as it was and can still be used.
        session.accessToken = mintJwt(m_env.jwtSecret, expiredClaims);
        // Stored as still valid for an hour, so no background refresh runs first.
        session.expiresAt = now + 3600;
        // Overwrites the file only. The client in test keeps its session in memory, and the
        // sign-in near the end reads the email from there.
        FileSessionStore(test.sessionPath)
            .write(QJsonDocument(session.toJson()).toJson(QJsonDocument::Compact));

        TestClient restored(m_env, test.sessionPath);
        settle(restored.client->initialize());
        // Attached after initialize to leave out the restore event; the one event counted below is
        // then the refresh.
        QSignalSpy events(restored.client.get(), &SupabaseClient::authStateChanged);
        const auto rows = settle(restored.client->from(QStringLiteral("collections"))
                                     .select(QStringLiteral("*"))
                                     .execute());
        // An array here means the request was sent again after the refresh, since the first try
        // carried the expired token.
        QVERIFY(rows.isArray());
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.at(0).at(0).value<AuthChangeEvent>(), AuthChangeEvent::tokenRefreshed);
        QVERIFY(restored.client->currentSession()->accessToken != session.accessToken);

        // A garbage token whose refresh also fails: the Failure stands.
        auto broken = *restored.client->currentSession();
        // Signed with a different secret and paired with an unknown refresh token, so neither the
        // request nor the refresh can succeed. The expiry time is kept from the session just
        // refreshed.
        broken.accessToken = mintJwt("not-the-secret", expiredClaims);
        broken.refreshToken = QStringLiteral("unknown-refresh-token");
        FileSessionStore(restored.sessionPath)
            .write(QJsonDocument(broken.toJson()).toJson(QJsonDocument::Compact));
        TestClient hopeless(m_env, restored.sessionPath);
        settle(hopeless.client->initialize());
        const auto failure = failureOf([&] {
            return hopeless.client->from(QStringLiteral("collections"))
                .select(QStringLiteral("*"))
                .execute();
        });
        // Either wording is accepted: one that speaks of the session or the mapped database error.
        QVERIFY2(failure.message.contains(QLatin1String("session")) ||
                     failure.message.startsWith(QLatin1String("Database error")),
                 qPrintable(failure.message));

        // The session is over, and what follows for its account fails as
        // signed out: read as anonymous it would be an empty success. Every
        // kind of request, until the next sign-in.
        QVERIFY(!hopeless.client->currentSession());
        // Takes the request as a callable, so one check serves table, procedure and upload calls,
        // whose result types differ. By default a failed QVERIFY2 returns from this lambda alone:
        // the test is marked as failed, but the calls after it still run.
        const auto signedOut = [&](auto request) {
            const auto later = failureOf(request);
            QVERIFY2(later.message.contains(QLatin1String("session missing")),
                     qPrintable(later.message));
        };
        signedOut([&] {
            return hopeless.client->from(QStringLiteral("collections"))
                .select(QStringLiteral("*"))
                .execute();
        });
        signedOut([&] { return hopeless.client->rpc(QStringLiteral("request_account_deletion"), {}); });
        signedOut([&] {
            return hopeless.client->upload(QStringLiteral("items"), QStringLiteral("x/y.png"),
                                           QByteArray("png"), QStringLiteral("image/png"));
        });
        // A new sign-in has to lift the refusal on the same client object, without building
        // another one. The query after it proves that requests go out again.
        settle(hopeless.client->signInWithPassword(*test.client->currentUser()->email, kPassword));
        QVERIFY(settle(hopeless.client->from(QStringLiteral("collections"))
                           .select(QStringLiteral("*"))
                           .execute())
                    .isArray());
    }

    // The backend took a background refresh and rotated the token, and its
    // answer was lost: the next try comes within the backend's reuse grace,
    // gets the new token, and the user stays signed in.
    void aLostRefreshAnswerDoesNotSignOut() {
        // Signs up directly, not through the proxy, so the answers to be lost are still unspent
        // when the second client starts.
        auto test = signedUpClient(m_env);
        // Forwards to gracedUrl and not to the plain address, since the retry needs a backend that
        // accepts a just-used refresh token for a short while. refreshRotatesTheRefreshToken uses
        // the plain address, where the old token is refused.
        FlakyProxy proxy(m_env.gracedUrl);
        BackendEnv viaProxy = m_env;
        viaProxy.url = proxy.url();
        // Takes over the session file of the first client. The margin below is 7200 seconds, so a
        // token with an hour left, 3600 seconds, already counts as due. Both the margin and the
        // lost answers have to be set before initialize, which starts the refresh.
        TestClient device(viaProxy, test.sessionPath);
        // Due at once: the session counts as expiring.
        device.client->setRefreshMargin(2 * 3600);
        // Qt sends a request again by itself once when its connection closes
        // before an answer: both answers are lost.
        proxy.loseAnswers(2);
        settle(device.client->initialize());
        // Back to a narrow margin before the retry succeeds. With 7200 seconds left in place, a
        // new token with an hour to live would be due again at once.
        device.client->setRefreshMargin(60);
        QSignalSpy events(device.client.get(), &SupabaseClient::authStateChanged);
        // The retry comes from the client itself, so nothing here can be awaited with settle; the
        // event loop has to run until an event arrives. After 20 seconds without one the test
        // fails.
        QVERIFY(runEventsUntil([&] { return !events.isEmpty(); }, std::chrono::seconds(20)));
        // Proves that the first try really lost its answers; without this the test could pass on a
        // refresh that went through undisturbed.
        QCOMPARE(proxy.answersLost(), 2);
        // The first event is what matters: a sign-out caused by the lost answer would come before
        // the refresh and be caught here.
        QCOMPARE(events.first().at(0).value<AuthChangeEvent>(), AuthChangeEvent::tokenRefreshed);
        QVERIFY(settle(device.client->from(QStringLiteral("collections"))
                           .select(QStringLiteral("*"))
                           .execute())
                    .isArray());
    }

    void updateUserAndPasswordReset() {
        auto test = signedUpClient(m_env);
        QSignalSpy events(test.client.get(), &SupabaseClient::authStateChanged);
        // The nullopt leaves the email alone, so this call changes the metadata and nothing else.
        const auto user = settle(test.client->updateUser(
            std::nullopt, QJsonObject{{QStringLiteral("full_name"), QStringLiteral("Grace")},
                                      {QStringLiteral("avatar_url"), QStringLiteral("a/b.png")}}));
        QCOMPARE(user.metadataText(QStringLiteral("full_name")), QStringLiteral("Grace"));
        // Reads the client's own copy of the user, which has to follow the change along with the
        // returned value.
        QCOMPARE(test.client->currentUser()->metadataText(QStringLiteral("avatar_url")),
                 QStringLiteral("a/b.png"));
        // Counted before the email change below, so it covers the metadata update alone.
        QCOMPARE(events.size(), 1);
        QCOMPARE(events.at(0).at(0).value<AuthChangeEvent>(), AuthChangeEvent::userUpdated);

        const QString newEmail = uniqueEmail(QStringLiteral("moved"));
        // The reverse case: a new email and empty metadata. The returned user has to carry the new
        // address straight away.
        QCOMPARE(settle(test.client->updateUser(newEmail, {})).email, newEmail);

        // Passes when the call completes without throwing. Whether a mail arrives is not checked.
        settle(test.client->resetPasswordForEmail(newEmail,
                                                  QStringLiteral("brinka://login-callback")));
    }

    // The steps build on each other: the parent made first is embedded in the child, pinned, given
    // an item, paged over, reordered and finally deleted. Moving a step changes the counts that
    // later steps expect.
    void tablesReadWriteAndSingleObject() {
        auto test = signedUpClient(m_env);
        auto& client = *test.client;
        const QString userId = client.currentUser()->id;

        const auto parent = insertCollection(client, QStringLiteral("Parent"));
        // The id has to arrive as a JSON number. From a string, toInteger would give its default
        // of 0, and later filters would look for the wrong row.
        QVERIFY(parent.value(QStringLiteral("id")).isDouble());
        QCOMPARE(parent.value(QStringLiteral("user_id")).toString(), userId);
        const qint64 parentId = parent.value(QStringLiteral("id")).toInteger();
        const auto child = insertCollection(client, QStringLiteral("Child"), parentId);
        QCOMPARE(child.value(QStringLiteral("parent"))
                     .toObject()
                     .value(QStringLiteral("name"))
                     .toString(),
                 QStringLiteral("Parent"));

        const auto updated = settle(client.from(QStringLiteral("collections"))
                                        .update({{QStringLiteral("pinned"), true}})
                                        .eq(QStringLiteral("id"), parentId)
                                        .select(QStringLiteral("*,parent:parent_id(*)"))
                                        .single()
                                        .execute())
                                 .toObject();
        QCOMPARE(updated.value(QStringLiteral("pinned")).toBool(), true);
        // A top-level collection embeds its parent as an explicit null. isNull is false for a key
        // that is absent, so this also checks that the key is there.
        QVERIFY(updated.value(QStringLiteral("parent")).isNull());

        const auto pinned = settle(client.from(QStringLiteral("collections"))
                                       .select(QStringLiteral("*,parent:parent_id(*)"))
                                       .eq(QStringLiteral("user_id"), userId)
                                       .eq(QStringLiteral("pinned"), true)
                                       .order(QStringLiteral("position"), true)
                                       .execute())
                                .toArray();
        // The child belongs to the same user but was not pinned, so the two filters together leave
        // the parent alone.
        QCOMPARE(pinned.size(), 1);

        // Items embed their collection; profiles embed their storage usage.
        const auto item =
            settle(client.from(QStringLiteral("items"))
                       .insert(QJsonObject{
                           {QStringLiteral("url"), QStringLiteral("https://example.com")},
                           {QStringLiteral("title"), QStringLiteral("Example")},
                           {QStringLiteral("parent_id"), parentId},
                           {QStringLiteral("user_id"), userId}})
                       .select(QStringLiteral("*,collection:collections!parent_id(*)"))
                       .single()
                       .execute())
                .toObject();
        QCOMPARE(item.value(QStringLiteral("collection"))
                     .toObject()
                     .value(QStringLiteral("id"))
                     .toInteger(),
                 parentId);
        const auto profile = settle(client.from(QStringLiteral("profiles"))
                                        .select(QStringLiteral("*,user_storage_usage!user_id(*)"))
                                        .eq(QStringLiteral("id"), userId)
                                        .single()
                                        .execute())
                                 .toObject();
        // Has to be a single object: an embed that came back as a list would fail here.
        QVERIFY(profile.value(QStringLiteral("user_storage_usage")).isObject());

        // Paging with offset and limit, and "in".
        const auto page = settle(client.from(QStringLiteral("collections"))
                                     .select(QStringLiteral("id"))
                                     .in(QStringLiteral("id"),
                                         {QString::number(parentId),
                                          child.value(QStringLiteral("id")).toVariant().toString()})
                                     .order(QStringLiteral("id"), true)
                                     .range(1, 1)
                                     .execute())
                              .toArray();
        // Both ids match the filter, and range(1, 1) skips the row at index 0, which leaves one.
        QCOMPARE(page.size(), 1);

        // Exactly one row asked for, none found: the wrapper's database error.
        const auto missing = failureOf([&] {
            return client.from(QStringLiteral("collections"))
                .select(QStringLiteral("*"))
                .eq(QStringLiteral("id"), qint64(-5))
                .single()
                .execute();
        });
        QVERIFY2(missing.message.startsWith(QLatin1String("Database error: ")),
                 qPrintable(missing.message));

        // The reorder procedure and the deletion request.
        settle(client.rpc(QStringLiteral("reorder_collection"),
                          {{QStringLiteral("p_id"), parentId},
                           {QStringLiteral("p_prev_id"), QJsonValue::Null},
                           {QStringLiteral("p_next_id"), QJsonValue::Null}}));
        // For both procedures completing is the check, since settle throws on an error. The
        // deletion request must leave the account usable, as the steps below still read and write
        // with it.
        settle(client.rpc(QStringLiteral("request_account_deletion"), {}));

        // Deleting the parent cascades to the child; the item loses its collection.
        settle(client.from(QStringLiteral("collections"))
                   .remove()
                   .eq(QStringLiteral("id"), parentId)
                   .execute());
        // Asks without a filter. The account sees its own rows, so an empty list means that parent
        // and child are both gone.
        const auto left =
            settle(
                client.from(QStringLiteral("collections")).select(QStringLiteral("id")).execute())
                .toArray();
        QCOMPARE(left.size(), 0);
        const auto orphan =
            settle(client.from(QStringLiteral("items"))
                       .select(QStringLiteral("*,collection:collections!parent_id(*)"))
                       .isNull(QStringLiteral("parent_id"))
                       .execute())
                .toArray();
        // The item outlives its collection: its parent_id has become null, which is how the filter
        // above finds it.
        QCOMPARE(orphan.size(), 1);
        QVERIFY(orphan.at(0).toObject().value(QStringLiteral("collection")).isNull());
    }

    // Supplies pairs of search text and expected titles; Qt Test runs searchTextMatchesLiterally
    // once for each. The lists are in sorted order because the test sorts what it finds before
    // comparing.
    void searchTextMatchesLiterally_data() {
        QTest::addColumn<QString>("search");
        QTest::addColumn<QStringList>("expected");
        // Comma and parenthesis separate and close conditions in the backend's filter syntax, so
        // unquoted they would cut the search text short.
        QTest::newRow("comma and parenthesis") << "a,b)" << QStringList{"x a,b) y"};
        QTest::newRow("filter syntax") << "title.eq.x)" << QStringList{"title.eq.x) here"};
        QTest::newRow("colon and dot") << "c:d." << QStringList{"c:d. yes"};
        QTest::newRow("quote and backslash") << "say \"hi\\" << QStringList{"say \"hi\\ there"};
        // Taken as a wildcard, 100% would also find "1000 sure".
        QTest::newRow("percent is literal") << "100%" << QStringList{"100% sure"};
        // Taken as a wildcard for one character, a_b would also find "axb".
        QTest::newRow("underscore is literal") << "a_b" << QStringList{"a_b"};
        // Two titles match. The percent sign sorts before the digit 0, so "100% sure" comes first.
        QTest::newRow("case-insensitive") << "SURE" << QStringList{"100% sure", "1000 sure"};
    }

    void searchTextMatchesLiterally() {
        QFETCH(QString, search);
        QFETCH(QStringList, expected);
        // A new account for each data row keeps the titles inserted by earlier rows out of the
        // results.
        auto test = signedUpClient(m_env, QStringLiteral("search"));
        auto& client = *test.client;
        // Includes near misses such as "axb" and "1000 sure", which turn up if a wildcard is not
        // taken literally, and "plain", which no search should find.
        const QStringList titles{"x a,b) y",  "title.eq.x) here", "c:d. yes", "say \"hi\\ there",
                                 "100% sure", "1000 sure",        "a_b",      "axb",
                                 "plain"};
        QJsonArray rows;
        for (const auto& title : titles)
            rows.append(QJsonObject{{QStringLiteral("title"), title},
                                    {QStringLiteral("user_id"), client.currentUser()->id}});
        // An array inserts the nine rows in one request. They have no description, so the matches
        // have to come from the title although both columns are searched.
        settle(client.from(QStringLiteral("items")).insert(rows).execute());

        const auto found =
            settle(client.from(QStringLiteral("items"))
                       .select(QStringLiteral("title"))
                       .orContainsIgnoreCase(
                           {QStringLiteral("title"), QStringLiteral("description")}, search)
                       .execute())
                .toArray();
        QStringList foundTitles;
        for (const auto& row : found)
            foundTitles.append(row.toObject().value(QStringLiteral("title")).toString());
        // Without an order asked for, the rows come in none in particular.
        foundTitles.sort();
        QCOMPARE(foundTitles, expected);
    }

    // Two accounts on the same backend: the second tries to read, change, delete, forge and upload
    // into what belongs to the first, and the owner then checks that the row is unharmed.
    void secondUserSeesNothingOfTheFirst() {
        auto owner = signedUpClient(m_env, QStringLiteral("owner"));
        auto intruder = signedUpClient(m_env, QStringLiteral("intruder"));
        const QString ownerId = owner.client->currentUser()->id;
        // Gives the owner a row worth hiding; with empty tables the reads below would prove
        // little.
        const auto collection = insertCollection(*owner.client, QStringLiteral("Private"));
        const qint64 collectionId = collection.value(QStringLiteral("id")).toInteger();

        for (const auto& table : {QStringLiteral("collections"), QStringLiteral("profiles"),
                                  QStringLiteral("user_storage_usage"), QStringLiteral("items")}) {
            // No filter is set on purpose, so the answer holds whatever the backend lets this
            // account see.
            const auto rows =
                settle(intruder.client->from(table).select(QStringLiteral("*")).execute())
                    .toArray();
            for (const auto& row : rows) {
                const auto object = row.toObject();
                // Both keys are checked because profiles carry the account id in "id" and the
                // other tables in "user_id". Where "id" is a number, toString gives an empty
                // string, which cannot equal the owner's id.
                QVERIFY2(object.value(QStringLiteral("user_id")).toString() != ownerId &&
                             object.value(QStringLiteral("id")).toString() != ownerId,
                         qPrintable(table));
            }
        }
        // Update and delete of a hidden row change nothing.
        settle(intruder.client->from(QStringLiteral("collections"))
                   .update({{QStringLiteral("name"), QStringLiteral("pwned")}})
                   .eq(QStringLiteral("id"), collectionId)
                   .execute());
        // Like the update before it, this has to complete without an error, as settle would throw.
        // The lack of an error says nothing about the row, hence the owner's read that follows.
        settle(intruder.client->from(QStringLiteral("collections"))
                   .remove()
                   .eq(QStringLiteral("id"), collectionId)
                   .execute());
        // Covers both attempts: single makes the read fail if the row was deleted, and the name
        // shows whether it was changed.
        const auto still = settle(owner.client->from(QStringLiteral("collections"))
                                      .select(QStringLiteral("name"))
                                      .eq(QStringLiteral("id"), collectionId)
                                      .single()
                                      .execute())
                               .toObject();
        QCOMPARE(still.value(QStringLiteral("name")).toString(), QStringLiteral("Private"));

        // A row carrying the owner's id is refused, so is filing into the owner's collection.
        const auto forged = failureOf([&] {
            return intruder.client->from(QStringLiteral("items"))
                .insert(QJsonObject{{QStringLiteral("title"), QStringLiteral("x")},
                                    {QStringLiteral("user_id"), ownerId}})
                .execute();
        });
        QVERIFY2(forged.message.contains(QLatin1String("row-level security")),
                 qPrintable(forged.message));
        // Here the user id is the caller's own, so the refusal has to come from the parent_id
        // pointing at another account's collection.
        const auto foreignParent = failureOf([&] {
            return intruder.client->from(QStringLiteral("items"))
                .insert(QJsonObject{{QStringLiteral("title"), QStringLiteral("x")},
                                    {QStringLiteral("user_id"), intruder.client->currentUser()->id},
                                    {QStringLiteral("parent_id"), collectionId}})
                .execute();
        });
        // Any refusal will do; the wording is left open, unlike in the check above.
        QVERIFY(!foreignParent.message.isEmpty());

        // Storage: no upload into the owner's folder.
        const auto upload = failureOf([&] {
            // The first folder of a storage path is the account id, so this path lies in the
            // owner's part of the bucket.
            return intruder.client->upload(QStringLiteral("items"),
                                           ownerId + QStringLiteral("/x.png"), "png",
                                           QStringLiteral("image/png"));
        });
        QCOMPARE(upload.message, QStringLiteral("You don't have permission to access this file."));
    }

    // Follows one file from upload to removal and reads the usage counters after each step, which
    // shows that the backend keeps them in line with the stored files.
    void storageUploadDuplicateAndDeleteByAddress() {
        auto test = signedUpClient(m_env, QStringLiteral("files"));
        auto& client = *test.client;
        const QString userId = client.currentUser()->id;
        UserModel profile;
        profile.id = userId;
        // The profile is kept outside the objects of this test, so it is registered before the
        // file service is used and cleared at the end.
        registerProfile(profile);
        SupabaseFileService files(test.client);

        // QTemporaryFile replaces the XXXXXX with a unique part. The suffix is in capitals so that
        // the check for ".png" below shows it being lowered.
        QTemporaryFile image(QDir::tempPath() + QStringLiteral("/brinka-XXXXXX.PNG"));
        QVERIFY(image.open());
        image.write(QByteArray(2048, 'p'));
        // The service opens the file by name, so buffered bytes have to be written out first;
        // otherwise it could read fewer than the 2048 expected below.
        image.flush();

        const QString path = settle(files.uploadFile(image.fileName(), QStringLiteral("items")));
        QVERIFY(path.startsWith(userId + QLatin1Char('/')));
        QVERIFY(path.endsWith(QLatin1String(".png")));

        // A lambda and not a stored value, so each use asks the backend again and sees the latest
        // counters.
        const auto usage = [&] {
            return settle(client.from(QStringLiteral("user_storage_usage"))
                              .select(QStringLiteral("*"))
                              .eq(QStringLiteral("user_id"), userId)
                              .single()
                              .execute())
                .toObject();
        };
        QCOMPARE(usage().value(QStringLiteral("file_count")).toInt(), 1);
        QCOMPARE(usage().value(QStringLiteral("bytes_used")).toInteger(), 2048);

        bool duplicate = false;
        try {
            // Uploads to the path that is already taken. The second upload has to be refused with
            // status 409 and not replace the file.
            settle(
                client.upload(QStringLiteral("items"), path, "again", QStringLiteral("image/png")));
        } catch (const StorageException& e) {
            duplicate = e.statusCode == QLatin1String("409");
        }
        QVERIFY(duplicate);

        // Outside addresses are skipped; the public address with its query removes the file.
        settle(
            files.deleteFile(QStringLiteral("items"), QStringLiteral("https://example.com/a.png")));
        QCOMPARE(usage().value(QStringLiteral("file_count")).toInt(), 1);
        // getFileUrl turns the path into a public address, and deleteFile has to find the same
        // path in it again. The usage falls back from 1 file and 2048 bytes to zero.
        settle(files.deleteFile(QStringLiteral("items"),
                                *files.getFileUrl(QStringLiteral("items"), path)));
        QCOMPARE(usage().value(QStringLiteral("file_count")).toInt(), 0);
        QCOMPARE(usage().value(QStringLiteral("bytes_used")).toInteger(), 0);
        clearProfile();
    }

    // Needs no account: the request fails before a server could look at it. The test counts on
    // nothing listening at port 1 of the loopback address.
    void unreachableServerIsANetworkFailure() {
        BackendEnv dead = m_env;
        dead.url = QStringLiteral("http://127.0.0.1:1");
        TestClient test(dead);
        const auto failure = failureOf([&] {
            return test.client->from(QStringLiteral("items")).select(QStringLiteral("*")).execute();
        });
        // Compares the whole message, since this is the text the mapping gives in place of the raw
        // socket error.
        QCOMPARE(
            failure.message,
            QStringLiteral("Network connection issue. Please check your internet connection."));
    }
};

// Runs the tests with a QCoreApplication, which supplies the event loop the network calls need
// without requiring a display. The generated moc file is included after it because the Q_OBJECT
// class is defined in this source file and not in a header.
QTEST_GUILESS_MAIN(TestSupabaseClient)
#include "tst_supabase_client.moc"
