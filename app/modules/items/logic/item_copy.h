#pragma once

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQml/qqmlregistration.h>
#include <optional>

namespace brinka {

class ItemsCubit;
struct ItemContent;

// What the details sheet says of one item's readable copy, and its "Get
// the copy again". It reads the copy as the mirror has it and follows its
// changes. `stateKey` names the text to show: "" while nothing is known or
// copies are not kept here; "readable_copy_waiting" (not made yet),
// "readable_copy_failed" (the page could not be fetched; tried again
// later), "readable_copy_given_up" (no more tries), "readable_copy_none"
// (no readable text on this page) or "readable_copy_ready" (with wordCount
// and readingMinutes).
class ItemCopy : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY itemIdChanged)
    Q_PROPERTY(QString stateKey READ stateKey NOTIFY changed)
    Q_PROPERTY(int wordCount READ wordCount NOTIFY changed)
    Q_PROPERTY(int readingMinutes READ readingMinutes NOTIFY changed)
    // A fetch for a new copy is under way.
    Q_PROPERTY(bool fetching READ fetching NOTIFY changed)
    // Copies are kept on this device and the item can be fetched again.
    Q_PROPERTY(bool available READ available NOTIFY changed)
public:
    explicit ItemCopy(QObject* parent = nullptr);
    ~ItemCopy() override;

    // The state holder whose contents are read; by default the app's.
    void setItems(ItemsCubit* items);

    [[nodiscard]] QString itemId() const { return m_itemId; }
    void setItemId(const QString& id);
    [[nodiscard]] QString stateKey() const { return m_stateKey; }
    [[nodiscard]] int wordCount() const { return m_wordCount; }
    [[nodiscard]] int readingMinutes() const { return m_readingMinutes; }
    [[nodiscard]] bool fetching() const { return m_fetching; }
    [[nodiscard]] bool available() const;

    // Forgets the copy and fetches the page again at once.
    Q_INVOKABLE void getAgain() { getAgainTask(); }
    QCoro::Task<void> getAgainTask();
    // Reads the copy's state again (done on every change of it).
    QCoro::Task<void> reload();

    // The key for a copy as the mirror has it (absent: none yet).
    [[nodiscard]] static QString stateKeyOf(const std::optional<ItemContent>& content);

signals:
    void itemIdChanged();
    void changed();

private:
    void follow();

    QPointer<ItemsCubit> m_items;
    QMetaObject::Connection m_following;
    QMetaObject::Connection m_followingAll;
    QString m_itemId;
    QString m_stateKey;
    int m_wordCount = 0;
    int m_readingMinutes = 0;
    bool m_fetching = false;
    // Reads begun; only the latest one's answer is shown.
    int m_reads = 0;
};

} // namespace brinka
