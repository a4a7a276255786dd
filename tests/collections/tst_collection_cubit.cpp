// The collections state holder over a real local database and a scripted
// repository: what it publishes, in which order, and what it leaves in the
// local mirror.

#include "collection_fixtures.h"
#include "core/services/sync/outbox.h"
#include "modules/collections/data/collection_repository.h"
#include "modules/collections/logic/collection_children_model.h"
#include "modules/collections/logic/collection_cubit.h"
#include "modules/collections/logic/nested_collections_controller.h"
#include "support/temp_storage.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QTest>

using namespace brinka;
using namespace brinka::testing;

// The reorder tables carry optional neighbour ids as columns, and addColumn and QFETCH store them
// as Qt meta-types.
Q_DECLARE_METATYPE(std::optional<qint64>)

namespace {

// Compared as it stands with the error text the cubit shows, so the message has to reach the
// screen unchanged.
const QString kOffline =
    QStringLiteral("Network connection issue. Please check your internet connection.");

// A failure without the retryable mark. Tests that need the backend to count as unreachable, and
// so worth another try, build their own Failure with `true` as its second value.
Either<QList<CollectionModel>> offline() {
    return std::unexpected(Failure{kOffline});
}

// Every value `getCollections` took, in order.
struct RootHistory {
    // Records the state at the moment of each signal, so a test can check short steps such as
    // loading, which are gone once the task has ended. It sees only what is published after it was
    // made. The connection writes into this object, so it has to live while the root list can
    // still change.
    explicit RootHistory(CollectionCubit& cubit) {
        QObject::connect(&cubit, &CollectionCubit::getCollectionsChanged, &cubit,
                         [&] { values.append(cubit.state().getCollections); });
    }
    QList<CollectionsStatus> values;
};

// A state without data gives an empty list, the same as a loaded list with no rows. A test that
// must tell them apart checks the status too.
QStringList rootNames(const CollectionCubit& cubit) {
    return namesOf(cubit.state().getCollections.data().value_or(QList<CollectionModel>()));
}

} // namespace

// The cubit works through a real CollectionRepository on top of three parts the tests can reach:
// the scripted backend, a temporary database and the outbox. A change is written to the local
// mirror and queued in the outbox first, and the backend hears of it when the outbox sends. So
// most tests check twice: after the cubit's task, for what shows at once, and after sendAll, for
// what the backend's answer changes. The script must be set before the request that reads it.
class TestCollectionCubit : public QObject {
    Q_OBJECT

private:
    std::unique_ptr<TempDatabase> m_storage;
    std::shared_ptr<ScriptedRepo> m_repo;
    std::shared_ptr<Outbox> m_outbox;
    std::unique_ptr<CollectionCubit> m_cubit;

    CollectionCubit& cubit() { return *m_cubit; }
    ScriptedRepo& repo() { return *m_repo; }
    AppDatabase& database() { return *m_storage->database(); }
    Outbox& outbox() { return *m_outbox; }
    // Lets the outbox send every change waiting.
    void sendAll() {
        // Online has to come first, since several tests have switched the outbox off to look at
        // the state before anything is sent.
        outbox().setOnline(true);
        settle(outbox().flush());
    }

    // Roots A B C D with positions 1..4, loaded from the backend.
    void loadFourRoots() {
        // Positions equal the ids, which keeps the reorder sums easy to follow: a row put between
        // 3 and 4 gets 3.5. A failed QCOMPARE in this helper leaves only the helper, and the
        // calling test goes on.
        repo().all = QList<CollectionModel>{
            collection(1, QStringLiteral("A"), 1), collection(2, QStringLiteral("B"), 2),
            collection(3, QStringLiteral("C"), 3), collection(4, QStringLiteral("D"), 4)};
        settle(cubit().getCollectionsTask());
        QCOMPARE(rootNames(cubit()), (QStringList{"A", "B", "C", "D"}));
    }

private slots:
    // Runs before each test, so no rows, queued changes or scripted answers carry over. The
    // repository gets the same database and outbox that the tests look at directly.
    void init() {
        m_storage = std::make_unique<TempDatabase>();
        m_repo = std::make_shared<ScriptedRepo>();
        m_outbox = std::make_shared<Outbox>(m_storage->database());
        m_cubit = std::make_unique<CollectionCubit>(
            std::make_shared<CollectionRepository>(m_repo, m_storage->database(), m_outbox));
    }

    void cleanup() {
        m_repo->gate.open(); // nothing stays held after a failed check
        // From the user to the used: the cubit goes first, then the outbox and the backend, and
        // the database they work on last.
        m_cubit.reset();
        m_outbox.reset();
        m_repo.reset();
        m_storage.reset();
    }

    void firstLoadWithoutLocalDataShowsTheFailure() {
        // With nothing stored, the failure has nothing to fall back on and becomes the state:
        // loading, then error.
        repo().all = offline();
        RootHistory history(cubit());
        settle(cubit().getCollectionsTask());
        QCOMPARE(history.values, (QList<CollectionsStatus>{CollectionsStatus::loading(),
                                                           CollectionsStatus::error(kOffline)}));
        QCOMPARE(cubit().getCollectionsError(), kOffline);
    }

    void failedLoadKeepsTheLocalListOnScreen() {
        const QList<CollectionModel> local{collection(1, QStringLiteral("Saved"), 1)};
        storeLocally(database(), local);
        repo().all = offline();
        RootHistory history(cubit());
        settle(cubit().getCollectionsTask());
        // Exactly two values. The stored list is published after loading, and the failed answer
        // adds no third value, so the error does not replace rows the user can already read.
        QCOMPARE(history.values, (QList<CollectionsStatus>{CollectionsStatus::loading(),
                                                           CollectionsStatus::success(local)}));
        QCOMPARE(localNames(database()), QStringList{"Saved"});
    }

