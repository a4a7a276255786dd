/*
 * Turns bytes from standard input into length-prefixed JSON messages, checks each one and writes
 * one answer per message to standard output. A reader thread hands its chunks to Host's own
 * thread, where FrameReader cuts them into frames and drain() parses each, awaits the handler and
 * writes the encoded answer. The frame queue and the busy flag belong to that thread alone, so
 * they need no lock, but its event loop must run. Frames are handled strictly one after another,
 * so answers leave in the order the messages came. A bad message gets an error answer and reading
 * goes on.
 */
#include "native_host.h"

#include <QFileInfo>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QRegularExpression>
#include <QThread>
#include <QUrl>
#include <cstdio>
#include <cstring>

#ifdef Q_OS_WIN
#include <fcntl.h>
#include <io.h>
#else
#include <cerrno>
#include <unistd.h>
#endif

namespace brinka::native_host {

namespace {

constexpr int kHeaderBytes = 4;

// The caller must hold at least kHeaderBytes bytes. memcpy is used because the buffer gives no
// alignment promise for a quint32.
quint32 lengthOf(const char* header) {
    quint32 length = 0;
    std::memcpy(&length, header, kHeaderBytes); // the machine's own byte order
    return length;
}

// For messages only: 12582912 bytes give "12.0".
QString sizeInMiB(qint64 bytes) {
    return QString::number(double(bytes) / (1024.0 * 1024.0), 'f', 1);
}

// A text field: absent is empty; anything but a string, or longer than
// `maxChars`, is refused.
std::expected<QString, QString> textField(const QJsonObject& message, const char* name,
                                          qsizetype maxChars) {
    // A missing name gives Undefined and an explicit null gives Null; both count as absent, so the
    // caller decides whether the field is required.
    const QJsonValue value = message.value(QLatin1String(name));
    if (value.isUndefined() || value.isNull())
        return QString();
    if (!value.isString())
        return std::unexpected(QStringLiteral("\"%1\" must be a text").arg(QLatin1String(name)));
    QString text = value.toString();
    // Counted in UTF-16 units and before the caller trims, so surrounding spaces use up the limit
    // too. The reason carries no full stop, because parseRequest's refuse adds it.
    if (text.size() > maxChars)
        return std::unexpected(QStringLiteral("\"%1\" is longer than %2 characters")
                                   .arg(QLatin1String(name))
                                   .arg(maxChars));
    return text;
}

// A web address with a host: the only kind a message may name.
std::expected<QString, QString> webAddress(const QJsonObject& message) {
    auto text = textField(message, "url", kMaxUrlChars);
    if (!text)
        return text;
    const QString trimmed = text->trimmed();
    if (trimmed.isEmpty())
        return std::unexpected(QStringLiteral("\"url\" is missing"));
    // StrictMode makes an address with illegal characters invalid instead of quietly repairing it.
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::unexpected(QStringLiteral("only http and https addresses can be saved"));
    if (!url.isValid() || url.host().isEmpty())
        return std::unexpected(QStringLiteral("\"url\" is not a valid web address"));
    // The trimmed text goes on as it was sent, not as QUrl would rewrite it.
    return trimmed;
}

} // namespace

void FrameReader::feed(QByteArrayView bytes) {
    // The rest of an oversized message goes first. With 100 bytes left to skip, a chunk of 150
    // loses its first 100 and the last 50 are buffered as the start of the next header. Buffering
    // before skipping would make the middle of a page look like a length.
    if (m_skipping > 0) {
        const qint64 dropped = std::min<qint64>(m_skipping, bytes.size());
        m_skipping -= dropped;
        bytes = bytes.sliced(dropped);
    }
    m_buffer.append(bytes);
}

// Call it until it returns nothing, since one chunk may complete several messages. While bytes are
// still being skipped there is no header to read.
std::optional<Frame> FrameReader::next() {
    if (m_skipping > 0 || m_buffer.size() < kHeaderBytes)
        return std::nullopt;
    // Held in 64 bits so that adding the header size to a length near the quint32 limit cannot
    // overflow.
    const qint64 length = lengthOf(m_buffer.constData());
    if (length > m_max) {
        // Its bytes are dropped as they come, so the next message is read
        // from its own start.
        const qint64 held = std::min<qint64>(m_buffer.size() - kHeaderBytes, length);
        // With a length of 13000000 and 65536 bytes buffered, 65532 are held and 12934468 remain
        // to skip. If the whole body is already here, nothing remains and whatever follows it
        // stays in the buffer.
        m_skipping = length - held;
        m_buffer.remove(0, kHeaderBytes + held);
        return Frame{{},
                     QStringLiteral("The message is too large (%1 MiB; at most %2 MiB).")
                         .arg(sizeInMiB(length), sizeInMiB(m_max))};
    }
    // The header stays in the buffer until the body is complete, so the length is read again on
    // the next call.
    if (m_buffer.size() < kHeaderBytes + length)
        return std::nullopt;
    // A length of zero gives an empty payload, which parseRequest then refuses as invalid JSON.
    Frame frame{m_buffer.mid(kHeaderBytes, length), {}};
    m_buffer.remove(0, kHeaderBytes + length);
    return frame;
}

QByteArray encode(const QJsonObject& message) {
    const QByteArray body = QJsonDocument(message).toJson(QJsonDocument::Compact);
    // The length counts the UTF-8 bytes of the body, not characters: {"a":1} gives a length of 7
    // and a frame of 11 bytes.
    const quint32 length = quint32(body.size());
    QByteArray frame(kHeaderBytes, Qt::Uninitialized);
    std::memcpy(frame.data(), &length, kHeaderBytes);
    return frame + body;
}

QJsonObject errorAnswer(const QJsonValue& id, const QString& message) {
    QJsonObject answer{{QStringLiteral("outcome"), QStringLiteral("error")},
                       {QStringLiteral("error"), message}};
    // Undefined means the sender gave no id or it is not known here; the key is then left out.
    // Handlers pass Undefined and leave it to drain() to add the id.
    if (!id.isUndefined())
        answer.insert(QStringLiteral("id"), id);
    return answer;
}

// Checks run in order and the first failure ends them, so the caller gets either a fully checked
// request or one reason. Fields a kind does not use are not looked at.
std::expected<Request, QString> parseRequest(QByteArrayView payload) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(payload.toByteArray(), &error);
    if (error.error != QJsonParseError::NoError)
        return std::unexpected(
            QStringLiteral("The message is not valid JSON: %1.").arg(error.errorString()));
    if (!document.isObject())
        return std::unexpected(QStringLiteral("The message is not a JSON object."));
    const QJsonObject message = document.object();
    Request request;
    request.id = message.value(QLatin1String("id"));
    // An absent id is allowed, but an explicit null is refused, unlike the optional fields further
    // down.
    if (!request.id.isUndefined() && !request.id.isString() && !request.id.isDouble())
        return std::unexpected(QStringLiteral("\"id\" must be a text or a number."));
    if (request.id.isString() && request.id.toString().size() > 100)
        return std::unexpected(QStringLiteral("\"id\" is longer than 100 characters."));

