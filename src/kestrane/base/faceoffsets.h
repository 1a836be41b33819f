#pragma once
// The owning list of a reflector's per-face offsets, in insertion order. Ids
// need not be unique: lookups by id take the first match.
#include "framework/object.h"
#include "kestrane/base/faceoffset.h"
#include "ulvo/ulvoobarray.h"

class FaceOffsets : public CObject {
    DECLARE_SERIAL(FaceOffsets)
public:
    FaceOffsets();
    FaceOffsets(const FaceOffsets& other);
    ~FaceOffsets() override = default;

    // Replaces every own element by a new copy of each source element.
    virtual FaceOffsets& operator=(const FaceOffsets& other);
    // A deep copy; the caller owns it.
    virtual FaceOffsets* MakeNewCopy() const;

    int GetCount() const { return m_offsets.GetSize(); }
    // Appends a new copy.
    void AddOffset(FaceOffset& offset);
    // Each answers false, and changes nothing, when there is no such element.
    bool Get(int index, FaceOffset& offset) const;
    bool Set(int index, const FaceOffset& offset);
    bool GetUsingID(int id, FaceOffset& offset) const;
    // The element found takes the argument's id as well.
    bool SetUsingID(int id, const FaceOffset& offset);
    // Clears every element; the ids stay.
    void ResetAll();
    void Debug() const;

    // Version byte 0, then the elements as an object list of FaceOffset.
    void Serialize(CArchive& ar) override;

private:
    FaceOffset* FindID(int id) const;

    UlvoObArray<FaceOffset> m_offsets;
};
