#pragma once
// "Add Targets": the kinds of target to make for one reflector (on the
// reflector itself, in a pin, plane or edge nest, or as a probe tip), with
// the nest offsets preset from the reflector's ball size and the current
// length unit. The caller reads the ticks and numbers after IDOK; the
// numbers are in the current length unit.
#include "framework/ui/dialog.h"

class DAddTargetsForReflector : public Dialog {
    Q_OBJECT
public:
    enum { IDD = 181 };
    enum {
        IDC_UNITS_PIN_PLANAR = 1046,
        IDC_UNITS_PIN_LATERAL = 1047,
        IDC_UNITS_PLANE_PLANAR = 1048,
        IDC_UNITS_EDGE_PLANAR = 1049,
        IDC_UNITS_PROBE_RADIUS = 1050,
        IDC_PIN_NEST = 1062,
        IDC_SMR_OR_PROBE = 1063,
        IDC_PLANE_NEST = 1064,
        IDC_EDGE_NEST = 1065,
        IDC_REFLECTOR = 1066,
        IDC_6MM_PROBE = 1067,
        IDC_3MM_PROBE = 1068,
        IDC_POINT_PROBE = 1069,
        IDC_CUSTOM_PROBE = 1070,
        IDC_PROBE_RADIUS = 1071,
        IDC_PIN_PLANAR = 1096,
        IDC_PIN_LATERAL = 1097,
        IDC_PLANE_PLANAR = 1098,
        IDC_EDGE_PLANAR = 1099,
    };

    // The four nest offsets a reflector of the radius (metres) starts
    // with in the length unit; zeros for a radius of no known ball.
    struct NestPresets {
        double pinPlanar = 0.0;
        double pinLateral = 0.0;
        double planePlanar = 0.0;
        double edgePlanar = 0.0;
    };
    static NestPresets PresetsFor(int distUnit, double radius);

    DAddTargetsForReflector(const QString& reflectorName, const double& radius,
                            QWidget* parent = nullptr);

    int smrOrProbe = 0;
    int pinNest = 0;
    int planeNest = 0;
    int edgeNest = 0;
    int probe6mm = 0;
    int probe3mm = 0;
    int pointProbe = 0;
    int customProbe = 0;
    double customRadius = 0.0;
    double pinPlanar = 0.0;
    double pinLateral = 0.0;
    double planePlanar = 0.0;
    double edgePlanar = 0.0;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;

private:
    QString m_reflectorName;
};
