/*
 * Adds no field to the shared plane record; a load goes through a fresh plane because LoadHolder()
 * can throw partway.
 */
#include "ostwick/projectionplane.h"

#include "framework/archive.h"

IMPLEMENT_SERIAL(ProjectionPlane, PlaneHolder, 0)

void ProjectionPlane::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        StoreHolder(ar);
        return;
    }
    TransactionalLoad(*this, [&](ProjectionPlane& fresh) { fresh.LoadHolder(ar); });
}
