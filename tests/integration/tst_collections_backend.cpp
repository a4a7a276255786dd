// The collections repository and state holder against the local backend:
// what reaches the table, what comes back, and what the local mirror keeps.

#include "collections/collection_fixtures.h"
#include "core/database/sqlite_connection.h"
#include "core/services/sync/outbox.h"
#include "modules/auth/data/profile_store.h"
#include "modules/collections/data/collection_repository.h"
#include "modules/collections/data/datasources/collection_remote_data_source.h"
#include "modules/collections/logic/collection_cubit.h"
#include "modules/collections/logic/nested_collections_controller.h"
#include "support/backend_fixture.h"

using namespace brinka;
using namespace brinka::testing;

namespace {

// Every call goes to `current` when a test set one, else to `normal`.
struct SwitchedRemote : CollectionRemoteDataSource {
    using CollectionRemoteDataSource::CollectionRemoteDataSource;
    // The choice is made on each call, so a test can swap `current` at any time without rebuilding
    // the repository or the outbox. `normal` must be set before the first call, as it is
    // dereferenced unchecked whenever `current` is null.
    CollectionRemoteDataSource& now() { return current ? *current : *normal; }
    // None of these forwarders is a coroutine: each hands back the chosen source's own task. A
    // call already started therefore stays with the source it began on, even if `current` changes
    // before it finishes.
    QCoro::Task<Either<QList<CollectionModel>>> getAllCollections() override {
        return now().getAllCollections();
    }
    QCoro::Task<Either<QList<CollectionModel>>> getPinnedCollections() override {
        return now().getPinnedCollections();
    }
    QCoro::Task<Either<CollectionModel>> addCollection(CollectionModel collection,
                                                       std::optional<QString> clientId) override {
        return now().addCollection(std::move(collection), std::move(clientId));
    }
    QCoro::Task<Either<std::optional<CollectionModel>>> getCollection(qint64 id) override {
        return now().getCollection(id);
    }
    QCoro::Task<Either<std::optional<CollectionModel>>>
    getCollectionByClientId(QString clientId) override {
        return now().getCollectionByClientId(std::move(clientId));
    }
    QCoro::Task<Either<CollectionModel>> editCollection(qint64 id, std::optional<QString> name,
                                                        std::optional<QString> icon,
                                                        std::optional<bool> pinned) override {
        return now().editCollection(id, std::move(name), std::move(icon), pinned);
    }
    QCoro::Task<Either<void>> deleteCollection(qint64 id) override {
        return now().deleteCollection(id);
    }
    QCoro::Task<Either<void>> reorderCollection(qint64 id, std::optional<qint64> nextId,
                                                std::optional<qint64> prevId) override {
        return now().reorderCollection(id, nextId, prevId);
    }
    // Shared with Account::repo, which sets it before the outbox and the cubit are built.
    std::shared_ptr<CollectionRemoteDataSource> normal;
    // Null means `normal`. Calling reset() on it makes the backend reachable again.
    std::shared_ptr<CollectionRemoteDataSource> current;
};

// A device of a new user with a collections repository and a state holder
// over its local database.
struct Account : BackendDevice {
    // The base class gets a signed-up client first, since the body dereferences currentUser()
    // without a check. A new user per account is what lets the tests compare whole lists of names.
    explicit Account(const BackendEnv& env)
        : BackendDevice(signedUpClient(env, QStringLiteral("collections"))) {
        UserModel profile;
        profile.id = test.client->currentUser()->id;
        profile.email = test.client->currentUser()->email;
        registerProfile(profile);
        // `repo` goes straight to the backend, past both `switched` and the outbox. Tests use it
        // to prepare and inspect backend rows while the cubit's changes are still waiting or its
        // source is cut off.
        repo = std::make_shared<CollectionRemoteDataSource>(test.client);
        // The repository and the outbox's sender talk to the backend through
        // `switched`, so a test can swap in a source that cannot reach it.
        switched = std::make_shared<SwitchedRemote>(test.client);
        switched->normal = repo;
        // The repository gets this same outbox, so a test can hold back, send and inspect the
        // changes made through the cubit.
        outbox = std::make_shared<Outbox>(database());
        cubit = std::make_unique<CollectionCubit>(
            std::make_shared<CollectionRepository>(switched, database(), outbox));
    }

