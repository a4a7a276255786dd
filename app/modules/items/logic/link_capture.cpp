#include "modules/items/logic/link_capture.h"

#include "core/database/app_database.h"
#include "core/di/service_registry.h"
#include "core/services/cache/cache_helper.h"
#include "core/services/sync/outbox.h"
#include "core/ui/qml_singleton.h"
#include "modules/collections/data/collections_table.h"
#include "modules/collections/logic/collection_value.h"
#include "modules/items/logic/items_cubit.h"

#include <QClipboard>
#include <QDebug>
#include <QFileInfo>
#include <QGuiApplication>
#include <QPointer>
#include <QRegularExpression>
#include <QUrl>
#include <QUrlQuery>

namespace brinka {

namespace {

constexpr qsizetype kMaxTitleChars = 1000;

// A web address with a host, or empty.
QString webAddress(const QString& text) {
    const QString trimmed = text.trimmed();
    // Strict mode rejects malformed text instead of repairing it. A bare name without a scheme
    // parses as a relative path, so it has no host and is refused below.
    const QUrl url(trimmed, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    if (!url.isValid() || url.host().isEmpty() ||
        (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return {};
    // The text goes back as it was given, not as QUrl would write it out again.
    return trimmed;
}

// Empty text, text that is no number and an overflow all leave ok false: "12" gives 12, while "0",
// "-3" and "abc" give nothing.
std::optional<qint64> positiveId(const QString& text) {
    bool ok = false;
    const qint64 id = text.toLongLong(&ok);
    return ok && id > 0 ? std::optional<qint64>(id) : std::nullopt;
}

} // namespace

CaptureLink CaptureLink::parse(const QString& location) {
    CaptureLink link;
    const QUrl url(location.trimmed());
    if (!url.isValid() || url.scheme() != QLatin1String("brinka"))
        return link;
    const QString what =
        url.host().isEmpty() ? url.path().section(QLatin1Char('/'), 1, 1) : url.host();
    const QUrlQuery query(url);
    const auto value = [&query](const char* name) {
        // Full decoding restores characters such as "&" that were escaped inside a value. A "+"
        // stays a plus sign.
        return query.queryItemValue(QLatin1String(name), QUrl::FullyDecoded);
    };
    if (what == QLatin1String("add")) {
        // The kind is set before the address is checked, so a bad address still counts as a
        // capture link and reaches handle() as a refusal.
        link.kind = Kind::Add;
        link.url = webAddress(value("url"));
        link.title = value("title").simplified().left(kMaxTitleChars);
        link.collectionId = positiveId(value("collection"));
        if (link.url.isEmpty())
            link.errorKey = QStringLiteral("capture_refused_address");
        return link;
    }
    if (what == QLatin1String("saved") || what == QLatin1String("open")) {
        const QString id = value("item");
        // An id that does not match leaves the kind at None, and take() then declines the
        // location.
        static const QRegularExpression itemId(QStringLiteral("^[0-9A-Za-z-]{1,64}$"));
        if (!itemId.match(id).hasMatch())
            return link;
        link.kind = what == QLatin1String("saved") ? Kind::Saved : Kind::Open;
        link.itemId = id;
    }
    return link;
}

LinkCapture::LinkCapture(QObject* parent) : QObject(parent) {}

LinkCapture& LinkCapture::instance() {
    // Created on first use and never deleted, so it is not torn down with the other statics at
    // exit.
    static auto* capture = new LinkCapture();
    return *capture;
}

LinkCapture* LinkCapture::create(QQmlEngine*, QJSEngine*) {
    return cppOwnedSingleton(&instance());
}

bool LinkCapture::saveStraightAway() const {
    // Before the cache is ready the answer is false, which sends an added link to quick add.
    return CacheHelper::isInitialized() &&
           CacheHelper::getBool(QLatin1String(kSaveStraightAwayKey), false);
}

void LinkCapture::setSaveStraightAway(bool on) {
    if (on == saveStraightAway())
        return;
    CacheHelper::saveData(QLatin1String(kSaveStraightAwayKey), on);
    emit saveStraightAwayChanged();
}

bool LinkCapture::take(const QString& location, bool* raise) {
    const CaptureLink link = CaptureLink::parse(location);
    if (link.kind == CaptureLink::Kind::None)
        return false;
    // A save the extension made shows in the list; nothing comes forward.
    if (raise)
        *raise = link.kind != CaptureLink::Kind::Saved;
    // A refusal needs no library: it is said at once, wherever the user is.
    // A save made elsewhere only matters to a library on screen (a later
    // start reads the mirror anyway).
    const bool refusal = link.kind == CaptureLink::Kind::Add && !link.errorKey.isEmpty();
    // The queue holds just adds with a usable address and requests to open an item. A saved notice
    // without a library matches neither branch and is dropped, but still counts as taken.
    if (m_shown > 0 || refusal)
        handle(link);
    else if (link.kind != CaptureLink::Kind::Saved)
        m_waiting.append(link);
    return true;
}

void LinkCapture::libraryShown() {
    ++m_shown;
    // The queue is emptied before the loop, so nothing handled here can change the list being
    // walked, and the next page to show does not replay these links.
    const auto waiting = std::exchange(m_waiting, {});
    for (const CaptureLink& link : waiting)
        handle(link);
}

void LinkCapture::handle(const CaptureLink& link) {
    switch (link.kind) {
    case CaptureLink::Kind::None:
        return;
    case CaptureLink::Kind::Add:
        if (!link.errorKey.isEmpty()) {
            qDebug().noquote() << QStringLiteral("refusing a link to add: not a web address");
            emit refused(link.errorKey);
        } else if (saveStraightAway()) {
            // The task is not awaited: a QCoro task starts at once and runs to its end even when
            // the returned object is dropped.
            saveAtOnce(link);
        } else {
            requestQuickAdd(link);
        }
        return;
    case CaptureLink::Kind::Saved:
        // Another program wrote it to the mirror and maybe left it in the
        // outbox: both are read again, and it goes when it can.
        if (sl().isCreated<ItemsCubit>())
            sl().get<ItemsCubit>().refresh();
        if (sl().isCreated<Outbox>()) {
            auto& outbox = sl().get<Outbox>();
            // The outbox is a parameter, not a capture: parameters live in the coroutine's frame,
            // while captures would go with the lambda object at the end of this statement. The
            // reload comes first so that the flush works on what the other program left.
            [](Outbox& box) -> QCoro::Task<void> {
                co_await box.reload();
                co_await box.flush();
            }(outbox);
        }
        return;
    case CaptureLink::Kind::Open:
        emit itemRequested(link.itemId);
        return;
    }
}

QCoro::Task<void> LinkCapture::requestQuickAdd(CaptureLink link) {
    QPointer<LinkCapture> self(this);
    // Stays null without an id, without a row for it or after a failed read; quickAddRequested
    // then means the collection the user looks at.
    QVariant collection;
    if (link.collectionId) {
        try {
            const auto row = co_await CollectionsTable(sl().get<AppDatabase>())
                                 .getCollectionById(*link.collectionId);
            if (row)
                collection = QVariant::fromValue(CollectionValue(toCollectionModel(*row)));
        } catch (const std::exception& error) {
            // Quick add opens all the same, with the usual collection.
            qWarning().noquote() << QStringLiteral("Reading a collection failed: ") +
                                        QString::fromUtf8(error.what());
        }
    }
    if (self)
        emit quickAddRequested(link.url, link.title, collection);
}

QCoro::Task<void> LinkCapture::saveAtOnce(CaptureLink link) {
    QPointer<LinkCapture> self(this);
    auto& items = sl().get<ItemsCubit>();
    std::optional<qint64> collectionId = link.collectionId;
    // The link's own collection wins, then the remembered one. A remembered 0 means none:
    // noteAddedTask() writes it for an item without a collection.
    if (!collectionId) {
        const qint64 last = CacheHelper::getInt(QLatin1String(kLastCollectionKey), 0);
        if (last > 0)
            collectionId = last;
    }
    QString added;
    // The task returns just an outcome, so the new id is picked up from the signal. The lambda
    // writes into this coroutine's frame and must be disconnected before the frame ends; if this
    // object goes first, Qt drops the connection with it.
    const auto noted =
        connect(&items, &ItemsCubit::itemAdded, this, [&added](const QString& id) { added = id; });
    std::optional<CollectionModel> collection;
    // Only the id is filled in; the other fields keep their defaults.
    if (collectionId) {
        collection = CollectionModel{};
        collection->id = collectionId;
    }
    const auto outcome = co_await items.addItemFromUrlTask(collection, link.url, link.title);
    if (!self)
        co_return;
    disconnect(noted);
    if (outcome == ItemsCubit::ChangeOutcome::Saved && !added.isEmpty())
        emit savedStraightAway(added);
    else
        emit saveFailed();
}

void LinkCapture::follow(ItemsCubit& items) {
    // Following the same cubit twice still gives one call per item. Qt::UniqueConnection needs a
    // member function here, as it does not work with lambdas.
    connect(&items, &ItemsCubit::itemAdded, this, &LinkCapture::noteAdded, Qt::UniqueConnection);
}

void LinkCapture::undo(const QString& itemId) {
    if (!itemId.isEmpty())
        sl().get<ItemsCubit>().deleteItem(itemId);
}

void LinkCapture::noteAdded(const QString& itemId) {
    noteAddedTask(itemId);
}

QCoro::Task<void> LinkCapture::noteAddedTask(QString itemId) {
    const auto item = co_await sl().get<ItemsCubit>().findItem(std::move(itemId));
    if (!item || !CacheHelper::isInitialized())
        co_return;
    // The signal carries just an id, so the item is read back for its collection. An item without
    // one stores 0 and so clears the remembered choice.
    const qint64 id = item->collection && item->collection->id ? *item->collection->id : 0;
    CacheHelper::saveData(QLatin1String(kLastCollectionKey), id);
}

QString LinkCapture::bookmarklet() {
    // Both values are escaped, so a "&" or "=" in the page's address cannot split the query that
    // CaptureLink::parse reads.
    return QStringLiteral(
        "javascript:(()=>{location.href='brinka://add?url='+encodeURIComponent(location.href)"
        "+'&title='+encodeURIComponent(document.title)})()");
}

bool LinkCapture::offerAddress(const QString& text) {
    // A text/uri-list: one address a line, comments after "#".
    QString url;
    // The first line that is neither blank nor a comment decides alone: ordinary words followed by
    // an address are refused. Trimming also removes the carriage return of CRLF line ends.
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (!trimmed.isEmpty() && !trimmed.startsWith(QLatin1Char('#'))) {
            url = webAddress(trimmed);
            break;
        }
    }
    if (url.isEmpty())
        return false;
    emit quickAddRequested(url, QString(), QVariant());
    return true;
}

bool LinkCapture::paste(QObject* focused) {
    // A field being typed in pastes into itself.
    if (focused && (focused->inherits("QQuickTextInput") || focused->inherits("QQuickTextEdit")))
        return false;
    const auto* clipboard = QGuiApplication::clipboard();
    return clipboard && offerAddress(clipboard->text());
}

bool LinkCapture::offerDrop(const QList<QUrl>& urls, const QString& text) {
    // The first usable entry wins. A local file with another suffix is passed over, and the plain
    // text is tried when no entry fits.
    for (const QUrl& url : urls) {
        if (url.isLocalFile()) {
            const QString suffix = QFileInfo(url.toLocalFile()).suffix().toLower();
            if (suffix != QLatin1String("html") && suffix != QLatin1String("htm") &&
                suffix != QLatin1String("json"))
                continue;
            // Set before the signal, because listeners read hasPendingImport and
            // takePendingImport() in answer to it. A later file replaces one not yet taken.
            m_pendingImport = url;
            emit importRequested();
            return true;
        }
        if (offerAddress(url.toString()))
            return true;
    }
    return offerAddress(text);
}

} // namespace brinka