    void localRowsShowBeforeTheBackendAnswers() {
        storeLocally(database(), {collection(1, QStringLiteral("Local"), 1)});
        repo().all = QList<CollectionModel>{collection(1, QStringLiteral("Remote"), 1)};
        // Holds the backend's answer back so that the state in between can be checked.
        repo().gate.close();
        auto load = cubit().getCollectionsTask();
        // One caller at the gate means the request is out and unanswered. The stored rows must be
        // on screen by then.
        QTRY_COMPARE(repo().gate.waiting(), 1);
        QCOMPARE(cubit().getCollectionsStatus(), UiStatus::success);
        QCOMPARE(rootNames(cubit()), QStringList{"Local"});
        QCOMPARE(cubit().rootCollections()->count(), 1);
        repo().gate.open();
        // The task is moved in and run to its end, so no half-finished load is left when the test
        // returns.
        settle(std::move(load));
        QCOMPARE(rootNames(cubit()), QStringList{"Remote"});
    }

    void backendAnswerPublishesSortedRootsAndStoresEverything() {
        // Position 9 is the largest here, yet this row comes before both unpinned ones: pinned
        // rows go first, and position decides only within each group. So the order is 3 and 9
        // (pinned), then 1 and 2.
        const auto pinnedRoot = collection(10, QStringLiteral("PinnedLate"), 9, true);
        repo().all =
            QList<CollectionModel>{collection(11, QStringLiteral("Second"), 2), pinnedRoot,
                                   collection(12, QStringLiteral("Child"), 0, false, pinnedRoot),
                                   collection(13, QStringLiteral("First"), 1),
                                   collection(14, QStringLiteral("PinnedEarly"), 3, true)};
        settle(cubit().getCollectionsTask());
        QCOMPARE(rootNames(cubit()), (QStringList{"PinnedEarly", "PinnedLate", "First", "Second"}));
        QCOMPARE(localNames(database()),
                 (QStringList{"PinnedEarly", "PinnedLate", "First", "Second"}));
        // The child is kept out of the root list but still stored, and is found under its parent's
        // id.
        QCOMPARE(localNames(database(), 10), QStringList{"Child"});
    }

    void loadDropsLocalRowsTheBackendNoLongerHas() {
        const auto kept = collection(1, QStringLiteral("Kept"), 1);
        // Row 3 hangs under row 2, and the answer has neither, so both must go. Its absence is
        // checked by id, because localNames without a parent lists only roots.
        storeLocally(database(), {kept, collection(2, QStringLiteral("DeletedElsewhere"), 2),
                                  collection(3, QStringLiteral("ItsChild"), 0, false,
                                             collection(2, QStringLiteral("DeletedElsewhere")))});
        repo().all = QList<CollectionModel>{kept};
        settle(cubit().getCollectionsTask());
        QCOMPARE(localNames(database()), QStringList{"Kept"});
        QVERIFY(!settle(CollectionsTable(database()).getCollectionById(3)));
    }

    void failedLoadDeletesNothingLocally() {
        storeLocally(database(), {collection(1, QStringLiteral("A"), 1),
                                  collection(2, QStringLiteral("B"), 2)});
        // A failure says nothing about which rows exist, so it must not be read as an empty
        // answer, which would clear the mirror.
        repo().all = offline();
        settle(cubit().getCollectionsTask());
        QCOMPARE(localNames(database()), (QStringList{"A", "B"}));
    }

    // A load answered before a change reached the backend asks again: its
    // stale answer neither prunes an added row nor undoes an edit.
    void changeDuringALoadSurvivesIt() {
        const auto old = collection(1, QStringLiteral("Old"), 1);
        repo().all = QList<CollectionModel>{old};
        repo().gate.close();
        auto load = cubit().getCollectionsTask();
        QTRY_COMPARE(repo().gate.waiting(), 1);
        repo().added = collection(2, QStringLiteral("New"), 2);
        auto add = cubit().addCollectionTask(CollectionCubit::newCollectionTemplate("New", {}));
        // The outbox sends the add by itself while the load is still held, so two requests now
        // wait at the gate: the load, then the add.
        QTRY_COMPARE(repo().gate.waiting(), 2);
        repo().gate.open(); // the load's answer is read here, without the add
        // What the repeated load will find. It must be set after the gate opens: set earlier, the
        // first answer would already hold the new row and the test would prove nothing.
        repo().all = QList<CollectionModel>{old, *repo().added};
        settle(std::move(add));
        settle(std::move(load));
        sendAll();
        QCOMPARE(localNames(database()), (QStringList{"Old", "New"}));
        QVERIFY(settle(CollectionsTable(database()).getCollectionById(2)));
        QCOMPARE(rootNames(cubit()), (QStringList{"Old", "New"}));

        // An edit (here a pin) while a load is on its way.
        repo().gate.close();
        auto reload = cubit().getCollectionsTask();
        QTRY_COMPARE(repo().gate.waiting(), 1);
        auto pinnedOld = old;
        pinnedOld.pinned = true;
        // The answer for the held edit. The row in `all` stays unpinned for now, which makes the
        // reload's first answer the stale one.
        repo().edited = pinnedOld;
        auto pin = cubit().editCollectionTask(1, std::nullopt, std::nullopt, true);
        QTRY_COMPARE(repo().gate.waiting(), 2);
        repo().gate.open(); // the load's answer still has it unpinned
        repo().all = QList<CollectionModel>{pinnedOld, *repo().added};
        settle(std::move(pin));
        settle(std::move(reload));
        sendAll();
        // Checked in the mirror and in the published list, since a stale answer could undo the pin
        // in either place.
        QVERIFY(settle(CollectionsTable(database()).getCollectionById(1))->pinned);
        QVERIFY(cubit().state().getCollections.data()->first().pinned);
    }

