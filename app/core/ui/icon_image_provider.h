#pragma once

#include <QColor>
#include <QImage>
#include <QQuickImageProvider>
#include <optional>

namespace brinka {

// One request of the icon provider: "assets/icons/pin.svg?color=AARRGGBB".
struct IconRequest {
    QString resourcePath; // inside the app's resources
    std::optional<QColor> tint;
};
// Refuses paths outside the bundled assets ("..", absolute paths).
[[nodiscard]] std::optional<IconRequest> parseIconRequest(const QString& id,
                                                          const QString& assetRoot);

// Renders an SVG at `size` (its own size when invalid), every drawn pixel
// recoloured with `tint` when given.
[[nodiscard]] QImage renderIcon(const QString& resourcePath, const QSize& size,
                                const std::optional<QColor>& tint);

// "image://icon/…": bundled SVG icons drawn at the size asked for and tinted,
// in every scene graph back-end (no shader effects needed).
class IconImageProvider : public QQuickImageProvider {
public:
    explicit IconImageProvider(QString assetRoot = QStringLiteral(":/Brinka/App/"));
    QImage requestImage(const QString& id, QSize* size, const QSize& requestedSize) override;

private:
    QString m_assetRoot;
};

} // namespace brinka
