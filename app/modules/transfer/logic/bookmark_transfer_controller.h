#pragma once

#include "modules/transfer/data/bookmark_file.h"
#include "modules/transfer/logic/bookmark_transfer.h"

#include <QCoroTask>
#include <QObject>
#include <QUrl>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>
#include <atomic>
#include <memory>
#include <optional>

namespace brinka {

class BookmarkTransfer;
class ItemsCubit;
class LinkEnrichment;

// The import and export of the profile page: a chosen file is read and
// previewed, imported with progress (cancellable; the app stays usable), and
// the library written out as a bookmark file or Brinka's JSON.
class BookmarkTransferController : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int state READ state NOTIFY changed)
    Q_PROPERTY(QString fileName READ fileName NOTIFY changed)
    Q_PROPERTY(int links READ links NOTIFY changed)
    Q_PROPERTY(int folders READ folders NOTIFY changed)
    Q_PROPERTY(int alreadyThere READ alreadyThere NOTIFY changed)
    Q_PROPERTY(int skipped READ skipped NOTIFY changed)
    // What reading the file left out or changed, and why: {key, count} per
    // kind that happened (the key names its text), in a set order.
    Q_PROPERTY(QVariantList adjustments READ adjustments NOTIFY changed)
    Q_PROPERTY(int done READ done NOTIFY changed)
    Q_PROPERTY(int total READ total NOTIFY changed)
    Q_PROPERTY(int added READ added NOTIFY changed)
    Q_PROPERTY(QString error READ error NOTIFY changed)
public:
    enum State { Idle, Reading, Ready, Importing, Exporting, Done, Failed };
    Q_ENUM(State)

    // Takes the library's transfer, its list and its link checks from the
    // registry, once (a view makes it).
    explicit BookmarkTransferController(QObject* parent = nullptr);
    ~BookmarkTransferController() override;

    [[nodiscard]] int state() const { return m_state; }
    [[nodiscard]] QString fileName() const { return m_fileName; }
    [[nodiscard]] int links() const { return m_links; }
    [[nodiscard]] int folders() const { return m_folders; }
    [[nodiscard]] int alreadyThere() const { return m_alreadyThere; }
    [[nodiscard]] int skipped() const { return m_skipped; }
    [[nodiscard]] QVariantList adjustments() const;
    [[nodiscard]] int done() const { return m_done; }
    [[nodiscard]] int total() const { return m_total; }
    [[nodiscard]] int added() const { return m_added; }
    [[nodiscard]] QString error() const { return m_error; }

    // Reads the file and counts what an import would bring.
    Q_INVOKABLE void chooseFile(const QUrl& file) { chooseFileTask(file); }
    Q_INVOKABLE void startImport() { importTask(); }
    // Stops the import after the batch under way; what arrived stays.
    Q_INVOKABLE void cancel();
    // "html" or "json"; the whole library, after a sync.
    Q_INVOKABLE void exportTo(const QUrl& file, const QString& format) { exportTask(file, format); }
    Q_INVOKABLE void reset();

    QCoro::Task<void> chooseFileTask(QUrl file);
    QCoro::Task<void> importTask();
    QCoro::Task<void> exportTask(QUrl file, QString format);

signals:
    void changed();
    // The export finished: written, and how many links it holds.
    void exported(bool written, int links);

private:
    void fail(const QString& message);

    int m_state = Idle;
    QString m_fileName;
    std::optional<BookmarkFile> m_file;
    int m_links = 0;
    int m_folders = 0;
    int m_alreadyThere = 0;
    int m_skipped = 0;
    ImportAdjustments m_adjusted;
    int m_done = 0;
    int m_total = 0;
    int m_added = 0;
    QString m_error;
    std::shared_ptr<std::atomic_bool> m_cancel;
    std::shared_ptr<BookmarkTransfer> m_transfer;
    std::shared_ptr<ItemsCubit> m_items;
    std::shared_ptr<LinkEnrichment> m_checks;
};

} // namespace brinka