    void pinnedListComesFromLocalThenBackendInItsOrder() {
        storeLocally(database(), {collection(1, QStringLiteral("LocalPin"), 1, true),
                                  collection(2, QStringLiteral("NotPinned"), 0)});
        const auto parent = collection(5, QStringLiteral("Parent"));
        repo().pinned =
            QList<CollectionModel>{collection(7, QStringLiteral("Deep"), 0.5, true, parent),
                                   collection(1, QStringLiteral("LocalPin"), 1, true)};
        repo().gate.close();
        auto load = cubit().getPinnedCollectionsTask();
        QTRY_COMPARE(repo().gate.waiting(), 1);
        // Only the backend's answer is held back, so this list comes from the mirror. Row 2 is
        // stored but not pinned and is left out.
        QCOMPARE(namesOf(*cubit().state().getPinnedCollections.data()), QStringList{"LocalPin"});
        repo().gate.open();
        settle(std::move(load));
        // The strip also takes in sub-collections: "Deep" has a parent and still shows, in the
        // place the backend gave it.
        QCOMPARE(namesOf(*cubit().state().getPinnedCollections.data()),
                 (QStringList{"Deep", "LocalPin"}));
        QCOMPARE(cubit().pinnedCollections()->count(), 2);
        QVERIFY(settle(CollectionsTable(database()).getCollectionById(7)));
        // A pinned load never prunes: other collections stay.
        QVERIFY(settle(CollectionsTable(database()).getCollectionById(2)));
    }

    void pinnedFailureShowsOnlyWithoutLocalData_data() {
        QTest::addColumn<bool>("withLocal");
        QTest::addColumn<UiStatus>("status");
        QTest::newRow("no local pinned rows") << false << UiStatus::error;
        QTest::newRow("local pinned rows") << true << UiStatus::success;
    }

    void pinnedFailureShowsOnlyWithoutLocalData() {
        QFETCH(bool, withLocal);
        QFETCH(UiStatus, status);
        // The stored pin is the only difference between the two rows of the table. With it the
        // failure stays silent, and the error text must be empty too.
        if (withLocal)
            storeLocally(database(), {collection(1, QStringLiteral("Pin"), 1, true)});
        repo().pinned = offline();
        settle(cubit().getPinnedCollectionsTask());
        QCOMPARE(cubit().pinnedCollectionsStatus(), status);
        QCOMPARE(cubit().pinnedCollectionsError(), withLocal ? QString() : kOffline);
    }

    // While a list shows that the backend could not be reached, it is tried
    // again (on a timer, or when the backend answers another request): the
    // failure shows until the answer, never a spinner, then goes. A list
    // shown is left as it is.
    void reloadFailedClearsTheFailureShown() {
        repo().all = offline();
        repo().pinned = offline();
        settle(cubit().getCollectionsTask());
        settle(cubit().getPinnedCollectionsTask());
        QCOMPARE(cubit().getCollectionsStatus(), UiStatus::error);
        QCOMPARE(cubit().pinnedCollectionsError(), kOffline);
        QVERIFY(!cubit().retryScheduled()); // kOffline is not marked retryable here
        // The second value marks the failure as one worth trying again, and that mark is what
        // makes the cubit plan a retry.
        repo().all = std::unexpected(Failure{kOffline, true});
        settle(cubit().getCollectionsTask());
        QVERIFY(cubit().retryScheduled());

        // Made after the failed loads, so it holds only what the reload publishes.
        RootHistory shown(cubit());
        repo().all = QList<CollectionModel>{collection(1, QStringLiteral("Pin"), 1, true)};
        repo().pinned = QList<CollectionModel>{collection(1, QStringLiteral("Pin"), 1, true)};
        settle(cubit().reloadFailedTask());
        QCOMPARE(cubit().getCollectionsStatus(), UiStatus::success);
        QCOMPARE(cubit().pinnedCollectionsStatus(), UiStatus::success);
        QCOMPARE(cubit().pinnedCollectionsError(), QString());
        QCOMPARE(rootNames(cubit()), QStringList{"Pin"});
        // One value only: the list goes straight from the error to success, without a loading step
        // in between.
        QCOMPARE(shown.values.size(), 1);
        QCOMPARE(shown.values.first().status(), UiStatus::success);
        QVERIFY(!cubit().retryScheduled());

        // Nothing failed: nothing is asked again.
        repo().all = offline();
        repo().pinned = offline();
        settle(cubit().reloadFailedTask());
        QCOMPARE(cubit().getCollectionsStatus(), UiStatus::success);
        QCOMPARE(cubit().pinnedCollectionsStatus(), UiStatus::success);
    }

