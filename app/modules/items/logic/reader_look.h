#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

namespace brinka {

// How the reader sets an article: a serif or a sans face, the text size,
// the line width, and the page's colours (the app's theme, light or dark,
// or sepia). The choices are remembered in the preferences; the colours
// follow `dark`, which the view binds to the app's theme.
class ReaderLook : public QObject {
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool serif READ serif WRITE setSerif NOTIFY changed)
    Q_PROPERTY(int textSize READ textSize WRITE setTextSize NOTIFY changed)
    Q_PROPERTY(bool canGrow READ canGrow NOTIFY changed)
    Q_PROPERTY(bool canShrink READ canShrink NOTIFY changed)
    // 0 narrow, 1 medium, 2 wide; columnWidth is its measure in pixels.
    Q_PROPERTY(int lineWidth READ lineWidth WRITE setLineWidth NOTIFY changed)
    Q_PROPERTY(int columnWidth READ columnWidth NOTIFY changed)
    Q_PROPERTY(bool sepia READ sepia WRITE setSepia NOTIFY changed)
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY changed)
    Q_PROPERTY(QColor pageColor READ pageColor NOTIFY changed)
    Q_PROPERTY(QColor textColor READ textColor NOTIFY changed)
    Q_PROPERTY(QColor mutedColor READ mutedColor NOTIFY changed)
    Q_PROPERTY(QColor linkColor READ linkColor NOTIFY changed)
    Q_PROPERTY(QColor codeColor READ codeColor NOTIFY changed)
    Q_PROPERTY(QColor codeBackground READ codeBackground NOTIFY changed)
    Q_PROPERTY(QColor ruleColor READ ruleColor NOTIFY changed)
public:
    static constexpr int kMinTextSize = 14;
    static constexpr int kMaxTextSize = 28;
    static constexpr int kTextSizeStep = 2;
    static constexpr int kDefaultTextSize = 18;

    // Reads the remembered choices (absent or out of range: the defaults).
    explicit ReaderLook(QObject* parent = nullptr);

    [[nodiscard]] bool serif() const { return m_serif; }
    void setSerif(bool serif);
    [[nodiscard]] int textSize() const { return m_textSize; }
    // Clamped to the range, on a step.
    void setTextSize(int size);
    [[nodiscard]] bool canGrow() const { return m_textSize < kMaxTextSize; }
    [[nodiscard]] bool canShrink() const { return m_textSize > kMinTextSize; }
    Q_INVOKABLE void grow() { setTextSize(m_textSize + kTextSizeStep); }
    Q_INVOKABLE void shrink() { setTextSize(m_textSize - kTextSizeStep); }
    [[nodiscard]] int lineWidth() const { return m_lineWidth; }
    void setLineWidth(int width);
    [[nodiscard]] int columnWidth() const;
    [[nodiscard]] bool sepia() const { return m_sepia; }
    void setSepia(bool sepia);
    [[nodiscard]] bool dark() const { return m_dark; }
    void setDark(bool dark);

    [[nodiscard]] QColor pageColor() const;
    [[nodiscard]] QColor textColor() const;
    [[nodiscard]] QColor mutedColor() const;
    [[nodiscard]] QColor linkColor() const;
    [[nodiscard]] QColor codeColor() const;
    [[nodiscard]] QColor codeBackground() const;
    [[nodiscard]] QColor ruleColor() const;

    // The face for a text in that direction: the serif face for Latin text
    // when serif is chosen, else (and for Arabic text, which the serif face
    // lacks) the sans face.
    Q_INVOKABLE [[nodiscard]] QString fontFamily(bool rtl) const;
    // A heading's pixel size at `level` (1 to 6) over the text size.
    Q_INVOKABLE [[nodiscard]] int headingSize(int level) const;

signals:
    void changed();

private:
    struct Palette {
        QColor page, text, muted, link, code, codeBackground, rule;
    };
    [[nodiscard]] const Palette& palette() const;

    bool m_serif = true;
    int m_textSize = kDefaultTextSize;
    int m_lineWidth = 1;
    bool m_sepia = false;
    bool m_dark = false;
};

} // namespace brinka
