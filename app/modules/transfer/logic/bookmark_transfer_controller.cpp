/*
 * Carries a chosen bookmark file from reading through preview to import, and writes the library
 * out, as coroutines that report through one state and the changed signal. Choosing a file fills
 * the counts and moves the state to Ready, the only state from which an import starts. File
 * reading and parsing run on a worker thread. Each task holds a QPointer to the controller and
 * tests it after a wait before touching members, since the page may be gone by then. Shared
 * pointers copied to locals keep the services alive across those waits.
 */
#include "modules/transfer/logic/bookmark_transfer_controller.h"

#include "core/di/service_registry.h"
#include "modules/items/logic/items_cubit.h"
#include "modules/transfer/logic/bookmark_transfer.h"
#include "modules/transfer/logic/link_enrichment.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QSaveFile>
#include <QtConcurrent>

namespace brinka {

namespace {

// Gives null for a service that is not registered, so the controller can be built without it and
// each task tests for what it needs.
template <class T> std::shared_ptr<T> registered() {
    return sl().isRegistered<T>() ? sl().getShared<T>() : nullptr;
}

} // namespace

BookmarkTransferController::BookmarkTransferController(QObject* parent)
    : QObject(parent), m_transfer(registered<BookmarkTransfer>()),
      m_items(registered<ItemsCubit>()), m_checks(registered<LinkEnrichment>()) {}

// An import under way outlives the controller, as it holds its own share of the flag; setting it
// here ends that import after its current batch.
BookmarkTransferController::~BookmarkTransferController() {
    cancel();
}

void BookmarkTransferController::fail(const QString& message) {
    m_state = Failed;
    m_error = message;
    emit changed();
}

// The flag is set but kept: importTask makes a new one for each run, so a cancelled run's flag
// never stops a later import.
void BookmarkTransferController::reset() {
    cancel();
    m_state = Idle;
    m_file.reset();
    m_fileName.clear();
    m_error.clear();
    m_links = m_folders = m_alreadyThere = m_skipped = m_done = m_total = m_added = 0;
    m_adjusted = {};
    emit changed();
}

// Kinds with a count of zero are left out: 3 skipped, 0 shortened and 1 cleaned give two entries,
// import_skipped_not_web with 3 and import_cleaned with 1.
QVariantList BookmarkTransferController::adjustments() const {
    const std::pair<const char*, qsizetype> kinds[] = {
        {"import_skipped_not_web", m_adjusted.skipped},
        {"import_skipped_too_large", m_adjusted.tooLarge},
        {"import_shortened", m_adjusted.shortened},
        {"import_cleaned", m_adjusted.cleaned},
        {"import_flattened", m_adjusted.flattened},
    };
    QVariantList list;
    for (const auto& [key, count] : kinds) {
        if (count > 0)
            list.append(QVariantMap{{QStringLiteral("key"), QLatin1String(key)},
                                    {QStringLiteral("count"), count}});
    }
    return list;
}

void BookmarkTransferController::cancel() {
    if (m_cancel)
        *m_cancel = true;
}

QCoro::Task<void> BookmarkTransferController::chooseFileTask(QUrl file) {
    QPointer<BookmarkTransferController> self(this);
    reset();
    const QString path = file.isLocalFile() ? file.toLocalFile() : file.toString();
    m_fileName = QFileInfo(path).fileName();
    m_state = Reading;
    emit changed();
    // A large file is read and parsed away from the interface thread. The
    // job is a named object: g++ 12 destroys the captures of a lambda
    // temporary in an awaited expression twice.
    const auto read = [path]() -> std::optional<BookmarkFile> {
        QFile input(path);
        if (!input.open(QIODevice::ReadOnly))
            return std::nullopt;
        // A parse error becomes an empty result on the worker, so it ends in the same
        // not_a_bookmark_file message as a file that cannot be opened.
        try {
            return bookmark_file::parse(input.readAll());
        } catch (const std::exception&) {
            return std::nullopt;
        }
    };
    auto parsed = co_await QtConcurrent::run(read);
    if (!self)
        co_return;
    if (!parsed)
        co_return fail(QStringLiteral("not_a_bookmark_file"));
    const auto transfer = m_transfer;
    if (!transfer)
        co_return fail(QStringLiteral("Sign in first."));
    // preview() takes the file by value, so parsed is still whole when it moves into m_file below.
    const auto preview = co_await transfer->preview(*parsed);
    if (!self)
        co_return;
    if (!preview)
        co_return fail(preview.error().message);
    // Stored only once the preview succeeded; after a failure m_file stays empty, as reset() left
    // it.
    m_file = std::move(parsed);
    m_links = int(preview->links);
    m_folders = int(preview->folders);
    m_alreadyThere = int(preview->alreadyThere);
    m_skipped = int(preview->skipped);
    m_adjusted = preview->adjusted;
    m_state = Ready;
    emit changed();
}

QCoro::Task<void> BookmarkTransferController::importTask() {
    // A second start during an import stops here, because the state is Importing by then.
    if (m_state != Ready || !m_file)
        co_return;
    QPointer<BookmarkTransferController> self(this);
    m_state = Importing;
    // A first figure for the progress display; each progress call replaces it with the total the
    // import itself reports.
    m_total = m_links;
    m_done = 0;
    m_cancel = std::make_shared<std::atomic_bool>(false);
    emit changed();
    const auto transfer = m_transfer;
    const auto checks = m_checks;
    // A named action: g++ 12 destroys the captures of a lambda handed to a
    // coroutine as a temporary twice.
    const BookmarkTransfer::Progress onProgress = [self](qsizetype done, qsizetype total) {
        // The import may go on after the page closes, so a late progress call must find out that
        // the controller is gone.
        if (!self)
            return;
        self->m_done = int(done);
        self->m_total = int(total);
        emit self->changed();
    };
    const auto summary = co_await transfer->importFile(*m_file, onProgress, m_cancel);
    // What arrived shows at once, whatever happens to this page: the
    // repositories tell the lists. The imported links get their pages'
    // details and a health check.
    if (summary && summary->added > 0 && checks)
        checks->start();
    if (!self)
        co_return;
    if (!summary)
        co_return fail(summary.error().message);
    m_added = int(summary->added);
    m_alreadyThere = int(summary->alreadyThere);
    m_state = Done;
    emit changed();
}

QCoro::Task<void> BookmarkTransferController::exportTask(QUrl file, QString format) {
    QPointer<BookmarkTransferController> self(this);
    const QString path = file.isLocalFile() ? file.toLocalFile() : file.toString();
    m_state = Exporting;
    emit changed();
    const auto transfer = m_transfer;
    const auto items = m_items;
    if (!transfer) {
        m_state = Idle;
        emit changed();
        emit exported(false, 0);
        co_return;
    }
    // The mirror first catches up, so the file holds the latest changes.
    if (items)
        co_await items->syncInBackgroundTask();
    const BookmarkFolder tree = co_await transfer->exportTree();
    // QSaveFile replaces the target only on commit(). If opening or writing fails, commit() is not
    // reached and a file already at that path stays as it was.
    QSaveFile output(path);
    const bool written =
        output.open(QIODevice::WriteOnly) &&
        output.write(format == QLatin1String("json") ? bookmark_file::writeJson(tree)
                                                     : bookmark_file::writeHtml(tree)) >= 0 &&
        output.commit();
    // The file is already written here; a closed page only misses the signal.
    if (!self)
        co_return;
    m_state = Idle;
    emit changed();
    emit exported(written, int(tree.linkCount()));
}

} // namespace brinka
