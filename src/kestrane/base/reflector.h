#pragma once
// One target definition a tracker can lock onto: a sphere-mounted reflector,
// a cat's eye, a prism, a reflector in a nest, or a 6D probe with its tips.
// Definitions come from the instrument (maker's definitions) or from the
// operator. Both the library and the program read the fields directly, so
// their order is part of the interface. Lengths are metres.
#include "framework/object.h"
#include "kestrane/base/faceoffsets.h"
#include "ulvo/logwrapper.h"
#include "ulvo/vector.h"

#include <QString>
#include <memory>

class Reflector : public CObject {
    DECLARE_SERIAL(Reflector)
public:
    Reflector();
    // Defaults first, then the assignment.
    Reflector(const Reflector& other);
    ~Reflector() override;

    // Copies every field; the face offsets into this definition's own list.
    virtual Reflector& operator=(const Reflector& other);
    // As the copy, but takes over the source's face-offset objects (the
    // source keeps copies), so objects an archive created stay alive.
    Reflector& operator=(Reflector&& other);
    // The caller owns the copy.
    virtual Reflector* MakeNewCopy() const;

    bool IsMfcrDef() const { return isMfcr; }
    // The face offsets and the nest position.
    virtual void Debug() const;

    // Nest position and history, then version byte 8 and the fields; older
    // versions leave the fields they lack as they were.
    void Serialize(CArchive& ar) override;

    LogWrapper log;                           // how the definition came to be
    QString name;                             // unique within a library; a tip is "probe~tip"
    double distanceOffset = 0.0;              // ADM offset: the reflector constant
    double radius = 0.01905;                  // sphere or probe tip; 0 for a plain retro-reflector
    double shankLength = 0.0;                 // a probe tip's shank; 0 for none
    bool isMfcr = true;                       // read from the instrument
    bool isActive = false;                    // the one definition the tracker is set to
    double version8Value = 0.0;               // stored and copied only
    Vector nestPosition;                      // distance (m), horizontal and vertical angle (deg)
    std::unique_ptr<FaceOffsets> faceOffsets; // never null
    std::int32_t currentFaceId = -1;          // the face the tracker is locked onto; -1 none
    bool is6D = false;
    bool isTProbe = false;
    bool isSelectable = true;          // false: may not be a target's reflector
    double planarOffset = 0.0;         // along the probe axis; a target's extra planar offset
    std::int32_t mfcrId = 2;           // the instrument's own number for the reflector
    std::int32_t mfcrSerialNumber = 0; // of a 6D probe
    QString version6Text;              // stored and copied only
    std::int32_t reflectorType = 1;    // target type: 1 corner cube, 2 cat's eye, ...
    std::int32_t targetCode = 1;       // first probe code
    std::int32_t probeType = 2;        // second probe code

private:
    void Load(CArchive& ar);
};