    // Sends every change waiting (and waits for a send under way).
    void sendAll() {
        // Going online comes first because a test may have turned the outbox off. Returning does
        // not mean that everything was accepted: a refused change is still in the outbox
        // afterwards.
        outbox->setOnline(true);
        settle(outbox->flush());
    }

    // Inserts directly on the backend, so the cubit and the mirror learn of the row only at their
    // next load. A failure ends the whole run through qFatal, which lets callers use the result
    // without checking it.
    CollectionModel add(const QString& name, std::optional<CollectionModel> parent = std::nullopt) {
        auto added =
            settle(repo->addCollection(CollectionCubit::newCollectionTemplate(name, parent)));
        if (!added)
            qFatal("adding %s failed: %s", qPrintable(name), qPrintable(added.error().message));
        return *added;
    }

    // The list is flat: descendants stand beside the roots, so a root with one child counts as two
    // entries.
    QList<CollectionModel> all() {
        auto collections = settle(repo->getAllCollections());
        if (!collections)
            qFatal("listing failed: %s", qPrintable(collections.error().message));
        return *collections;
    }

    // Reads the whole list afresh on each call, so it shows what the backend holds now. An id that
    // is not there, or not visible to this user, gives nullopt.
    std::optional<CollectionModel> find(qint64 id) {
        for (const auto& c : all()) {
            if (c.id == id)
                return c;
        }
        return std::nullopt;
    }

    std::shared_ptr<CollectionRemoteDataSource> repo;
    std::shared_ptr<SwitchedRemote> switched;
    std::shared_ptr<Outbox> outbox;
    std::unique_ptr<CollectionCubit> cubit;
};

// The backend's rows, but the answer of the first insert is lost after the
// backend applied it.
struct LosingRepo : CollectionRemoteDataSource {
    using CollectionRemoteDataSource::CollectionRemoteDataSource;
    // The base class's insert is awaited before the answer is replaced, so the row exists when the
    // caller sees the failure. An insert that really fails is passed on and leaves `lose` set; the
    // loss is kept for the first one that succeeds.
    QCoro::Task<Either<CollectionModel>> addCollection(CollectionModel collection,
                                                       std::optional<QString> clientId) override {
        auto inserting = CollectionRemoteDataSource::addCollection(collection, clientId);
        auto added = co_await std::move(inserting);
        if (added && lose) {
            lose = false;
            co_return std::unexpected(Failure{QStringLiteral("timed out"), true});
        }
        co_return added;
    }
    // Also the test's signal: it turns false once the backend has applied the insert and the
    // answer has been dropped.
    bool lose = true;
};

// A collection added offline has a negative id in the mirror until the backend gives it one. A row
// still below zero after a send means that its id was never replaced.
bool hasDeviceIds(AppDatabase& database) {
    return settle(database.run<bool>([](SqliteConnection& c) {
        auto& read =
            c.prepare(QStringLiteral("SELECT count(*) FROM collections_table WHERE id < 0"));
        // The result is taken before reset(), which ends the read on a statement that the
        // connection hands out by reference.
        const bool found = read.step() && read.intAt(0) > 0;
        read.reset();
        return found;
    }));
}

// A state without data, such as one still loading, reads as an empty list, so a comparison fails
// with names to show instead of dereferencing nothing.
QStringList rootNames(const CollectionCubit& cubit) {
    return namesOf(cubit.state().getCollections.data().value_or(QList<CollectionModel>()));
}

} // namespace

// Each test builds its own Account with a newly signed-up user, so tests share the backend but no
// rows. They mostly prepare data through `repo`, act through the cubit, then compare up to three
// places: the cubit's state, the backend's list and the local mirror.
class TestCollectionsBackend : public QObject {
    Q_OBJECT

private:
    BackendEnv m_env;

private slots:
    void initTestCase() { m_env = backendEnv(); }
    // Qt Test runs this after a failed test too, so a QVERIFY that returns early does not leave
    // its profile to the next one.
    void cleanup() { clearProfile(); }

