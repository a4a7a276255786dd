#include "modules/transfer/data/bookmark_file.h"

#include "modules/capture/extraction/html_entities.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QStringDecoder>
#include <QUrl>
#include <cctype>
#include <memory>
#include <stdexcept>
#include <vector>

namespace brinka {

qsizetype BookmarkFolder::linkCount() const {
    qsizetype count = links.size();
    for (const auto& folder : folders)
        count += folder.linkCount();
    return count;
}

qsizetype BookmarkFolder::folderCount() const {
    qsizetype count = folders.size();
    for (const auto& folder : folders)
        count += folder.folderCount();
    return count;
}

namespace bookmark_file {

namespace {

// A tag as read: its lower-case name, whether it closes, its attributes
// (lower-case names, values as written, entities not yet decoded).
struct Tag {
    QString name;
    bool closing = false;
    QHash<QString, QString> attributes;
};

bool isSpace(QChar c) {
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') ||
           c == QLatin1Char('\r') || c == QLatin1Char('\f');
}

// Reads the tag that starts at text[pos] ('<'). Returns the position after
// it, or -1 when the text ends inside it.
qsizetype readTag(const QString& text, qsizetype pos, Tag& tag) {
    const qsizetype size = text.size();
    qsizetype i = pos + 1;
    if (text.mid(i, 3) == QLatin1String("!--")) {
        const qsizetype end = text.indexOf(QLatin1String("-->"), i + 3);
        tag.name = QStringLiteral("!--");
        return end < 0 ? -1 : end + 3;
    }
    if (i < size && text.at(i) == QLatin1Char('/')) {
        tag.closing = true;
        ++i;
    }
    const qsizetype nameStart = i;
    while (i < size && !isSpace(text.at(i)) && text.at(i) != QLatin1Char('>') &&
           text.at(i) != QLatin1Char('/'))
        ++i;
    tag.name = text.mid(nameStart, i - nameStart).toLower();
    while (i < size) {
        while (i < size && (isSpace(text.at(i)) || text.at(i) == QLatin1Char('/')))
            ++i;
        if (i >= size)
            return -1;
        if (text.at(i) == QLatin1Char('>'))
            return i + 1;
        const qsizetype attributeStart = i;
        while (i < size && !isSpace(text.at(i)) && text.at(i) != QLatin1Char('=') &&
               text.at(i) != QLatin1Char('>'))
            ++i;
        const QString name = text.mid(attributeStart, i - attributeStart).toLower();
        while (i < size && isSpace(text.at(i)))
            ++i;
        QString value;
        if (i < size && text.at(i) == QLatin1Char('=')) {
            ++i;
            while (i < size && isSpace(text.at(i)))
                ++i;
            if (i < size && (text.at(i) == QLatin1Char('"') || text.at(i) == QLatin1Char('\''))) {
                const QChar quote = text.at(i);
                const qsizetype end = text.indexOf(quote, i + 1);
                if (end < 0)
                    return -1;
                value = text.mid(i + 1, end - i - 1);
                i = end + 1;
            } else {
                const qsizetype valueStart = i;
                while (i < size && !isSpace(text.at(i)) && text.at(i) != QLatin1Char('>'))
                    ++i;
                value = text.mid(valueStart, i - valueStart);
            }
        }
        if (!name.isEmpty() && !tag.attributes.contains(name))
            tag.attributes.insert(name, value);
    }
    return -1;
}

// A folder while the file is read; pointers stay valid as siblings are added.
struct Builder {
    QString name;
    int depth = 0; // the root's folders are 1 deep
    std::vector<std::unique_ptr<Builder>> folders;
    QList<BookmarkLink> links;

