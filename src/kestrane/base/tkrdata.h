#pragma once
// One tracker observation: distance (m) and horizontal and vertical angle
// (degrees), up to three rotation values and a time stamp, with its Cartesian
// point in inches worked out on demand and cached.
#include "framework/object.h"
#include "ulvo/transform.h"
#include "ulvo/vector.h"

class TkrData : public CObject {
public:
    TkrData() = default;
    TkrData(const TkrData& other);
    ~TkrData() override = default;

    // Not stored in any archive.
    void Serialize(CArchive& ar) override;

    // Works xyz out afresh from the copied dhv; the source's cache is not
    // taken over, stale or not.
    virtual TkrData& operator=(const TkrData& other);
    // The caller owns the copy.
    virtual TkrData* MakeNewCopy() const;

    // The point in inches, worked out first when the cache is not valid.
    Vector Getxyz() const;
    // Works the point out from dhv whether or not the cache was valid; call
    // it after assigning a new dhv.
    void Setxyz();
    // dhv as the host expects it: distance in inches, horizontal angle negated.
    Vector GetVXdhvInches() const;
    // Translation xyz; rotation from the three values when the record has it.
    Transform MakeTransform() const;
    // (0, 0, 1) without rotation, else the third axis of MakeTransform.
    Vector GetZAxis() const;
    void Debug() const;

    Vector dhv; // distance (m), horizontal and vertical angle (degrees)
    double r1 = 0.0;
    double r2 = 0.0;
    double r3 = 0.0;
    bool hasRotation = false;
    double timeStamp = -1.0; // -1.0: none

private:
    // A cache of dhv, so the readers above stay usable on a const record.
    mutable Vector xyz; // inches
    mutable bool xyzValid = false;
};
