#pragma once

#include "core/helpers/stop_token.h"
#include "core/services/sync/outbox_store.h"

#include <QCoroTask>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace brinka {

class AppDatabase;

// The changes made on this device, kept in the mirror until the backend has
// them, and the sending of them.
//
// A feature writes a change to its rows and appends the change here in one
// transaction (outbox_store), so the user sees it at once, online or not;
// then it asks for a send. Sending goes through the entries in the order
// they were made, each by the sender its feature registered for its kind:
// - sent: the entry goes, together with what the sender writes to the
//   mirror (the backend's row), in one transaction;
// - the backend could not be reached (a retryable failure): sending stops
//   and tries again later, sooner when the connection comes back;
// - the backend refused it: the entry stays, with its error, marked
//   refused; later changes of the same row wait behind it, other rows go
//   on. The user discards it (the feature puts the row back as the backend
//   has it).
// Every sender is idempotent: an entry sent whose answer was lost is sent
// again and must not apply twice.
class Outbox : public QObject {
    Q_OBJECT
    // Changes not yet sent (refused ones included).
    Q_PROPERTY(int waiting READ waiting NOTIFY changed)
    // The refused changes, oldest first: maps with "seq", "kind", "label"
    // and "error".
    Q_PROPERTY(QVariantList refused READ refused NOTIFY changed)
    // Counts the changes of the entries: a binding that asks isWaiting()
    // reads it to be asked again.
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    // The refused changes are being sent once more ("Try again").
    Q_PROPERTY(bool retrying READ retrying NOTIFY retryingChanged)
    // Changes cannot be sent now: the device has no connection, or the last
    // send could not reach the backend (until a send reaches it again). A
    // change saved meanwhile stays on the device until then.
    Q_PROPERTY(bool holding READ holding NOTIFY holdingChanged)
public:
    enum class Outcome {
        Sent,    // the backend has it
        Dropped, // it can no longer apply (its row was deleted elsewhere)
        Retry,   // the backend could not be reached; try again later
        Refused, // the backend said no; the user decides
    };
    // What the user is told besides (a change sent otherwise than made):
    // the translation key, and its arguments; with a count, the key is the
    // stem of a plural ("<key>_one", "<key>_other", ...) and the count its
    // last argument.
    struct Notice {
        QString key;
        QStringList args;
        std::optional<int> count;
        bool operator==(const Notice&) const = default;
    };
    struct SendResult {
        Outcome outcome = Outcome::Sent;
        QString error; // Retry, Refused: why; Dropped: what to tell the user
        // Sent or Dropped: written to the mirror in the transaction that
        // removes the entry.
        std::function<void(SqliteConnection&)> write;
        // Sent: told once the entry is gone.
        std::optional<Notice> notice = std::nullopt;
    };
    using Sender = std::function<QCoro::Task<SendResult>(OutboxEntry)>;
    // What a feature does when the user discards one of its refused changes
    // (put the row back as the backend has it).
    using Discarder = std::function<QCoro::Task<void>(OutboxEntry)>;

    static constexpr std::chrono::seconds kFirstRetry{2};
    static constexpr std::chrono::seconds kLongestRetry{60};

    explicit Outbox(std::shared_ptr<AppDatabase> database, QObject* parent = nullptr);
    ~Outbox() override;

    static Outbox* create(QQmlEngine*, QJSEngine*);

    // The sender of every kind that starts with `kindPrefix` ("items.").
    void setSender(const QString& kindPrefix, Sender sender, Discarder discarder = {});

    [[nodiscard]] int waiting() const { return int(m_entries.size()); }
    [[nodiscard]] QVariantList refused() const;
    [[nodiscard]] const QList<OutboxEntry>& entries() const { return m_entries; }
    [[nodiscard]] int revision() const { return m_revision; }
    [[nodiscard]] bool retrying() const { return m_retrying > 0; }
    [[nodiscard]] bool holding() const { return !m_online || m_unreachable; }
    // Whether a change of `row` waits, among the kinds that start with
    // `kindPrefix` ("collections.").
    Q_INVOKABLE bool isWaiting(const QString& kindPrefix, const QString& row) const;
    // The rows with a change waiting, of the kinds that start with
    // `kindPrefix`.
    [[nodiscard]] QSet<QString> pendingTargets(const QString& kindPrefix) const;

