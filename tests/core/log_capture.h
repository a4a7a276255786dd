/*
 * Installs its own Qt message handler while an instance lives and keeps each message with its
 * type, in order of arrival. The static handler finds the instance through one shared pointer, so
 * only one capture may live at a time. Storing, reading and clearing lock the same mutex, since
 * messages can come from other threads.
 */
#pragma once

// Collects every message written through qDebug/qWarning/... while it lives,
// so a test can assert the exact diagnostic lines an operation writes.

#include <QList>
#include <QMutex>
#include <QMutexLocker>
#include <QString>
#include <QStringList>
#include <QtGlobal>

class LogCapture {
public:
    struct Line {
        QtMsgType type;
        QString text;
    };

    LogCapture() {
        // Set before the handler is installed, so that the first message already finds its
        // capture.
        current() = this;
        m_previous = qInstallMessageHandler(&LogCapture::handle);
    }
    ~LogCapture() {
        // The former handler goes back before the pointer is cleared.
        qInstallMessageHandler(m_previous);
        current() = nullptr;
    }
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    [[nodiscard]] QList<Line> lines() const {
        QMutexLocker lock(&m_mutex);
        return m_lines;
    }
    // The texts of the lines of one type, in order.
    [[nodiscard]] QStringList texts(QtMsgType type) const {
        QStringList result;
        // lines() returns a copy, so the mutex is not held while filtering.
        for (const auto& line : lines()) {
            if (line.type == type)
                result.append(line.text);
        }
        return result;
    }
    [[nodiscard]] QStringList debugLines() const { return texts(QtDebugMsg); }
    [[nodiscard]] QStringList warningLines() const { return texts(QtWarningMsg); }
    void clear() {
        QMutexLocker lock(&m_mutex);
        m_lines.clear();
    }

private:
    static LogCapture*& current() {
        static LogCapture* capture = nullptr;
        return capture;
    }
    static void handle(QtMsgType type, const QMessageLogContext&, const QString& text) {
        // Messages are not passed on to the previous handler.
        if (LogCapture* capture = current()) {
            QMutexLocker lock(&capture->m_mutex);
            capture->m_lines.append({type, text});
        }
    }

    QtMessageHandler m_previous = nullptr;
    mutable QMutex m_mutex;
    QList<Line> m_lines;
};
