/*
 * Reads the backend's address and keys from the file named by BRINKA_TEST_BACKEND_ENV and builds
 * clients against it. A test calls backendEnv() first and passes the result to TestClient or
 * signedUpClient(), running the client's coroutines through settle(). By default a client keeps
 * its session in a temporary directory, so two clients share a login file only when a test gives
 * them the same path. mintJwt() needs no backend: it signs the given claims with the given secret,
 * a wrong one included.
 */
#pragma once

// Shared helpers of the tests that talk to the throwaway local backend.

#include "core/startup/env_loader.h"
#include "core/supabase/session_store.h"
#include "core/supabase/supabase_client.h"

#include "support/settle_task.h"
#include <QCoroTask>
#include <QFile>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>
#include <QTemporaryDir>
#include <QUuid>
#include <QtTest>
#include <memory>

namespace brinka::testing {

struct BackendEnv {
    QString url;
    QString anonKey;
    QString serviceKey;
    QByteArray jwtSecret;
};

// qFatal ends the process, so a run without the backend stops here instead of failing test by
// test. A key absent from the file comes back as an empty string.
inline BackendEnv backendEnv() {
    const QString path = qEnvironmentVariable("BRINKA_TEST_BACKEND_ENV");
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        qFatal("the test backend is not running (BRINKA_TEST_BACKEND_ENV=%s)", qPrintable(path));
    const auto values = parseEnv(QString::fromUtf8(file.readAll()));
    return {values.value(QStringLiteral("SUPABASE_URL")),
            values.value(QStringLiteral("SUPABASE_ANON_KEY")),
            values.value(QStringLiteral("SUPABASE_SERVICE_ROLE_KEY")),
            values.value(QStringLiteral("BRINKA_JWT_SECRET")).toUtf8()};
}

// Twelve characters of a UUID are eight hex digits, a dash and three more, enough to keep accounts
// apart on a shared backend.
inline QString uniqueEmail(const QString& tag = QStringLiteral("user")) {
    return tag + QLatin1Char('-') + QUuid::createUuid().toString(QUuid::WithoutBraces).left(12) +
           QStringLiteral("@example.com");
}

// An HS256 token signed with the backend's secret.
inline QString mintJwt(const QByteArray& secret, const QJsonObject& claims) {
    const auto encode = [](const QByteArray& bytes) {
        return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
    };
    const QByteArray header = encode(R"({"alg":"HS256","typ":"JWT"})");
    const QByteArray payload = encode(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    // The signature covers the encoded parts and the dot between them, so both are encoded before
    // signing.
    const QByteArray signingInput = header + '.' + payload;
    const QByteArray signature =
        encode(QMessageAuthenticationCode::hash(signingInput, secret, QCryptographicHash::Sha256));
    return QString::fromLatin1(signingInput + '.' + signature);
}

// A client whose session lives in a file of its own.
struct TestClient {
    // Declared before sessionPath, whose initialiser uses it; the directory goes away with the
    // TestClient.
    std::unique_ptr<QTemporaryDir> dir = std::make_unique<QTemporaryDir>();
    QString sessionPath = dir->filePath(QStringLiteral("session.json"));
    std::shared_ptr<SupabaseClient> client;

    explicit TestClient(const BackendEnv& env, QString path = {}) {
        if (!path.isEmpty())
            sessionPath = std::move(path);
        client = std::make_shared<SupabaseClient>(env.url, env.anonKey,
                                                  std::make_unique<FileSessionStore>(sessionPath));
        client->setRequestTimeout(15000);
    }
};

// Signs up a new user and returns the client signed in as that user.
inline TestClient signedUpClient(const BackendEnv& env,
                                 const QString& tag = QStringLiteral("user")) {
    TestClient test(env);
    settle(test.client->initialize());
    settle(test.client->signUp(uniqueEmail(tag), QStringLiteral("secret-password"),
                               QJsonObject{{QStringLiteral("full_name"), tag}}));
    return test;
}

} // namespace brinka::testing
