#pragma once
// "Offset Frame": what a 6D frame measurement needs to report a point in an
// offset frame. The caller fills the four values, runs the dialog and on
// IDOK takes them back; the probe radius crosses in the current length unit.
#include "framework/ui/dialog.h"
#include "ulvo/transform.h"
#include "ulvo/vxipgeom.h"

class DOffsetFrame : public Dialog {
    Q_OBJECT
public:
    enum { IDD = 3053 };
    enum {
        IDC_FRAME_NAME = 1073,
        IDC_TARGET_NAME = 1074,
        IDC_PROBE_RADIUS = 1077,
        IDC_UNIT = 1078,
        IDC_SELECT_FRAME = 3212,
        IDC_MEASURE_REFERENCE = 3213,
        IDC_CLEAR_ALL = 3214,
    };

    explicit DOffsetFrame(QWidget* parent = nullptr);

    VXIPGeomFrame hostFrame;
    Transform referenceFrame;
    QString targetName;
    double probeRadius = 0.0;

    void OnSelectFrame();
    void OnMeasureReference();
    void OnClearAll();

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
};