    void newCollectionsCarryTheirAncestorsNames() {
        Account account(m_env);
        const auto root = account.add(QStringLiteral("Root"));
        QVERIFY(root.id);
        QVERIFY(root.isRoot());
        // A root has no breadcrumb at all, not a list holding just its own name.
        QVERIFY(!root.breadCrumb);

        // A parent without a breadcrumb contributes its name.
        const auto a = account.add(QStringLiteral("A"), root);
        QCOMPARE(a.breadCrumb, std::optional(QStringList{"Root", "A"}));
        QCOMPARE(a.parent->id, root.id);
        QCOMPARE(a.parent->name, root.name);
        QVERIFY(!a.parent->parent);

        const auto b = account.add(QStringLiteral("B"), a);
        QCOMPARE(b.breadCrumb, std::optional(QStringList{"Root", "A", "B"}));
        QCOMPARE(b.parent->id, a.id);

        // Names need not be unique. The second "A" is a root, so its child gets A, B and not Root,
        // A, B: the breadcrumb follows the parent given, not a lookup by name.
        const auto other = account.add(QStringLiteral("A"));
        const auto underOther = account.add(QStringLiteral("B"), other);
        QCOMPARE(underOther.breadCrumb, std::optional(QStringList{"A", "B"}));

        // What was returned is what is stored.
        QCOMPARE(account.find(*b.id)->breadCrumb, b.breadCrumb);
        // Root, A and B, then the second A with its own B.
        QCOMPARE(account.all().size(), 5);
    }

    void callsLeaveTheClientsOwnershipAlone() {
        // A request must neither keep nor drop a reference to the client: one
        // dropped too many destroys the app's only client after a few calls.
        Account account(m_env);
        // Counted after the account is built, so the references its own members hold are part of
        // the baseline.
        const auto owners = account.test.client.use_count();
        const auto a = account.add(QStringLiteral("A"));
        const auto b = account.add(QStringLiteral("B"), a);
        QVERIFY(settle(account.repo->getAllCollections()));
        QVERIFY(settle(account.repo->getPinnedCollections()));
        QVERIFY(settle(account.repo->editCollection(*b.id, QStringLiteral("Bee"))));
        QVERIFY(settle(account.repo->reorderCollection(*a.id)));
        QVERIFY(settle(account.repo->deleteCollection(*a.id)));
        QCOMPARE(account.test.client.use_count(), owners);

        // Failing requests must leave the count alone as well. Nothing is expected to listen on
        // this port, so both calls below have to come back with an error.
        auto nowhere = std::make_shared<SupabaseClient>(QStringLiteral("http://127.0.0.1:1"),
                                                        m_env.anonKey, nullptr);
        CollectionRemoteDataSource unreachable(nowhere);
        QVERIFY(!settle(unreachable.getAllCollections()));
        QVERIFY(!settle(unreachable.reorderCollection(1, 2, 3)));
        // One reference is `nowhere` itself, the other is the one held by `unreachable`.
        QCOMPARE(nowhere.use_count(), 2);
    }

    void addingWithoutANameIsRefusedBeforeTheBackend() {
        Account account(m_env);
        const auto refused = settle(account.repo->addCollection(
            CollectionCubit::newCollectionTemplate(QString(), std::nullopt)));
        QVERIFY(!refused);
        QCOMPARE(refused.error().message, QStringLiteral("A collection needs a name."));
        // The refusal alone would not show that the table was left untouched; the empty list does.
        QVERIFY(account.all().isEmpty());
    }

    void editChangesOnlyTheGivenFields() {
        Account account(m_env);
        const auto created = account.add(QStringLiteral("Reading"));
        const qint64 id = *created.id;

        // nullopt leaves a field as it is. The three edits set icon, pinned and name in turn, and
        // each is followed by a check that the values set earlier survived.
        auto edited = settle(account.repo->editCollection(id, std::nullopt, QStringLiteral("📚")));
        QVERIFY(edited);
        QCOMPARE(edited->icon, std::optional(QStringLiteral("📚")));
        QCOMPARE(edited->name, created.name);
        QCOMPARE(edited->pinned, false);

        edited = settle(account.repo->editCollection(id, std::nullopt, std::nullopt, true));
        QVERIFY(edited);
        QVERIFY(edited->pinned);
        QCOMPARE(edited->icon, std::optional(QStringLiteral("📚")));
        QCOMPARE(edited->name, created.name);

        edited = settle(account.repo->editCollection(id, QStringLiteral("Later")));
        QVERIFY(edited);
        QCOMPARE(edited->name, std::optional(QStringLiteral("Later")));
        QVERIFY(edited->pinned);
        QCOMPARE(edited->icon, std::optional(QStringLiteral("📚")));
        QCOMPARE(edited->position, created.position);
        // The answer to an edit is the complete stored row, so it must equal a fresh read in every
        // compared field, not just the one changed.
        QCOMPARE(*account.find(id), *edited);

        // An edit that gives no field is an error, not a silent success.
        const auto nothing = settle(account.repo->editCollection(id));
        QVERIFY(!nothing);
        // An id far above the one just created matches no row. That must come back as an error
        // with a message, so a caller can tell it from an edit that took effect.
        const auto missing = settle(account.repo->editCollection(id + 100000, QStringLiteral("x")));
        QVERIFY(!missing);
        QVERIFY(!missing.error().message.isEmpty());
    }