    // A kind that is not a string reads as empty and is reported below as missing.
    const QString kind = message.value(QLatin1String("kind")).toString();
    // Wraps a bare reason into a sentence, so reasons passed here have no prefix and no full stop.
    const auto refuse = [](const QString& why) {
        return std::unexpected(QStringLiteral("Not saved: %1.").arg(why));
    };
    if (kind == QLatin1String("collections")) {
        request.kind = Kind::Collections;
        return request;
    }
    if (kind == QLatin1String("flush")) {
        request.kind = Kind::Flush;
        return request;
    }
    if (kind == QLatin1String("open")) {
        request.kind = Kind::Open;
        const auto itemId = textField(message, "item", 64);
        // An absent item reads as empty and is refused here. Allowing just ASCII letters, digits
        // and hyphens keeps characters with a meaning in an address out of the location built from
        // the id.
        if (!itemId || itemId->isEmpty() ||
            itemId->contains(QRegularExpression(QStringLiteral("[^0-9A-Za-z-]"))))
            return std::unexpected(QStringLiteral("\"item\" must be an item's id."));
        request.itemId = *itemId;
        return request;
    }
    if (kind != QLatin1String("save"))
        return std::unexpected(
            kind.isEmpty() ? QStringLiteral("The message names no \"kind\".")
                           : QStringLiteral("Unknown kind \"%1\": this host saves pages "
                                            "(save), lists collections (collections), sends "
                                            "waiting changes (flush) and opens items (open).")
                                 .arg(kind.left(40)));
    request.kind = Kind::Save;

