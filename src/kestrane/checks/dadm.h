#pragma once
// The ADM check's dialog: each station compares the ADM with the IFM at one
// point; with more than four stations in use their mean difference may be
// applied as the reflector's ADM offset.
#include "framework/object.h"
#include "kestrane/checks/checkdialog.h"
#include "ulvo/fancylist.h"
#include "ulvo/ulvoobarray.h"

class ADMcheck_cal;
class DADM;

// One station; lengths in metres. Not stored.
class ADMData : public CObject {
    DECLARE_DYNAMIC(ADMData)
public:
    QString name;
    double ifmDistance = 0.0;
    double admDistance = 0.0;
    double difference = 0.0;
    bool inUse = true;
    bool outsideThreshold = false;
    bool measured = false;
};

class ADMList : public FancyList {
    Q_OBJECT
public:
    explicit ADMList(DADM* owner);

    void OnCheckChange(int row, bool checked) override;
    void OnLabelEdited(int row, const QString& text) override;
    bool GetItemCustomDrawSpecs(int row, int column, QColor& text, QColor& background,
                                QFont& font) override;

private:
    DADM* m_owner;
};

class DADM : public CheckDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 154;
    static constexpr int IDC_MEASURE = 1063;
    static constexpr int IDC_EDIT_ACQUISITION = 3011;
    static constexpr int IDC_LIST = 1033;
    static constexpr int IDC_SUMMARY = 1035;
    static constexpr int IDC_THRESHOLD = 1100;
    static constexpr int IDC_UNIT = 1099;
    static constexpr int IDC_APPLY_THRESHOLD = 1092;
    static constexpr int IDC_HOME = 1008;
    static constexpr int IDC_CLOSURE = 5;

    // Saves the beam-break behaviour and sets 0 until destruction.
    DADM(TrackerWrapper* wrapper, UBProcessor* processor, ADMcheck_cal* check,
         QWidget* parent = nullptr);
    ~DADM() override;

    void RefreshList();
    void Recompute() override;
    void OnMeasure();

    void SetThreshold(double metres) { m_threshold = metres; }
    double GetThreshold() const { return m_threshold; }
    void SetTitle(const QString& title) { m_title = title; }
    double GetMeanDifference() const { return m_meanDifference; }
    const QStringList& GetReport() const { return m_report; }
    UlvoObArray<ADMData>& Stations() { return m_stations; }
    ADMList* GetList() const { return m_list; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnApplyThreshold();
    void OnHome();

    int m_savedBeamBreak;
    UlvoObArray<ADMData> m_stations;
    ADMList* m_list;
    QString m_lastName;
    QString m_title;
    double m_meanDifference = 0.0;
    QStringList m_report;
    double m_threshold = 0.0;
};
