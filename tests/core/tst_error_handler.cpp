// Failures of backend calls: the error handler's message tables and log
// lines, the call wrapper's routing by error kind, and the request status.

#include "core/helpers/json_read.h"
#include "core/networking/backend_errors.h"
#include "core/networking/failure_model.h"
#include "core/networking/resolve_async.h"
#include "core/networking/state_handler.h"
#include "core/networking/supabase_error_handler.h"

#include "log_capture.h"

#include <QCoroTask>
#include <QCoroTimer>
#include <QTest>
#include <chrono>
#include <functional>
#include <stdexcept>

using namespace brinka;

using Thrower = std::function<void()>;
// Lets a QVariant carry the function, which a test table needs to store it in a column and QFETCH
// to read it back.
Q_DECLARE_METATYPE(Thrower)

namespace {

// A subkind of the authentication error, as a client library raises for a
// missing session.
class AuthSessionMissingException : public AuthException {
public:
    // Carries no status code, so the handler logs the status as "null" and uses its general text.
    // The "auth subkind" row throws it to show that a derived class is still caught as an
    // authentication error.
    AuthSessionMissingException()
        : AuthException(std::nullopt, QStringLiteral("Auth session missing!")) {}
};

// resolveRoutesByErrorKind_data spells the same text out again for its table, so a change of
// wording has to be made in both places.
const QString unexpectedMessage =
    QStringLiteral("An unexpected error occurred. Please try again later.");

// An optional text kept in a table cell: an invalid QVariant is absent.
std::optional<QString> optionalText(const QVariant& value) {
    // Missing and empty are kept apart: an invalid variant becomes nullopt, while an empty text
    // would stay an empty text.
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

} // namespace

// Follows a failed backend call from the thrown error to what the user reads. The first group of
// tests calls the error handler directly and checks the message it returns and the one debug line
// it writes. The next group runs coroutines through resolveSupabaseAsync, which has to catch each
// kind of error, pick the matching handler function and return a Failure instead of throwing. The
// rest covers fold and RequestStatus, which take such results apart. Log lines are read through
// LogCapture, which has to be alive before the call under test.
class TestErrorHandler : public QObject {
    Q_OBJECT

private slots:
    void postgrestError_data();
    void postgrestError();
    void storageError_data();
    void storageError();
    void authError_data();
    void authError();
    void socketAndTimeoutErrors_data();
    void socketAndTimeoutErrors();
    void unexpectedError();

    void resolveValueGivesRightSideWithoutLogging();
    void resolveVoidGivesRightSide();
    void resolveLeavesCapturedOwnersAlone();
    void resolveRoutesByErrorKind_data();
    void resolveRoutesByErrorKind();

    void foldRunsTheMatchingSide();

