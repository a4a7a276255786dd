/*
 * Sends the changes stored in the mirror one at a time and keeps a list of them in memory for the
 * UI. flush() lets one run work at a time; it calls runFlush() round by round, and callers that
 * arrive meanwhile wait for it to settle. runFlush() reads the table through reload(), picks an
 * entry, passes it to the sender registered for its kind, writes the outcome to the table and
 * reads again, so m_entries follows the database. After an await the coroutines check a QPointer,
 * a stop token from m_runs, or both, because the object may be gone or reset() may have run.
 */
#include "core/services/sync/outbox.h"

#include "core/logging/log_categories.h"

#include "core/database/app_database.h"
#include "core/database/sqlite_connection.h"
#include "core/ui/qml_singleton.h"

#include <QPointer>
#include <QVariantMap>
#include <algorithm>
#include <utility>

namespace brinka {

Outbox::Outbox(std::shared_ptr<AppDatabase> database, QObject* parent)
    : QObject(parent), m_database(std::move(database)) {
    // One failure plans one try; the next failure starts the timer again with a longer wait.
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, [this] { flush(); });
}

Outbox::~Outbox() {
    // A coroutine suspended in an await can outlive this object; the stopped token tells it to
    // leave without touching members.
    m_runs.stop();
}

Outbox* Outbox::create(QQmlEngine*, QJSEngine*) {
    return registrySingleton<Outbox>();
}

// A prefix registered again replaces its earlier pair in place, so its position in the search
// order of senderFor() stays the same.
void Outbox::setSender(const QString& kindPrefix, Sender sender, Discarder discarder) {
    for (auto& [prefix, senders] : m_senders) {
        if (prefix == kindPrefix) {
            senders = {std::move(sender), std::move(discarder)};
            return;
        }
    }
    m_senders.append({kindPrefix, {std::move(sender), std::move(discarder)}});
}

// The first registered prefix that matches wins, not the longest: with "a." registered before
// "a.b.", a kind "a.b.c" goes to "a.". The pointer leads into m_senders and holds only until that
// list changes, so callers copy the function before they await.
const std::pair<Outbox::Sender, Outbox::Discarder>* Outbox::senderFor(const QString& kind) const {
    for (const auto& [prefix, senders] : m_senders) {
        if (kind.startsWith(prefix))
            return &senders;
    }
    return nullptr;
}

QVariantList Outbox::refused() const {
    QVariantList list;
    for (const auto& entry : m_entries) {
        if (!entry.refused)
            continue;
        list.append(QVariantMap{{QStringLiteral("seq"), entry.seq},
                                {QStringLiteral("kind"), entry.kind},
                                {QStringLiteral("label"), entry.label},
                                {QStringLiteral("error"), entry.lastError}});
    }
    return list;
}

QSet<QString> Outbox::pendingTargets(const QString& kindPrefix) const {
    QSet<QString> targets;
    for (const auto& entry : m_entries) {
        if (!entry.kind.startsWith(kindPrefix))
            continue;
        targets.insert(entry.target);
        for (const auto& row : entry.rows())
            targets.insert(row);
    }
    return targets;
}

bool Outbox::isWaiting(const QString& kindPrefix, const QString& row) const {
    return std::any_of(m_entries.cbegin(), m_entries.cend(), [&](const OutboxEntry& entry) {
        return entry.kind.startsWith(kindPrefix) && entry.rows().contains(row);
    });
}

void Outbox::setEntries(QList<OutboxEntry> entries) {
    // The send reloads after each entry; an unchanged list must not wake the bindings.
    if (entries == m_entries)
        return;
    m_entries = std::move(entries);
    // Raised before the signal, so bindings that run on changed() already read the new number.
    ++m_revision;
    emit changed();
}

QCoro::Task<void> Outbox::reload() {
    QPointer<Outbox> self(this);
    const auto database = m_database;
    // Taken before the read: a reset() during it stops this token, and the old account's entries
    // do not return to the emptied list.
    const StopToken token = m_runs.token();
    // Jobs are named std::functions: g++ 12 destroys a temporary (and what
    // it captured) in an awaited expression twice.
    const std::function<QList<OutboxEntry>(SqliteConnection&)> read = [](SqliteConnection& c) {
        return outbox_store::entries(c);
    };
    auto entries = co_await database->run<QList<OutboxEntry>>(read);
    if (self && !token.stopped())
        setEntries(std::move(entries));
}

