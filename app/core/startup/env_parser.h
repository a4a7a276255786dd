#pragma once

#include <QMap>
#include <QString>

namespace brinka {

// Parses KEY=VALUE lines; blank lines and # comments are skipped, an
// optional "export " prefix and matching quotes around the value are removed,
// and so is a comment after an unquoted value (" # ...").
[[nodiscard]] QMap<QString, QString> parseEnv(const QString& text);

} // namespace brinka