    void requestStatusWhen_data();
    void requestStatusWhen();
    void requestStatusEquality_data();
    void requestStatusEquality();
};

void TestErrorHandler::postgrestError_data() {
    // Each row gives the code and message of an error and the text for the user. The log line
    // needs no column, as the test builds it from the first two.
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");

    // A known code replaces the server's message with a fixed text, so "duplicate key" does not
    // reach the user.
    QTest::newRow("unique violation") << "23505"
                                      << "duplicate key"
                                      << "This record already exists.";
    QTest::newRow("foreign key") << "23503"
                                 << "fk"
                                 << "This operation would break data relationships.";
    QTest::newRow("missing table") << "42P01"
                                   << "relation does not exist"
                                   << "The requested data table does not exist.";
    // 42501 is the exception among the known codes: the server's own message is passed on
    // unchanged.
    QTest::newRow("row-level security: own message")
        << "42501"
        << "new row violates row-level security policy for table \"items\""
        << "new row violates row-level security policy for table \"items\"";
    QTest::newRow("check constraint") << "23514"
                                      << "check failed"
                                      << "This data doesn't meet validation requirements.";
    QTest::newRow("expired token") << "PGRST301"
                                   << "JWT expired"
                                   << "Your session has expired. Please sign in again.";
    // The letters JWT in the message lead to the session text, not the code: PGRST300 and PGRST301
    // both end up there.
    QTest::newRow("JWT inside the message") << "PGRST300"
                                            << "invalid JWT: signature"
                                            << "Your session has expired. Please sign in again.";
    // Same code as the expired token row, but JWT is looked for with exact case, so this message
    // gets the general prefix.
    QTest::newRow("jwt in lower case is not a session error") << "PGRST301"
                                                              << "jwt expired"
                                                              << "Database error: jwt expired";
    // Fixes the order of the tests: the known codes come first, and JWT matters only when none of
    // them matched.
    QTest::newRow("code decides before JWT") << "23505"
                                             << "JWT duplicate"
                                             << "This record already exists.";
    // 42501 counts as decided by its code as well, so the JWT in its message does not turn it into
    // a session error.
    QTest::newRow("42501 keeps its message even with JWT") << "42501"
                                                           << "JWT role denied"
                                                           << "JWT role denied";
    QTest::newRow("unknown code") << "PGRST116"
                                  << "no rows returned"
                                  << "Database error: no rows returned";
    // The trailing space makes the code unknown, so it is neither trimmed nor matched by its
    // start.
    QTest::newRow("code is compared exactly") << "23505 "
                                              << "dup"
                                              << "Database error: dup";
    // With nothing to add, the general text ends after the colon and space.
    QTest::newRow("empty message") << "XX000"
                                   << ""
                                   << "Database error: ";
}

void TestErrorHandler::postgrestError() {
    QFETCH(QString, code);
    QFETCH(QString, message);
    QFETCH(QString, expected);

    // Has to exist before the call, as it records only what is written while it lives. It ends
    // with the function, so each row starts with an empty log.
    LogCapture log;
    const Failure failure =
        SupabaseErrorHandler::instance().handlePostgrestError(PostgrestException(code, message));
    QCOMPARE(failure.message, expected);
    // The whole list is compared, so a second line fails the test just as a missing one does. The
    // log keeps the raw code and message even where the user sees a fixed text. Passing both to
    // one arg() call fills them in a single pass, so a "%1" inside a message would stay as it is.
    QCOMPARE(log.debugLines(),
             QStringList{QStringLiteral("Error Handler:: Postgrest %1: %2").arg(code, message)});
}

void TestErrorHandler::storageError_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");

    QTest::newRow("400") << "400"
                         << "bad"
                         << "Invalid file or request.";
    QTest::newRow("401") << "401"
                         << "no token"
                         << "Please sign in to upload files.";
    QTest::newRow("403") << "403"
                         << "rls"
                         << "You don't have permission to access this file.";
    QTest::newRow("404") << "404"
                         << "Object not found"
                         << "The requested file was not found.";
    QTest::newRow("413") << "413"
                         << "Payload too large"
                         << "The file is too large. Maximum size is 50MB.";
    // A status outside the table keeps the server's message behind a prefix: "internal" becomes
    // "Storage error: internal".
    QTest::newRow("500") << "500"
                         << "internal"
                         << "Storage error: internal";
    // The status is compared as a whole text, so one that merely starts with 413 does not get the
    // size message.
    QTest::newRow("4130 is not 413") << "4130"
                                     << "odd"
                                     << "Storage error: odd";
    // An empty status is no special case and takes the same general path as an unknown one.
    QTest::newRow("empty status") << ""
                                  << "weird"
                                  << "Storage error: weird";
}

void TestErrorHandler::storageError() {
    QFETCH(QString, status);
    QFETCH(QString, message);
    QFETCH(QString, expected);

    LogCapture log;
    const Failure failure =
        SupabaseErrorHandler::instance().handleStorageError(StorageException(status, message));
    QCOMPARE(failure.message, expected);
    // The status is logged as it came, also when it is empty, which leaves nothing between
    // "Storage " and the colon.
    QCOMPARE(log.debugLines(),
             QStringList{QStringLiteral("Error Handler:: Storage %1: %2").arg(status, message)});
}