    Builder* addFolder(QString folderName) {
        folders.push_back(std::make_unique<Builder>());
        folders.back()->name = std::move(folderName);
        folders.back()->depth = depth + 1;
        return folders.back().get();
    }
    [[nodiscard]] BookmarkFolder build() const {
        BookmarkFolder folder;
        folder.name = name;
        folder.links = links;
        for (const auto& child : folders)
            folder.folders.append(child->build());
        return folder;
    }
};

// Tags that end the text of an unclosed <A> or <H3> (files in the wild leave
// them open).
bool isStructural(const QString& name) {
    static const QStringList kNames{
        QStringLiteral("a"),  QStringLiteral("dt"), QStringLiteral("dd"), QStringLiteral("dl"),
        QStringLiteral("h3"), QStringLiteral("li"), QStringLiteral("ul"), QStringLiteral("hr")};
    return kNames.contains(name);
}

// The text from `pos` up to the closing tag `</name` (consumed) or up to the
// next tag that cannot be inside it (left for the caller), entities decoded
// and inner markup dropped.
QString textUntilClose(const QString& text, qsizetype& pos, QLatin1StringView name) {
    const qsizetype size = text.size();
    qsizetype stop = size;
    qsizetype next = size;
    for (qsizetype lt = text.indexOf(QLatin1Char('<'), pos); lt >= 0;
         lt = text.indexOf(QLatin1Char('<'), lt + 1)) {
        qsizetype i = lt + 1;
        const bool closing = i < size && text.at(i) == QLatin1Char('/');
        if (closing)
            ++i;
        const qsizetype nameStart = i;
        while (i < size && text.at(i).isLetterOrNumber())
            ++i;
        const QString tagName = text.mid(nameStart, i - nameStart).toLower();
        if (closing && tagName == name) {
            stop = lt;
            const qsizetype gt = text.indexOf(QLatin1Char('>'), i);
            next = gt < 0 ? size : gt + 1;
            break;
        }
        if (isStructural(tagName)) {
            stop = lt;
            next = lt;
            break;
        }
    }
    const QString inner = text.mid(pos, stop - pos);
    pos = next;
    // Markup inside a title (rare) is dropped, not kept as text.
    QString plain;
    plain.reserve(inner.size());
    bool inTag = false;
    for (const QChar c : inner) {
        if (c == QLatin1Char('<'))
            inTag = true;
        else if (c == QLatin1Char('>'))
            inTag = false;
        else if (!inTag)
            plain.append(c);
    }
    return decodeEntities(plain).simplified();
}

QStringList tagsFrom(const QString& text) {
    QStringList tags;
    QSet<QString> seen;
    for (const auto& part : decodeEntities(text).split(QLatin1Char(','))) {
        const QString tag = part.trimmed();
        if (!tag.isEmpty() && !seen.contains(tag)) {
            seen.insert(tag);
            tags.append(tag);
        }
    }
    return tags;
}

QString charsetOf(const QByteArray& bytes) {
    const QByteArray head = bytes.left(4096).toLower();
    const qsizetype at = head.indexOf("charset=");
    if (at < 0)
        return {};
    qsizetype i = at + 8;
    while (i < head.size() && (head.at(i) == '"' || head.at(i) == '\''))
        ++i;
    const qsizetype start = i;
    while (i < head.size() && (std::isalnum(static_cast<unsigned char>(head.at(i))) ||
                               head.at(i) == '-' || head.at(i) == '_'))
        ++i;
    return QString::fromLatin1(head.mid(start, i - start));
}

QString decode(const QByteArray& bytes) {
    const QString charset = charsetOf(bytes);
    if (!charset.isEmpty()) {
        QStringDecoder decoder(charset.toLatin1().constData());
        if (decoder.isValid())
            return decoder.decode(bytes);
    }
    QStringDecoder utf8(QStringDecoder::Utf8);
    return utf8.decode(bytes);
}

// The bytes a text takes in a stored row (as UTF-8).
qsizetype rowBytes(const QString& text) {
    qsizetype bytes = 0;
    for (const QChar c : text) {
        const char16_t unit = c.unicode();
        bytes += unit < 0x80 ? 1 : unit < 0x800 || QChar::isSurrogate(unit) ? 2 : 3;
    }
    return bytes;
}

qsizetype rowBytes(const std::optional<QString>& text) {
    return text ? rowBytes(*text) : 0;
}

qsizetype rowBytes(const QStringList& texts) {
    qsizetype bytes = 0;
    for (const auto& text : texts)
        bytes += rowBytes(text) + 3;
    return bytes;
}

// The limits every link and folder name keeps to, whichever format it came
// in: control characters dropped, long texts cut, links too large to store
// left out, each change counted in `file`.
class Settle {
public:
    explicit Settle(BookmarkFile& file) : m_file(file) {}