    void pinnedListHoldsPinnedCollectionsAtEveryDepth() {
        Account account(m_env);
        const auto root = account.add(QStringLiteral("Root"));
        const auto child = account.add(QStringLiteral("Child"), root);
        account.add(QStringLiteral("Plain"));
        // The child is pinned before its root, yet the list below is expected as Root, Child: it
        // does not follow the order of pinning.
        QVERIFY(settle(account.repo->editCollection(*child.id, std::nullopt, std::nullopt, true)));
        QVERIFY(settle(account.repo->editCollection(*root.id, std::nullopt, std::nullopt, true)));
        settle(account.cubit->getPinnedCollectionsTask());
        QCOMPARE(account.cubit->pinnedCollectionsStatus(), UiStatus::success);
        QCOMPARE(namesOf(*account.cubit->state().getPinnedCollections.data()),
                 (QStringList{"Root", "Child"}));
    }

    void deletingAParentDeletesItsDescendants() {
        Account account(m_env);
        const auto parent = account.add(QStringLiteral("Parent"));
        const auto child = account.add(QStringLiteral("Child"), parent);
        account.add(QStringLiteral("Grandchild"), child);
        const auto kept = account.add(QStringLiteral("Kept"));
        // Loading first puts all four rows into the mirror, so the checks below show rows being
        // removed and not rows that never arrived.
        settle(account.cubit->getCollectionsTask());

        settle(account.cubit->deleteCollectionTask(*parent.id));
        account.sendAll();
        QCOMPARE(account.cubit->deletedCollectionId(), *parent.id);
        QCOMPARE(rootNames(*account.cubit), QStringList{"Kept"});
        QCOMPARE(namesOf(account.all()), QStringList{"Kept"});
        // Only the parent's row is checked at this point; its descendants may stay in the mirror
        // until the next load.
        QVERIFY(!settle(CollectionsTable(*account.database()).getCollectionById(*parent.id)));

        // The next load clears the descendants out of the mirror as well.
        settle(account.cubit->getCollectionsTask());
        QCOMPARE(localNames(*account.database()), QStringList{"Kept"});
        QVERIFY(!settle(CollectionsTable(*account.database()).getCollectionById(*child.id)));
        QVERIFY(settle(CollectionsTable(*account.database()).getCollectionById(*kept.id)));
    }

