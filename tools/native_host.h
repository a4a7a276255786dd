#pragma once

// The browser extension's side door: the browsers' native messaging
// protocol (each message a 4-byte length in the machine's byte order, then
// that many bytes of UTF-8 JSON) on standard input and output, and what a
// message may ask for. Nothing in a message is trusted: every field is
// checked, addresses are http(s) only, sizes are capped and an unknown kind
// is refused.

#include <QByteArray>
#include <QByteArrayView>
#include <QCoroTask>
#include <QJsonObject>
#include <QJsonValue>
#include <QObject>
#include <QString>
#include <QStringList>
#include <deque>
#include <expected>
#include <functional>
#include <optional>

namespace brinka::native_host {

// The page as the browser drew it; a larger one is refused, not cut.
inline constexpr qint64 kMaxPageBytes = 5 * 1024 * 1024;
// A whole message: the page, escaped as JSON, and the other fields.
inline constexpr qint64 kMaxMessageBytes = 12 * 1024 * 1024;
inline constexpr qsizetype kMaxUrlChars = 8192;
inline constexpr qsizetype kMaxTitleChars = 1000;
inline constexpr qsizetype kMaxSelectionChars = 10000;
inline constexpr qsizetype kMaxTags = 50;
inline constexpr qsizetype kMaxTagChars = 100;

// The extension's ids (browser-extension/CMakeLists.txt): Chromium's
// follows from the fixed key in its manifest, Firefox's is written there.
inline constexpr auto kChromiumExtensionId = BRINKA_CHROMIUM_EXTENSION_ID;
inline constexpr auto kFirefoxExtensionId = BRINKA_FIREFOX_EXTENSION_ID;

// One message read off the stream, or why the next one cannot be.
struct Frame {
    QByteArray payload;
    QString error; // set for a message over the size limit (its bytes are skipped)
};

// Cuts the byte stream into messages, however the reads split it.
class FrameReader {
public:
    explicit FrameReader(qint64 maxBytes = kMaxMessageBytes) : m_max(maxBytes) {}

    void feed(QByteArrayView bytes);
    // The next whole message, if one has arrived.
    [[nodiscard]] std::optional<Frame> next();
    // Bytes of a message begun and not finished (at the end of the input:
    // a cut message).
    [[nodiscard]] bool midMessage() const { return !m_buffer.isEmpty() || m_skipping > 0; }

private:
    qint64 m_max;
    QByteArray m_buffer;
    qint64 m_skipping = 0; // bytes of an oversized message still to drop
};

// A message for the browser.
[[nodiscard]] QByteArray encode(const QJsonObject& message);

enum class Kind { Save, Collections, Flush, Open };

struct Request {
    Kind kind = Kind::Save;
    QJsonValue id; // echoed in the answer so the extension can pair them
    QString url;
    QString title;
    QString selection;
    QString html; // empty: the page is fetched as for any added link
    std::optional<qint64> collectionId;
    QStringList tags;
    bool force = false; // save even when the address is in the library
    QString itemId;     // Open: the item to show
};

// The request a message makes, or the one-line reason it is refused.
[[nodiscard]] std::expected<Request, QString> parseRequest(QByteArrayView payload);

// Whether the browser started this host for our extension: Chromium passes
// the caller's origin, Firefox the manifest's path and the extension's id.
[[nodiscard]] bool calledByOurExtension(const QStringList& arguments);

// An answer saying why nothing was done.
[[nodiscard]] QJsonObject errorAnswer(const QJsonValue& id, const QString& message);

// The answer to a request, over the app's mirror and outbox (for a signed-in
// user; otherwise it says to sign in).
[[nodiscard]] QCoro::Task<QJsonObject> answerFromLibrary(Request request, bool signedIn);

// Reads messages from standard input on a thread of its own and answers
// each in turn on standard output; finished() once the input ended and
// every message has its answer.
class Host : public QObject {
    Q_OBJECT
public:
    using Handler = std::function<QCoro::Task<QJsonObject>(Request)>;
    explicit Host(Handler handler, QObject* parent = nullptr);

    void start();

signals:
    void finished();

private:
    void received(const QByteArray& bytes);
    void ended();
    QCoro::Task<void> drain();

    Handler m_handler;
    FrameReader m_reader;
    std::deque<Frame> m_frames;
    bool m_busy = false;
    bool m_ended = false;
};

} // namespace brinka::native_host
