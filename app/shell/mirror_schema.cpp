/*
 * Joins the items, collections and outbox schemas into one ordered list, from which the version
 * number is derived.
 */
#include "shell/mirror_schema.h"

#include "core/services/sync/outbox_schema.h"
#include "modules/collections/data/collections_schema.h"
#include "modules/items/data/items_schema.h"

namespace brinka {

QList<SchemaPart> mirrorSchema() {
    return {itemsSchema(), collectionsSchema(), outboxSchema()};
}

int mirrorSchemaVersion() {
    return schemaVersion(mirrorSchema());
}

} // namespace brinka