    void reorderedRootsReadBackInTheirNewOrder() {
        Account account(m_env);
        for (const auto* name : {"A", "B", "C", "D"})
            settle(account.cubit->addCollectionTask(
                CollectionCubit::newCollectionTemplate(QString::fromLatin1(name), std::nullopt)));
        // The adds went through the cubit, so they are sent and loaded again before any dragging
        // starts from the backend's order.
        account.sendAll();
        settle(account.cubit->getCollectionsTask());
        QCOMPARE(rootNames(*account.cubit), (QStringList{"A", "B", "C", "D"}));

        // D dragged to the top: no previous neighbour.
        NestedCollectionsController controller(account.cubit.get());
        // The arguments are the old index and the target index: D at 3 goes to 0.
        settle(controller.reorderRootTask(3, 0));
        QCOMPARE(account.cubit->reorderStatus(), UiStatus::success);
        QCOMPARE(rootNames(*account.cubit), (QStringList{"D", "A", "B", "C"}));
        account.sendAll();
        settle(account.cubit->getCollectionsTask());
        QCOMPARE(rootNames(*account.cubit), (QStringList{"D", "A", "B", "C"}));

        // A dragged to the end: no next neighbour.
        settle(controller.reorderRootTask(1, 4));
        account.sendAll();
        settle(account.cubit->getCollectionsTask());
        QCOMPARE(rootNames(*account.cubit), (QStringList{"D", "B", "C", "A"}));

        // B between C and A.
        const auto roots = *account.cubit->state().getCollections.data();
        // The next neighbour comes before the previous one in the arguments. The roots are D, B,
        // C, A, so B (index 1) gets A (index 3) as next and C (index 2) as previous, giving D, C,
        // B, A.
        settle(
            account.cubit->reorderCollectionTask(*roots.at(1).id, roots.at(3).id, roots.at(2).id));
        account.sendAll();
        settle(account.cubit->getCollectionsTask());
        QCOMPARE(rootNames(*account.cubit), (QStringList{"D", "C", "B", "A"}));
        const auto reread = *account.cubit->state().getCollections.data();
        // Positions must rise strictly; two equal ones would fail here even if the names happened
        // to come back in the right order.
        for (qsizetype i = 1; i < reread.size(); ++i)
            QVERIFY(reread.at(i - 1).position < reread.at(i).position);
        QCOMPARE(localNames(*account.database()), (QStringList{"D", "C", "B", "A"}));
    }

    // The backend cannot be reached: the change shows, stays in the mirror
    // through loads, and reaches the backend once it can.
    void unreachableBackendKeepsTheReorderWaiting() {
        Account account(m_env);
        for (const auto* name : {"A", "B", "C"})
            account.add(QString::fromLatin1(name));
        settle(account.cubit->getCollectionsTask());
        const auto roots = *account.cubit->state().getCollections.data();

        auto nowhere = std::make_shared<SupabaseClient>(QStringLiteral("http://127.0.0.1:1"),
                                                        m_env.anonKey, nullptr);
        nowhere->setRequestTimeout(5000);
        // Swapped only after the first load, which needed the backend to fill the state and the
        // mirror.
        account.switched->current = std::make_shared<CollectionRemoteDataSource>(nowhere);
        // C gets A as its next neighbour and no previous one, so A, B, C becomes C, A, B.
        settle(account.cubit->reorderCollectionTask(*roots.at(2).id, roots.at(0).id, std::nullopt));
        // Success here speaks for the local change only; at this point the backend cannot have
        // taken it.
        QCOMPARE(account.cubit->reorderStatus(), UiStatus::success);
        QCOMPARE(rootNames(*account.cubit), (QStringList{"C", "A", "B"}));
        // The outbox tries to send on its own, so the test waits for that attempt to fail. An
        // unreachable backend leads to a retry with the change still waiting, not to a refusal.
        QTRY_VERIFY(account.outbox->retryScheduled());
        QCOMPARE(account.outbox->waiting(), 1);
        QVERIFY(account.outbox->refused().isEmpty());

        // Offline, the list still comes from the mirror, change included.
        settle(account.cubit->getCollectionsTask());
        QCOMPARE(account.cubit->getCollectionsStatus(), UiStatus::success);
        QCOMPARE(rootNames(*account.cubit), (QStringList{"C", "A", "B"}));

        // Reachable again: a load before the send keeps the change.
        account.switched->current.reset();
        // Unless a retry has already gone through, the backend still answers A, B, C here, and the
        // waiting reorder must win over that answer.
        settle(account.cubit->getCollectionsTask());
        QCOMPARE(rootNames(*account.cubit), (QStringList{"C", "A", "B"}));
        account.sendAll();
        QCOMPARE(account.outbox->waiting(), 0);
        settle(account.cubit->getCollectionsTask());
        QCOMPARE(rootNames(*account.cubit), (QStringList{"C", "A", "B"}));
    }

