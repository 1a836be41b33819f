#pragma once
// The two-face check's dialog: any number of observations, each measured in
// both faces, with their azimuth and elevation differences coloured against
// a threshold and a warning band below it, a summary and a report.
#include "kestrane/checks/checkdialog.h"
#include "kestrane/checks/twoface.h"
#include "ulvo/fancylist.h"
#include "ulvo/ulvoobarray.h"

class DTwoFace;

class TwoFaceList : public FancyList {
    Q_OBJECT
public:
    explicit TwoFaceList(DTwoFace* owner);

    void OnCheckChange(int row, bool checked) override;
    void OnLabelEdited(int row, const QString& text) override;
    // Used observations in black, unused in grey; the azimuth and elevation
    // cells red over the threshold, yellow in the warning band.
    bool GetItemCustomDrawSpecs(int row, int column, QColor& text, QColor& background,
                                QFont& font) override;

private:
    DTwoFace* m_owner;
};

class DTwoFace : public CheckDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 142;
    static constexpr int IDC_LIST = 1033;
    static constexpr int IDC_CHECK_HERE = 1029;
    static constexpr int IDC_EDIT_ACQUISITION = 3011;
    static constexpr int IDC_SUMMARY = 1035;
    static constexpr int IDC_THRESHOLD = 1100;
    static constexpr int IDC_THRESHOLD_UNIT = 1099;
    static constexpr int IDC_WARNING_BAND = 1101;
    static constexpr int IDC_WARNING_LEVEL = 1160;
    static constexpr int IDC_APPLY_THRESHOLDS = 1092;
    static constexpr int IDC_HOME = 1008;
    static constexpr int IDC_REMOTE = 1011;
    static constexpr int IDC_CLOSURE = 1048;

    DTwoFace(TrackerWrapper* wrapper, UBProcessor* processor, TwoFace* check,
             QWidget* parent = nullptr);
    ~DTwoFace() override;

    void OnCheckHere();
    // The list, its flags and then the summary and report.
    void RefreshList();
    // The summary static and the report lines from the used observations.
    void BuildSummary();
    // |threshold| less its warning band.
    double WarningLevel() const;

    UlvoObArray<TwoFaceData>& Observations() { return m_observations; }
    TwoFaceList* GetList() const { return m_list; }
    const QStringList& GetReport() const { return m_report; }

    double threshold = TwoFace::kDefaultThreshold;     // degrees
    double warningBand = TwoFace::kDefaultWarningBand; // percent

protected:
    bool OnInitDialog() override;
    void DoDataExchange(DataExchange& dx) override;
    void OnOK() override;

private:
    void FillList();
    void OnApplyThresholds();
    void ShowWarningLevel();

    UlvoObArray<TwoFaceData> m_observations;
    TwoFaceList* m_list;
    QString m_lastName;
    QStringList m_report;
};
