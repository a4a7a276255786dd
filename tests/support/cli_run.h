#pragma once

#include <QByteArray>
#include <QCoreApplication>
#include <QDebug>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace brinka::testing {

// What a run of brinka-cli gave: its status, its standard output and its
// lines on standard error.
struct CliRun {
    int status = -1;
    QString out;
    QStringList errorLines;
    // Both streams, for a check that a line appears in either.
    [[nodiscard]] QString all() const { return out + errorLines.join(QLatin1Char('\n')); }
};

// brinka-cli (built beside the tests) against the test backend, over the data
// folder `dataDir`, as a user runs it: `input` on its standard input, the
// session in the file store, and none of the tests' logging rules, which
// would add the app's diagnostic lines.
inline CliRun runCli(const QString& dataDir, const QStringList& arguments,
                     const QByteArray& input = {}) {
    QProcess process;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("BRINKA_DATA_DIR"), dataDir);
    environment.insert(QStringLiteral("BRINKA_SESSION_STORE"), QStringLiteral("file"));
    environment.remove(QStringLiteral("QT_LOGGING_RULES"));
    process.setProcessEnvironment(environment);
    process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/../tools/brinka-cli"),
                  QStringList{QStringLiteral("--env"),
                              qEnvironmentVariable("BRINKA_TEST_BACKEND_ENV")} +
                      arguments);
    if (!process.waitForStarted(30000))
        qWarning() << "brinka-cli did not start:" << process.errorString();
    process.write(input);
    process.closeWriteChannel();
    process.waitForFinished(120000);
    return {process.exitCode(), QString::fromUtf8(process.readAllStandardOutput()),
            QString::fromUtf8(process.readAllStandardError())
                .split(QLatin1Char('\n'), Qt::SkipEmptyParts)};
}

} // namespace brinka::testing