    void folder(BookmarkFolder& folder) {
        bool dropped = false;
        folder.name = text(folder.name, kMaxFolderNameLength, false, dropped);
        if (folder.icon)
            folder.icon = withoutControls(*folder.icon, false, &dropped);
        m_file.cleaned += dropped ? 1 : 0;
        QList<BookmarkLink> kept;
        kept.reserve(folder.links.size());
        for (auto& link : folder.links) {
            if (this->link(link))
                kept.append(std::move(link));
            else
                ++m_file.tooLarge;
        }
        folder.links = std::move(kept);
        for (auto& child : folder.folders)
            this->folder(child);
    }

private:
    // Whether the link, once settled, is small enough to keep.
    bool link(BookmarkLink& link) {
        bool dropped = false;
        link.title = text(link.title, kMaxTitleLength, false, dropped);
        if (link.description)
            link.description = text(*link.description, kMaxDescriptionLength, true, dropped);
        for (std::optional<QString>* field :
             {&link.platform, &link.contentType, &link.color, &link.thumbnailUrl}) {
            if (*field)
                **field = withoutControls(**field, false, &dropped);
        }
        for (QStringList* list : {&link.tags, &link.relatedLinks}) {
            for (auto& entry : *list)
                entry = withoutControls(entry, false, &dropped);
        }
        m_file.cleaned += dropped ? 1 : 0;
        const qsizetype bytes =
            rowBytes(link.url) + rowBytes(link.title) + rowBytes(link.description) +
            rowBytes(link.tags) + rowBytes(link.relatedLinks) + rowBytes(link.thumbnailUrl) +
            rowBytes(link.platform) + rowBytes(link.contentType) + rowBytes(link.color);
        return bytes <= kMaxLinkBytes;
    }

    QString text(const QString& value, qsizetype limit, bool keepLines, bool& dropped) {
        QString clean = withoutControls(value, keepLines, &dropped);
        if (clean.size() > limit) {
            clean = cutAtWord(clean, limit);
            ++m_file.shortened;
        }
        return clean;
    }

    BookmarkFile& m_file;
};

bool isAsciiLetter(QChar c) {
    return (c >= QLatin1Char('a') && c <= QLatin1Char('z')) ||
           (c >= QLatin1Char('A') && c <= QLatin1Char('Z'));
}

} // namespace

QString withoutControls(const QString& text, bool keepLines, bool* dropped) {
    const auto isControl = [](char16_t c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); };
    bool any = false;
    for (const QChar c : text) {
        if (isControl(c.unicode()) || c.isSurrogate()) {
            any = true;
            break;
        }
    }
    if (!any)
        return text;
    QString out;
    out.reserve(text.size());
    const qsizetype size = text.size();
    for (qsizetype i = 0; i < size; ++i) {
        const char16_t c = text.at(i).unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < size &&
            QChar::isLowSurrogate(text.at(i + 1).unicode())) {
            out.append(text.at(i));
            out.append(text.at(++i));
        } else if (c == '\t' || c == '\n' || c == '\r') {
            // White space of the text, not a stray byte: a line break stays
            // one where lines are kept, else it parts words as a space does.
            if (!keepLines)
                out.append(QLatin1Char(' '));
            else if (c == '\t')
                out.append(QLatin1Char('\t'));
            else if (c == '\n' || i + 1 >= size || text.at(i + 1) != QLatin1Char('\n'))
                out.append(QLatin1Char('\n'));
        } else if (isControl(c) || QChar::isSurrogate(c)) {
            if (dropped)
                *dropped = true;
        } else {
            out.append(text.at(i));
        }
    }
    return out;
}

QString cutAtWord(const QString& text, qsizetype limit) {
    if (text.size() <= limit)
        return text;
    qsizetype cut = qMax<qsizetype>(limit - 1, 0); // room for the ellipsis
    if (cut > 0 && text.at(cut - 1).isHighSurrogate())
        --cut;
    for (qsizetype at = cut; at > 0 && at >= cut - limit / 5; --at) {
        if (text.at(at).isSpace()) {
            cut = at;
            break;
        }
    }
    return QStringView(text).first(cut).trimmed().toString() + QChar(0x2026);
}

