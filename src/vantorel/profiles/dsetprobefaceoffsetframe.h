#pragma once
// "Face <n> Offset": one face's offset frame of a 6D probe, made from the
// offset frame chosen in the host and the frame measured on the face with
// no offset applied. OK with both frames defined sets the caller's face
// offset to inverse(reference) x host frame; "Clear Frame" clears it at once.
#include "framework/ui/dialog.h"
#include "ulvo/transform.h"
#include "ulvo/vxipgeom.h"

class FaceOffset;

class DSetProbeFaceOffsetFrame : public Dialog {
    Q_OBJECT
public:
    enum { IDD = 240 };
    enum {
        IDC_SELECT_FRAME = 1124,
        IDC_FRAME_NAME = 1125,
        IDC_MEASURE_REFERENCE = 1126,
        IDC_CLEAR_FRAME = 1127,
    };

    explicit DSetProbeFaceOffsetFrame(FaceOffset& offset, QWidget* parent = nullptr);

    void OnSelectFrame();
    void OnMeasureReference();
    void OnClearFrame();

    // Both in metres once taken.
    VXIPGeomFrame hostFrame;
    Transform referenceFrame;

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    FaceOffset& m_offset;
};
