/*
 * Serves tinted icons from the app's resources: the id is split into a path and an optional
 * colour, the image is read at the size asked for, and the colour is painted over it. A refused id
 * or an unreadable image is logged and gives a null image.
 */
#include "core/ui/icon_image_provider.h"

#include "core/logging/log_categories.h"

#include <QImageReader>
#include <QPainter>
#include <QUrlQuery>

namespace brinka {

std::optional<IconRequest> parseIconRequest(const QString& id, const QString& assetRoot) {
    const auto queryAt = id.indexOf(QLatin1Char('?'));
    const QString path = queryAt < 0 ? id : id.left(queryAt);
    // The prefix ties the path to the folder below the asset root; ".." is refused anywhere, even
    // within a file name.
    if (!path.startsWith(QLatin1String("assets/")) || path.contains(QLatin1String("..")) ||
        path.contains(QLatin1Char('\\')))
        return std::nullopt;
    IconRequest request{assetRoot + path, std::nullopt};
    if (queryAt >= 0) {
        const QUrlQuery query(id.mid(queryAt + 1));
        const QString color = query.queryItemValue(QStringLiteral("color"));
        if (!color.isEmpty()) {
            // The id carries the colour without "#", which would start a URL's fragment. Eight
            // digits are read with alpha first, so 80FF0000 is a half-transparent red. An
            // unreadable colour refuses the whole request.
            const QColor parsed(QLatin1Char('#') + color);
            if (!parsed.isValid())
                return std::nullopt;
            request.tint = parsed;
        }
    }
    return request;
}

QImage renderIcon(const QString& resourcePath, const QSize& size,
                  const std::optional<QColor>& tint) {
    QImageReader reader(resourcePath);
    if (size.isValid() && !size.isEmpty()) {
        // Keep the icon's aspect ratio inside the size asked for.
        const QSize own = reader.size();
        // Set before read() so that an SVG is drawn at its final size. A 24 by 24 icon asked for
        // at 48 by 32 becomes 32 by 32.
        reader.setScaledSize(own.isValid() ? own.scaled(size, Qt::KeepAspectRatio) : size);
    }
    QImage image = reader.read();
    if (image.isNull()) {
        qCWarning(lcCore).noquote() << QStringLiteral("icon not loaded: ") + resourcePath +
                                           QStringLiteral(" (") + reader.errorString() +
                                           QLatin1Char(')');
        return {};
    }
    image = image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    if (tint) {
        QPainter painter(&image);
        // SourceIn keeps the fill only in proportion to the alpha already there, so the shape and
        // its soft edges stay while the original colours go.
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), *tint);
    }
    return image;
}

IconImageProvider::IconImageProvider(QString assetRoot)
    : QQuickImageProvider(QQuickImageProvider::Image), m_assetRoot(std::move(assetRoot)) {}

QImage IconImageProvider::requestImage(const QString& id, QSize* size, const QSize& requestedSize) {
    const auto request = parseIconRequest(id, m_assetRoot);
    if (!request) {
        qCWarning(lcCore).noquote() << QStringLiteral("icon request refused: ") + id;
        return {};
    }
    QImage image = renderIcon(request->resourcePath, requestedSize, request->tint);
    if (size)
        *size = image.size();
    return image;
}

} // namespace brinka
