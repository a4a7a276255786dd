#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <memory>

namespace brinka {

class AuthCubit;
class AuthRepo;
class ConfigsCubit;
class LinkEnrichment;
class CollectionCubit;
class ItemsCubit;

// What the home page sets going: the session check, the pinned collections,
// the first load of the library, and a reload of the items whenever their
// filter changes.
class HomeLogic : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool libraryStarted READ libraryStarted NOTIFY libraryStartedChanged)
public:
    // Without state holders: the registry's.
    explicit HomeLogic(QObject* parent = nullptr);
    HomeLogic(ItemsCubit* items, CollectionCubit* collections, QObject* parent = nullptr);

    [[nodiscard]] bool libraryStarted() const { return m_libraryStarted; }

    // On opening the page: checks the session and asks for the pinned
    // collections.
    Q_INVOKABLE void start();
    // Once the page has been drawn: the start filter (the collection of
    // interest, every category, no search), a load, and from then on a new
    // load after every change of the filter.
    Q_INVOKABLE void startLibrary();

signals:
    void libraryStartedChanged();

private:
    [[nodiscard]] ItemsCubit* items() const;
    [[nodiscard]] CollectionCubit* collections() const;

    QPointer<ItemsCubit> m_items;
    QPointer<CollectionCubit> m_collections;
    QPointer<AuthCubit> m_auth;
    // Taken from the registry when the page is made (absent in view tests).
    std::shared_ptr<AuthRepo> m_authRepo;
    std::shared_ptr<ConfigsCubit> m_configs;
    std::shared_ptr<LinkEnrichment> m_checks;
    bool m_libraryStarted = false;
};

} // namespace brinka
