// What the host does for the extension, over the app's own mirror and
// outbox: the same door brinka-cli's add goes through, so a save made
// offline waits on the device and is sent later.

#include "native_host.h"

#include "core/database/app_database.h"
#include "core/database/sqlite_connection.h"
#include "core/di/service_registry.h"
#include "core/instance/single_instance.h"
#include "core/services/sync/outbox.h"
#include "core/services/sync/outbox_store.h"
#include "modules/collections/logic/collection_cubit.h"
#include "modules/items/extraction/extraction_provider.h"
#include "modules/capture/extraction/link_metadata_parser.h"
#include "modules/capture/extraction/page_copy.h"
#include "modules/items/logic/duplicate_check.h"
#include "modules/items/logic/items_cubit.h"

#include <QCoreApplication>
#include <QCoroSignal>
#include <QDir>
#include <QFileInfo>
#include <QJsonArray>
#include <QProcess>
#include <QUrlQuery>

namespace brinka::native_host {

namespace {

QJsonObject outcome(const QString& name) {
    return QJsonObject{{QStringLiteral("outcome"), name}};
}

// A running app hears of `location`. `start`: when none runs, the app
// beside this program is started with it.
void tellTheApp(const QString& location, bool start = false) {
    // A successful hand-off ends it here. Otherwise `start` decides: a save leaves a closed app
    // closed, while opening an item needs it.
    if (SingleInstance(SingleInstance::defaultSocketName()).handOff(location, 1500) || !start)
        return;
    // Looked up in this program's own folder, not through PATH.
    const QString app =
        QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("brinka"));
    // Started detached, so the app keeps running after this host exits.
    if (QFileInfo(app).isExecutable())
        QProcess::startDetached(app, {location});
}

QString appLocation(const QString& what, const QString& itemId) {
    QUrlQuery query;
    query.addQueryItem(QStringLiteral("item"), itemId);
    return QStringLiteral("brinka://%1?%2").arg(what, query.toString(QUrl::FullyEncoded));
}

// The item as the extension sent it, with what its page gave (its readable
// copy included): the drawn page read here, without a second fetch; without
// a page, fetched as any added link is.
QCoro::Task<std::pair<ItemModel, ItemExtraction>> itemFor(const Request& request) {
    ItemExtraction page;
    if (!request.html.isEmpty()) {
        page = link_metadata::parseDrawnPage(request.html, request.url);
    } else {
        const auto provider = sl().getShared<ExtractionProvider>();
        page = co_await provider->extract(request.url);
    }
    ItemModel item = itemFromExtraction(request.url, page);
    // The title the extension sent wins over the one found in the page.
    if (!request.title.isEmpty())
        item.title = request.title;
    // The selection only fills a gap: a description the page gave is kept.
    if ((!item.description || item.description->trimmed().isEmpty()) &&
        !request.selection.isEmpty())
        item.description = request.selection;
    if (!request.tags.isEmpty()) {
        // The page's tags come first and the sent ones follow, compared without case: a page
        // tagged "Qt" with "qt" and "C++" sent ends as "Qt", "C++".
        QStringList tags = item.tags.value_or(QStringList());
        for (const QString& tag : request.tags) {
            if (!tags.contains(tag, Qt::CaseInsensitive))
                tags.append(tag);
        }
        item.tags = tags;
    }
    // Only the id is known here, so the collection given to the item carries nothing else.
    if (request.collectionId) {
        CollectionModel collection;
        collection.id = request.collectionId;
        item = item.copyWith(collection);
    }
    // The extraction goes back along with the item, because addItemTask takes both.
    co_return std::pair{item, page};
}

// Sends what waits; how many changes still wait afterwards.
QCoro::Task<int> sendWaiting() {
    // The count is read after the flush has finished, so zero means that nothing was left to send.
    auto& outbox = sl().get<Outbox>();
    co_await outbox.flush();
    co_return outbox.waiting();
}

// Checks for a duplicate, builds and stores the item, tries to send it, then answers. The request
// is taken by value so that it lives in this coroutine while itemFor, which holds a reference to
// it, is suspended.
QCoro::Task<QJsonObject> save(Request request) {
    auto& items = sl().get<ItemsCubit>();
    // With `force` the check is skipped and the address is saved again. Without it, a match
    // answers with the existing item's details and nothing is fetched or stored.
    if (!request.force) {
        DuplicateCheck duplicates;
        duplicates.setItems(&items);
        if (co_await duplicates.checkTask(request.url, QString())) {
            QJsonObject answer = outcome(QStringLiteral("duplicate"));
            answer.insert(QStringLiteral("item"), duplicates.itemId());
            answer.insert(QStringLiteral("collection"), duplicates.collectionName());
            answer.insert(QStringLiteral("savedOn"), duplicates.savedOn());
            co_return answer;
        }
    }
    QString added;
    // The new item's id is taken from this signal, so the connection must be there before
    // addItemTask runs. It writes to a local variable and is therefore cut as soon as the item has
    // been added.
    const auto noted = QObject::connect(&items, &ItemsCubit::itemAdded,
                                        [&added](const QString& id) { added = id; });
    auto [item, page] = co_await itemFor(request);
    const auto result = co_await items.addItemTask(item, std::move(page));
    QObject::disconnect(noted);
    // Both are needed: without an id the answer and the app's location would name no item.
    if (result != ItemsCubit::ChangeOutcome::Saved || added.isEmpty())
        co_return errorAnswer(QJsonValue::Undefined,
                              QStringLiteral("The link could not be stored on this device."));
    const int waiting = co_await sendWaiting();
    // Once sent, the item goes by the backend's id.
    const std::function<QString(SqliteConnection&)> idNow = [added](SqliteConnection& c) {
        return outbox_store::remoteIdOf(c, added);
    };
    // Replaced before the answer and the hand-off, so both use the same current id.
    added = co_await sl().get<AppDatabase>().run<QString>(idNow);
    // Being offline is no error here: the item is stored, and "waiting" says that changes are
    // still to be sent.
    QJsonObject answer = outcome(waiting > 0 ? QStringLiteral("waiting") : QStringLiteral("saved"));
    answer.insert(QStringLiteral("item"), added);
    answer.insert(QStringLiteral("title"), item.title.value_or(QString()));
    // `start` stays false, so saving a page does not bring up an app that is not running.
    tellTheApp(appLocation(QStringLiteral("saved"), added));
    co_return answer;
}

// Flattens the tree, each parent ahead of its children, with the path in the name: "Reading"
// inside "Work" is listed as "Work / Reading".
void appendCollections(QJsonArray& into, const QList<CollectionModel>& collections,
                       const QString& prefix) {
    for (const CollectionModel& collection : collections) {
        // A collection without an id could not be named in a later save, so it is left out
        // together with its children.
        if (!collection.id)
            continue;
        const QString name = prefix + collection.name.value_or(QString());
        // A JSON number is a double; parseRequest accepts such an id back as a whole number.
        into.append(QJsonObject{{QStringLiteral("id"), double(*collection.id)},
                                {QStringLiteral("name"), name}});
        if (collection.children)
            appendCollections(into, *collection.children, name + QStringLiteral(" / "));
    }
}

QCoro::Task<QJsonObject> collections() {
    auto& cubit = sl().get<CollectionCubit>();
    // The list is read from the cubit's state afterwards, so this must finish first. If the state
    // holds no data, the answer is an empty list, not an error.
    co_await cubit.getCollectionsTask(false);
    QJsonArray list;
    appendCollections(list, cubit.state().getCollections.data().value_or(QList<CollectionModel>()),
                      QString());
    QJsonObject answer = outcome(QStringLiteral("collections"));
    answer.insert(QStringLiteral("collections"), list);
    co_return answer;
}

} // namespace

