/*
 * Supplies VectorObject's run-time class, with CObject as its base.
 */
#include "ulvo/vectorobject.h"

IMPLEMENT_DYNAMIC(VectorObject, CObject)