    // Reads the entries again (a feature appended some, the app started).
    QCoro::Task<void> reload();
    // Sends what waits, in order, until nothing does, the backend cannot be
    // reached or the account is let go. Never two at once: a call while a
    // send runs makes it go round once more, and waits for that.
    QCoro::Task<void> flush();
    // A feature appended entries: reads them and, when online, sends.
    QCoro::Task<void> appended();
    Q_INVOKABLE void send() { flush(); }
    // Sends the refused changes once more, with the rest (the user fixed
    // what the backend objected to, or wants to see it again).
    Q_INVOKABLE void retryRefused() { retryRefusedTask(); }
    QCoro::Task<void> retryRefusedTask();
    // Drops a refused change; its feature puts the row back.
    Q_INVOKABLE void discard(qint64 seq) { discardTask(seq); }
    QCoro::Task<void> discardTask(qint64 seq);

    // Whether there is anyone to send for (a signed-in account); without,
    // nothing is sent and nothing is marked. Always, when not set.
    void setReady(std::function<bool()> ready) { m_ready = std::move(ready); }

    // Whether the device has a connection; without one nothing is sent, and
    // its return sends at once.
    void setOnline(bool online);
    [[nodiscard]] bool online() const { return m_online; }
    // When the next try after a failed send is due (for tests).
    [[nodiscard]] std::chrono::milliseconds retryDelay() const { return m_retryDelay; }
    [[nodiscard]] bool retryScheduled() const { return m_retry.isActive(); }

    // The mirror was emptied (another account): every send under way stops
    // and nothing waits any more.
    void reset();

signals:
    void changed();
    // A change could no longer apply and was dropped; `message` says which.
    void dropped(const QString& message);
    // A change reached the backend otherwise than it was made (see Notice);
    // `count` is -1 without one.
    void notice(const QString& key, const QStringList& args, int count);
    // A change reached the backend (its kind and the row it changed).
    void sent(const QString& kind, const QString& target);
    void retryingChanged();
    void holdingChanged();
    void flushSettled();

private:
    // A flush asked for while one runs waits for it here.
    struct SettleWaiter {
        QList<std::coroutine_handle<>>& waiters;
        [[nodiscard]] bool await_ready() const noexcept { return false; }
        void await_suspend(std::coroutine_handle<> waiter) { waiters.append(waiter); }
        void await_resume() const noexcept {}
    };

    QCoro::Task<void> runFlush(StopToken token);
    void scheduleRetry();
    // Records whether the last send reached the backend.
    void setReachable(bool reachable);
    void setEntries(QList<OutboxEntry> entries);
    const std::pair<Sender, Discarder>* senderFor(const QString& kind) const;

    std::shared_ptr<AppDatabase> m_database;
    QList<std::pair<QString, std::pair<Sender, Discarder>>> m_senders;
    QList<OutboxEntry> m_entries;
    int m_revision = 0;
    int m_retrying = 0; // retryRefusedTask() calls under way
    StopSource m_runs;
    QTimer m_retry;
    std::chrono::milliseconds m_retryDelay{kFirstRetry};
    std::function<bool()> m_ready;
    bool m_online = true;
    bool m_unreachable = false; // the last send found no backend
    bool m_running = false;
    bool m_again = false;
    QList<std::coroutine_handle<>> m_settleWaiters;
};

// QML's singleton "Outbox": the registry's instance.
struct OutboxForeign {
    Q_GADGET
    QML_FOREIGN(brinka::Outbox)
    QML_NAMED_ELEMENT(Outbox)
    QML_SINGLETON
public:
    static Outbox* create(QQmlEngine* qml, QJSEngine* js) { return Outbox::create(qml, js); }
};

} // namespace brinka
