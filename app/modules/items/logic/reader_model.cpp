/*
 * Presents one item's stored article as a list of blocks for QML and keeps it in step with the
 * repository. A new item id, or a repository signal that concerns it, starts load(), which awaits
 * the copy, may fill in the address and title from the item, and ends in show(), where the article
 * and status are replaced. Each load() takes a new number from m_round, and one that finds a newer
 * number after an await gives up without showing its result. Direction, list markers and markup
 * are not stored but worked out in data() on each request.
 */
#include "modules/items/logic/reader_model.h"

#include "core/di/service_registry.h"
#include "core/logging/log_categories.h"
#include "core/ui/qml_registration.h"
#include "core/ui/ui_kit.h"
#include "modules/items/data/item_content_repository.h"
#include "modules/items/logic/items_cubit.h"
#include "modules/items/logic/reader_text.h"

#include <QDebug>
#include <QVariantMap>

namespace brinka {

namespace {

Qt::LayoutDirection spansDirection(const ArticleSpans& spans, Qt::LayoutDirection fallback) {
    QString text;
    // The length is checked after a span is added, so a span is never cut and the first one always
    // counts whole.
    for (const ArticleSpan& span : spans) {
        text += span.text;
        // The first strong letter decides; a few words are enough to find it.
        if (text.size() > 200)
            break;
    }
    return reader_text::direction(text, fallback);
}

bool isRtl(Qt::LayoutDirection direction) {
    return direction == Qt::RightToLeft;
}

// The marker of each list entry: "1." and on per level for an ordered list
// (a deeper level starts again), bullets otherwise.
QVariantList listEntries(const ArticleBlock& block, Qt::LayoutDirection fallback,
                         const QColor& codeColor) {
    QVariantList out;
    QList<int> counters;
    for (const ArticleItem& item : block.items) {
        // A negative level would index before the start of counters.
        const int level = std::max(0, item.level);
        // The resize both grows and cuts: going back up drops the deeper counters, so the next
        // nested list starts at 1. Levels 0, 1, 1, 0, 1 give the markers 1., 1., 2., 2., 1.
        counters.resize(level + 1, 0);
        ++counters[level];
        QString marker;
        if (block.ordered)
            marker = QString::number(counters[level]) + QLatin1Char('.');
        else
            marker = level == 0 ? QStringLiteral("\u2022") : QStringLiteral("\u25E6");
        out.append(QVariantMap{
            {QStringLiteral("level"), level},
            {QStringLiteral("marker"), marker},
            {QStringLiteral("html"), reader_text::styledText(item.content, codeColor)},
            {QStringLiteral("rtl"), isRtl(spansDirection(item.content, fallback))},
        });
    }
    return out;
}

Qt::LayoutDirection blockDirection(const ArticleBlock& block, Qt::LayoutDirection fallback) {
    switch (block.kind) {
    case ArticleBlock::Kind::Heading:
    case ArticleBlock::Kind::Paragraph:
    case ArticleBlock::Kind::Figure:
        return spansDirection(block.content, fallback);
    case ArticleBlock::Kind::List:
    case ArticleBlock::Kind::Quote:
        // The first entry decides for the whole block; listEntries() still gives each entry a
        // direction of its own.
        return block.items.isEmpty() ? fallback
                                     : spansDirection(block.items.first().content, fallback);
    case ArticleBlock::Kind::Code:
        // Code runs left to right even in a right-to-left article.
        return Qt::LeftToRight;
    case ArticleBlock::Kind::Table: {
        // All cells are joined, so an empty first cell does not settle the direction. The spaces
        // keep the words of neighbouring cells apart.
        QString text;
        for (const QStringList& row : block.rows)
            text += row.join(QLatin1Char(' ')) + QLatin1Char(' ');
        return reader_text::direction(text, fallback);
    }
    }
    return fallback;
}

QString kindName(ArticleBlock::Kind kind) {
    switch (kind) {
    case ArticleBlock::Kind::Heading: return QStringLiteral("heading");
    case ArticleBlock::Kind::Paragraph: return QStringLiteral("paragraph");
    case ArticleBlock::Kind::List: return QStringLiteral("list");
    case ArticleBlock::Kind::Quote: return QStringLiteral("quote");
    case ArticleBlock::Kind::Code: return QStringLiteral("code");
    case ArticleBlock::Kind::Figure: return QStringLiteral("figure");
    case ArticleBlock::Kind::Table: return QStringLiteral("table");
    }
    // The switch has no default, so a compiler that checks enum switches can point out a kind
    // added later; until it has a name it would show as a paragraph.
    return QStringLiteral("paragraph");
}

} // namespace

ReaderModel::ReaderModel(QObject* parent)
    : ReaderModel(sl().find<ItemContentRepository>().get(), sl().find<ItemsCubit>().get(),
                  parent) {}

ReaderModel::ReaderModel(ItemContentRepository* contents, ItemsCubit* items, QObject* parent)
    : QAbstractListModel(parent), m_contents(contents), m_items(items) {
    // Without a repository there is nothing to listen to, and load() then ends in show() with no
    // content, as NotMade.
    if (!m_contents)
        return;
    connect(m_contents, &ItemContentRepository::contentChanged, this, [this](const QString& id) {
        if (!m_itemId.isEmpty() && id == m_itemId)
            load();
    });
    // This signal names no item, so whichever one is set is read again.
    connect(m_contents, &ItemContentRepository::contentsChanged, this, [this] {
        if (!m_itemId.isEmpty())
            load();
    });
}

int ReaderModel::rowCount(const QModelIndex& parent) const {
    // The list is flat: a valid parent is a row, and rows have no children.
    return parent.isValid() ? 0 : int(m_article.blocks.size());
}

QVariant ReaderModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() < 0 || index.row() >= m_article.blocks.size())
        return {};
    const ArticleBlock& block = m_article.blocks.at(index.row());
    // The article's direction stands in for a block whose own text does not settle one.
    const Qt::LayoutDirection fallback = m_article.direction;
    switch (role) {
    case KindRole:
        return kindName(block.kind);
    case LevelRole:
        return block.level;
    case OrderedRole:
        return block.ordered;
    case HeaderRole:
        return block.header;
    case HtmlRole:
        return reader_text::styledText(block.content, m_codeColor);
    case EntriesRole:
        if (block.kind == ArticleBlock::Kind::List || block.kind == ArticleBlock::Kind::Quote)
            return listEntries(block, fallback, m_codeColor);
        return QVariantList();
    case TextRole:
        return block.text;
    case LanguageRole:
        return block.language;
    case SrcRole:
        // An address that is not openable goes out as an empty string, so the view never gets it
        // to load.
        return reader_text::isOpenableLink(block.src) ? block.src : QString();
    case AltRole:
        return block.alt;
    case RowsRole: {
        QVariantList rows;
        // Wrapped in a QVariant so that each row stays one nested entry of the outer list.
        for (const QStringList& row : block.rows)
            rows.append(QVariant(row));
        return rows;
    }
    case RtlRole:
        return isRtl(blockDirection(block, fallback));
    default:
        return {};
    }
}

