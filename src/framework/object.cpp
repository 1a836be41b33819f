/*
 * Finds an object's class through its descriptor and the chain of base descriptors, and keeps the
 * table that leads from a class name to its descriptor.
 */
#include "framework/object.h"

#include <QHash>

namespace {

// A local static is built on first use. Register runs from initialisers in several source files,
// whose order is not fixed, so a plain global might not exist yet.
QHash<QString, const CRuntimeClass*>& registry() {
    static QHash<QString, const CRuntimeClass*> classes;
    return classes;
}

} // namespace

const CRuntimeClass CObject::classCObject = {"CObject", 0xFFFF, nullptr, nullptr};

const CRuntimeClass* CObject::GetRuntimeClass() const {
    return &classCObject;
}

void CObject::Serialize(CArchive&) {}

bool CObject::IsKindOf(const CRuntimeClass* runtimeClass) const {
    return GetRuntimeClass()->IsDerivedFrom(runtimeClass);
}

bool CObject::IsSerializable() const {
    return GetRuntimeClass()->m_wSchema != 0xFFFF;
}

CObject* CRuntimeClass::CreateObject() const {
    return m_pfnCreateObject ? m_pfnCreateObject() : nullptr;
}

bool CRuntimeClass::IsDerivedFrom(const CRuntimeClass* base) const {
    // The walk starts at the class itself, which therefore counts as derived from itself.
    for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
        if (c == base)
            return true;
    return false;
}

const CRuntimeClass* CRuntimeClass::FromName(const QString& className) {
    return registry().value(className, nullptr);
}

void CRuntimeClass::Register(const CRuntimeClass* runtimeClass) {
    registry().insert(runtimeClass->ClassName(), runtimeClass);
}
