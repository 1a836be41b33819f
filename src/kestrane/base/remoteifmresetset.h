#pragma once
// The remote reset positions the tracker wrapper keeps and stores in the
// settings archive.
#include "framework/object.h"
#include "kestrane/base/remoteifmreset.h"
#include "ulvo/ulvoobarray.h"

#include <QString>

class RemoteIFMResetSet : public CObject {
    DECLARE_SERIAL(RemoteIFMResetSet)
public:
    RemoteIFMResetSet();
    // Deletes the positions still held.
    ~RemoteIFMResetSet() override;
    RemoteIFMResetSet(const RemoteIFMResetSet&) = delete;
    RemoteIFMResetSet& operator=(const RemoteIFMResetSet&) = delete;

    // Record: the positions as an object array (count, then each with its
    // class), then a version byte (0). Loading refuses an array that holds
    // no position at some place or one position at two places.
    void Serialize(CArchive& ar) override;

    // Replaces the own positions by copies of the other's, each marked set.
    virtual void Copy(const RemoteIFMResetSet& other);
    // The caller owns the new set.
    virtual RemoteIFMResetSet* MakeNew() const;
    virtual RemoteIFMResetSet* MakeNewCopy() const;

    // Appends a copy marked set; answers its index.
    int Add(const RemoteIFMReset& position);
    // Deletes the first position of that name (StringHelper::NameCompare);
    // false when there is none.
    bool RemoveByName(const QString& name);
    void Debug() const;

    UlvoObArray<RemoteIFMReset> positions;
};
