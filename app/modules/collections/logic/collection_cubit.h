#pragma once

#include "core/helpers/stop_token.h"
#include "modules/collections/logic/collection_list_model.h"
#include "modules/collections/logic/collection_state.h"
#include "modules/collections/logic/collection_value.h"

#include <QCoroTask>
#include <QHash>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqml.h>
#include <QtQml/qqmlregistration.h>
#include <functional>
#include <memory>

class QQmlEngine;
class QJSEngine;

namespace brinka {

class CollectionRepository;

// The one state holder of collections. Lists are shown from the local
// database first and then as the mirror has them once the backend's answer
// was written to it. A change is stored in the mirror with its outbox entry
// and succeeds at once; the outbox sends it when the backend can be
// reached. When the outbox is done with a change (sent, dropped, discarded)
// the lists shown are read again from the mirror, where the backend's ids
// replaced the device's.
//
// Each field of the state is a property whose NOTIFY signal is emitted only
// when that field changed, so a view reacts to "the new state differs from
// the previous one in X" by handling X's signal.
class CollectionCubit : public QObject {
    Q_OBJECT
    Q_PROPERTY(brinka::UiStatusNs::UiStatus getCollectionsStatus READ getCollectionsStatus NOTIFY
                   getCollectionsChanged)
    Q_PROPERTY(QString getCollectionsError READ getCollectionsError NOTIFY getCollectionsChanged)
    Q_PROPERTY(brinka::CollectionListModel* rootCollections READ rootCollections CONSTANT)
    Q_PROPERTY(brinka::UiStatusNs::UiStatus pinnedCollectionsStatus READ pinnedCollectionsStatus
                   NOTIFY getPinnedCollectionsChanged)
    Q_PROPERTY(QString pinnedCollectionsError READ pinnedCollectionsError NOTIFY
                   getPinnedCollectionsChanged)
    Q_PROPERTY(brinka::CollectionListModel* pinnedCollections READ pinnedCollections CONSTANT)
    Q_PROPERTY(brinka::UiStatusNs::UiStatus addCollectionStatus READ addCollectionStatus NOTIFY
                   addCollectionStatusChanged)
    Q_PROPERTY(
        brinka::UiStatusNs::UiStatus reorderStatus READ reorderStatus NOTIFY reorderStatusChanged)
    Q_PROPERTY(QString error READ error NOTIFY errorChanged)
    Q_PROPERTY(brinka::CollectionValue collectionOfInterest READ collectionOfInterest NOTIFY
                   collectionOfInterestChanged)
    Q_PROPERTY(brinka::CollectionListModel* collectionOfInterestChildren READ
                   collectionOfInterestChildren CONSTANT)
    Q_PROPERTY(brinka::CollectionValue newSubCollection READ newSubCollection NOTIFY
                   newSubCollectionChanged)
    Q_PROPERTY(brinka::CollectionValue editedCollection READ editedCollection NOTIFY
                   editedCollectionChanged)
    // double, as a QML number (see CollectionValue's ids).
    Q_PROPERTY(
        double deletedCollectionId READ deletedCollectionId NOTIFY deletedCollectionIdChanged)
public:
    // The instance QML sees as its singleton.
    static CollectionCubit* create(QQmlEngine*, QJSEngine*);
    explicit CollectionCubit(std::shared_ptr<CollectionRepository> repository,
                             QObject* parent = nullptr);
    ~CollectionCubit() override;

    [[nodiscard]] const CollectionState& state() const { return m_state; }
    [[nodiscard]] CollectionRepository& repository() const { return *m_repository; }

    [[nodiscard]] UiStatus getCollectionsStatus() const { return m_state.getCollections.status(); }
    [[nodiscard]] QString getCollectionsError() const {
        return m_state.getCollections.errorMessage().value_or(QString());
    }
    [[nodiscard]] CollectionListModel* rootCollections() { return &m_rootModel; }
    [[nodiscard]] UiStatus pinnedCollectionsStatus() const {
        return m_state.getPinnedCollections.status();
    }
    [[nodiscard]] QString pinnedCollectionsError() const {
        return m_state.getPinnedCollections.errorMessage().value_or(QString());
    }
    [[nodiscard]] CollectionListModel* pinnedCollections() { return &m_pinnedModel; }
    [[nodiscard]] UiStatus addCollectionStatus() const { return m_state.addCollectionStatus; }
    [[nodiscard]] UiStatus reorderStatus() const { return m_state.reorderStatus; }
    [[nodiscard]] QString error() const { return m_state.error.value_or(QString()); }
    [[nodiscard]] CollectionValue collectionOfInterest() const {
        return CollectionValue(m_state.collectionOfInterest);
    }
    // The children held by the collection of interest (the details page's chips).
    [[nodiscard]] CollectionListModel* collectionOfInterestChildren() {
        return &m_interestChildren;
    }
    [[nodiscard]] CollectionValue newSubCollection() const {
        return CollectionValue(m_state.newSubCollection);
    }
    [[nodiscard]] CollectionValue editedCollection() const {
        return CollectionValue(m_state.editedCollection);
    }
    // -1 before the first delete.
    [[nodiscard]] qint64 deletedCollectionId() const {
        return m_state.deletedCollectionId.value_or(-1);
    }

    // Forgets the previous account: the lists, the open collection and every
    // outcome; loads still running for that account neither store nor show
    // what they bring.
    void reset();

