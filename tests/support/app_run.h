#pragma once

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>

// One run of the real app in a fresh folder: "work" is its working folder,
// "data" its BRINKA_DATA_DIR and the folder itself its XDG_RUNTIME_DIR, unless
// the run shares the data and runtime folders of another run (as a second
// launch of the same user does).
class AppRun {
public:
    explicit AppRun(const QString& binary, const AppRun* sharesWith = nullptr)
        : m_binary(binary), m_sharesWith(sharesWith) {}

    bool prepare() {
        return m_dir.isValid() && QDir().mkpath(workDir()) && QDir().mkpath(dataDir());
    }
    QString workDir() const { return m_dir.filePath(QStringLiteral("work")); }
    QString dataDir() const {
        return m_sharesWith ? m_sharesWith->dataDir() : m_dir.filePath(QStringLiteral("data"));
    }
    QString runtimeDir() const { return m_sharesWith ? m_sharesWith->runtimeDir() : m_dir.path(); }
    QString path(const QString& name) const { return m_dir.filePath(name); }

    // `logRules` turns on debug lines of the app's own categories.
    void start(const QStringList& arguments, const QString& envFileVariable,
               const QString& logRules = {}) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("BRINKA_ENV_FILE"));
        env.remove(QStringLiteral("QT_LOGGING_RULES"));
        if (!logRules.isEmpty())
            env.insert(QStringLiteral("QT_LOGGING_RULES"), logRules);
        if (!envFileVariable.isEmpty())
            env.insert(QStringLiteral("BRINKA_ENV_FILE"), envFileVariable);
        env.insert(QStringLiteral("BRINKA_DATA_DIR"), dataDir());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.insert(QStringLiteral("QT_QUICK_BACKEND"), QStringLiteral("software"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir());
        process.setProcessEnvironment(env);
        process.setWorkingDirectory(workDir());
        process.start(m_binary, arguments);
    }

    ~AppRun() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(5000);
        }
    }

    QProcess process;

private:
    QString m_binary;
    const AppRun* m_sharesWith;
    QTemporaryDir m_dir;
};