std::optional<QString> webAddress(const QString& href) {
    // As a browser reads an address: spaces and C0 controls at its ends
    // dropped, tabs and line breaks inside it dropped.
    qsizetype start = 0;
    qsizetype end = href.size();
    while (start < end && href.at(start).unicode() <= 0x20)
        ++start;
    while (end > start && href.at(end - 1).unicode() <= 0x20)
        --end;
    QString address;
    address.reserve(end - start);
    for (qsizetype i = start; i < end; ++i) {
        const QChar c = href.at(i);
        if (c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r'))
            continue;
        // Any other control character: not an address anyone wrote.
        if (c.unicode() < 0x20 || (c.unicode() >= 0x7F && c.unicode() <= 0x9F))
            return std::nullopt;
        address.append(c);
    }
    const qsizetype colon = address.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return std::nullopt;
    for (qsizetype i = 0; i < colon; ++i) {
        if (!isAsciiLetter(address.at(i)))
            return std::nullopt;
    }
    const QString scheme = address.first(colon).toLower();
    if (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
        return std::nullopt;
    const QUrl url(address);
    if (!url.isValid() || url.host().isEmpty())
        return std::nullopt;
    return address;
}

QString decodeEntities(const QString& text) {
    return html_entities::decode(text);
}

std::optional<QDateTime> dateFromAttribute(const QString& text) {
    bool ok = false;
    const qint64 value = text.trimmed().toLongLong(&ok);
    if (!ok || value <= 0)
        return std::nullopt;
    // Seconds reach 1e11 only in the year 5138; milliseconds reach 1e14 in 5138.
    // (Seconds are multiplied only below 1e11, so no value overflows.)
    qint64 msecs = value / 1000;
    if (value < 100'000'000'000LL)
        msecs = value * 1000;
    else if (value < 100'000'000'000'000LL)
        msecs = value;
    const QDateTime date = QDateTime::fromMSecsSinceEpoch(msecs, Qt::UTC);
    if (!date.isValid())
        return std::nullopt;
    return date;
}

bool isSkippedScheme(const QString& url) {
    return !webAddress(url).has_value();
}

namespace {

// The address a link of the file is kept under, into `url`; false (and
// counted) when the link is left out.
bool read(const QString& href, QString& url, BookmarkFile& file) {
    std::optional<QString> address = webAddress(href);
    if (!address) {
        ++file.skipped;
        return false;
    }
    if (address->size() > kMaxUrlLength) {
        ++file.tooLarge;
        return false;
    }
    url = std::move(*address);
    return true;
}

} // namespace

BookmarkFile parseHtml(const QByteArray& bytes) {
    const QString text = decode(bytes);
    Builder root;
    std::vector<Builder*> open{&root}; // one entry per <DL> still open
    Builder* pendingFolder = nullptr;  // an <H3> whose <DL> may follow
    BookmarkLink* lastLink = nullptr;  // where a <DD> description goes
    BookmarkFile file;

    qsizetype pos = 0;
    const qsizetype size = text.size();
    while (pos < size) {
        const qsizetype lt = text.indexOf(QLatin1Char('<'), pos);
        if (lt < 0)
            break;
        Tag tag;
        const qsizetype after = readTag(text, lt, tag);
        if (after < 0)
            break;
        pos = after;
        Builder* current = open.back();
        if (tag.name == QLatin1String("dl")) {
            if (tag.closing) {
                if (open.size() > 1)
                    open.pop_back();
            } else {
                open.push_back(pendingFolder ? pendingFolder : current);
            }
            pendingFolder = nullptr;
            lastLink = nullptr;
        } else if (tag.name == QLatin1String("h3") && !tag.closing) {
            QString name = textUntilClose(text, pos, QLatin1String("h3"));
            if (current->depth >= kMaxDepth) {
                pendingFolder = nullptr; // its <DL> reads into `current`
                ++file.flattened;
            } else {
                pendingFolder = current->addFolder(std::move(name));
            }
            lastLink = nullptr;
        } else if (tag.name == QLatin1String("a") && !tag.closing) {
            pendingFolder = nullptr;
            lastLink = nullptr;
            BookmarkLink link;
            const QString href = decodeEntities(tag.attributes.value(QStringLiteral("href")));
            link.title = textUntilClose(text, pos, QLatin1String("a"));
            if (href.trimmed().isEmpty())
                continue;
            if (!read(href, link.url, file))
                continue;
            link.addedAt = dateFromAttribute(tag.attributes.value(
                QStringLiteral("add_date"), tag.attributes.value(QStringLiteral("time_added"))));
            link.modifiedAt =
                dateFromAttribute(tag.attributes.value(QStringLiteral("last_modified")));
            link.tags = tagsFrom(tag.attributes.value(QStringLiteral("tags")));
            current->links.append(std::move(link));
            lastLink = &current->links.last();
        } else if (tag.name == QLatin1String("dd") && !tag.closing && lastLink) {
            const qsizetype next = text.indexOf(QLatin1Char('<'), pos);
            const QString description =
                decodeEntities(text.mid(pos, (next < 0 ? size : next) - pos)).trimmed();
            if (!description.isEmpty())
                lastLink->description = description;
            lastLink = nullptr;
        }
    }
    file.root = root.build();
    Settle(file).folder(file.root);
    return file;
}

namespace {

QJsonValue optionalText(const std::optional<QString>& value) {
    return value ? QJsonValue(*value) : QJsonValue(QJsonValue::Null);
}

QJsonValue optionalDate(const std::optional<QDateTime>& value) {
    return value ? QJsonValue(value->toUTC().toString(Qt::ISODateWithMs))
                 : QJsonValue(QJsonValue::Null);
}

std::optional<QString> textOf(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? std::optional(value.toString()) : std::nullopt;
}

std::optional<QDateTime> dateOf(const QJsonObject& object, const char* key) {
    const auto text = textOf(object, key);
    if (!text)
        return std::nullopt;
    const QDateTime date = QDateTime::fromString(*text, Qt::ISODateWithMs);
    return date.isValid() ? std::optional(date.toUTC()) : std::nullopt;
}

QStringList listOf(const QJsonObject& object, const char* key) {
    QStringList list;
    for (const auto& value : object.value(QLatin1String(key)).toArray()) {
        if (value.isString())
            list.append(value.toString());
    }
    return list;
}

const QString kCopyKey = QStringLiteral("readable_copy");

QJsonObject folderJson(const BookmarkFolder& folder) {
    QJsonArray folders;
    for (const auto& child : folder.folders)
        folders.append(folderJson(child));
    QJsonArray links;
    for (const auto& link : folder.links) {
        links.append(QJsonObject{
            {QStringLiteral("url"), link.url},
            {QStringLiteral("title"), link.title},
            {QStringLiteral("description"), optionalText(link.description)},
            {QStringLiteral("tags"), QJsonArray::fromStringList(link.tags)},
            {QStringLiteral("added_at"), optionalDate(link.addedAt)},
            {QStringLiteral("modified_at"), optionalDate(link.modifiedAt)},
            {QStringLiteral("platform"), optionalText(link.platform)},
            {QStringLiteral("content_type"), optionalText(link.contentType)},
            {QStringLiteral("color"), optionalText(link.color)},
            {QStringLiteral("thumbnail_url"), optionalText(link.thumbnailUrl)},
            {QStringLiteral("related_links"), QJsonArray::fromStringList(link.relatedLinks)},
            {QStringLiteral("pinned"), link.pinned},
        });
        if (link.copy) {
            QJsonObject copy = item_content_json::toRow(*link.copy);
            copy.remove(QStringLiteral("item_id"));
            copy.remove(QStringLiteral("updated_at"));
            QJsonObject written = links.last().toObject();
            written.insert(kCopyKey, copy);
            links.replace(links.size() - 1, written);
        }
    }
    return QJsonObject{{QStringLiteral("name"), folder.name},
                       {QStringLiteral("icon"), optionalText(folder.icon)},
                       {QStringLiteral("pinned"), folder.pinned},
                       {QStringLiteral("folders"), folders},
                       {QStringLiteral("links"), links}};
}

BookmarkFolder folderFrom(const QJsonObject& object, int depth, BookmarkFile& file) {
    BookmarkFolder folder;
    folder.name = object.value(QStringLiteral("name")).toString();
    folder.icon = textOf(object, "icon");
    folder.pinned = object.value(QStringLiteral("pinned")).toBool();
    for (const auto& value : object.value(QStringLiteral("links")).toArray()) {
        const QJsonObject row = value.toObject();
        BookmarkLink link;
        const QString href = row.value(QStringLiteral("url")).toString();
        if (href.trimmed().isEmpty() || !read(href, link.url, file))
            continue;
        link.title = row.value(QStringLiteral("title")).toString();
        link.description = textOf(row, "description");
        link.tags = listOf(row, "tags");
        link.addedAt = dateOf(row, "added_at");
        link.modifiedAt = dateOf(row, "modified_at");
        link.platform = textOf(row, "platform");
        link.contentType = textOf(row, "content_type");
        link.color = textOf(row, "color");
        link.thumbnailUrl = textOf(row, "thumbnail_url");
        link.relatedLinks = listOf(row, "related_links");
        link.pinned = row.value(QStringLiteral("pinned")).toBool();
        // A copy that does not read (damaged, or not one) is left out; the
        // link is kept.
        if (const QJsonValue copy = row.value(kCopyKey); copy.isObject()) {
            QJsonObject named = copy.toObject();
            named.insert(QStringLiteral("item_id"), QStringLiteral("0"));
            link.copy = item_content_json::fromRow(named);
            if (link.copy) {
                link.copy->itemId.clear();
                link.copy->updatedAt.clear();
            } else {
                ++file.cleaned;
            }
        }
        folder.links.append(std::move(link));
    }
    for (const auto& value : object.value(QStringLiteral("folders")).toArray()) {
        BookmarkFolder child = folderFrom(value.toObject(), depth + 1, file);
        if (depth + 1 <= kMaxDepth) {
            folder.folders.append(std::move(child));
        } else {
            // Too deep: the links stay, in this folder (the child's own
            // sub-folders were read into it the same way).
            folder.links.append(child.links);
            ++file.flattened;
        }
    }
    return folder;
}

void writeFolderHtml(const BookmarkFolder& folder, int depth, QByteArray& out);

QByteArray escaped(const QString& text) {
    return text.toHtmlEscaped().toUtf8();
}

QByteArray seconds(const std::optional<QDateTime>& date) {
    return QByteArray::number(date ? date->toSecsSinceEpoch() : 0);
}

void writeFolderHtml(const BookmarkFolder& folder, int depth, QByteArray& out) {
    const QByteArray indent(4 * depth, ' ');
    out += indent + "<DL><p>\n";
    for (const auto& child : folder.folders) {
        out += indent + "    <DT><H3>" + escaped(child.name) + "</H3>\n";
        writeFolderHtml(child, depth + 1, out);
    }
    for (const auto& link : folder.links) {
        out += indent + "    <DT><A HREF=\"" + escaped(link.url) + '"';
        if (link.addedAt)
            out += " ADD_DATE=\"" + seconds(link.addedAt) + '"';
        if (link.modifiedAt)
            out += " LAST_MODIFIED=\"" + seconds(link.modifiedAt) + '"';
        if (!link.tags.isEmpty())
            out += " TAGS=\"" + escaped(link.tags.join(QLatin1Char(','))) + '"';
        out += '>' + escaped(link.title) + "</A>\n";
        if (link.description && !link.description->isEmpty())
            out += indent + "    <DD>" + escaped(*link.description) + '\n';
    }
    out += indent + "</DL><p>\n";
}

const QString kJsonFormat = QStringLiteral("brinka-bookmarks");

} // namespace

BookmarkFile parseJson(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError)
        throw std::invalid_argument("not valid JSON: " + error.errorString().toStdString());
    const QJsonObject top = document.object();
    if (top.value(QStringLiteral("format")).toString() != kJsonFormat)
        throw std::invalid_argument("not a Brinka bookmark export");
    BookmarkFile file;
    file.root = folderFrom(top.value(QStringLiteral("root")).toObject(), 0, file);
    Settle(file).folder(file.root);
    return file;
}

BookmarkFile parse(const QByteArray& bytes) {
    for (const char c : bytes) {
        if (c == ' ' || c == '\t' || c == '\n' || c == '\r')
            continue;
        return c == '{' ? parseJson(bytes) : parseHtml(bytes);
    }
    return {};
}

QByteArray writeHtml(const BookmarkFolder& root) {
    QByteArray out = "<!DOCTYPE NETSCAPE-Bookmark-file-1>\n"
                     "<!-- This is an automatically generated file.\n"
                     "     It will be read and overwritten.\n"
                     "     DO NOT EDIT! -->\n"
                     "<META HTTP-EQUIV=\"Content-Type\" CONTENT=\"text/html; charset=UTF-8\">\n"
                     "<TITLE>Bookmarks</TITLE>\n"
                     "<H1>Bookmarks</H1>\n";
    writeFolderHtml(root, 0, out);
    return out;
}

QByteArray writeJson(const BookmarkFolder& root) {
    const QJsonObject top{{QStringLiteral("format"), kJsonFormat},
                          {QStringLiteral("version"), 1},
                          {QStringLiteral("root"), folderJson(root)}};
    return QJsonDocument(top).toJson(QJsonDocument::Indented);
}

} // namespace bookmark_file

} // namespace brinka
