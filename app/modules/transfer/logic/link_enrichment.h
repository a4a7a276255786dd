#pragma once

#include "core/helpers/stop_token.h"
#include "modules/items/data/item_model.h"
#include "modules/items/data/items_table.h"

#include <QCoroTask>
#include <QList>
#include <QObject>
#include <QSet>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <memory>
#include <optional>
#include <tuple>

class QQmlEngine;
class QJSEngine;

namespace brinka {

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
class LinkEnrichment : public QObject {
    Q_OBJECT
    Q_PROPERTY(bool active READ active NOTIFY progressChanged)
    Q_PROPERTY(bool paused READ paused NOTIFY progressChanged)
    Q_PROPERTY(int done READ done NOTIFY progressChanged)
    Q_PROPERTY(int total READ total NOTIFY progressChanged)
public:
    static constexpr int kMaxAtOnce = 4;
    // Items read from the mirror at a time.
    static constexpr int kPageSize = 100;

    LinkEnrichment(std::shared_ptr<ItemRepository> repository,
                   std::shared_ptr<LinkMetadataExtractionProvider> provider,
                   QObject* parent = nullptr);
    ~LinkEnrichment() override;

    static LinkEnrichment* create(QQmlEngine*, QJSEngine*);

    // Whether work is queued or under way (paused or not).
    [[nodiscard]] bool active() const { return m_total > 0; }
    [[nodiscard]] bool paused() const { return m_paused; }
    // Items checked of those this round of work holds.
    [[nodiscard]] int done() const { return m_done; }
    [[nodiscard]] int total() const { return m_total; }
    // Fetches under way.
    [[nodiscard]] int running() const { return m_running; }

    // Takes up the mirror's unchecked items (after an import, at start).
    // Nothing new while a walk is under way.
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

signals:
    void progressChanged();
    // One item was checked; `item` is its row as stored now.
    void itemChecked(const brinka::ItemModel& item);
    // Nothing is queued or under way any more.
    void settled();

private:
    void pump();
    void enqueue(const QList<ItemModel>& items, bool first);
    QCoro::Task<void> readNextPage();
    QCoro::Task<void> checkOne(ItemModel item, QString host, StopToken token);
    void finishIfIdle();
    void notify();

    std::shared_ptr<ItemRepository> m_repository;
    std::shared_ptr<LinkMetadataExtractionProvider> m_provider;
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

    bool m_paused = false;
    int m_done = 0;
    int m_total = 0;
    // What the views last saw, so the signal goes only on a change.
    std::tuple<bool, int, int> m_shown{false, 0, 0};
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
