#pragma once
// An owning array of objects of one class: it deletes its elements when it
// is destroyed and before it reads new ones from an archive, and loading
// accepts only the element class or classes derived from it.
#include "framework/obarray.h"

#include <type_traits>

template <class T> class UlvoObArray : public CObArray {
    static_assert(std::is_base_of_v<CObject, T>, "UlvoObArray holds CObject classes");

public:
    // The element class's run-time class, RUNTIME_CLASS(T); a class without
    // a run-time class of its own passes RUNTIME_CLASS(CObject).
    explicit UlvoObArray(const CRuntimeClass* elementClass) : CObArray(elementClass) {}

    T* GetAt(int index) const { return static_cast<T*>(CObArray::GetAt(index)); }
    T* operator[](int index) const { return GetAt(index); }
    // The array takes ownership of what is added, set or inserted.
    int Add(T* object) { return CObArray::Add(object); }
    void SetAt(int index, T* object) { CObArray::SetAt(index, object); }
    void InsertAt(int index, T* object) { CObArray::InsertAt(index, object); }
    T* TakeAt(int index) { return static_cast<T*>(CObArray::TakeAt(index)); }
};