    // Stored at once under a device id; once sent, under the backend's.
    void addingARootAppendsItAtTheEnd() {
        loadFourRoots();
        // Keeps the add in the queue, so that the row can be seen under its device id before the
        // backend's answer replaces it.
        outbox().setOnline(false);
        repo().added = collection(9, QStringLiteral("New"), 5);
        QSignalSpy status(&cubit(), &CollectionCubit::addCollectionStatusChanged);
        settle(cubit().addCollectionTask(CollectionCubit::newCollectionTemplate("New", {})));
        QCOMPARE(rootNames(cubit()), (QStringList{"A", "B", "C", "D", "New"}));
        QCOMPARE(cubit().addCollectionStatus(), UiStatus::success);
        QCOMPARE(status.count(), 2); // loading, success
        const qint64 localId = *cubit().state().getCollections.data()->last().id;
        // Ids made on the device are below -1, so they cannot meet the positive ids the backend
        // gives in these tests, nor -1, which the controller uses at its start as expandedId.
        QVERIFY(localId < -1);
        QCOMPARE(localNames(database()), (QStringList{"A", "B", "C", "D", "New"}));
        // Only an add under a parent is announced as a new sub-collection. A root shows in the
        // root list instead.
        QVERIFY(!cubit().newSubCollection().valid());

        sendAll();
        // The device id is replaced, not joined by a second row: the old id is gone from the
        // mirror and 9 is there, and the published list shows 9 as well.
        QVERIFY(!settle(CollectionsTable(database()).getCollectionById(localId)));
        QVERIFY(settle(CollectionsTable(database()).getCollectionById(9)));
        QCOMPARE(cubit().state().getCollections.data()->last().id, std::optional<qint64>(9));
        // A view still holding the device's id reaches the row.
        settle(cubit().getCollectionByIdTask(localId));
        QCOMPARE(cubit().collectionOfInterest().collectionId(), qint64(9));
    }

    void addingASubCollectionAnnouncesItFirst() {
        loadFourRoots();
        const auto parent = cubit().state().getCollections.data()->at(0);
        repo().added = collection(9, QStringLiteral("Sub"), 1, false, parent);
        QStringList events;
        connect(&cubit(), &CollectionCubit::newSubCollectionChanged, this, [&] {
            events.append(QStringLiteral("newSubCollection"));
            // Runs inside the signal, while the add is still loading. Whoever listens for the end
            // of the add can therefore count on the new row being known already.
            QCOMPARE(cubit().addCollectionStatus(), UiStatus::loading);
        });
        connect(&cubit(), &CollectionCubit::addCollectionStatusChanged, this,
                [&] { events.append(QStringLiteral("addCollectionStatus")); });

        settle(cubit().addCollectionTask(CollectionCubit::newCollectionTemplate("Sub", parent)));

        // The first status is loading and the last is success, with the announcement between them.
        QCOMPARE(events,
                 (QStringList{"addCollectionStatus", "newSubCollection", "addCollectionStatus"}));
        const auto shown = cubit().newSubCollection().model();
        QCOMPARE(shown.name, std::optional(QStringLiteral("Sub")));
        QCOMPARE(shown.parent->id, parent.id);
        QCOMPARE(cubit().addCollectionStatus(), UiStatus::success);
        QCOMPARE(rootNames(cubit()), (QStringList{"A", "B", "C", "D"}));
        // The mirror holds the new row under its parent before anything is sent, and the root list
        // stays at four.
        QCOMPARE(localNames(database(), 1), QStringList{"Sub"});
        sendAll();
        // The template the add field builds: under the parent, not pinned, not public.
        const auto sent = repo().adds.last();
        QCOMPARE(sent.parent->id, parent.id);
        QCOMPARE(sent.name.value_or(QString()), QStringLiteral("Sub"));
        QVERIFY(!sent.id && !sent.pinned && !sent.isPublic);
    }

    void addWithoutANameFailsAtOnce() {
        loadFourRoots();
        settle(cubit().addCollectionTask(CollectionCubit::newCollectionTemplate("", {})));
        QCOMPARE(cubit().addCollectionStatus(), UiStatus::error);
        QCOMPARE(cubit().error(), QStringLiteral("A collection needs a name."));
        QCOMPARE(localNames(database()), (QStringList{"A", "B", "C", "D"}));
        // The name is checked before anything is stored or queued, so there is no row to take back
        // and nothing for the backend to refuse.
        QCOMPARE(outbox().waiting(), 0);
    }

    // A backend that cannot be reached keeps the add waiting; one that says
    // no marks it refused, and discarding it takes the row (and what refers
    // to it) away.
    void backendFailureLeavesTheAddWaiting_data() {
        QTest::addColumn<bool>("retryable");
        QTest::newRow("unreachable") << true;
        QTest::newRow("refused") << false;
    }

    void backendFailureLeavesTheAddWaiting() {
        QFETCH(bool, retryable);
        loadFourRoots();
        repo().added = std::unexpected(Failure{QStringLiteral("No."), retryable});
        settle(cubit().addCollectionTask(CollectionCubit::newCollectionTemplate("X", {})));
        // Success means stored on the device. What the backend answers later shows in the outbox
        // and not in this status.
        QCOMPARE(cubit().addCollectionStatus(), UiStatus::success);
        // Taken from the state because X has only its device id so far. "Under" is added below
        // that id, so its own add cannot go out until X has a backend id.
        const auto x = cubit().state().getCollections.data()->last();
        settle(cubit().addCollectionTask(CollectionCubit::newCollectionTemplate("Under", x)));
        sendAll();
        QCOMPARE(localNames(database()), (QStringList{"A", "B", "C", "D", "X"}));
        QCOMPARE(localNames(database(), *x.id), QStringList{"Under"});
        QCOMPARE(outbox().waiting(), 2);
        // Unreachable: both adds simply wait. Refused: X is marked with the backend's answer, and
        // "Under" is marked too, because the row it depends on did not get through. Either way
        // both rows stay on screen and both changes stay in the queue.
        QCOMPARE(outbox().refused().size(), retryable ? 0 : 2);
        if (retryable)
            return;
        QVERIFY(outbox().refused().at(1).toMap().value("error").toString().contains("waits for"));
        // The first entry is the add of X, the older of the two.
        settle(outbox().discardTask(outbox().entries().first().seq));
        // "Under" stands at the root now; its add waits for the user.
        QVERIFY(!localNames(database()).contains(QStringLiteral("X")));
        QVERIFY(localNames(database()).contains(QStringLiteral("Under")));
        // The published list catches up with the mirror some time after the discard, so this check
        // polls. The mirror itself is checked directly above.
        QTRY_VERIFY(rootNames(cubit()).contains(QStringLiteral("Under")));
        QVERIFY(!rootNames(cubit()).contains(QStringLiteral("X")));
        QCOMPARE(outbox().waiting(), 1);
    }

