#pragma once
// CObArray: an owning array of objects stored in the archive's object form
// (element count, then each element with its class identification).
#include "framework/object.h"

#include <QList>

class CObArray : public CObject {
    DECLARE_SERIAL(CObArray)
public:
    // Loading accepts only elements of elementClass or a class derived from it.
    explicit CObArray(const CRuntimeClass* elementClass = RUNTIME_CLASS(CObject));
    ~CObArray() override;
    CObArray(const CObArray&) = delete;
    CObArray& operator=(const CObArray&) = delete;

    int GetSize() const { return int(m_items.size()); }
    int GetCount() const { return GetSize(); }
    bool IsEmpty() const { return m_items.isEmpty(); }
    int GetUpperBound() const { return GetSize() - 1; }
    // Every access by index tests it: an index outside the array throws
    // std::invalid_argument, whatever the build type.
    CObject* GetAt(int index) const { return m_items.at(CheckedIndex(index)); }
    CObject* operator[](int index) const { return GetAt(index); }
    const CRuntimeClass* ElementClass() const { return m_elementClass; }

    // The array takes ownership of what is added or inserted.
    int Add(CObject* object);
    void SetAt(int index, CObject* object); // deletes the element it replaces
    void InsertAt(int index, CObject* object);
    // Removes without deleting; the caller takes the objects back.
    void RemoveAt(int index, int count = 1);
    void RemoveAll();
    // Removes and deletes every element.
    void DeleteAll();
    // Removes and returns one element without deleting it.
    CObject* TakeAt(int index);

    // Loading deletes the elements held before reading the new ones.
    void Serialize(CArchive& ar) override;

    QList<CObject*>::const_iterator begin() const { return m_items.begin(); }
    QList<CObject*>::const_iterator end() const { return m_items.end(); }

private:
    int CheckedIndex(int index) const;

    const CRuntimeClass* m_elementClass;
    QList<CObject*> m_items;
};