    // The operations. Each task ends after its last publication.
    // `showLoading` false keeps what shows (a failure) until the answer.
    QCoro::Task<void> getCollectionsTask(bool showLoading = true);
    QCoro::Task<void> getPinnedCollectionsTask(bool showLoading = true);
    // Loads again each list whose last load failed and left nothing to
    // show (the backend can be reached again, or it is time to try), the
    // failure staying on screen until the answer.
    QCoro::Task<void> reloadFailedTask();
    // While a list shows that the backend could not be reached, it is asked
    // again this often (and at once when it answers another request).
    static constexpr int kRetryOfflineMs = 15000;
    [[nodiscard]] bool retryScheduled() const { return m_retry.isActive(); }
    QCoro::Task<void> addCollectionTask(CollectionModel collection);
    QCoro::Task<void> editCollectionTask(qint64 id, std::optional<QString> name = std::nullopt,
                                         std::optional<QString> icon = std::nullopt,
                                         std::optional<bool> pinned = std::nullopt);
    QCoro::Task<void> deleteCollectionTask(qint64 id);
    QCoro::Task<void> reorderCollectionTask(qint64 id, std::optional<qint64> nextId = std::nullopt,
                                            std::optional<qint64> prevId = std::nullopt);
    QCoro::Task<void> getCollectionByIdTask(qint64 id);
    void setCollectionOfInterest(std::optional<CollectionModel> collection);
    // The local rows whose parent is `parentId`, pinned first, then by
    // position; empty when the local read fails.
    QCoro::Task<QList<CollectionModel>> localChildren(qint64 parentId);

    // The same operations for QML. Absent values are undefined or null there.
    Q_INVOKABLE void getCollections();
    Q_INVOKABLE void getPinnedCollections();
    Q_INVOKABLE void reloadFailed();
    // A new collection named `name` (as typed), under `parent` (a
    // CollectionValue) or at the root when `parent` is null.
    Q_INVOKABLE void addCollection(const QString& name, const QVariant& parent = QVariant());
    Q_INVOKABLE void editCollection(qint64 id, const QVariant& name = QVariant(),
                                    const QVariant& icon = QVariant(),
                                    const QVariant& pinned = QVariant());
    Q_INVOKABLE void deleteCollection(qint64 id);
    Q_INVOKABLE void reorderCollection(qint64 id, const QVariant& nextId = QVariant(),
                                       const QVariant& prevId = QVariant());
    Q_INVOKABLE void getCollectionById(qint64 id);
    // A CollectionValue, or null for none.
    Q_INVOKABLE void setCollectionOfInterest(const QVariant& collection);
    // Makes the collection the one of interest and asks the library to show
    // its items (collectionOpened).
    Q_INVOKABLE void openCollection(const QVariant& collection);
    // Asks for the links of the collection's items to be checked again
    // (linkCheckRequested); the items side does the checking.
    Q_INVOKABLE void checkLinks(qint64 id) { emit linkCheckRequested(id); }

    // The record a new collection starts from in the add field.
    [[nodiscard]] static CollectionModel
    newCollectionTemplate(const QString& name, std::optional<CollectionModel> parent);

signals:
    void collectionOpened(qint64 collectionId);
    void linkCheckRequested(qint64 collectionId);
    void getCollectionsChanged();
    void getPinnedCollectionsChanged();
    void addCollectionStatusChanged();
    void reorderStatusChanged();
    void errorChanged();
    void collectionOfInterestChanged();
    void newSubCollectionChanged();
    void editedCollectionChanged();
    void deletedCollectionIdChanged();
    // Once per publication, after the field signals.
    void stateChanged();
    // getCollectionById found `id` and made it the collection of interest
    // (also when that published nothing new).
    void collectionByIdLoaded(qint64 id);
    // getCollectionById found `id` neither on this device nor on the
    // backend (or the backend could not be asked).
    void collectionByIdMissing(qint64 id);

private:
    void publish(CollectionState next);
    // A list's load, written once: the mirror's rows shown at once, then
    // the backend's answer, stored, as the repository's refresh reads it.
    template <class ReadLocal, class Refresh>
    QCoro::Task<void> load(CollectionsStatus CollectionState::*list, ReadLocal readLocal,
                           Refresh refresh, bool showLoading);
    [[nodiscard]] QList<CollectionModel> currentRoots() const;
    // The lists shown (and the collection of interest) read again from the
    // mirror, after the outbox finished with some collection change.
    QCoro::Task<void> showMirror();

    std::shared_ptr<CollectionRepository> m_repository;
    CollectionState m_state;
    CollectionListModel m_rootModel;
    CollectionListModel m_pinnedModel;
    CollectionListModel m_interestChildren;
    // Stopped at every account switch; a task started before stops.
    StopSource m_account;
    // Tries the failed lists again (see kRetryOfflineMs).
    QTimer m_retry;
};

// QML's singleton "Collections": the one instance create() hands out, never
// one the engine constructs itself.
struct CollectionCubitForeign {
    Q_GADGET
    QML_FOREIGN(brinka::CollectionCubit)
    QML_NAMED_ELEMENT(Collections)
    QML_SINGLETON
public:
    static CollectionCubit* create(QQmlEngine* qml, QJSEngine* js) {
        return CollectionCubit::create(qml, js);
    }
};

} // namespace brinka