    void editReplacesAndResortsTheRootList_data() {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<bool>("pinned");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QStringList>("roots");
        // C keeps position 3 and still moves ahead of A at 1, since pinned rows sort first.
        QTest::newRow("pinning C moves it first")
            << qint64(3) << true << "C" << QStringList{"C", "A", "B", "D"};
        QTest::newRow("renaming B keeps its place")
            << qint64(2) << false << "Bee" << QStringList{"A", "Bee", "C", "D"};
    }

    void editReplacesAndResortsTheRootList() {
        QFETCH(qint64, id);
        QFETCH(bool, pinned);
        QFETCH(QString, name);
        QFETCH(QStringList, roots);
        loadFourRoots();
        // The position stays equal to the id, as loadFourRoots set it, so only the pin can move
        // the row.
        repo().edited = collection(id, name, double(id), pinned);
        settle(cubit().editCollectionTask(id, name, std::nullopt, pinned));
        QCOMPARE(rootNames(cubit()), roots);
        QCOMPARE(cubit().editedCollection().model(), *repo().edited);
        QCOMPARE(settle(CollectionsTable(database()).getCollectionById(id))->name,
                 std::optional(name));
        // The pinned strip shows the change on its next load only.
        QCOMPARE(cubit().pinnedCollectionsStatus(), UiStatus::initial);
    }

    void editingASubCollectionRepublishesTheUnchangedRoots() {
        loadFourRoots();
        const auto parent = cubit().state().getCollections.data()->at(0);
        // The child is only in the mirror, not in the scripted backend list, so the edit has to
        // find its row there.
        storeLocally(database(), {collection(9, QStringLiteral("Child"), 1, false, parent)});
        repo().edited = collection(9, QStringLiteral("Renamed"), 1, false, parent);
        QSignalSpy edited(&cubit(), &CollectionCubit::editedCollectionChanged);
        settle(cubit().editCollectionTask(9, QStringLiteral("Renamed")));
        // The edit is announced once, and the names of the roots stay as they were, as the edited
        // row is not one of them.
        QCOMPARE(edited.count(), 1);
        QCOMPARE(rootNames(cubit()), (QStringList{"A", "B", "C", "D"}));
    }

    // A refused edit or delete shows until the user discards it; then the
    // row is as the backend has it.
    void refusedEditOrDeleteIsPutBackOnDiscard() {
        loadFourRoots();
        repo().edited = std::unexpected(Failure{QStringLiteral("edit refused")});
        repo().deleted = std::unexpected(Failure{QStringLiteral("delete refused")});
        settle(cubit().editCollectionTask(1, QStringLiteral("X")));
        settle(cubit().deleteCollectionTask(2));
        // Both changes succeeded on the device, so the cubit has no error to show. The refusals
        // arrive later and belong to the outbox.
        QVERIFY(cubit().error().isEmpty());
        sendAll();
        // After the refusals the mirror still shows what the user did: A is named X and B is gone.
        QCOMPARE(localNames(database()), (QStringList{"X", "C", "D"}));
        const auto refused = outbox().refused();
        QCOMPARE(refused.size(), 2);
        // The refused entries keep the order of the changes. Each is a map with the error, the
        // label of the row and the `seq` that discardTask takes.
        QCOMPARE(refused.at(0).toMap().value("error").toString(), QStringLiteral("edit refused"));
        QCOMPARE(refused.at(1).toMap().value("label").toString(), QStringLiteral("B"));
        // `refused` is a copy taken before the loop, so discarding entries does not change the
        // list being walked.
        for (const auto& entry : refused)
            settle(outbox().discardTask(entry.toMap().value("seq").toLongLong()));
        // The old rows can come back because the scripted list still has A and B: a failed edit
        // leaves it alone, and a delete does not touch it.
        QCOMPARE(localNames(database()), (QStringList{"A", "B", "C", "D"}));
        QTRY_COMPARE(rootNames(cubit()), (QStringList{"A", "B", "C", "D"}));
        QCOMPARE(outbox().waiting(), 0);
    }

    // A row deleted on another device: the edit is dropped with a message
    // naming it, and the row leaves the mirror.
    void editOfARowGoneElsewhereIsDropped() {
        loadFourRoots();
        // PGRST116 is PostgREST's code for a request that expected one row and did not get it.
        // With this code the change is dropped instead of kept as refused, since there is no row
        // left to apply it to.
        repo().edited = std::unexpected(
            Failure{QStringLiteral("not found"), false, QStringLiteral("PGRST116")});
        QSignalSpy dropped(&outbox(), &Outbox::dropped);
        settle(cubit().editCollectionTask(3, QStringLiteral("Sea")));
        sendAll();
        QCOMPARE(dropped.count(), 1);
        // The message uses the name the user had just given, which is the one they saw last.
        QVERIFY(dropped.at(0).at(0).toString().contains(QStringLiteral("Sea")));
        QCOMPARE(localNames(database()), (QStringList{"A", "B", "D"}));
        QCOMPARE(outbox().waiting(), 0);
    }

