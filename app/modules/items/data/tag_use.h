#pragma once

#include <QList>
#include <QString>

namespace brinka {

// One tag of the library and the number of items carrying it.
struct TagUse {
    QString tag;
    int uses = 0;

    bool operator==(const TagUse&) const = default;
};

} // namespace brinka