void TestErrorHandler::authError_data() {
    QTest::addColumn<QVariant>("status"); // invalid: no status code
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("expected");
    // Written out for each row because the status may be missing, and the log then shows "null" in
    // its place.
    QTest::addColumn<QString>("logLine");

    const QVariant s400(QStringLiteral("400"));
    // A 400 has several causes, so the handler searches its message for three known phrases in a
    // fixed order. This row and the two after it cover one phrase each.
    QTest::newRow("400 email already confirmed")
        << s400 << "email already confirmed"
        << "This email is already confirmed."
        << "Error Handler:: Auth 400: email already confirmed";
    QTest::newRow("400 invalid login credentials")
        << s400 << "invalid login credentials"
        << "Invalid email or password."
        << "Error Handler:: Auth 400: invalid login credentials";
    QTest::newRow("400 Email not confirmed") << s400 << "Email not confirmed"
                                             << "Please confirm your email before signing in."
                                             << "Error Handler:: Auth 400: Email not confirmed";
    // Holds the first and the second phrase. The credentials stand earlier in the message, yet the
    // confirmed text wins: the order of the tests decides, not the position.
    QTest::newRow("400 first test wins over second")
        << s400 << "invalid login credentials, email already confirmed"
        << "This email is already confirmed."
        << "Error Handler:: Auth 400: invalid login credentials, email already confirmed";
    // The same for the second and third phrase: "Email not confirmed" comes first in the message,
    // but the credentials are tested before it.
    QTest::newRow("400 second test wins over third")
        << s400 << "Email not confirmed or invalid login credentials"
        << "Invalid email or password."
        << "Error Handler:: Auth 400: Email not confirmed or invalid login credentials";
    QTest::newRow("400 capitalised credentials do not match")
        << s400 << "Invalid login credentials"
        << "Invalid request: Invalid login credentials"
        << "Error Handler:: Auth 400: Invalid login credentials";
    // The third phrase starts with a capital E, unlike the first, so the lower-case form is not
    // found.
    QTest::newRow("400 lower-case not confirmed does not match")
        << s400 << "email not confirmed"
        << "Invalid request: email not confirmed"
        << "Error Handler:: Auth 400: email not confirmed";
    QTest::newRow("400 other") << s400 << "Signup requires a valid password"
                               << "Invalid request: Signup requires a valid password"
                               << "Error Handler:: Auth 400: Signup requires a valid password";
    QTest::newRow("401") << QVariant(QStringLiteral("401")) << "invalid JWT"
                         << "Please sign in again."
                         << "Error Handler:: Auth 401: invalid JWT";
    // For 403 and 422 the user sees the server's own message with no prefix.
    QTest::newRow("403 own message") << QVariant(QStringLiteral("403")) << "Forbidden action"
                                     << "Forbidden action"
                                     << "Error Handler:: Auth 403: Forbidden action";
    QTest::newRow("404") << QVariant(QStringLiteral("404")) << "no such user"
                         << "User not found."
                         << "Error Handler:: Auth 404: no such user";
    QTest::newRow("422 own message")
        << QVariant(QStringLiteral("422")) << "Password should be at least 6 characters"
        << "Password should be at least 6 characters"
        << "Error Handler:: Auth 422: Password should be at least 6 characters";
    QTest::newRow("429") << QVariant(QStringLiteral("429")) << "rate limit"
                         << "Too many requests. Please try again later."
                         << "Error Handler:: Auth 429: rate limit";
    // Statuses without an entry get the general prefix, which differs from the "Invalid request: "
    // that an unknown 400 gets.
    QTest::newRow("500") << QVariant(QStringLiteral("500")) << "boom"
                         << "Authentication error: boom"
                         << "Error Handler:: Auth 500: boom";
    QTest::newRow("no status: raised by the app")
        << QVariant() << "User is not authenticated"
        << "Authentication error: User is not authenticated"
        << "Error Handler:: Auth null: User is not authenticated";
    // The phrase would match under 400, but it is tried for that status only, so a missing status
    // goes straight to the general text.
    QTest::newRow("no status is not 400") << QVariant() << "invalid login credentials"
                                          << "Authentication error: invalid login credentials"
                                          << "Error Handler:: Auth null: invalid login credentials";
}

void TestErrorHandler::authError() {
    QFETCH(QVariant, status);
    QFETCH(QString, message);
    QFETCH(QString, expected);
    QFETCH(QString, logLine);

    LogCapture log;
    // The table holds the status as a QVariant, and optionalText turns an invalid one into
    // nullopt.
    const Failure failure = SupabaseErrorHandler::instance().handleAuthError(
        AuthException(optionalText(status), message));
    QCOMPARE(failure.message, expected);
    QCOMPARE(log.debugLines(), QStringList{logLine});
}

void TestErrorHandler::socketAndTimeoutErrors_data() {
    QTest::addColumn<bool>("socket");      // otherwise a time-out
    QTest::addColumn<QVariant>("message"); // invalid: a time-out without message
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("logLine");

    // Both kinds give a fixed text whatever the message says, so "Connection refused" shows up in
    // the log alone.
    QTest::newRow("socket") << true << QVariant(QStringLiteral("Connection refused"))
                            << "Network connection issue. Please check your internet connection."
                            << "Error Handler:: Network: Connection refused";
    QTest::newRow("timeout with message") << false << QVariant(QStringLiteral("after 30000 ms"))
                                          << "Request timed out. Please try again."
                                          << "Error Handler:: Timeout: after 30000 ms";
    // A missing message is logged as "null", the same way as a missing authentication status.
    QTest::newRow("timeout without message")
        << false << QVariant() << "Request timed out. Please try again."
        << "Error Handler:: Timeout: null";
}