    void deleteRemovesTheRowAndItsDescendants() {
        loadFourRoots();
        const auto parent = cubit().state().getCollections.data()->at(1);
        // Stored only in the mirror, under B. It has to go by its place in the tree, as the delete
        // names only its parent.
        storeLocally(database(), {collection(9, QStringLiteral("Child"), 1, false, parent)});
        QSignalSpy deleted(&cubit(), &CollectionCubit::deletedCollectionIdChanged);
        settle(cubit().deleteCollectionTask(2));
        QCOMPARE(deleted.count(), 1);
        QCOMPARE(cubit().deletedCollectionId(), qint64(2));
        QCOMPARE(rootNames(cubit()), (QStringList{"A", "C", "D"}));
        QVERIFY(!settle(CollectionsTable(database()).getCollectionById(2)));
        // The backend deletes them with it.
        QVERIFY(!settle(CollectionsTable(database()).getCollectionById(9)));
    }

    void deletedCollectionLeavesThePinnedStrip() {
        repo().pinned = QList<CollectionModel>{collection(1, QStringLiteral("P1"), 1, true),
                                               collection(2, QStringLiteral("P2"), 2, true)};
        // The root list is not loaded in this test, so the strip has to follow the delete by
        // itself.
        settle(cubit().getPinnedCollectionsTask());
        settle(cubit().deleteCollectionTask(1));
        QCOMPARE(namesOf(*cubit().state().getPinnedCollections.data()), QStringList{"P2"});
    }

    void reorderShowsTheNewOrderAtOnce_data() {
        QTest::addColumn<qint64>("id");
        QTest::addColumn<std::optional<qint64>>("nextId");
        QTest::addColumn<std::optional<qint64>>("prevId");
        QTest::addColumn<QStringList>("optimistic");
        // `nextId` is the row below the new place and `prevId` the one above. A goes between C at
        // 3 and D at 4, so it gets (3 + 4) / 2 = 3.5 and the order is B 2, C 3, A 3.5, D 4.
        QTest::newRow("A between C and D")
            << qint64(1) << std::optional<qint64>(4) << std::optional<qint64>(3)
            << QStringList{"B", "C", "A", "D"};
        // With only a row below, the new position is one step before it: 1 - 1 = 0, ahead of A at
        // 1.
        QTest::newRow("D to the top") << qint64(4) << std::optional<qint64>(1)
                                      << std::optional<qint64>() << QStringList{"D", "A", "B", "C"};
        // Ids 98 and 99 are not among the roots. The move is still sent, but the root list must
        // stay as it is.
        QTest::newRow("a sub-collection leaves the roots alone")
            << qint64(99) << std::optional<qint64>() << std::optional<qint64>(98)
            << QStringList{"A", "B", "C", "D"};
    }

    void reorderShowsTheNewOrderAtOnce() {
        QFETCH(qint64, id);
        QFETCH(std::optional<qint64>, nextId);
        QFETCH(std::optional<qint64>, prevId);
        QFETCH(QStringList, optimistic);
        loadFourRoots();
        // With nothing sent, the order checked below can come only from the device's own placing.
        outbox().setOnline(false);
        settle(cubit().reorderCollectionTask(id, nextId, prevId));
        QCOMPARE(rootNames(cubit()), optimistic);
        QCOMPARE(cubit().reorderStatus(), UiStatus::success);
        // The mirror places it as the backend will, so it stays after a
        // restart or a load before the send.
        QCOMPARE(localNames(database()), optimistic);
        // The backend's list still has the old positions at this point. The waiting move must
        // survive this load.
        settle(cubit().getCollectionsTask());
        QCOMPARE(rootNames(cubit()), optimistic);
        sendAll();
        // The move goes out once, with the same neighbours the user dropped it between and not
        // with a computed position.
        QCOMPARE(repo().reorders, (QList<ScriptedRepo::Reorder>{{id, nextId, prevId}}));
    }

    void unreachableBackendKeepsTheReorderWaiting() {
        loadFourRoots();
        repo().reordered = std::unexpected(Failure{kOffline, true});
        settle(cubit().reorderCollectionTask(1, 4, 3));
        // The outbox sends by itself here, without sendAll, so the test polls until the failed try
        // has planned the next one.
        QTRY_VERIFY(outbox().retryScheduled());
        QCOMPARE(rootNames(cubit()), (QStringList{"B", "C", "A", "D"}));
        QCOMPARE(cubit().reorderStatus(), UiStatus::success);
        // An unreachable backend is no error for the user: the new order stays and the move waits
        // for its next try.
        QVERIFY(cubit().error().isEmpty());
        QCOMPARE(outbox().waiting(), 1);
    }

