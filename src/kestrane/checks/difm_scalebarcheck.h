#pragma once
// The scale-bar IFM check: both ends of a bar of known length are measured
// and the measured length is compared with the nominal one, corrected for
// the bar's expansion between its nominal and its present temperature.
#include "kestrane/checks/checkdialog.h"
#include "ulvo/vector.h"

#include <array>

class IFMcheck_cal;

class DIFM_ScalebarCheck : public CheckDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 201;
    static constexpr int IDC_NOMINAL_LENGTH = 1189;
    static constexpr int IDC_LENGTH_UNIT = 1119;
    static constexpr int IDC_NOMINAL_TEMPERATURE = 1191;
    static constexpr int IDC_MATERIAL = 1190;
    static constexpr int IDC_COEFFICIENT = 1193;
    static constexpr int IDC_MATERIAL_TEMPERATURE = 1192;
    static constexpr int IDC_TEMPERATURE_UNIT = 3211;
    static constexpr int IDC_AT_MEASURED = 1194;
    static constexpr int IDC_AT_NOMINAL = 1004;
    static constexpr int IDC_RESULTS = 1186;
    static constexpr int IDC_DELTA = 1002;
    static constexpr int IDC_POINT1 = 1188;
    static constexpr int IDC_POINT2 = 1187;
    static constexpr int IDC_APPLY = 1092;
    static constexpr int IDC_HOME = 1008;
    static constexpr int IDC_CLOSURE = 1048;

    static constexpr int kMaterials = 4; // Aluminum, Steel, Invar, Other
    // Expansion coefficients, 1e-6 per degree Fahrenheit, by material.
    static const std::array<double, kMaterials> kExpansion;

    DIFM_ScalebarCheck(TrackerWrapper* wrapper, UBProcessor* processor, IFMcheck_cal* check,
                       QWidget* parent = nullptr);
    ~DIFM_ScalebarCheck() override;

    // Measures end 0 or 1 of the bar.
    void OnPoint(int end);
    // Compares once both ends are measured.
    void Compare();

    double GetMeasuredLength() const { return m_measuredLength; }
    double GetAdjustedLength() const { return m_adjustedLength; }
    double GetDelta() const { return m_delta; }
    const QStringList& GetReport() const { return m_report; }
    IFMcheck_cal* GetCheck() const;

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    void OnOK() override;

private:
    void OnMaterialChange();
    bool BothEnds() const { return m_measured[0] && m_measured[1]; }

    std::array<Vector, 2> m_ends; // inches
    std::array<bool, 2> m_measured{};
    double m_measuredLength = 0.0; // inches
    // The adjusted nominal length at the measured temperature, or the
    // adjusted measured length at the nominal one (inches).
    double m_adjustedLength = 0.0;
    double m_delta = 0.0; // inches
    double m_nominalLength = 0.0;
    QString m_lengthUnit;
    double m_nominalTemperature = 0.0; // Fahrenheit
    int m_material = 0;
    double m_coefficient = 0.0;
    double m_materialTemperature = 0.0; // display unit
    int m_mode = 0;
    QString m_results;
    QString m_deltaText;
    QStringList m_report;
};