void TestErrorHandler::socketAndTimeoutErrors() {
    QFETCH(bool, socket);
    QFETCH(QVariant, message);
    QFETCH(QString, expected);
    QFETCH(QString, logLine);

    LogCapture log;
    const auto& handler = SupabaseErrorHandler::instance();
    // A socket error takes a plain text, so its row needs a valid message. Only the time-out
    // branch can pass on a missing one.
    const Failure failure =
        socket ? handler.handleSocketError(SocketException(message.toString()))
               : handler.handleTimeoutError(TimeoutException(optionalText(message)));
    QCOMPARE(failure.message, expected);
    QCOMPARE(log.debugLines(), QStringList{logLine});
}

void TestErrorHandler::unexpectedError() {
    LogCapture log;
    const Failure failure =
        SupabaseErrorHandler::instance().handleUnexpectedError(QStringLiteral("Bad state: x"));
    QCOMPARE(failure.message, unexpectedMessage);
    // The detail goes to the log and the user gets the general text, so the two have to be checked
    // apart.
    QCOMPARE(log.debugLines(),
             QStringList{QStringLiteral("Error Handler:: Unexpected: Bad state: x")});
}

void TestErrorHandler::resolveValueGivesRightSideWithoutLogging() {
    LogCapture log;
    // The lambda captures nothing, so it may be a temporary although the task is awaited in a
    // later statement. The tests that capture something keep the lambda in a variable or await it
    // at once.
    auto task = resolveSupabaseAsync([]() -> QCoro::Task<QString> {
        // Suspends once, so that the value comes from a resumed coroutine and not straight from
        // the first call.
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        co_return QStringLiteral("row");
    });
    const Either<QString> result = QCoro::waitFor(task);
    QVERIFY(result.has_value());
    QCOMPARE(*result, QStringLiteral("row"));
    // A success must write nothing of any type, so all lines are checked and not just the debug
    // ones.
    QVERIFY2(log.lines().isEmpty(), qPrintable(log.debugLines().join(QLatin1Char('\n'))));
}

void TestErrorHandler::resolveLeavesCapturedOwnersAlone() {
    // An action that owns what it uses (a shared client, say) must neither
    // release it early nor keep it after the call.
    auto owned = std::make_shared<int>(7);
    // Repeated so that a copy left behind in one round would show up as a growing count.
    for (int round = 0; round < 3; ++round) {
        // Created and awaited in one statement: the temporary lambda, which holds a copy of the
        // pointer, lives until that statement ends and so until the action has finished.
        const auto result = QCoro::waitFor(resolveSupabaseAsync([owned]() -> QCoro::Task<int> {
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
            co_return *owned;
        }));
        QCOMPARE(result.value(), 7);
        // By now the lambda and the task are gone, so the local pointer has to be the one owner
        // left. A count of 2 would mean that a copy was kept after the call.
        QCOMPARE(owned.use_count(), 1);
    }
}

void TestErrorHandler::resolveVoidGivesRightSide() {
    LogCapture log;
    // Set after the suspension, so a true value shows that the wrapper waited for the end of the
    // action and did not return at its first pause.
    bool ran = false;
    // The action outlives the task: it is awaited after this statement.
    const auto action = [&ran]() -> QCoro::Task<void> {
        co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        ran = true;
    };
    auto task = resolveSupabaseAsync(action);
    const Either<void> result = QCoro::waitFor(task);
    QVERIFY(ran);
    // With no value to compare, success shows in has_value() alone.
    QVERIFY(result.has_value());
    QVERIFY(log.lines().isEmpty());
}

