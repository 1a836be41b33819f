#pragma once
// One per-face offset of a 6D probe: the rigid transform from the probe's raw
// pose to the frame that the face defines.
#include "framework/object.h"
#include "ulvo/transform.h"

#include <QString>

class FaceOffset : public CObject {
    DECLARE_SERIAL(FaceOffset)
public:
    FaceOffset();
    FaceOffset(const FaceOffset& other);
    ~FaceOffset() override = default;

    // Copies id, name, set flag and transform.
    virtual FaceOffset& operator=(const FaceOffset& other);
    // The caller owns the copy.
    virtual FaceOffset* MakeNewCopy() const;

    // Back to an offset that was never measured; the id stays.
    void Clear();
    void Debug() const;

    // Version byte 0, name, id, set flag, transform.
    void Serialize(CArchive& ar) override;

    std::int32_t id = 0;                      // the face's number as the instrument reports it
    QString name = QStringLiteral("Not Set"); // "Not Set": never measured
    Transform transform;                      // raw measurement to the face's frame
    bool isDefined = false;                   // the offset has been measured
};
