#pragma once
// How the profile store and its dialogs compare the names of profiles,
// entities, fit profiles, reflectors and targets.
#include "ulvo/stringhelper.h"

#include <QString>

// The same name: equal after trimming surrounding blanks, ignoring case.
inline bool SameName(const QString& a, const QString& b) {
    return StringHelper::NameCompare(a, b) != 0;
}

// Name lookups in the store's lists, whose entries carry a name.
namespace ProfileNames {

// The last entry with the name, -1 when none.
template <class List> int FindLast(const List& list, const QString& name) {
    for (int i = list.GetSize() - 1; i >= 0; --i)
        if (SameName(list.GetAt(i)->name, name))
            return i;
    return -1;
}

// The first entry with the name, -1 when none.
template <class List> int FindFirst(const List& list, const QString& name) {
    for (int i = 0; i < list.GetSize(); ++i)
        if (SameName(list.GetAt(i)->name, name))
            return i;
    return -1;
}

// An entry other than the one at skipIndex has the name.
template <class List>
bool NameExistsElsewhere(const List& list, const QString& name, int skipIndex) {
    for (int i = 0; i < list.GetSize(); ++i)
        if (i != skipIndex && SameName(list.GetAt(i)->name, name))
            return true;
    return false;
}

} // namespace ProfileNames
