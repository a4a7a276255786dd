// The service registry: lazy singletons created once on first lookup, and
// the profile entries registered and cleared around a signed-in user.

#include "core/di/service_registry.h"
#include "modules/auth/data/profile_store.h"

#include <QSignalSpy>
#include <QTest>
#include <stdexcept>

using namespace brinka;

namespace {

// Exercises the process-wide registry behind sl() and the signed-in profile that is registered and
// cleared beside it. Three small types, each holding the next, bump shared counters in their
// constructors, so a test can tell registering a factory from running it. Registry and profile
// both outlive a single test, which is why init() and cleanup() reset them around each one, while
// the counters are zeroed in init(). The profile tests go through registerProfile(),
// clearProfile() and the changed signal of ProfileStore.
struct Counts {
    int database = 0;
    int repository = 0;
    int cubit = 0;
};
Counts counts;

struct Database {
    Database() { ++counts.database; }
};
struct Repository {
    explicit Repository(std::shared_ptr<Database> db) : database(std::move(db)) {
        ++counts.repository;
    }
    // Kept as a shared pointer so that a test can compare the injected object's address with what
    // the registry hands out.
    std::shared_ptr<Database> database;
};
struct Cubit {
    explicit Cubit(std::shared_ptr<Repository> repo) : repository(std::move(repo)) {
        ++counts.cubit;
    }
    std::shared_ptr<Repository> repository;
};
// Stays out of the registry in all tests, so looking it up takes the unknown-type path.
struct NeverRegistered {};
// Each N makes a distinct type and therefore an entry of its own.
template <int N> struct Filler {};

// Registers the chain Cubit -> Repository -> Database, dependents first.
void registerChain() {
    // The lambda asks for Repository when it runs, not here, so Repository may still be
    // unregistered at this point.
    sl().registerLazySingleton<Cubit>(
        [] { return std::make_shared<Cubit>(sl().getShared<Repository>()); });
    sl().registerLazySingleton<Repository>(
        [] { return std::make_shared<Repository>(sl().getShared<Database>()); });
    sl().registerLazySingleton<Database>([] { return std::make_shared<Database>(); });
}

UserModel user(const QString& id, const QString& name) {
    UserModel model;
    model.id = id;
    model.fullName = name;
    model.email = id + QStringLiteral("@example.com");
    return model;
}

// The comma fold makes one registerSingleton() call per N, from left to right.
template <int... N> void registerFillers(std::integer_sequence<int, N...>) {
    (sl().registerSingleton<Filler<N>>(std::make_shared<Filler<N>>()), ...);
}

} // namespace

class TestRegistry : public QObject {
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void registrationCreatesNothing();
    void firstLookupCreatesEachDependencyOnce();
    void singletonIsTheGivenInstance();
    void unknownTypeThrows();
    void factoryRegisteringOthersKeepsOneInstance();
    void unregisterForgetsTheEntry();

    void registerProfileTwiceKeepsTheSecond();
    void clearProfileRemovesBothEntries();
    void clearProfileWithoutProfileDoesNothing();
    void currentUserId_data();
    void currentUserId();
};

void TestRegistry::init() {
    sl().reset();
    counts = {};
    clearProfile();
}

void TestRegistry::cleanup() {
    sl().reset();
    clearProfile();
}

void TestRegistry::registrationCreatesNothing() {
    registerChain();
    // The counters only go up, so a sum of 0 means that each one is 0.
    QCOMPARE(counts.database + counts.repository + counts.cubit, 0);
    QVERIFY(sl().isRegistered<Cubit>());
    QVERIFY(!sl().isCreated<Cubit>());
    QVERIFY(!sl().isCreated<Database>());
}

void TestRegistry::firstLookupCreatesEachDependencyOnce() {
    registerChain();
    // This one call runs all three factories: Cubit's asks for Repository, whose factory asks for
    // Database.
    Cubit& first = sl().get<Cubit>();
    QCOMPARE(counts.cubit, 1);
    QCOMPARE(counts.repository, 1);
    QCOMPARE(counts.database, 1);

    Cubit& second = sl().get<Cubit>();
    QCOMPARE(&first, &second);
    // A direct lookup of an inner type must return the object already injected into the chain, not
    // a second one.
    QCOMPARE(sl().getShared<Repository>().get(), first.repository.get());
    QCOMPARE(sl().getShared<Database>().get(), first.repository->database.get());
    QCOMPARE(counts.cubit, 1);
    QCOMPARE(counts.repository, 1);
    QCOMPARE(counts.database, 1);
}

void TestRegistry::singletonIsTheGivenInstance() {
    auto given = std::make_shared<Database>();
    sl().registerSingleton<Database>(given);
    QCOMPARE(&sl().get<Database>(), given.get());
    QVERIFY(sl().isCreated<Database>());
}

