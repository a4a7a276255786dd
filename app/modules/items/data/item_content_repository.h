#pragma once

#include "core/networking/failure_model.h"
#include "modules/capture/article/article.h"
#include "modules/items/data/item_content.h"
#include "modules/items/data/item_model.h"

#include <QCoroTask>
#include <QObject>
#include <optional>

namespace brinka {

// Which readable copies this device keeps (a setting): every item's, those
// of the newest 1,000 items and the pinned ones, or none. The backend keeps
// every copy whatever a device keeps.
enum class CopiesKept { All, NewestAndPinned, None };

// The single entry point for the items' readable copies: the mirror's rows,
// the copies made on this device (written to the mirror and sent to the
// backend), the fetches that failed, and the backend's pages of copies for
// the sync. Virtual so that views and the copy-making pass can be tested
// over a double.
class ItemContentRepository : public QObject {
    Q_OBJECT
public:
    // A fetch that failed is tried again this many times in all, later each
    // time; then the item waits for "Get the copy again".
    static constexpr int kMaxAttempts = 4;

    using QObject::QObject;
    ~ItemContentRepository() override = default;

    // The copy as the mirror has it; absent when no fetch was made or tried.
    virtual QCoro::Task<std::optional<ItemContent>> content(QString itemId) = 0;

    // A copy made here from a fetch of the item's page (an empty article: the
    // page had none), by `kArticleExtractorVersion`. Written to the mirror at
    // once (searchable from then on) and sent to the backend; a copy that
    // could not be sent yet is sent later. Fails only when the mirror cannot
    // be written.
    virtual QCoro::Task<Either<void>> saveCopy(QString itemId, Article article) = 0;
    // A fetch of the item's page that failed (`failure` says why, for the
    // log and the side sheet): counted, and the next try put off.
    virtual QCoro::Task<> recordFailedFetch(QString itemId, QString failure) = 0;
    // Forgets what is known of the item's copy so the next pass fetches it
    // again ("Get the copy again").
    virtual QCoro::Task<Either<void>> forgetCopy(QString itemId) = 0;

    // The items whose copy is to be made now, newest first, at most `limit`:
    // without a row, or Missing and due, among those the setting keeps.
    virtual QCoro::Task<QList<ItemModel>> itemsWithoutCopy(int limit) = 0;
    // How many items are waiting for their copy (the progress line).
    virtual QCoro::Task<int> withoutCopyCount() = 0;

    [[nodiscard]] virtual CopiesKept copiesKept() const = 0;

signals:
    // The item's copy changed in the mirror (made, synced, forgotten).
    void contentChanged(const QString& itemId);
    // Many copies changed at once (a sync page, an import, the setting).
    void contentsChanged();
};

} // namespace brinka