QCoro::Task<QJsonObject> answerFromLibrary(Request request, bool signedIn) {
    // Tested before the kind, so without a sign-in no request reaches the library or the app. The
    // ids are left out of answers here because Host adds them.
    if (!signedIn)
        co_return errorAnswer(QJsonValue::Undefined,
                              QStringLiteral("Not signed in: sign in to Brinka first."));
    switch (request.kind) {
    case Kind::Save:
        co_return co_await save(std::move(request));
    case Kind::Collections:
        co_return co_await collections();
    case Kind::Flush: {
        const int waiting = co_await sendWaiting();
        QJsonObject answer =
            outcome(waiting > 0 ? QStringLiteral("waiting") : QStringLiteral("sent"));
        // Unlike a save's answer, this one also gives the number of changes left.
        answer.insert(QStringLiteral("waiting"), waiting);
        co_return answer;
    }
    case Kind::Open:
        // `start` is true here: showing the item needs the app, so it is launched if none answers.
        tellTheApp(appLocation(QStringLiteral("open"), request.itemId), true);
        co_return outcome(QStringLiteral("opened"));
    }
    // Each kind returns above; this covers a value outside the enum, so the coroutine still has a
    // result.
    co_return errorAnswer(QJsonValue::Undefined, QStringLiteral("Unknown request."));
}

} // namespace brinka::native_host