void TestErrorHandler::resolveRoutesByErrorKind_data() {
    QTest::addColumn<Thrower>("thrower");
    QTest::addColumn<bool>("afterSuspending"); // thrown after the action has been suspended
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("logLine"); // the whole line, or its start when it ends in "…"

    // One kind of error with its outcome, from which the loop below makes two rows. The pointers
    // refer to string literals and so stay valid.
    struct Kind {
        const char* name;
        Thrower thrower;
        const char* expected;
        const char* logLine;
    };
    const char* unexpected = "An unexpected error occurred. Please try again later.";
    const QList<Kind> kinds{
        {"postgrest",
         [] { throw PostgrestException(QStringLiteral("42501"), QStringLiteral("msg")); }, "msg",
         "Error Handler:: Postgrest 42501: msg"},
        {"storage",
         [] { throw StorageException(QStringLiteral("413"), QStringLiteral("too big")); },
         "The file is too large. Maximum size is 50MB.", "Error Handler:: Storage 413: too big"},
        {"auth",
         [] { throw AuthException(QStringLiteral("400"), QStringLiteral("Email not confirmed")); },
         "Please confirm your email before signing in.",
         "Error Handler:: Auth 400: Email not confirmed"},
        {"auth subkind", [] { throw AuthSessionMissingException(); },
         "Authentication error: Auth session missing!",
         "Error Handler:: Auth null: Auth session missing!"},
        {"socket", [] { throw SocketException(QStringLiteral("Host not found")); },
         "Network connection issue. Please check your internet connection.",
         "Error Handler:: Network: Host not found"},
        {"timeout", [] { throw TimeoutException(); }, "Request timed out. Please try again.",
         "Error Handler:: Timeout: null"},
        {"runtime_error", [] { throw std::runtime_error("boom"); }, unexpected,
         "Error Handler:: Unexpected: boom"},
        {"JsonFormatError", [] { throw JsonFormatError(QStringLiteral("\"id\" is not a text")); },
         unexpected, "Error Handler:: Unexpected: \"id\" is not a text"},
        {"thrown int", [] { throw 7; }, unexpected, "Error Handler:: Unexpected: …"},
    };
    for (const auto& kind : kinds) {
        // Each error is thrown once before and once after a suspension, because the second comes
        // out of a resumed coroutine and must be caught there too. Nine kinds give 18 rows.
        for (const bool suspend : {false, true}) {
            // The condition adds an ending to the name, so the first kind gives "postgrest" and
            // "postgrest after suspending", and a failing row can be told from its twin.
            QTest::addRow("%s%s", kind.name, suspend ? " after suspending" : "")
                << kind.thrower << suspend << QString::fromUtf8(kind.expected)
                << QString::fromUtf8(kind.logLine);
        }
    }
}

void TestErrorHandler::resolveRoutesByErrorKind() {
    QFETCH(Thrower, thrower);
    QFETCH(bool, afterSuspending);
    QFETCH(QString, expected);
    QFETCH(QString, logLine);

    LogCapture log;
    // The action outlives the task: it is awaited after this statement.
    const auto action = [thrower, afterSuspending]() -> QCoro::Task<int> {
        if (afterSuspending)
            co_await QCoro::sleepFor(std::chrono::milliseconds(1));
        // Without a suspension this throws while the action is on its first run, otherwise after
        // the timer has resumed it.
        thrower();
        // Not reached, as each thrower in the table throws.
        co_return 1;
    };
    auto task = resolveSupabaseAsync(action);
    const Either<int> result = QCoro::waitFor(task);
    // waitFor itself must not throw: the error has to arrive as the left side of the result.
    QVERIFY(!result.has_value());
    QCOMPARE(result.error().message, expected);

    const QStringList lines = log.debugLines();
    // Checked before first() is called, which needs a list that is not empty; a failed comparison
    // leaves the function here.
    QCOMPARE(lines.size(), 1);
    // The mark "…" is one character, so chopped(1) leaves "Error Handler:: Unexpected: " to
    // compare with the start of the line. The thrown int uses this, as the rest of its line is
    // left open.
    if (logLine.endsWith(QStringLiteral("…")))
        QVERIFY2(lines.first().startsWith(logLine.chopped(1)), qPrintable(lines.first()));
    else
        QCOMPARE(lines.first(), logLine);
}

void TestErrorHandler::foldRunsTheMatchingSide() {
    const Either<int> right = 5;
    // left() wraps the text in a Failure, which converts to an Either of any of the value types
    // used here.
    const Either<int> wrong = left(QStringLiteral("no"));
    // The prefix in each result tells which function ran, and the rest shows that it was given the
    // right content.
    const auto describe = [](const Either<int>& either) {
        return fold(
            either, [](const Failure& f) { return QStringLiteral("left:") + f.message; },
            [](int v) { return QStringLiteral("right:%1").arg(v); });
    };
    QCOMPARE(describe(right), QStringLiteral("right:5"));
    QCOMPARE(describe(wrong), QStringLiteral("left:no"));

    // For a void result the second function takes no argument. The numbers 1 and 2 only tell which
    // side ran.
    const Either<void> done{};
    QCOMPARE(fold(
                 done, [](const Failure&) { return 1; }, [] { return 2; }),
             2);
}

