#pragma once

#include "modules/items/data/item_content_repository.h"

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace brinka {

// Settings: which readable copies this device keeps ("Keep readable copies
// on this device"): 0 all, 1 the newest 1,000 and the pinned, 2 none. A
// change is stored at once; the copies no longer kept leave the mirror
// (the backend keeps them), and those kept again come back with a sync.
class CopiesSetting : public QObject {
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int kept READ kept WRITE setKept NOTIFY keptChanged)
public:
    static CopiesSetting& instance();
    static CopiesSetting* create(QQmlEngine*, QJSEngine*);

    [[nodiscard]] int kept() const;
    // Out of range: ignored.
    void setKept(int kept);

    [[nodiscard]] static int indexOf(CopiesKept kept);
    [[nodiscard]] static std::optional<CopiesKept> keptAt(int index);

signals:
    void keptChanged();

private:
    using QObject::QObject;
};

} // namespace brinka