QHash<int, QByteArray> ReaderModel::roleNames() const {
    return {{KindRole, "kind"},         {LevelRole, "level"},   {OrderedRole, "ordered"},
            {HeaderRole, "header"},     {HtmlRole, "html"},     {EntriesRole, "entries"},
            {TextRole, "text"},         {LanguageRole, "language"}, {SrcRole, "src"},
            {AltRole, "alt"},           {RowsRole, "rows"},     {RtlRole, "rtl"}};
}

void ReaderModel::setItemId(const QString& id) {
    if (m_itemId == id)
        return;
    m_itemId = id;
    emit itemIdChanged();
    load();
}

void ReaderModel::setUrl(const QString& url) {
    if (m_url == url)
        return;
    m_url = url;
    emit urlChanged();
    emit contentChanged(); // the site
}

void ReaderModel::setItemTitle(const QString& title) {
    if (m_itemTitle == title)
        return;
    m_itemTitle = title;
    emit itemTitleChanged();
    // title() falls back on the item's title, so the shown title may have changed too.
    emit contentChanged();
}

void ReaderModel::setCodeColor(const QColor& color) {
    if (m_codeColor == color)
        return;
    m_codeColor = color;
    emit codeColorChanged();
    // Only these two roles have the code colour written into their markup, so the other roles need
    // no update. An empty article has no last row to name.
    if (!m_article.blocks.isEmpty())
        emit dataChanged(index(0), index(int(m_article.blocks.size()) - 1),
                         {HtmlRole, EntriesRole});
}

QString ReaderModel::title() const {
    return m_article.title.trimmed().isEmpty() ? m_itemTitle : m_article.title;
}