QCoro::Task<void> Outbox::appended() {
    QPointer<Outbox> self(this);
    // The send reads the table too, but may first have to wait for one under way; this read shows
    // the new entry as waiting at once.
    co_await reload();
    if (self)
        co_await flush();
}

void Outbox::setReachable(bool reachable) {
    const bool before = holding();
    m_unreachable = !reachable;
    // While the device is offline, holding() is true whatever the backend does, so a change of
    // m_unreachable alone stays silent.
    if (holding() != before)
        emit holdingChanged();
}

void Outbox::setOnline(bool online) {
    if (m_online == online)
        return;
    const bool before = holding();
    m_online = online;
    // m_unreachable is left alone: after a failed send, going offline and online keeps holding()
    // true until a send gets an answer.
    if (holding() != before)
        emit holdingChanged();
    if (online) {
        m_retryDelay = kFirstRetry;
        flush();
    } else {
        m_retry.stop();
    }
}

void Outbox::scheduleRetry() {
    // A send the user's next change started fails the same way: the try
    // already planned stays as it is, and the wait grows only try by try.
    if (m_retry.isActive())
        return;
    m_retry.start(m_retryDelay);
    // The stored value is the wait after the one just started: 2, 4, 8, 16 and 32 seconds, then
    // 60, as 64 is cut to the limit.
    m_retryDelay = std::min<std::chrono::milliseconds>(m_retryDelay * 2, kLongestRetry);
}

void Outbox::reset() {
    setReachable(true);
    // A sender already called is not interrupted; runFlush() sees the stopped token when it
    // returns and drops its result.
    m_runs.stop();
    m_retry.stop();
    m_retryDelay = kFirstRetry;
    setEntries({});
}

QCoro::Task<void> Outbox::flush() {
    QPointer<Outbox> self(this);
    if (m_running) {
        // The running round may already have read the table for the last time; one more round
        // picks up what was added since.
        m_again = true;
        // Resumed by the running send as it settles. Not a queued signal
        // awaiter: two settles before its delivery would resume this frame
        // twice, the second time after it was freed.
        co_await SettleWaiter{m_settleWaiters};
        co_return;
    }
    m_running = true;
    do {
        m_again = false;
        // Taken anew each round, so a round asked for after reset() does not inherit the token
        // that reset() stopped.
        const StopToken token = m_runs.token();
        co_await runFlush(token);
        if (!self)
            co_return;
    } while (m_again);
    m_running = false;
    // Moved out first, with m_running already false: a resumed caller may call flush() again,
    // which can append to m_settleWaiters while the loop below walks its own list.
    const auto waiters = std::exchange(m_settleWaiters, {});
    emit flushSettled();
    for (const auto waiter : waiters)
        waiter.resume();
}

