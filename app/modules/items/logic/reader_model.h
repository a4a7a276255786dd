#pragma once

#include "modules/items/data/item_content.h"

#include <QAbstractListModel>
#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QtQml/qqmlregistration.h>
#include <QCoroTask>
#include <optional>

namespace brinka {

class ItemContentRepository;
class ItemsCubit;

// The reader of one item: its readable copy as the mirror keeps it (so it
// reads offline), as the article's facts and a list of blocks that the
// view draws with its own delegates. Text reaches the view as StyledText
// built here from the spans, every piece escaped: the page's markup is
// never handed to a renderer. Follows the copy as it changes (made,
// synced, forgotten).
class ReaderModel : public QAbstractListModel {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString itemId READ itemId WRITE setItemId NOTIFY itemIdChanged)
    // The item's own address and title, for "Open original" and the head
    // when the copy names no title. Read from the library when not given.
    Q_PROPERTY(QString url READ url WRITE setUrl NOTIFY urlChanged)
    Q_PROPERTY(QString itemTitle READ itemTitle WRITE setItemTitle NOTIFY itemTitleChanged)
    // The colour of inline code in the StyledText.
    Q_PROPERTY(QColor codeColor READ codeColor WRITE setCodeColor NOTIFY codeColorChanged)
    Q_PROPERTY(Status status READ status NOTIFY contentChanged)
    Q_PROPERTY(QString title READ title NOTIFY contentChanged)
    Q_PROPERTY(bool titleRtl READ titleRtl NOTIFY contentChanged)
    Q_PROPERTY(QString byline READ byline NOTIFY contentChanged)
    Q_PROPERTY(QDateTime published READ published NOTIFY contentChanged)
    Q_PROPERTY(QString site READ site NOTIFY contentChanged)
    Q_PROPERTY(int readingMinutes READ readingMinutes NOTIFY contentChanged)
    Q_PROPERTY(QString leadImage READ leadImage NOTIFY contentChanged)
    // The article's direction: right to left for a Hebrew or Arabic page,
    // whatever the app's language.
    Q_PROPERTY(bool rtl READ rtl NOTIFY contentChanged)
public:
    enum Status {
        // The mirror is being read.
        Loading,
        // The copy is there: the blocks show.
        Ready,
        // The page was read and had no article ("No readable text on this page").
        NoArticle,
        // No copy has been made yet (or none could be: the copies are off).
        NotMade,
    };
    Q_ENUM(Status)

    enum Role {
        KindRole = Qt::UserRole + 1,
        LevelRole,
        OrderedRole,
        HeaderRole,
        // Heading and paragraph: their text; figure: its caption.
        HtmlRole,
        // List: [{level, marker, html, rtl}]; quote: its paragraphs the same.
        EntriesRole,
        // Code: as written.
        TextRole,
        LanguageRole,
        // Figure: the picture's address (http(s) only, else empty) and alt text.
        SrcRole,
        AltRole,
        // Table: [[cell text, ...], ...].
        RowsRole,
        RtlRole,
    };

    // Takes the readable copies and the library from the registry.
    explicit ReaderModel(QObject* parent = nullptr);
    ReaderModel(ItemContentRepository* contents, ItemsCubit* items, QObject* parent = nullptr);

    [[nodiscard]] int rowCount(const QModelIndex& parent = {}) const override;
    [[nodiscard]] QVariant data(const QModelIndex& index, int role) const override;
    [[nodiscard]] QHash<int, QByteArray> roleNames() const override;

    [[nodiscard]] QString itemId() const { return m_itemId; }
    void setItemId(const QString& id);
    [[nodiscard]] QString url() const { return m_url; }
    void setUrl(const QString& url);
    [[nodiscard]] QString itemTitle() const { return m_itemTitle; }
    void setItemTitle(const QString& title);
    [[nodiscard]] QColor codeColor() const { return m_codeColor; }
    void setCodeColor(const QColor& color);

    [[nodiscard]] Status status() const { return m_status; }
    [[nodiscard]] QString title() const;
    [[nodiscard]] bool titleRtl() const;
    [[nodiscard]] QString byline() const { return m_article.byline; }
    [[nodiscard]] QDateTime published() const { return m_article.published; }
    [[nodiscard]] QString site() const;
    [[nodiscard]] int readingMinutes() const;
    [[nodiscard]] QString leadImage() const;
    [[nodiscard]] bool rtl() const { return m_article.direction == Qt::RightToLeft; }

    // Opens a link of the article in the browser: only an absolute http(s)
    // address; false (and nothing opened) for any other.
    Q_INVOKABLE bool openLink(const QString& url);
    // Opens the item's own page in the browser.
    Q_INVOKABLE bool openOriginal();

    // Reads the copy again; returns once it is shown.
    QCoro::Task<void> load();

signals:
    void itemIdChanged();
    void urlChanged();
    void itemTitleChanged();
    void codeColorChanged();
    void contentChanged();

private:
    void show(const std::optional<ItemContent>& content);

    QPointer<ItemContentRepository> m_contents;
    QPointer<ItemsCubit> m_items;
    QString m_itemId;
    QString m_url;
    QString m_itemTitle;
    QColor m_codeColor{0xA3322A};
    Status m_status = Status::Loading;
    Article m_article;
    quint64 m_round = 0;
};

} // namespace brinka
