#pragma once

#include <QCoroTask>
#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace brinka {

class ItemsCubit;

// A "brinka://" link that saves or shows a link rather than opening a page:
//   brinka://add?url=…&title=…[&collection=ID]   quick add filled in, or saved at once
//   brinka://saved?item=ID                        a link saved elsewhere (the extension)
//   brinka://open?item=ID                         the details of an item
struct CaptureLink {
    enum class Kind { None, Add, Saved, Open };
    Kind kind = Kind::None;
    QString url;
    QString title;
    std::optional<qint64> collectionId;
    QString itemId;
    // Add: the translation key of why the link is refused ("" when it is not).
    QString errorKey;

    // What `location` asks for; Kind::None for every other location.
    [[nodiscard]] static CaptureLink parse(const QString& location);
    bool operator==(const CaptureLink&) const = default;
};

// Takes the capture links of every launch, the first one too, and turns
// them into what the library shows: quick add, a save with Undo, a refusal,
// an item's details. Links that come before the library shows wait for it.
class LinkCapture : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // Settings: a link from the browser is saved at once instead of filling
    // quick add in.
    Q_PROPERTY(bool saveStraightAway READ saveStraightAway WRITE setSaveStraightAway NOTIFY
                   saveStraightAwayChanged)
    Q_PROPERTY(bool hasPendingImport READ hasPendingImport NOTIFY importRequested)
public:
    static constexpr auto kSaveStraightAwayKey = "save_straight_away";
    static constexpr auto kLastCollectionKey = "last_used_collection_id";

    static LinkCapture& instance();
    static LinkCapture* create(QQmlEngine*, QJSEngine*);

    // Whether `location` is a capture link (taken here, the router never
    // sees it). `raise`: whether the window should come forward for it.
    bool take(const QString& location, bool* raise);
    Q_INVOKABLE bool take(const QString& location) { return take(location, nullptr); }

    [[nodiscard]] bool saveStraightAway() const;
    void setSaveStraightAway(bool on);

    // A library page shows and can open dialogs (what waited is handled
    // now), or no longer shows; links wait while none does.
    Q_INVOKABLE void libraryShown();
    Q_INVOKABLE void libraryHidden() { m_shown = std::max(0, m_shown - 1); }
    // Takes back a save made at once.
    Q_INVOKABLE void undo(const QString& itemId);
    // The collection of the newest item added on this device, kept for
    // the next save made at once.
    void follow(ItemsCubit& items);
    void noteAdded(const QString& itemId);
    QCoro::Task<void> noteAddedTask(QString itemId);

    // The bookmarklet Settings offers: it opens brinka://add with the page.
    Q_INVOKABLE static QString bookmarklet();
    // An address the user pasted or dropped on the library: quick add opens
    // with it when it is a web address. Returns whether it was one.
    Q_INVOKABLE bool offerAddress(const QString& text);
    // Ctrl+V in the library with no text field focused: the clipboard's
    // address, as offerAddress. `focused`: the item with the keyboard focus.
    Q_INVOKABLE bool paste(QObject* focused);
    // Something dropped on the library: a bookmark file waits for the
    // import preview (importRequested), a web address opens quick add.
    Q_INVOKABLE bool offerDrop(const QList<QUrl>& urls, const QString& text);
    // The bookmark file dropped last, given to the import once ("" when none).
    Q_INVOKABLE QUrl takePendingImport() { return std::exchange(m_pendingImport, {}); }
    [[nodiscard]] bool hasPendingImport() const { return !m_pendingImport.isEmpty(); }

signals:
    void saveStraightAwayChanged();
    // collection: a CollectionValue, or null for the collection the user looks at.
    void quickAddRequested(const QString& url, const QString& title, const QVariant& collection);
    void savedStraightAway(const QString& itemId);
    void saveFailed();
    void refused(const QString& messageKey);
    void itemRequested(const QString& itemId);
    void importRequested();

private:
    explicit LinkCapture(QObject* parent = nullptr);
    void handle(const CaptureLink& link);
    QCoro::Task<void> saveAtOnce(CaptureLink link);
    QCoro::Task<void> requestQuickAdd(CaptureLink link);

    QUrl m_pendingImport;
    int m_shown = 0; // library pages showing
    QList<CaptureLink> m_waiting;
};

} // namespace brinka
