/*
 * Holds what the interface shows of the collections and changes it through the repository. Each
 * operation copies the current state, alters the copy and hands it to publish(), which updates the
 * list models and raises the signals of the fields that changed. Operations wait on the
 * repository, so after a wait they check that this object still exists and that the account's
 * token has not been stopped, and then start from the state as it is by then. The invokable
 * methods convert QML values and start the matching task without waiting for it.
 */
#include "modules/collections/logic/collection_cubit.h"

#include "core/helpers/publish_state.h"
#include "core/logging/log_categories.h"

#include "core/ui/qml_singleton.h"

#include "core/di/service_registry.h"
#include "modules/collections/data/collection_ordering.h"
#include "modules/collections/data/collection_repository.h"

#include <QDebug>
#include <QPointer>

namespace brinka {

namespace {

using collection_ordering::rootsOf;
using collection_ordering::sortedForDisplay;

// The callers drop the task they get back, so an exception leaving it would go unnoticed; here it
// ends as a warning in the log. The inner task is taken by value and so lives as long as this
// coroutine does.
QCoro::Task<void> runLogged(QCoro::Task<void> task) {
    try {
        co_await std::move(task);
    } catch (const std::exception& error) {
        qCWarning(lcCollections).noquote()
            << QStringLiteral("Collections: operation failed: ") + QString::fromUtf8(error.what());
    }
}

// undefined, null and -1 mean "none" (other negative ids are rows this
// device made).
std::optional<qint64> optionalId(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    // Text that is not a number also means none. A value of -7 stays -7, since it names a row made
    // on this device.
    const qint64 id = value.toLongLong(&ok);
    if (!ok || id == -1)
        return std::nullopt;
    return id;
}

// An empty string is kept as a value, so it is passed on as a change, while undefined and null
// leave the text alone.
std::optional<QString> optionalText(const QVariant& value) {
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    return value.toString();
}

std::optional<CollectionModel> optionalCollection(const QVariant& value) {
    if (!value.canConvert<CollectionValue>())
        return std::nullopt;
    return value.value<CollectionValue>().toOptional();
}

} // namespace

CollectionCubit::CollectionCubit(std::shared_ptr<CollectionRepository> repository, QObject* parent)
    : QObject(parent), m_repository(std::move(repository)) {
    // The repository announces changes to the local data, and the lists on screen are then read
    // again from there.
    connect(m_repository.get(), &CollectionRepository::changed, this,
            [this] { runLogged(showMirror()); });
    // The retry fires once per start. A reload that fails again for want of a connection starts it
    // anew, which spaces the attempts by the interval.
    m_retry.setSingleShot(true);
    m_retry.setInterval(kRetryOfflineMs);
    connect(&m_retry, &QTimer::timeout, this, &CollectionCubit::reloadFailed);
}

CollectionCubit::~CollectionCubit() = default;

// The id stays unset because the row is not stored yet. Without a parent the field is left absent,
// which makes the collection a root.
CollectionModel CollectionCubit::newCollectionTemplate(const QString& name,
                                                       std::optional<CollectionModel> parent) {
    CollectionModel collection;
    collection.name = name;
    if (parent)
        collection.parent = std::move(*parent);
    collection.isPublic = false;
    collection.position = 0;
    collection.pinned = false;
    return collection;
}

void CollectionCubit::publish(CollectionState next) {
    using S = CollectionState;
    using C = CollectionCubit;
    // The callbacks read m_state, not the argument, which has been moved from by then. A list
    // model is filled before its signal goes out, so whoever reacts to the signal finds the new
    // rows in it. A list without data, as while loading or after an error, empties its model.
    const bool changed = publishState(
        this, m_state, std::move(next),
        watch(&S::getCollections,
              [this] {
                  m_rootModel.setCollections(
                      m_state.getCollections.data().value_or(QList<CollectionModel>()));
                  emit getCollectionsChanged();
              }),
        watch(&S::getPinnedCollections,
              [this] {
                  m_pinnedModel.setCollections(
                      m_state.getPinnedCollections.data().value_or(QList<CollectionModel>()));
                  emit getPinnedCollectionsChanged();
              }),
        watch(&S::addCollectionStatus, &C::addCollectionStatusChanged),
        watch(&S::reorderStatus, &C::reorderStatusChanged), watch(&S::error, &C::errorChanged),
        watch(&S::collectionOfInterest,
              [this] {
                  const auto& interest = m_state.collectionOfInterest;
                  m_interestChildren.setCollections(interest && interest->children
                                                        ? *interest->children
                                                        : QList<CollectionModel>());
                  emit collectionOfInterestChanged();
              }),
        watch(&S::newSubCollection, &C::newSubCollectionChanged),
        watch(&S::editedCollection, &C::editedCollectionChanged),
        watch(&S::deletedCollectionId, &C::deletedCollectionIdChanged));
    if (changed)
        emit stateChanged();
}

void CollectionCubit::reset() {
    // Stopping the token makes the live() check fail in tasks still waiting, so their results are
    // not published over the cleared state. The timer is stopped so that no retry is left over
    // from the old account.
    m_account.stop();
    m_retry.stop();
    publish(CollectionState{});
}

QList<CollectionModel> CollectionCubit::currentRoots() const {
    return m_state.getCollections.data().value_or(QList<CollectionModel>());
}

QCoro::Task<void> CollectionCubit::showMirror() {
    QPointer<CollectionCubit> self(this);
    const StopToken account = m_account.token();
    const auto live = [&] { return self && !account.stopped(); };
    // This copy keeps the repository alive through the waits even if the state holder is destroyed
    // meanwhile.
    const auto repository = m_repository;
    // Only a list that already has data is read again; one that is loading or failed is left to
    // load(). A failed read leaves the list on screen as it was.
    if (m_state.getCollections.data()) {
        const auto roots = co_await repository->localRoots();
        if (!live())
            co_return;
        if (roots) {
            auto next = m_state;
            next.getCollections = CollectionsStatus::success(*roots);
            publish(next);
        }
    }
    if (m_state.getPinnedCollections.data()) {
        const auto pinned = co_await repository->localPinned();
        if (!live())
            co_return;
        if (pinned) {
            auto next = m_state;
            next.getPinnedCollections = CollectionsStatus::success(*pinned);
            publish(next);
        }
    }
    // The selected collection is read again together with its children. If it cannot be read, the
    // selection stays as it is.
    if (const auto& interest = m_state.collectionOfInterest; interest && interest->id) {
        const auto collection = co_await repository->localCollection(*interest->id);
        if (!collection)
            co_return;
        const auto children = co_await repository->localChildren(*collection->id);
        if (live())
            setCollectionOfInterest(
                collection->copyWith(std::nullopt, children.value_or(QList<CollectionModel>())));
    }
}

// Callers hand in named lambdas: g++ 12 destroys the captures of a lambda
// passed as a temporary into an awaited coroutine twice.
template <class ReadLocal, class Refresh>
QCoro::Task<void> CollectionCubit::load(CollectionsStatus CollectionState::*list,
                                        ReadLocal readLocal, Refresh refresh, bool showLoading) {
    QPointer<CollectionCubit> self(this);
    // Work begun for an account that has since signed out stops unseen.
    const StopToken account = m_account.token();
    const auto live = [&] { return self && !account.stopped(); };
    const auto repository = m_repository;
    // The state is copied at the moment of showing, not at the start, so changes that other
    // operations published during a wait are kept. The member pointer picks which of the two lists
    // is replaced.
    const auto show = [&](CollectionsStatus status) {
        auto next = m_state;
        next.*list = std::move(status);
        publish(next);
    };

    if (showLoading)
        show(CollectionsStatus::loading());
    // The count is taken before the read starts and compared after it. If it goes from 7 to 8 in
    // between, the rows read may predate that change and are not shown.
    const quint64 readAt = repository->changeCount();
    const auto local = co_await readLocal(*repository);
    if (!live())
        co_return;
    // A change begun during the read shows already; the read lacks it.
    const bool showsLocal = local && !local->isEmpty() && repository->changeCount() == readAt;
    if (showsLocal)
        show(CollectionsStatus::success(*local));

    // The refresh runs whether or not local rows are shown, and its result replaces them.
    auto refreshed = co_await refresh(*repository, account);
    if (!live())
        co_return;
    if (refreshed) {
        show(CollectionsStatus::success(std::move(*refreshed)));
        co_return;
    }
    // Local data stays on screen; the failure is only shown without it.
    if (showsLocal)
        co_return;
    show(CollectionsStatus::error(refreshed.error().message));
    // No connection: it is shown only until the backend answers.
    if (refreshed.error().retryable)
        m_retry.start();
}

QCoro::Task<void> CollectionCubit::getCollectionsTask(bool showLoading) {
    auto readLocal = [](CollectionRepository& repository) { return repository.localRoots(); };
    auto refresh = [](CollectionRepository& repository, StopToken account) {
        return repository.refreshRoots(account);
    };
    co_await load(&CollectionState::getCollections, std::move(readLocal), std::move(refresh),
                  showLoading);
}

QCoro::Task<void> CollectionCubit::getPinnedCollectionsTask(bool showLoading) {
    auto readLocal = [](CollectionRepository& repository) { return repository.localPinned(); };
    auto refresh = [](CollectionRepository& repository, StopToken account) {
        return repository.refreshPinned(account);
    };
    co_await load(&CollectionState::getPinnedCollections, std::move(readLocal), std::move(refresh),
                  showLoading);
}

QCoro::Task<void> CollectionCubit::reloadFailedTask() {
    QPointer<CollectionCubit> self(this);
    // This can also be called directly while the timer is running, and stopping it avoids a second
    // reload soon after.
    m_retry.stop();
    // Loading is not shown, so the error stays visible until there is something to replace it.
    if (m_state.getCollections.status() == UiStatus::error)
        co_await getCollectionsTask(false);
    // The first reload may have outlasted this object, so it is checked before the state is read
    // again.
    if (self && m_state.getPinnedCollections.status() == UiStatus::error)
        co_await getPinnedCollectionsTask(false);
}

QCoro::Task<void> CollectionCubit::addCollectionTask(CollectionModel collection) {
    QPointer<CollectionCubit> self(this);
    // Work begun for an account that has since signed out stops unseen.
    const StopToken account = m_account.token();
    const auto live = [&] { return self && !account.stopped(); };
    const auto repository = m_repository;

    auto next = m_state;
    next.addCollectionStatus = UiStatus::loading;
    publish(next);

    const auto added = co_await repository->add(std::move(collection), account);
    if (!live())
        co_return;
    // A failure changes only the status and the message; the lists stay as they were.
    if (!added) {
        next = m_state;
        next.addCollectionStatus = UiStatus::error;
        next.error = added.error().message;
        publish(next);
        co_return;
    }

    const CollectionModel stored = *added;

    auto roots = currentRoots();
    // A root goes to the end of the root list. A sub-collection is not in that list, so it is
    // published as an event for the model of its parent's children, before the status turns to
    // success.
    if (stored.isRoot()) {
        roots.append(stored);
    } else {
        next = m_state;
        next.newSubCollection = stored;
        publish(next);
    }
    next = m_state;
    next.addCollectionStatus = UiStatus::success;
    next.getCollections = CollectionsStatus::success(roots);
    publish(next);
}

QCoro::Task<void> CollectionCubit::editCollectionTask(qint64 id, std::optional<QString> name,
                                                      std::optional<QString> icon,
                                                      std::optional<bool> pinned) {
    QPointer<CollectionCubit> self(this);
    // Work begun for an account that has since signed out stops unseen.
    const StopToken account = m_account.token();
    const auto live = [&] { return self && !account.stopped(); };
    const auto repository = m_repository;

    const auto edited =
        co_await repository->edit(id, std::move(name), std::move(icon), pinned, account);
    if (!live())
        co_return;
    auto next = m_state;
    if (!edited) {
        next.error = edited.error().message;
        publish(next);
        co_return;
    }

    const CollectionModel changed = *edited;

    next = m_state;
    // The event and the list go out in one publish. An edited sub-collection matches no root and
    // reaches its row through the event alone.
    next.editedCollection = changed;
    // Without a root list there is nothing to update in it.
    if (auto roots = m_state.getCollections.data()) {
        for (auto& root : *roots) {
            if (root.id == changed.id)
                root = changed;
        }
        // Sorting again is needed because a change such as pinning can move a collection to
        // another place.
        next.getCollections = CollectionsStatus::success(sortedForDisplay(std::move(*roots)));
    }
    publish(next);
}

QCoro::Task<void> CollectionCubit::deleteCollectionTask(qint64 id) {
    QPointer<CollectionCubit> self(this);
    // Work begun for an account that has since signed out stops unseen.
    const StopToken account = m_account.token();
    const auto live = [&] { return self && !account.stopped(); };
    const auto repository = m_repository;

    const auto deleted = co_await repository->remove(id, account);
    if (!live())
        co_return;
    auto next = m_state;
    if (!deleted) {
        next.error = deleted.error().message;
        publish(next);
        co_return;
    }

    // The list is taken by value, so the state's own lists stay untouched until publish() replaces
    // them. An id that is not in a list leaves it as it was.
    const auto withoutDeleted = [id](QList<CollectionModel> collections) {
        collections.removeIf([id](const CollectionModel& c) { return c.id == id; });
        return collections;
    };
    next = m_state;
    next.deletedCollectionId = id;
    next.getCollections = CollectionsStatus::success(withoutDeleted(currentRoots()));
    // A deleted collection must not stay in the pinned strip, where a tap
    // would select a collection that no longer exists.
    if (const auto& pinned = m_state.getPinnedCollections.data())
        next.getPinnedCollections = CollectionsStatus::success(withoutDeleted(*pinned));
    publish(next);
}

QCoro::Task<void> CollectionCubit::reorderCollectionTask(qint64 id, std::optional<qint64> nextId,
                                                         std::optional<qint64> prevId) {
    QPointer<CollectionCubit> self(this);
    // Work begun for an account that has since signed out stops unseen.
    const StopToken account = m_account.token();
    const auto live = [&] { return self && !account.stopped(); };
    const auto repository = m_repository;
    // The status is kept along with the rows, so undoing the move also brings back a list that was
    // not in the success state.
    const CollectionsStatus snapshot = m_state.getCollections;

    // The new order is shown before the repository is asked, so that a dropped row stays where it
    // was put.
    auto next = m_state;
    next.getCollections = CollectionsStatus::success(
        collection_ordering::placedBetween(currentRoots(), id, nextId, prevId));
    next.reorderStatus = UiStatus::loading;
    publish(next);

    const auto reordered = co_await repository->reorder(id, nextId, prevId, account);
    if (!live())
        co_return;
    next = m_state;
    if (!reordered) {
        // Only the device's database can fail it: the backend gets it later.
        next.reorderStatus = UiStatus::error;
        next.error = reordered.error().message;
        next.getCollections = snapshot;
    } else {
        next.reorderStatus = UiStatus::success;
    }
    publish(next);
}

QCoro::Task<void> CollectionCubit::getCollectionByIdTask(qint64 id) {
    QPointer<CollectionCubit> self(this);
    // Work begun for an account that has since signed out stops unseen.
    const StopToken account = m_account.token();
    const auto live = [&] { return self && !account.stopped(); };
    const auto repository = m_repository;
    // The local database is asked first, so a collection known to this device opens without
    // waiting for the backend.
    auto collection = co_await repository->localCollection(id);
    if (!collection && live()) {
        // Not on this device yet (another device made it, or a link names
        // it): the backend's list comes first, then the mirror again.
        co_await getCollectionsTask();
        if (live())
            collection = co_await repository->localCollection(id);
    }
    if (!live())
        co_return;
    // Still missing after the refresh: the selection is left alone and only the signal tells of
    // it.
    if (!collection) {
        emit collectionByIdMissing(id);
        co_return;
    }
    const auto children = co_await repository->localChildren(id);
    if (!live())
        co_return;
    // The selection is published before the signal, so a receiver finds the collection and its
    // children in the state already.
    setCollectionOfInterest(
        collection->copyWith(std::nullopt, children.value_or(QList<CollectionModel>())));
    emit collectionByIdLoaded(id);
}

QCoro::Task<QList<CollectionModel>> CollectionCubit::localChildren(qint64 parentId) {
    // Nothing of this object is used after the wait, so a copy of the repository pointer is enough
    // and no check is needed. A failed read gives an empty list.
    const auto repository = m_repository;
    const auto children = co_await repository->localChildren(parentId);
    co_return children.value_or(QList<CollectionModel>());
}

void CollectionCubit::setCollectionOfInterest(std::optional<CollectionModel> collection) {
    auto next = m_state;
    next.collectionOfInterest = std::move(collection);
    publish(next);
}

void CollectionCubit::getCollections() {
    runLogged(getCollectionsTask());
}

void CollectionCubit::getPinnedCollections() {
    runLogged(getPinnedCollectionsTask());
}

void CollectionCubit::reloadFailed() {
    runLogged(reloadFailedTask());
}

void CollectionCubit::addCollection(const QString& name, const QVariant& parent) {
    runLogged(addCollectionTask(newCollectionTemplate(name, optionalCollection(parent))));
}

void CollectionCubit::editCollection(qint64 id, const QVariant& name, const QVariant& icon,
                                     const QVariant& pinned) {
    // An undefined or null flag means no change, while false is a value and unpins the collection.
    const auto pinnedFlag =
        pinned.isValid() && !pinned.isNull() ? std::optional(pinned.toBool()) : std::nullopt;
    runLogged(editCollectionTask(id, optionalText(name), optionalText(icon), pinnedFlag));
}

void CollectionCubit::deleteCollection(qint64 id) {
    runLogged(deleteCollectionTask(id));
}

void CollectionCubit::reorderCollection(qint64 id, const QVariant& nextId, const QVariant& prevId) {
    runLogged(reorderCollectionTask(id, optionalId(nextId), optionalId(prevId)));
}

void CollectionCubit::getCollectionById(qint64 id) {
    runLogged(getCollectionByIdTask(id));
}

void CollectionCubit::setCollectionOfInterest(const QVariant& collection) {
    setCollectionOfInterest(optionalCollection(collection));
}

void CollectionCubit::openCollection(const QVariant& collection) {
    auto chosen = optionalCollection(collection);
    if (!chosen || !chosen->id)
        return;
    // The id is taken out first because the collection is moved into the state on the next line.
    const qint64 id = *chosen->id;
    setCollectionOfInterest(std::move(chosen));
    emit collectionOpened(id);
}

CollectionCubit* CollectionCubit::create(QQmlEngine*, QJSEngine*) {
    return registrySingleton<CollectionCubit>();
}

} // namespace brinka
