#pragma once

#include "core/helpers/stop_token.h"
#include "core/networking/failure_model.h"

#include <QCoroTask>
#include <QDateTime>
#include <QObject>
#include <memory>
#include <optional>

namespace brinka {

class ItemRepository;

// Brings the local mirror up to date with the backend: a full sync the first
// time (page by page, resumed after a restart where its last stored page
// ended), deltas afterwards (every row changed since the last sync upserted,
// every row soft-deleted there removed here, then the new last-sync time).
//
// One rule calls a sync off: stop() (or the repository dropping the
// account's work) stops every run begun before it; a stopped run writes
// nothing more and ends as Stopped.
class ItemsSync : public QObject {
    Q_OBJECT
public:
    enum class Outcome { Done, Failed, Stopped };
    struct Result {
        Outcome outcome = Outcome::Done;
        QString error; // Failed: what went wrong
        explicit operator bool() const { return outcome == Outcome::Done; }
    };

    // How far the full sync under way is: the rows this run stored, of the
    // rows it has to bring (the backend's exact count). Both 0 when no full
    // sync runs.
    struct Progress {
        int done = 0;
        int total = 0;
        bool operator==(const Progress&) const = default;
    };

    explicit ItemsSync(std::shared_ptr<ItemRepository> repository, QObject* parent = nullptr);

    [[nodiscard]] Progress progress() const { return m_progress; }

    // Absent until a full sync has completed.
    [[nodiscard]] std::optional<QDateTime> lastSyncedAt() const;

    // The full sync, ended by a delta from its own start (rows changed
    // elsewhere meanwhile). A newer full sync stops an older one still
    // running.
    QCoro::Task<Result> full();
    // A delta. Never two at once: a call while one runs makes it run once
    // more afterwards and waits for that. Without a last-sync time there is
    // nothing to start from: Done at once, no request.
    QCoro::Task<Result> delta();
    // Calls off every run under way.
    void stop() { m_runs.stop(); }

signals:
    // A page of rows (of the full sync or a delta) reached the mirror;
    // `deleted`: the ids it removed.
    void pageStored(const QStringList& deleted);
    // The deltas asked for so far have run.
    void deltaSettled();
    void progressChanged();

private:
    QCoro::Task<Result> runFull(StopToken token);
    QCoro::Task<Result> runDelta(StopToken token);
    void setProgress(Progress progress);

    std::shared_ptr<ItemRepository> m_repository;
    StopSource m_runs;
    bool m_deltaRunning = false;
    bool m_deltaAgain = false;
    Result m_lastDelta;
    Progress m_progress;
    quint64 m_fullRuns = 0;
};

} // namespace brinka
