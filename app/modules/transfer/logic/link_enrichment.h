#pragma once

#include "core/helpers/stop_token.h"
#include "modules/items/data/item_model.h"
#include "modules/items/data/items_table.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <memory>
#include <optional>
#include <tuple>

class QQmlEngine;
class QJSEngine;

namespace brinka {

class ItemContentRepository;
class ItemRepository;
class LinkMetadataExtractionProvider;

// Fetches the pages of items that came without details (an imported
// bookmark has a title, rarely a description or a picture), fills the
// fields still empty, and records each link's health on its row, so every
// device sees which links are gone.
//
// The work is the mirror's items never checked that lack both description
// and thumbnail, walked newest first; a collection's items can be added to
// it to be checked again. At most kMaxAtOnce fetches run at once, never two
// to one host. Pausing lets the fetches under way finish and starts no
// other; nothing of the queue is kept, since the mirror says what is left,
// so the next start() goes on with what is still unchecked.
//
// With a contents repository set, the same fetches make the items' readable
// copies: a link checked here for its details keeps its copy from that one
// GET when it has none yet, and a second walk, over the items the
// repository says wait for a copy, fetches the others under the same
// limits and the same pause. A fetch that fails is recorded there, which
// puts the next try off and stops trying after ItemContentRepository::
// kMaxAttempts; while failures wait for their turn the walk comes back
// every retryInterval().
class LinkEnrichment : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool active READ active NOTIFY progressChanged)
    Q_PROPERTY(bool paused READ paused NOTIFY progressChanged)
    Q_PROPERTY(int done READ done NOTIFY progressChanged)
    Q_PROPERTY(int total READ total NOTIFY progressChanged)
    Q_PROPERTY(bool copying READ copying NOTIFY progressChanged)
    Q_PROPERTY(int copiesDone READ copiesDone NOTIFY progressChanged)
    Q_PROPERTY(int copiesTotal READ copiesTotal NOTIFY progressChanged)
public:
    static constexpr int kMaxAtOnce = 4;
    // Items read from the mirror at a time.
    static constexpr int kPageSize = 100;
    static constexpr std::chrono::milliseconds kRetryInterval{5 * 60 * 1000};

    LinkEnrichment(std::shared_ptr<ItemRepository> repository,
                   std::shared_ptr<LinkMetadataExtractionProvider> provider,
                   QObject* parent = nullptr);
    ~LinkEnrichment() override;

    static LinkEnrichment* create(QQmlEngine*, QJSEngine*);

    // Whether work is queued or under way (paused or not): details or copies.
    [[nodiscard]] bool active() const { return m_total > 0 || m_copyTotal > 0; }
    [[nodiscard]] bool paused() const { return m_paused; }
    // Items checked of those this round of work holds.
    [[nodiscard]] int done() const { return m_done; }
    [[nodiscard]] int total() const { return m_total; }
    // Fetches under way.
    [[nodiscard]] int running() const { return m_running; }
    // Readable copies: made (or failed) of those this round holds.
    [[nodiscard]] bool copying() const { return m_copyTotal > 0; }
    [[nodiscard]] int copiesDone() const { return m_copyDone; }
    [[nodiscard]] int copiesTotal() const { return m_copyTotal; }

    // Where the readable copies go; without one, no copy is made.
    void setContents(std::shared_ptr<ItemContentRepository> contents) {
        m_contents = std::move(contents);
    }
    [[nodiscard]] std::chrono::milliseconds retryInterval() const { return m_retryInterval; }
    void setRetryInterval(std::chrono::milliseconds interval) { m_retryInterval = interval; }

    // Takes up the mirror's unchecked items (after an import, at start),
    // and the items waiting for their copy. Nothing new while a walk is
    // under way.
    Q_INVOKABLE void start() { startTask(); }
    Q_INVOKABLE void pause();
    Q_INVOKABLE void resume();
    // Checks every item of the collection again; resumes paused work.
    Q_INVOKABLE void checkCollection(double collectionId) {
        checkCollectionTask(qint64(collectionId));
    }
    // Drops the queue and lets no fetch under way write (another account).
    void reset();

    QCoro::Task<void> startTask();
    QCoro::Task<void> checkCollectionTask(qint64 collectionId);
    QCoro::Task<void> startCopiesTask();

signals:
    void progressChanged();
    // One item was checked; `item` is its row as stored now.
    void itemChecked(const brinka::ItemModel& item);
    // The fetch for one item's copy ended: `kept` when the mirror took what
    // it gave (a copy, a page with none, or the failure).
    void copyFetched(const QString& itemId, bool kept);
    // Nothing is queued or under way any more.
    void settled();

private:
    void pump();
    void enqueue(const QList<ItemModel>& items, bool first);
    QCoro::Task<void> readNextPage();
    QCoro::Task<void> checkOne(ItemModel item, QString host, StopToken token);
    QCoro::Task<void> readNextCopyPage();
    QCoro::Task<void> copyOne(ItemModel item, QString host, StopToken token);
    QCoro::Task<void> scheduleRetryTask();
    void finishIfIdle();
    void notify();

    std::shared_ptr<ItemRepository> m_repository;
    std::shared_ptr<LinkMetadataExtractionProvider> m_provider;
    std::shared_ptr<ItemContentRepository> m_contents;
    StopSource m_runs;

    QList<ItemModel> m_queue;
    QSet<QString> m_queuedIds; // queued or being checked
    QSet<QString> m_busyHosts;
    int m_running = 0;
    // The walk over the mirror's unchecked items.
    bool m_walking = false;
    bool m_walkEnded = false;
    bool m_reading = false;
    bool m_walkAgain = false;
    bool m_walkCounted = false; // its items are in the total from the start
    std::optional<UncheckedKey> m_after;

    // The walk over the items waiting for their copy. The repository says
    // what waits, so the walk reads its first items again and again: those
    // queued or fetching, and those it could not keep, are passed over.
    QList<ItemModel> m_copyQueue;
    QSet<QString> m_copyIds; // queued or being fetched
    int m_copyRunning = 0;
    bool m_copyWalking = false;
    bool m_copyWalkEnded = false;
    bool m_copyReading = false;
    bool m_copyWalkAgain = false;
    bool m_copyAwaitsFetch = false; // read nothing new while fetches ran
    // The count at the walk's start not yet matched by queued items.
    int m_copyUncounted = 0;
    QSet<QString> m_copyPassed;
    QHash<QString, int> m_copyTries;
    // Items whose fetch failed here and that the repository will offer
    // again: the walk comes back for them after the retry interval.
    QSet<QString> m_retrying;
    QTimer m_retry;
    std::chrono::milliseconds m_retryInterval = kRetryInterval;

    bool m_paused = false;
    int m_done = 0;
    int m_total = 0;
    int m_copyDone = 0;
    int m_copyTotal = 0;
    // What the views last saw, so the signal goes only on a change.
    std::tuple<bool, int, int, int, int> m_shown{false, 0, 0, 0, 0};
};

// QML's singleton "LinkChecks": the registry's instance.
struct LinkEnrichmentForeign {
    Q_GADGET
    QML_FOREIGN(brinka::LinkEnrichment)
    QML_NAMED_ELEMENT(LinkChecks)
    QML_SINGLETON
public:
    static LinkEnrichment* create(QQmlEngine* qml, QJSEngine* js) {
        return LinkEnrichment::create(qml, js);
    }
};

} // namespace brinka