QCoro::Task<void> Outbox::runFlush(StopToken token) {
    QPointer<Outbox> self(this);
    const auto database = m_database;
    const auto stopped = [&] { return !self || token.stopped(); };
    try {
        co_await reload();
        while (!stopped() && m_online && (!m_ready || m_ready())) {
            // The first entry that may go: a refused change holds back the
            // later changes of its rows (each row of a change of many), so
            // they never arrive out of order; other rows go on.
            QSet<QString> held;
            std::optional<OutboxEntry> next;
            for (const auto& entry : std::as_const(m_entries)) {
                const QStringList rows = entry.rows();
                const bool blocked = entry.refused || std::any_of(rows.cbegin(), rows.cend(),
                                                                  [&](const QString& row) {
                                                                      return held.contains(row);
                                                                  });
                if (blocked) {
                    // A blocked entry holds all its rows too. With 1 refused on row a, 2 on a and
                    // b, 3 on b and 4 on c, entry 1 holds a, 2 is blocked and adds b, 3 is blocked
                    // by b, and 4 is sent.
                    for (const auto& row : rows)
                        held.insert(row);
                    continue;
                }
                // A copy, since reload() can replace m_entries during the awaits below.
                next = entry;
                break;
            }
            if (!next) {
                // Refused entries may remain, but nothing is left to try, so the next failure
                // starts again at 2 seconds.
                m_retryDelay = kFirstRetry;
                co_return;
            }
            const auto* senders = senderFor(next->kind);
            // Its feature has not registered yet (start-up): the entry waits
            // for the next send, in its place.
            if (!senders)
                co_return;
            SendResult result;
            {
                // Started outside the await: g++ 12 destroys a temporary
                // argument of an awaited coroutine twice.
                const Sender sender = senders->first;
                auto sending = sender(*next);
                result = co_await std::move(sending);
            }
            if (stopped())
                co_return;
            const qint64 seq = next->seq;
            // A refusal is an answer as well: only Retry counts as not reaching the backend.
            setReachable(result.outcome != Outcome::Retry);
            switch (result.outcome) {
            case Outcome::Sent:
            case Outcome::Dropped: {
                const auto write = result.write;
                const std::function<void(SqliteConnection&)> done = [seq,
                                                                     write](SqliteConnection& c) {
                    c.transaction([&] {
                        if (write)
                            write(c);
                        outbox_store::remove(c, seq);
                    });
                };
                co_await database->run<void>(done);
                if (stopped())
                    co_return;
                // These signals go out before the reload at the end of the loop, so a slot reading
                // entries() still finds this entry.
                if (result.outcome == Outcome::Dropped) {
                    emit dropped(result.error);
                } else {
                    emit sent(next->kind, next->target);
                    if (result.notice)
                        emit notice(result.notice->key, result.notice->args,
                                    result.notice->count.value_or(-1));
                }
                break;
            }
            case Outcome::Retry:
            case Outcome::Refused: {
                const bool refused = result.outcome == Outcome::Refused;
                const QString error = result.error;
                const std::function<void(SqliteConnection&)> record =
                    [seq, error, refused](SqliteConnection& c) {
                        outbox_store::recordAttempt(c, seq, error, refused);
                    };
                // Both outcomes record the error on the entry; a refusal lets the loop go on to
                // other rows, a retry ends the run.
                co_await database->run<void>(record);
                if (stopped())
                    co_return;
                if (!refused) {
                    qCDebug(lcSync).noquote() << QStringLiteral("Outbox: will try again: ") + error;
                    co_await reload();
                    if (!stopped())
                        scheduleRetry();
                    co_return;
                }
                break;
            }
            }
            // The loop chooses from m_entries, so without this read it would pick the entry just
            // handled again.
            co_await reload();
        }
    } catch (const std::exception& error) {
        // The mirror could not be read or written: the entries stay and the
        // next send tries again.
        qCWarning(lcSync).noquote()
            << QStringLiteral("Outbox: sending stopped: ") + QString::fromUtf8(error.what());
        // An exception from a sender ends here too, with no attempt recorded and m_unreachable
        // unchanged.
        if (!stopped())
            scheduleRetry();
    }
}

QCoro::Task<void> Outbox::retryRefusedTask() {
    QPointer<Outbox> self(this);
    const auto database = m_database;
    // A count, as calls can overlap: only the first to start and the last to end change
    // retrying().
    if (m_retrying++ == 0)
        emit retryingChanged();
    const auto done = [self] {
        if (self && --self->m_retrying == 0)
            emit self->retryingChanged();
    };
    try {
        const std::function<void(SqliteConnection&)> clear = [](SqliteConnection& c) {
            outbox_store::clearRefused(c);
        };
        co_await database->run<void>(clear);
    } catch (const std::exception& error) {
        qCWarning(lcSync).noquote()
            << QStringLiteral("Outbox: retrying failed: ") + QString::fromUtf8(error.what());
        done();
        co_return;
    }
    // Awaited, so retrying() stays true until the send has settled.
    if (self)
        co_await flush();
    done();
}

QCoro::Task<void> Outbox::discardTask(qint64 seq) {
    QPointer<Outbox> self(this);
    const auto database = m_database;
    std::optional<OutboxEntry> entry;
    for (const auto& candidate : std::as_const(m_entries)) {
        if (candidate.seq == seq)
            entry = candidate;
    }
    // An entry that is not refused may be with its sender right now, so it cannot be discarded.
    if (!entry || !entry->refused)
        co_return;
    try {
        const std::function<void(SqliteConnection&)> drop = [seq](SqliteConnection& c) {
            outbox_store::remove(c, seq);
        };
        co_await database->run<void>(drop);
        if (!self)
            co_return;
        if (const auto* senders = senderFor(entry->kind); senders && senders->second) {
            const Discarder discarder = senders->second;
            auto putBack = discarder(*entry);
            co_await std::move(putBack);
        }
        // Later changes of the same rows waited behind this entry and may go now; the send's first
        // read also takes it off the list.
        if (self)
            co_await flush();
    } catch (const std::exception& error) {
        qCWarning(lcSync).noquote()
            << QStringLiteral("Outbox: discarding failed: ") + QString::fromUtf8(error.what());
    }
}

} // namespace brinka