bool ReaderModel::titleRtl() const {
    // Judged on the title actually shown, which may be the item's and in another script than the
    // article.
    return isRtl(reader_text::direction(title(), m_article.direction));
}

QString ReaderModel::site() const {
    return reader_text::siteOf(m_url);
}

int ReaderModel::readingMinutes() const {
    // A count kept with the article wins; zero or less means it is worked out from the number of
    // words.
    if (m_article.readingMinutes > 0)
        return m_article.readingMinutes;
    return articleReadingMinutes(m_article.wordCount);
}

QString ReaderModel::leadImage() const {
    if (!reader_text::isOpenableLink(m_article.leadImage))
        return {};
    // The article's own first figure shows it already.
    for (const ArticleBlock& block : m_article.blocks) {
        if (block.kind == ArticleBlock::Kind::Figure && block.src == m_article.leadImage)
            return {};
    }
    return m_article.leadImage;
}

bool ReaderModel::openLink(const QString& url) {
    // Article links and the original address both pass this check, so nothing but an openable link
    // reaches the launcher.
    if (!reader_text::isOpenableLink(url)) {
        qCWarning(lcItems).noquote() << "The reader does not open a link that is not http(s)";
        return false;
    }
    UiKit* kit = uiServices().kit;
    return kit && kit->launchUrl(url.trimmed());
}

bool ReaderModel::openOriginal() {
    return openLink(m_url);
}

QCoro::Task<void> ReaderModel::load() {
    QPointer<ReaderModel> self(this);
    // Taken before the first await; a later load() raises m_round and so makes this one out of
    // date.
    const quint64 round = ++m_round;
    // Guarded pointers, because either service may be destroyed while this coroutine waits.
    QPointer<ItemContentRepository> contents = m_contents;
    QPointer<ItemsCubit> items = m_items;
    QString id = m_itemId;
    // Loading is announced only when no article is on display, so reading a shown article again
    // does not blank it.
    if (m_status != Status::Loading && m_article.isEmpty()) {
        m_status = Status::Loading;
        emit contentChanged();
    }
    std::optional<ItemContent> content;
    if (contents && !id.isEmpty()) {
        try {
            // A copy is moved into the call, as id is needed again for findItem().
            QString asked = id;
            content = co_await contents->content(std::move(asked));
        } catch (const std::exception& error) {
            qCWarning(lcItems).noquote() << QStringLiteral("Reading an item's copy failed: ") +
                                                QString::fromUtf8(error.what());
        }
    }
    // The order matters: m_round may be read only once self is known to be alive. A failed read
    // goes on from here with no content and shows as NotMade.
    if (!self || round != m_round)
        co_return;
    // The item is looked up only for a missing address; when the view has set one, a missing title
    // is not filled in here.
    if (m_url.isEmpty() && items && !id.isEmpty()) {
        std::optional<ItemModel> item;
        try {
            QString asked = id;
            item = co_await items->findItem(std::move(asked));
        } catch (const std::exception&) {
            // Without the address "Open original" stays off.
        }
        if (!self || round != m_round)
            co_return;
        if (item) {
            // Checked again because the view may have set an address during the await, and that
            // one is kept. setUrl() starts no load, so the round stays valid.
            if (item->url && m_url.isEmpty())
                setUrl(*item->url);
            if (item->title && m_itemTitle.isEmpty())
                setItemTitle(*item->title);
        }
    }
    show(content);
}

void ReaderModel::show(const std::optional<ItemContent>& content) {
    // No content and the Missing state both keep this value. Only Ready carries an article over;
    // the other states leave it empty and so clear the list.
    Status next = Status::NotMade;
    Article article;
    if (content) {
        switch (content->state()) {
        case ItemContent::State::Ready:
            next = Status::Ready;
            article = content->article;
            break;
        case ItemContent::State::NoArticle:
            next = Status::NoArticle;
            break;
        case ItemContent::State::Missing:
            break;
        }
    }
    // An equal article skips the reset, which would make the view rebuild its rows and lose its
    // place.
    if (article != m_article) {
        beginResetModel();
        m_article = std::move(article);
        endResetModel();
    }
    // Set after the article and before the signal, so a listener to contentChanged finds both new.
    // The signal goes out even for an equal article, since the status may differ.
    m_status = next;
    emit contentChanged();
}

} // namespace brinka
