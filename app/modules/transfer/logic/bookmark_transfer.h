#pragma once

#include "core/networking/failure_model.h"
#include "modules/transfer/data/bookmark_file.h"

#include <QCoroTask>
#include <QSet>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>

namespace brinka {

class CollectionRepository;
class ItemRepository;
class MirroredItemContentRepository;
struct CollectionModel;

// What an import would do, before it does it.
// What reading the file left out or changed (BookmarkFile's counts).
struct ImportAdjustments {
    qsizetype skipped = 0;   // addresses that are not web links
    qsizetype tooLarge = 0;  // links too large to store
    qsizetype shortened = 0; // titles, descriptions and folder names cut
    qsizetype cleaned = 0;   // links and folders whose control characters were dropped
    qsizetype flattened = 0; // folders past the depth limit, read into the deepest
    static ImportAdjustments of(const BookmarkFile& file);
};

struct ImportPreview {
    qsizetype links = 0;        // web links in the file
    qsizetype folders = 0;      // folders in the file
    qsizetype alreadyThere = 0; // links the library holds already
    qsizetype skipped = 0;      // links left out (adjusted.skipped + adjusted.tooLarge)
    ImportAdjustments adjusted;
};

// What an import did.
struct ImportSummary {
    qsizetype added = 0;
    qsizetype alreadyThere = 0;
    qsizetype skipped = 0;
    qsizetype foldersMade = 0;
    ImportAdjustments adjusted;
    bool cancelled = false;
};

// Brings a bookmark file into the signed-in user's library and takes the
// library out as one.
//
// Import: folders become collections top-down (a folder whose name exists
// under the same parent is reused), links are inserted in batches of
// kBatchSize rows and at most kBatchBytes (one request each, mirrored in one
// local transaction), and
// a link the library already holds (by its normalised address) is skipped,
// so an import cut off and repeated adds every link once. The file's title,
// description, tags and date of adding are kept; the platform comes from
// the host; nothing is fetched.
class BookmarkTransfer {
public:
    static constexpr int kBatchSize = 500;
    // The most JSON one insert sends: half the 1 MiB a request may carry, so
    // a batch of long rows is split, never refused whole.
    static constexpr qsizetype kBatchBytes = 512 * 1024;
    // Called after each batch with the links handled so far and in all.
    using Progress = std::function<void(qsizetype done, qsizetype total)>;

    // With `contents`, links carry their readable copies out and in.
    BookmarkTransfer(std::shared_ptr<ItemRepository> items,
                     std::shared_ptr<CollectionRepository> collections,
                     std::shared_ptr<MirroredItemContentRepository> contents = nullptr);
    ~BookmarkTransfer();

    QCoro::Task<Either<ImportPreview>> preview(BookmarkFile file);
    // `cancel`, when set during the import, stops it after the batch under way.
    QCoro::Task<Either<ImportSummary>>
    importFile(BookmarkFile file, Progress progress = {},
               std::shared_ptr<std::atomic_bool> cancel = nullptr);

    // The library as the mirror holds it (the caller syncs first): the whole
    // tree, or one collection with its sub-tree.
    QCoro::Task<BookmarkFolder> exportTree(std::optional<qint64> collectionId = std::nullopt);

private:
    // The normalised addresses of every link the user has on the backend.
    QCoro::Task<QSet<QString>> existingAddresses();
    // Makes the file's folders as collections; `into` gets each folder with
    // its collection's id (none for the root). Returns how many were made.
    QCoro::Task<qsizetype>
    makeFolders(const BookmarkFolder& root,
                QList<std::pair<const BookmarkFolder*, std::optional<qint64>>>& into,
                QList<CollectionModel>& known);

    std::shared_ptr<ItemRepository> m_items;
    std::shared_ptr<CollectionRepository> m_collections;
    std::shared_ptr<MirroredItemContentRepository> m_contents;
};

} // namespace brinka