    const auto url = webAddress(message);
    if (!url)
        return refuse(url.error());
    request.url = *url;
    const auto title = textField(message, "title", kMaxTitleChars);
    if (!title)
        return refuse(title.error());
    // Runs of whitespace, line breaks included, become single spaces; the selection below is just
    // trimmed, so its inner line breaks survive.
    request.title = title->simplified();
    const auto selection = textField(message, "selection", kMaxSelectionChars);
    if (!selection)
        return refuse(selection.error());
    request.selection = selection->trimmed();
    const QJsonValue html = message.value(QLatin1String("html"));
    if (!html.isUndefined() && !html.isNull()) {
        if (!html.isString())
            return refuse(QStringLiteral("\"html\" must be a text"));
        request.html = html.toString();
        // Measured in UTF-8 bytes, not in QString's units: three million Cyrillic letters are six
        // million bytes and go over the limit.
        if (request.html.toUtf8().size() > kMaxPageBytes)
            return refuse(
                QStringLiteral("the page is larger than %1 MiB").arg(sizeInMiB(kMaxPageBytes)));
    }
    const QJsonValue collection = message.value(QLatin1String("collection"));
    if (!collection.isUndefined() && !collection.isNull()) {
        // JSON numbers are doubles, exact for whole numbers up to 2^53, about 9.007e15, so the cap
        // stays below that. The round trip through qint64 refuses fractions: 2.5 becomes 2 and no
        // longer matches. The range is tested first, so the cast cannot overflow.
        const double number = collection.toDouble(-1);
        if (!collection.isDouble() || number < 1 || number > 9.0e15 ||
            number != double(qint64(number)))
            return refuse(QStringLiteral("\"collection\" must be a collection's id"));
        request.collectionId = qint64(number);
    }
    const QJsonValue tags = message.value(QLatin1String("tags"));
    if (!tags.isUndefined() && !tags.isNull()) {
        // The limit counts the entries as sent, before blanks and repeats are dropped.
        if (!tags.isArray() || tags.toArray().size() > kMaxTags)
            return refuse(
                QStringLiteral("\"tags\" must be a list of at most %1 texts").arg(kMaxTags));
        for (const QJsonValue& tag : tags.toArray()) {
            const QString text = tag.toString().simplified();
            if (!tag.isString() || text.size() > kMaxTagChars)
                return refuse(QStringLiteral("each tag must be a text of at most %1 characters")
                                  .arg(kMaxTagChars));
            // Blank tags and exact repeats are dropped without an error: " a  b ", "a b" and ""
            // leave one tag, "a b". Case still counts here.
            if (!text.isEmpty() && !request.tags.contains(text))
                request.tags.append(text);
        }
    }
    const QJsonValue force = message.value(QLatin1String("force"));
    if (!force.isUndefined() && !force.isBool())
        return refuse(QStringLiteral("\"force\" must be true or false"));
    request.force = force.toBool();
    return request;
}

bool calledByOurExtension(const QStringList& arguments) {
    const QString chromium =
        QStringLiteral("chrome-extension://%1/").arg(QLatin1String(kChromiumExtensionId));
    // Compared whole and at any position, since the browsers pass different arguments; a mere
    // prefix or a longer origin does not match.
    for (const QString& argument : arguments) {
        if (argument == chromium || argument == QLatin1String(kFirefoxExtensionId))
            return true;
    }
    return false;
}

Host::Host(Handler handler, QObject* parent) : QObject(parent), m_handler(std::move(handler)) {}