    void offlineChangesReachTheBackendInOrder() {
        Account account(m_env);
        const auto kept = account.add(QStringLiteral("Kept"));
        const auto gone = account.add(QStringLiteral("Gone"));
        settle(account.cubit->getCollectionsTask());
        auto& cubit = *account.cubit;

        // From here on, each change through the cubit is applied locally and queued. The five
        // below build on each other, so they have to be sent in the order they were made.
        account.outbox->setOnline(false);
        settle(cubit.addCollectionTask(CollectionCubit::newCollectionTemplate("Trip", {})));
        const auto trip = cubit.state().getCollections.data()->last();
        // The device hands out negative ids of its own, and -1 itself is not accepted as one.
        QVERIFY(*trip.id < -1);
        // The parent is known only by its device id. Trip has to be inserted before Day 1, and Day
        // 1 must then be sent with the id the backend gave Trip.
        settle(cubit.addCollectionTask(CollectionCubit::newCollectionTemplate("Day 1", trip)));
        settle(cubit.editCollectionTask(*trip.id, QStringLiteral("Journey")));
        // Kept as next neighbour and no previous one moves Journey to the front.
        settle(cubit.reorderCollectionTask(*trip.id, kept.id, std::nullopt));
        settle(cubit.deleteCollectionTask(*gone.id));
        QCOMPARE(rootNames(cubit), (QStringList{"Journey", "Kept"}));
        // The backend still shows its two original rows, so nothing has been sent yet.
        QCOMPARE(namesOf(account.all()), (QStringList{"Kept", "Gone"}));
        // A load while the changes wait undoes none of them.
        settle(cubit.getCollectionsTask());
        QCOMPARE(rootNames(cubit), (QStringList{"Journey", "Kept"}));
        QCOMPARE(localNames(*account.database(), *trip.id), QStringList{"Day 1"});

        account.sendAll();
        QCOMPARE(account.outbox->waiting(), 0);
        const auto all = account.all();
        // This list does not follow position: Kept stands before Journey although Journey's
        // position is the smaller one, as checked below. The order of the roots is therefore
        // compared through the cubit and the mirror.
        QCOMPARE(namesOf(all), (QStringList{"Kept", "Journey", "Day 1"}));
        const auto journey = all.at(1);
        QCOMPARE(all.at(2).parent->id, journey.id);
        QVERIFY(journey.position < all.at(0).position);
        // The mirror knows the rows by the backend's ids.
        QVERIFY(!hasDeviceIds(*account.database()));
        QCOMPARE(localNames(*account.database()), (QStringList{"Journey", "Kept"}));
        QCOMPARE(localNames(*account.database(), *journey.id), QStringList{"Day 1"});
        // The cubit's state may take up the new id a little after the flush returns, hence the
        // wait. Without it a view would go on using the device id.
        QTRY_COMPARE(cubit.state().getCollections.data()->first().id, journey.id);
        settle(cubit.getCollectionsTask());
        QCOMPARE(rootNames(cubit), (QStringList{"Journey", "Kept"}));
    }

    void addWhoseAnswerIsLostIsNotMadeTwice() {
        Account account(m_env);
        auto losing = std::make_shared<LosingRepo>(account.test.client);
        account.switched->current = losing;
        settle(account.cubit->addCollectionTask(
            CollectionCubit::newCollectionTemplate("Once", std::nullopt)));
        // The outbox makes the first attempt by itself. Both waits are needed before sending
        // again: the insert has been applied, and its failure has led to a scheduled retry.
        QTRY_VERIFY(!losing->lose);
        QTRY_VERIFY(account.outbox->retryScheduled());
        account.sendAll(); // the insert again: the backend has it already
        QCOMPARE(account.outbox->waiting(), 0);
        const auto all = account.all();
        QCOMPARE(namesOf(all), QStringList{"Once"});
        // The first answer never arrived, so the second attempt has to supply the backend's id for
        // the mirror's row.
        QVERIFY(settle(CollectionsTable(*account.database()).getCollectionById(*all.first().id)));
        QVERIFY(!hasDeviceIds(*account.database()));
    }

    // The backend refuses an add (its parent was deleted on another device):
    // it is not tried again, and discarding it takes the row away.
    void refusedAddIsNotRetriedAndDiscardTakesItAway() {
        Account account(m_env);
        const auto parent = account.add(QStringLiteral("Parent"));
        settle(account.cubit->getCollectionsTask());
        // Offline, so the add is still waiting when its parent disappears from the backend.
        account.outbox->setOnline(false);
        settle(account.cubit->addCollectionTask(
            CollectionCubit::newCollectionTemplate("Child", parent)));
        QCOMPARE(localNames(*account.database(), *parent.id), QStringList{"Child"});
        // Deleting through `repo` bypasses the outbox and the mirror, just as a deletion on
        // another device would.
        QVERIFY(settle(account.repo->deleteCollection(*parent.id)));

        account.sendAll();
        // A refusal differs from a failed connection: the entry is kept as refused and no retry is
        // scheduled.
        QCOMPARE(account.outbox->refused().size(), 1);
        QVERIFY(!account.outbox->retryScheduled());
        QVERIFY(account.all().isEmpty());
        // The refused add is the only entry, so the first one's `seq` names it. Discarding has to
        // undo the local row too, or the mirror would keep a child that the backend never
        // accepted.
        settle(account.outbox->discardTask(account.outbox->entries().first().seq));
        QCOMPARE(account.outbox->waiting(), 0);
        QVERIFY(localNames(*account.database(), *parent.id).isEmpty());
        QVERIFY(!hasDeviceIds(*account.database()));
    }

