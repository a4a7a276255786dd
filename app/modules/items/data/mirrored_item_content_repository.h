#pragma once

#include "core/helpers/stop_token.h"
#include "core/services/sync/outbox.h"
#include "modules/items/data/datasources/item_content_remote_data_source.h"
#include "modules/items/data/item_content_repository.h"

#include <QDateTime>
#include <QStringList>
#include <chrono>
#include <functional>
#include <memory>

namespace brinka {

class AppDatabase;

namespace content_changes {
inline const QString kPrefix = QStringLiteral("contents.");
// The copy of the entry's target (an item) as the mirror has it is to reach
// the backend. The payload is empty: the send reads the row, so a copy made
// again before it went is sent once, as it is then.
inline const QString kSave = QStringLiteral("contents.save");
} // namespace content_changes

// The readable copies: the mirror's item_contents rows, each copy made here
// sent through the outbox, and the backend's pages of copies brought after
// the items' sync.
//
// A copy made on the device is written with `pending` and an outbox entry
// in one transaction. The entry names the item as the device does: for an
// item not sent yet, by its UUID; the item's own add goes first, and when
// it is sent the entry and the row follow the backend's id.
class MirroredItemContentRepository : public ItemContentRepository {
    Q_OBJECT
public:
    static constexpr std::chrono::seconds kSyncOverlap{60};
    // What the backend takes of one copy (its table's checks): a copy with
    // more stays on this device only.
    static constexpr qsizetype kMaxTextBytes = 393216;
    static constexpr qsizetype kMaxBlocksBytes = 524288;

    MirroredItemContentRepository(std::shared_ptr<ItemContentRemoteDataSource> remote,
                                  std::shared_ptr<AppDatabase> database,
                                  std::shared_ptr<Outbox> outbox, QObject* parent = nullptr);

    QCoro::Task<std::optional<ItemContent>> content(QString itemId) override;
    QCoro::Task<Either<void>> saveCopy(QString itemId, Article article) override;
    QCoro::Task<> recordFailedFetch(QString itemId, QString failure) override;
    QCoro::Task<Either<void>> forgetCopy(QString itemId) override;
    QCoro::Task<QList<ItemModel>> itemsWithoutCopy(int limit) override;
    QCoro::Task<int> withoutCopyCount() override;
    [[nodiscard]] CopiesKept copiesKept() const override;

    // Stores the setting and drops from the mirror the text of the copies it
    // no longer keeps (the backend keeps them). Copies it keeps again come
    // back with the next sync.
    QCoro::Task<void> setCopiesKept(CopiesKept kept);

    // Brings the copies changed on the backend since the last time, page
    // by page, after the items' sync. Never two at once: a call while one
    // runs makes it go once more and waits for that. Fails (the cursor
    // stays) when a page could not be read.
    QCoro::Task<Either<void>> sync();

    // ---- export and import ----------------------------------------------
    // The copies the mirror holds of these items.
    QCoro::Task<QList<ItemContent>> copiesOf(QStringList itemIds);
    // Copies read from an export, for items now in the mirror under the ids
    // the contents name: written as made here (and so sent). Fails only
    // when the mirror cannot be written; then none is kept.
    QCoro::Task<Either<int>> restore(QList<ItemContent> contents);

    // The device's clock, for the retry times (tests set it).
    void setClock(std::function<QDateTime()> now) { m_now = std::move(now); }

    // The mirror was emptied for another account: nothing begun before
    // writes afterwards.
    void dropAccountWork() { m_account.stop(); }

    // The setting's stored form.
    [[nodiscard]] static QString keptName(CopiesKept kept);
    [[nodiscard]] static CopiesKept keptFrom(const QString& name);

signals:
    // The syncs asked for so far have run.
    void syncSettled();

private:
    QCoro::Task<Outbox::SendResult> send(OutboxEntry entry);
    QCoro::Task<Either<void>> runSync(StopToken token);

    std::shared_ptr<ItemContentRemoteDataSource> m_remote;
    std::shared_ptr<AppDatabase> m_database;
    std::shared_ptr<Outbox> m_outbox;
    std::function<QDateTime()> m_now;
    StopSource m_account;
    bool m_syncing = false;
    bool m_syncAgain = false;
    Either<void> m_lastSync;
};

} // namespace brinka