void Host::start() {
#ifdef Q_OS_WIN
    // In text mode Windows would turn line feeds into two bytes on output and alter the input
    // likewise, so the lengths would no longer fit the bodies.
    _setmode(_fileno(stdin), _O_BINARY);
    _setmode(_fileno(stdout), _O_BINARY);
#endif
    // Blocking reads on a thread of their own; what they bring is handed to
    // this object's thread in order.
    QThread* reader = QThread::create([this] {
        // read(), not fread(): a browser waits for the answer with the pipe
        // still open, so what has arrived is taken as it is.
        char chunk[64 * 1024];
        for (;;) {
#ifdef Q_OS_WIN
            const int got = _read(_fileno(stdin), chunk, unsigned(sizeof chunk));
#else
            const ssize_t got = ::read(STDIN_FILENO, chunk, sizeof chunk);
            if (got < 0 && errno == EINTR)
                continue;
#endif
            // Zero is the end of the input; any other read error ends it in the same way.
            if (got <= 0)
                break;
            // A copy, because the next read overwrites chunk before the queued call may have run.
            QByteArray bytes(chunk, qsizetype(got));
            QMetaObject::invokeMethod(
                this, [this, bytes] { received(bytes); }, Qt::QueuedConnection);
        }
        // Queued behind the chunks already posted, so ended() runs after the last received().
        QMetaObject::invokeMethod(
            this, [this] { ended(); }, Qt::QueuedConnection);
    });
    reader->setParent(this);
    reader->start();
}

void Host::received(const QByteArray& bytes) {
    m_reader.feed(bytes);
    while (auto frame = m_reader.next())
        m_frames.push_back(std::move(*frame));
    drain();
}

void Host::ended() {
    m_ended = true;
    // Queued as a frame of its own, so the complaint is written after the answers to the complete
    // messages before it.
    if (m_reader.midMessage())
        m_frames.push_back(Frame{{}, QStringLiteral("The input ended inside a message.")});
    drain();
}

// Both received() and ended() call this, also while an earlier run is suspended in the handler.
// The later call returns at once and the running loop picks up what was queued, so two answers
// never mix on the output.
QCoro::Task<void> Host::drain() {
    if (m_busy)
        co_return;
    m_busy = true;
    while (!m_frames.empty()) {
        Frame frame = std::move(m_frames.front());
        m_frames.pop_front();
        QJsonObject answer;
        if (!frame.error.isEmpty()) {
            answer = errorAnswer(QJsonValue::Undefined, frame.error);
        } else {
            auto request = parseRequest(frame.payload);
            if (!request) {
                // A refused request brings no id back, so the payload is read again to find one.
                // The extension can then still pair the error, unless the JSON itself is broken.
                QJsonValue id;
                const QJsonDocument document = QJsonDocument::fromJson(frame.payload);
                if (document.isObject())
                    id = document.object().value(QLatin1String("id"));
                answer = errorAnswer(id.isString() || id.isDouble() ? id : QJsonValue::Undefined,
                                     request.error());
            } else {
                // Copied first, since the request is moved into the handler.
                const QJsonValue id = request->id;
                try {
                    answer = co_await m_handler(std::move(*request));
                } catch (const std::exception& error) {
                    // An exception becomes an answer, so one failed request does not stop the
                    // loop. Its id is added just below, as for a normal answer.
                    answer = errorAnswer(QJsonValue::Undefined, QString::fromUtf8(error.what()));
                }
                if (!id.isUndefined())
                    answer.insert(QStringLiteral("id"), id);
            }
        }
        const QByteArray bytes = encode(answer);
        std::fwrite(bytes.constData(), 1, size_t(bytes.size()), stdout);
        // A pipe is buffered, so without the flush the answer could stay here while the browser
        // waits for it.
        std::fflush(stdout);
    }
    m_busy = false;
    // Reached with the queue empty. If the input ended while the handler was working, this is
    // where the suspended run reports it.
    if (m_ended)
        emit finished();
}

} // namespace brinka::native_host
