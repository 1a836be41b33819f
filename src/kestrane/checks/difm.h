#pragma once
// The IFM check's dialog: shows the home distance of the reflector under
// check and takes a new one, typed or found by the two-station check; the
// scale-bar check compares against a bar of known length.
#include "kestrane/checks/checkdialog.h"

class IFMcheck_cal;

class DIFM : public CheckDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 146;
    static constexpr int IDC_REFLECTOR_NAME = 3059;
    static constexpr int IDC_CURRENT = 1050;
    static constexpr int IDC_DISTANCE = 1051;
    static constexpr int IDC_TWO_STATION = 1030;
    static constexpr int IDC_SCALE_BAR = 1052;
    static constexpr int IDC_EDIT_ACQUISITION = 3011;

    // Saves the beam-break behaviour and sets 0 until destruction.
    DIFM(TrackerWrapper* wrapper, UBProcessor* processor, IFMcheck_cal* check,
         QWidget* parent = nullptr);
    ~DIFM() override;

    // The distance applied (metres).
    double GetDistance() const { return m_distance; }

protected:
    bool OnInitDialog() override;
    // A text that is not a number, or a distance not above 0, is refused
    // and the dialog stays open: the next home would start the
    // interferometer from it.
    void OnOK() override;

private:
    void OnTwoStation();
    void OnScaleBar();
    IFMcheck_cal* Check() const;

    int m_savedBeamBreak;
    double m_distance;
};
