/*
 * Holds object pointers and deletes those still in the array when it is destroyed. Loading
 * replaces the contents, and a load that fails leaves the array empty. The same object may stand
 * at several places, so SetAt and DeleteAll look for duplicates before or while deleting.
 */
#include "framework/obarray.h"

#include "framework/archive.h"

#include <QSet>
#include <stdexcept>
#include <utility>

// An array created through the registry uses the default constructor, so it accepts elements of
// any CObject class.
IMPLEMENT_SERIAL(CObArray, CObject, 0)

CObArray::CObArray(const CRuntimeClass* elementClass) : m_elementClass(elementClass) {}

CObArray::~CObArray() {
    DeleteAll();
}

// Hands the index back so that it can be used in place. In an empty array every index throws, and
// the message then reads "0..-1".
int CObArray::CheckedIndex(int index) const {
    if (index < 0 || index >= m_items.size())
        throw std::invalid_argument(QStringLiteral("CObArray index %1 outside 0..%2")
                                        .arg(index)
                                        .arg(m_items.size() - 1)
                                        .toStdString());
    return index;
}

int CObArray::Add(CObject* object) {
    m_items.append(object);
    return GetUpperBound();
}

void CObArray::SetAt(int index, CObject* object) {
    // A bad index throws before anything is stored, so the caller still owns the object. The
    // exchange comes before the search, which therefore sees only the other places of the replaced
    // object.
    CObject* replaced = std::exchange(m_items[CheckedIndex(index)], object);
    // A loaded array may hold one object at several places.
    if (replaced != object && !m_items.contains(replaced))
        delete replaced;
}

void CObArray::InsertAt(int index, CObject* object) {
    // Inserting at the end appends.
    if (index != m_items.size())
        CheckedIndex(index);
    m_items.insert(index, object);
}

void CObArray::RemoveAt(int index, int count) {
    // The sum is taken as qsizetype: with 64-bit sizes, index 1 and count 2147483647 do not
    // overflow. A count of 0 at the very end passes and removes nothing.
    if (index < 0 || count < 0 || index + qsizetype(count) > m_items.size())
        throw std::invalid_argument(QStringLiteral("CObArray: %1 elements from %2 outside 0..%3")
                                        .arg(count)
                                        .arg(index)
                                        .arg(m_items.size() - 1)
                                        .toStdString());
    m_items.remove(index, count);
}

void CObArray::RemoveAll() {
    m_items.clear();
}

void CObArray::DeleteAll() {
    // Emptied first, so nothing reaches the array while its elements go.
    const QList<CObject*> items = std::exchange(m_items, {});
    // Only addresses are compared, so a second occurrence is recognised without touching the
    // deleted object.
    QSet<CObject*> deleted;
    for (CObject* object : items) {
        if (object && !deleted.contains(object)) {
            deleted.insert(object);
            delete object;
        }
    }
}

CObject* CObArray::TakeAt(int index) {
    return m_items.takeAt(CheckedIndex(index));
}

void CObArray::Serialize(CArchive& ar) {
    CObject::Serialize(ar);
    if (ar.IsStoring()) {
        ar.WriteCount(quint32(m_items.size()));
        for (const CObject* object : std::as_const(m_items))
            ar.WriteObject(object);
        return;
    }
    DeleteAll();
    try {
        // Every element takes at least its 16-bit tag.
        const quint32 count = ar.ReadCount(2);
        // The objects accepted in this load. For elements A, B, A the third comes back with
        // created false, but is held already and may be appended again.
        QSet<const CObject*> held;
        for (quint32 i = 0; i < count; ++i) {
            bool created = false;
            CObject* object = ar.ReadObject(m_elementClass, created);
            // The array deletes what it holds: an object owned elsewhere
            // would be deleted twice.
            if (object && !created && !held.contains(object))
                ar.Fail(CArchiveException::badIndex,
                        QStringLiteral("element %1 refers to an object outside the array").arg(i));
            m_items.append(object);
            held.insert(object);
        }
    } catch (...) {
        // Never left half read: what was read so far goes.
        DeleteAll();
        // The caller still learns of the failure, and finds the array empty.
        throw;
    }
}