    void collectionDeletedOnAnotherDeviceLeavesTheMirror() {
        Account account(m_env);
        const auto keep = account.add(QStringLiteral("Keep"));
        const auto gone = account.add(QStringLiteral("Gone"));
        settle(account.cubit->getCollectionsTask());
        QCOMPARE(localNames(*account.database()), (QStringList{"Keep", "Gone"}));

        // A second session of the same user stands for the other device, so this account's cubit,
        // outbox and mirror hear nothing of the deletion until the next load.
        const auto other = signedInClient(m_env, *account.test.client->currentUser()->email);
        QVERIFY(settle(CollectionRemoteDataSource(other.client).deleteCollection(*gone.id)));

        settle(account.cubit->getCollectionsTask());
        QCOMPARE(rootNames(*account.cubit), QStringList{"Keep"});
        QCOMPARE(localNames(*account.database()), QStringList{"Keep"});
        QVERIFY(!settle(CollectionsTable(*account.database()).getCollectionById(*gone.id)));
        QVERIFY(settle(CollectionsTable(*account.database()).getCollectionById(*keep.id)));
    }

    void localRowsShowFirstThenTheBackendsAnswer() {
        Account account(m_env);
        account.add(QStringLiteral("OnBackend"));
        // Written to the mirror alone, under an id this new user has no backend row for, so the
        // two sources can be told apart by name.
        storeLocally(*account.database(), {collection(987654321, QStringLiteral("StaleLocal"), 1)});

        QList<CollectionsStatus> published;
        // Connected before the load so that the loading state is caught as well. Each signal
        // stores a copy of the state at that moment, since the next one replaces it.
        connect(account.cubit.get(), &CollectionCubit::getCollectionsChanged, this,
                [&] { published.append(account.cubit->state().getCollections); });
        settle(account.cubit->getCollectionsTask());

        QCOMPARE(published.size(), 3);
        QCOMPARE(published.at(0), CollectionsStatus::loading());
        QCOMPARE(namesOf(*published.at(1).data()), QStringList{"StaleLocal"});
        QCOMPARE(namesOf(*published.at(2).data()), QStringList{"OnBackend"});
        // The backend's answer replaces the mirror's contents: a row that it lacks and that no
        // waiting change accounts for is dropped.
        QCOMPARE(localNames(*account.database()), QStringList{"OnBackend"});
    }

    void anotherUsersCollectionsStayInvisible() {
        Account owner(m_env);
        const auto mine = owner.add(QStringLiteral("Mine"));
        // The owner's profile is cleared before the stranger's account registers its own.
        clearProfile();
        Account stranger(m_env);
        QVERIFY(stranger.all().isEmpty());
        QVERIFY(!settle(stranger.repo->editCollection(*mine.id, QStringLiteral("Taken"))));
        // The result is not checked, because a delete that matches no visible row need not be an
        // error. What counts is that the owner still finds the row at the end.
        settle(stranger.repo->deleteCollection(*mine.id));
        UserModel ownerProfile;
        ownerProfile.id = owner.test.client->currentUser()->id;
        registerProfile(ownerProfile);
        // The whole model is compared, so this rules out both the deletion and the attempted new
        // name.
        QCOMPARE(owner.find(*mine.id), std::optional(mine));
    }
};

// Runs the tests with a QCoreApplication, which gives the awaited calls an event loop without
// needing a display. The moc include after it is required because the Q_OBJECT class is declared
// in a source file.
QTEST_GUILESS_MAIN(TestCollectionsBackend)
#include "tst_collections_backend.moc"