void TestRegistry::unknownTypeThrows() {
    QVERIFY_THROWS_EXCEPTION(std::logic_error, (void)sl().get<NeverRegistered>());
    // The failed lookup must not leave an entry behind.
    QVERIFY(!sl().isRegistered<NeverRegistered>());
}

void TestRegistry::factoryRegisteringOthersKeepsOneInstance() {
    // A factory that fills the registry while it runs (the map may grow).
    sl().registerLazySingleton<Database>([] {
        // These 64 registrations happen inside the first get<Database>(). If the lookup lost track
        // of its entry meanwhile, the second get() would run the factory again and the count would
        // reach 2.
        registerFillers(std::make_integer_sequence<int, 64>{});
        return std::make_shared<Database>();
    });
    Database* first = &sl().get<Database>();
    Database* second = &sl().get<Database>();
    QCOMPARE(first, second);
    QCOMPARE(counts.database, 1);
    // Filler<63> is the last of 0 to 63, so finding it shows that the whole expansion ran.
    QVERIFY(sl().isRegistered<Filler<63>>());
}

void TestRegistry::unregisterForgetsTheEntry() {
    registerChain();
    (void)sl().get<Database>();
    // The lookup above made an instance, so this drops an entry that is already created. A later
    // get() has to throw instead of running the old factory again.
    sl().unregister<Database>();
    QVERIFY(!sl().isRegistered<Database>());
    QVERIFY_THROWS_EXCEPTION(std::logic_error, (void)sl().get<Database>());
}

void TestRegistry::registerProfileTwiceKeepsTheSecond() {
    const UserModel first = user(QStringLiteral("u1"), QStringLiteral("First"));
    const UserModel second = user(QStringLiteral("u2"), QStringLiteral("Second"));

    registerProfile(first);
    QCOMPARE(currentProfile(), std::optional<UserModel>(first));

    // A listener connected before the second call sees the second record,
    // and by then every reader does too.
    QList<std::optional<UserModel>> seen;
    QList<std::optional<QString>> idsWhenNotified;
    auto& store = ProfileStore::instance();
    const auto connection = connect(&store, &ProfileStore::changed, this, [&] {
        seen.append(ProfileStore::instance().value());
        // The qualifier is needed because the test slot of the same name hides the free function
        // inside this class.
        idsWhenNotified.append(brinka::currentUserId());
    });

    registerProfile(second);
    // The lambda refers to local lists, while its context object outlives this function. Left
    // connected, a later change would write to lists that are gone.
    disconnect(connection);
    QCOMPARE(currentProfile(), std::optional<UserModel>(second));
    // One element means one notification, with the store already holding u2 when it fired.
    QCOMPARE(seen, QList<std::optional<UserModel>>{second});
    QCOMPARE(idsWhenNotified, QList<std::optional<QString>>{second.id});
}

void TestRegistry::clearProfileRemovesBothEntries() {
    registerProfile(user(QStringLiteral("u1"), QStringLiteral("First")));
    clearProfile();
    QVERIFY(!currentProfile().has_value());
    QVERIFY(!brinka::currentUserId().has_value());

    const UserModel next = user(QStringLiteral("u3"), QStringLiteral("Next"));
    registerProfile(next);
    QCOMPARE(currentProfile(), std::optional<UserModel>(next));
}

void TestRegistry::clearProfileWithoutProfileDoesNothing() {
    registerChain();
    // Runs with other entries present, to show that clearing the profile neither removes nor
    // creates them.
    clearProfile();
    clearProfile();
    QVERIFY(!currentProfile().has_value());
    QVERIFY(sl().isRegistered<Cubit>());
    QVERIFY(sl().isRegistered<Database>());
    QCOMPARE(counts.database + counts.repository + counts.cubit, 0);
}

void TestRegistry::currentUserId_data() {
    QTest::addColumn<bool>("registered");
    // A QVariant can be invalid, which keeps "no id" apart from an id that is an empty string.
    QTest::addColumn<QVariant>("id"); // invalid: a profile without id
    QTest::addColumn<QVariant>("expected");

    QTest::newRow("no profile") << false << QVariant() << QVariant();
    QTest::newRow("profile with id")
        << true << QVariant(QStringLiteral("8c1d-42")) << QVariant(QStringLiteral("8c1d-42"));
    QTest::newRow("profile without id") << true << QVariant() << QVariant();
}

void TestRegistry::currentUserId() {
    QFETCH(bool, registered);
    QFETCH(QVariant, id);
    QFETCH(QVariant, expected);

    if (registered) {
        UserModel model;
        if (id.isValid())
            model.id = id.toString();
        registerProfile(model);
    }
    const auto current = brinka::currentUserId();
    // Presence is compared first, so the value is read below only when there is one.
    QCOMPARE(current.has_value(), expected.isValid());
    if (current)
        QCOMPARE(*current, expected.toString());
}

QTEST_GUILESS_MAIN(TestRegistry)
#include "tst_registry.moc"