    void collectionByIdComesWithItsLocalChildren() {
        const auto parent = collection(1, QStringLiteral("Parent"), 1);
        storeLocally(database(), {parent, collection(2, QStringLiteral("Second"), 2, false, parent),
                                  collection(3, QStringLiteral("Pinned"), 5, true, parent),
                                  collection(4, QStringLiteral("Elsewhere"), 1)});
        settle(cubit().getCollectionByIdTask(1));
        const auto interest = cubit().state().collectionOfInterest;
        QVERIFY(interest);
        QCOMPARE(interest->name.value_or(QString()), QStringLiteral("Parent"));
        // The pinned child leads although its position 5 is larger than 2. "Elsewhere" has no
        // parent and is left out.
        QCOMPARE(namesOf(interest->children.value()), (QStringList{"Pinned", "Second"}));
        QCOMPARE(cubit().collectionOfInterestChildren()->count(), 2);

        // Loading it again publishes nothing new, but still says it is loaded,
        // so a page opened on the shown collection can narrow the items list.
        QSignalSpy loaded(&cubit(), &CollectionCubit::collectionByIdLoaded);
        QSignalSpy changed(&cubit(), &CollectionCubit::collectionOfInterestChanged);
        settle(cubit().getCollectionByIdTask(1));
        QVERIFY(changed.isEmpty());
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(loaded.at(0).at(0).toLongLong(), qint64(1));

        // An id that is neither stored nor on the backend leaves the
        // collection of interest as it was, and says it is missing.
        QSignalSpy missing(&cubit(), &CollectionCubit::collectionByIdMissing);
        settle(cubit().getCollectionByIdTask(42));
        QVERIFY(changed.isEmpty());
        QCOMPARE(loaded.count(), 1);
        QCOMPARE(missing.count(), 1);
        QCOMPARE(missing.at(0).at(0).toLongLong(), qint64(42));
        QCOMPARE(cubit().collectionOfInterest().collectionId(), qint64(1));
        // One only the backend has (made on another device) is fetched.
        repo().all = {collection(43, QStringLiteral("From the phone"), 1)};
        settle(cubit().getCollectionByIdTask(43));
        QCOMPARE(loaded.count(), 2);
        QCOMPARE(missing.count(), 1);
        QCOMPARE(cubit().collectionOfInterest().collectionId(), qint64(43));

        // Clearing the collection of interest also empties its children model, so no rows of the
        // old one stay on a page.
        cubit().setCollectionOfInterest(std::optional<CollectionModel>());
        QVERIFY(!cubit().collectionOfInterest().valid());
        QCOMPARE(cubit().collectionOfInterestChildren()->count(), 0);
    }

    void qmlEntryPointsReadAbsentValues() {
        loadFourRoots();
        // undefined for the name and icon, a value for pinned: only pinned is sent.
        repo().edited = collection(2, QStringLiteral("B"), 2, true);
        // The functions called from QML start the work and return at once, with no task to settle,
        // so each call here is followed by a check that polls.
        cubit().editCollection(2, QVariant(), QVariant(), QVariant(true));
        QTRY_VERIFY(cubit().editedCollection().valid());
        QCOMPARE(rootNames(cubit()), (QStringList{"B", "A", "C", "D"}));

        cubit().reorderCollection(4, QVariant::fromValue<qint64>(2), QVariant());
        QTRY_COMPARE(repo().reorders.size(), 1);
        // An invalid QVariant, which is how undefined arrives from QML, reaches the backend as no
        // neighbour and not as id 0.
        QCOMPARE(repo().reorders.last(), (ScriptedRepo::Reorder{4, 2, std::nullopt}));

        // Taken from the model as QML would take it. The checks compare with this value's own id,
        // so it does not matter which root stands second after the pin and the move.
        const auto parent = cubit().rootCollections()->get(1);
        repo().added =
            collection(9, QStringLiteral("Sub"), 1, false, parent.value<CollectionValue>().model());
        cubit().addCollection(QStringLiteral("Sub"), parent);
        QTRY_COMPARE(repo().adds.size(), 1);
        QCOMPARE(repo().adds.last().parent->id, parent.value<CollectionValue>().model().id);

        cubit().setCollectionOfInterest(parent);
        QCOMPARE(cubit().collectionOfInterest(), parent.value<CollectionValue>());
        cubit().setCollectionOfInterest(QVariant());
        QVERIFY(!cubit().collectionOfInterest().valid());
    }

    void rootDragSendsItsNeighboursAndHoldsTheFlag_data() {
        QTest::addColumn<int>("oldIndex");
        QTest::addColumn<int>("newIndex");
        QTest::addColumn<qint64>("id");
        QTest::addColumn<std::optional<qint64>>("nextId");
        QTest::addColumn<std::optional<qint64>>("prevId");
        // `newIndex` is a gap in the list as it is before the row is lifted out, so it runs from 0
        // to the number of rows. Gap 4 of four rows is the end: the row above is 4 and there is
        // none below.
        QTest::newRow("second of four to the end")
            << 1 << 4 << qint64(2) << std::optional<qint64>() << std::optional<qint64>(4);
        // Gap 0 is the top, so there is only a row below, with id 1.
        QTest::newRow("fourth to the top")
            << 3 << 0 << qint64(4) << std::optional<qint64>(1) << std::optional<qint64>();
    }

    void rootDragSendsItsNeighboursAndHoldsTheFlag() {
        QFETCH(int, oldIndex);
        QFETCH(int, newIndex);
        QFETCH(qint64, id);
        QFETCH(std::optional<qint64>, nextId);
        QFETCH(std::optional<qint64>, prevId);
        loadFourRoots();
        NestedCollectionsController controller(&cubit());
        QSignalSpy flag(&controller, &NestedCollectionsController::isReorderingChanged);
        outbox().setOnline(false);
        settle(controller.reorderRootTask(oldIndex, newIndex));
        QVERIFY(!controller.isReordering());
        // Two changes: on when the move starts and off when it ends, so the flag is not left set.
        QCOMPARE(flag.count(), 2);
        sendAll();
        QCOMPARE(repo().reorders, (QList<ScriptedRepo::Reorder>{{id, nextId, prevId}}));
    }

    void rootDropInPlaceSendsNothing() {
        loadFourRoots();
        NestedCollectionsController controller(&cubit());
        // Row 2 already stands between gap 2 and gap 3, so dropping it into gap 3 moves nothing.
        // The next call uses the gap before its row, which is no move either.
        settle(controller.reorderRootTask(2, 3));
        settle(controller.reorderRootTask(1, 1));
        QVERIFY(repo().reorders.isEmpty());
        QVERIFY(!controller.isReordering());
    }