namespace {

// "initial", "loading", "success:1,2" ("success:" is the empty list), "error:text".
RequestStatus<int> statusFromText(const QString& text) {
    if (text == QLatin1String("initial"))
        return RequestStatus<int>::initial();
    if (text == QLatin1String("loading"))
        return RequestStatus<int>::loading();
    if (text.startsWith(QLatin1String("success:"))) {
        QList<int> list;
        // mid(8) cuts off "success:". Skipping empty parts makes the bare "success:" an empty
        // list; otherwise its one empty part would be read as 0.
        for (const auto& part : text.mid(8).split(QLatin1Char(','), Qt::SkipEmptyParts))
            list.append(part.toInt());
        return RequestStatus<int>::success(list);
    }
    // Whatever is left is taken as "error:" plus a text, and mid(6) cuts off that prefix. Table
    // rows therefore have to spell the other forms exactly.
    return RequestStatus<int>::error(text.mid(6));
}

} // namespace

void TestErrorHandler::requestStatusWhen_data() {
    QTest::addColumn<QString>("status");
    QTest::addColumn<QString>("called");

    QTest::newRow("initial") << "initial"
                             << "initial";
    QTest::newRow("loading") << "loading"
                             << "loading";
    QTest::newRow("success with a list") << "success:1,2,3"
                                         << "success[1,2,3]";
    // An empty list is still a success and must reach the success function, not the initial one.
    QTest::newRow("success with an empty list") << "success:"
                                                << "success[]";
    QTest::newRow("error") << "error:Network down"
                           << "error(Network down)";
    // An empty message must not be mistaken for having no error.
    QTest::newRow("error with empty message") << "error:"
                                              << "error()";
}

void TestErrorHandler::requestStatusWhen() {
    QFETCH(QString, status);
    QFETCH(QString, called);

    const auto value = statusFromText(status);
    // when() takes its functions in the order initial, loading, success, error. Each one returns
    // its own name with the data it received, so a swapped function or changed data both fail the
    // comparison.
    const QString result = value.when(
        [] { return QStringLiteral("initial"); }, [] { return QStringLiteral("loading"); },
        [](const QList<int>& data) {
            QStringList parts;
            for (int v : data)
                parts.append(QString::number(v));
            return QStringLiteral("success[") + parts.join(QLatin1Char(',')) + QLatin1Char(']');
        },
        [](const QString& message) {
            return QStringLiteral("error(") + message + QLatin1Char(')');
        });
    QCOMPARE(result, called);
}

void TestErrorHandler::requestStatusEquality_data() {
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<bool>("equal");

    QTest::newRow("initial") << "initial"
                             << "initial" << true;
    QTest::newRow("loading") << "loading"
                             << "loading" << true;
    QTest::newRow("initial vs loading") << "initial"
                                        << "loading" << false;
    QTest::newRow("same list") << "success:1,2"
                               << "success:1,2" << true;
    // The order of the elements counts, so 1,2 differs from 2,1.
    QTest::newRow("other list") << "success:1,2"
                                << "success:2,1" << false;
    // One list is the start of the other, which a comparison over the shared part alone would call
    // equal.
    QTest::newRow("shorter list") << "success:1,2"
                                  << "success:1" << false;
    // Neither side has any elements, so the kind of status has to be compared as well as the data.
    // The two rows with an empty message below test the same for errors.
    QTest::newRow("empty list vs initial") << "success:"
                                           << "initial" << false;
    QTest::newRow("same message") << "error:x"
                                  << "error:x" << true;
    QTest::newRow("other message") << "error:x"
                                   << "error:y" << false;
    QTest::newRow("empty message vs initial") << "error:"
                                              << "initial" << false;
    QTest::newRow("empty message vs empty list") << "error:"
                                                 << "success:" << false;
}

void TestErrorHandler::requestStatusEquality() {
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(bool, equal);

    QCOMPARE(statusFromText(a) == statusFromText(b), equal);
    // Compared the other way round too, so that the result cannot depend on which side stands
    // first.
    QCOMPARE(statusFromText(b) == statusFromText(a), equal);
}

// The coroutine timers need an event loop but no window, so a core application is enough.
QTEST_GUILESS_MAIN(TestErrorHandler)
#include "tst_error_handler.moc"