    void controllerValuesNotifyOnlyOnChange() {
        NestedCollectionsController controller(&cubit());
        QCOMPARE(controller.selectedTabIndex(), 0);
        QCOMPARE(controller.expandedId(), -1);
        QSignalSpy tab(&controller, &NestedCollectionsController::selectedTabIndexChanged);
        QSignalSpy expanded(&controller, &NestedCollectionsController::expandedIdChanged);
        QSignalSpy addField(&controller, &NestedCollectionsController::showAddFieldChanged);
        // -1 differs from the starting index 0, so the first call must notify. The second sets the
        // same value and must not.
        controller.setSelectedTabIndex(-1);
        controller.setSelectedTabIndex(-1);
        controller.setExpandedId(7);
        controller.setExpandedId(7);
        controller.setShowAddField(true);
        controller.setShowAddField(true);
        QCOMPARE(tab.count(), 1);
        QCOMPARE(expanded.count(), 1);
        QCOMPARE(addField.count(), 1);
    }

    void childrenMergeLocalRowsWithTheRecordsOwn() {
        const auto parent = collection(1, QStringLiteral("Parent"), 1);
        storeLocally(database(),
                     {parent, collection(2, QStringLiteral("Stored"), 1, false, parent)});
        auto held = parent;
        // Row 2 is in both places under different names, and the stored one wins. Row 3 is only in
        // the record and is kept, so a child that was never stored still shows.
        held.children = QList<CollectionModel>{collection(2, QStringLiteral("StoredCopy"), 1),
                                               collection(3, QStringLiteral("OnlyInRecord"), 2)};
        CollectionChildrenModel children(&cubit());
        children.setCollection(held);
        settle(children.loadTask());
        QCOMPARE(namesOf(children.collections()), (QStringList{"Stored", "OnlyInRecord"}));
    }

    void childrenFollowTheEvents() {
        loadFourRoots();
        const auto parent = cubit().state().getCollections.data()->at(0);
        storeLocally(database(), {collection(5, QStringLiteral("X"), 1, false, parent),
                                  collection(6, QStringLiteral("Y"), 2, false, parent)});
        outbox().setOnline(false); // the events of the local changes only
        CollectionChildrenModel children(&cubit());
        // Follows the model's signals and checks at each change that rows and counts agree. A
        // wrong insert or remove is reported as a test failure even where the names come out
        // right.
        QAbstractItemModelTester tester(&children,
                                        QAbstractItemModelTester::FailureReportingMode::QtTest);
        children.setCollection(parent);
        settle(children.loadTask());
        QCOMPARE(namesOf(children.collections()), (QStringList{"X", "Y"}));

        // A sub-collection of another row is not this row's business.
        repo().added = collection(7, QStringLiteral("Elsewhere"), 1, false,
                                  cubit().state().getCollections.data()->at(1));
        // The template has no parent, so this row goes to the root. The check after Z would show
        // it if the model took in rows that are not its own.
        settle(cubit().addCollectionTask(CollectionCubit::newCollectionTemplate("Elsewhere", {})));
        repo().added = collection(8, QStringLiteral("Z"), 3, false, parent);
        settle(cubit().addCollectionTask(CollectionCubit::newCollectionTemplate("Z", parent)));
        QCOMPARE(namesOf(children.collections()), (QStringList{"X", "Y", "Z"}));

        repo().edited = collection(6, QStringLiteral("Why"), 2, false, parent);
        settle(cubit().editCollectionTask(6, QStringLiteral("Why")));
        // The edited row keeps position 2 and so stays between X at 1 and Z.
        QCOMPARE(namesOf(children.collections()), (QStringList{"X", "Why", "Z"}));

        auto renamedParent = parent;
        renamedParent.name = QStringLiteral("A2");
        repo().edited = renamedParent;
        settle(cubit().editCollectionTask(1, QStringLiteral("A2")));
        // An edit of the shown collection itself renews the record the model holds, and its
        // children stay.
        QCOMPARE(children.collection().name(), QStringLiteral("A2"));

        settle(cubit().deleteCollectionTask(5));
        QCOMPARE(namesOf(children.collections()), (QStringList{"Why", "Z"}));
    }

    void childDragKeepsTheDroppedOrderEvenWhenRefused() {
        const auto parent = collection(1, QStringLiteral("Parent"), 1);
        storeLocally(database(), {parent, collection(2, QStringLiteral("A"), 1, false, parent),
                                  collection(3, QStringLiteral("B"), 2, false, parent),
                                  collection(4, QStringLiteral("C"), 3, false, parent)});
        CollectionChildrenModel children(&cubit());
        children.setCollection(parent);
        settle(children.loadTask());
        // Without the retryable mark this counts as a refusal, despite its text, so the move ends
        // up among the refused entries.
        repo().reordered = std::unexpected(Failure{kOffline});
        // Index 3 is the gap after the last of three rows: A goes to the end, behind C with id 4
        // and with no row below.
        settle(children.moveTask(0, 3));
        QVERIFY(!children.reordering());
        QCOMPARE(namesOf(children.collections()), (QStringList{"B", "C", "A"}));
        sendAll();
        // The refusal does not take the order back. Until the user discards the entry, the list
        // shows what was dropped.
        QCOMPARE(namesOf(children.collections()), (QStringList{"B", "C", "A"}));
        QCOMPARE(outbox().refused().size(), 1);
        QCOMPARE(repo().reorders, (QList<ScriptedRepo::Reorder>{{2, std::nullopt, 4}}));
    }
};

// Creates a QCoreApplication but no GUI: the tasks and the polling checks need an event loop, and
// nothing is drawn.
QTEST_GUILESS_MAIN(TestCollectionCubit)
#include "tst_collection_cubit.moc"
