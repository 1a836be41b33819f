#pragma once
// The drift check's dialogs: the reference points measured again, with the
// largest and average distance each moved; and the dialog that measures
// and names a new reference point.
#include "kestrane/checks/checkdialog.h"
#include "ulvo/fancylist.h"

class DDrift;
class Drift;
class CheckPointCopy;

class DriftList : public FancyList {
    Q_OBJECT
public:
    explicit DriftList(DDrift* owner);

    void OnCheckChange(int row, bool checked) override;
    void OnLabelEdited(int row, const QString& text) override;
    bool GetItemCustomDrawSpecs(int row, int column, QColor& text, QColor& background,
                                QFont& font) override;

private:
    DDrift* m_owner;
};

class DDriftAddRef : public CheckDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 3006;
    static constexpr int IDC_NAME = 3001;
    static constexpr int IDC_HOME = 3015;
    static constexpr int IDC_ADM_RESET = 3217;
    static constexpr int IDC_ADM_DRIVE = 3218;

    // The copy is the caller's and outlives the dialog.
    DDriftAddRef(const QStringList& names, TrackerWrapper* wrapper, const CheckPointCopy& copy,
                 QWidget* parent = nullptr);

    QString name;
    Vector position; // inches
    Vector observation;
    bool measuredByIFM = true;

protected:
    void OnOK() override;

private:
    QStringList m_names;
    const CheckPointCopy& m_copy;
};

class DDrift : public CheckDialog {
    Q_OBJECT
public:
    static constexpr int IDD = 1026;
    static constexpr int IDC_LIST = 1033;
    static constexpr int IDC_ADD = 1029;
    static constexpr int IDC_MEASURE = 1008;
    static constexpr int IDC_ADM_MEASURE = 3219;
    static constexpr int IDC_POINT_AT = 3220;
    static constexpr int IDC_CLEAR = 1010;
    static constexpr int IDC_MAXIMUM = 1050;
    static constexpr int IDC_AVERAGE = 3014;
    static constexpr int IDC_HOME = 1009;
    static constexpr int IDC_REMOTE = 1011;
    static constexpr int IDC_ADM_RESET = 3215;
    static constexpr int IDC_ADM_DRIVE = 3216;
    static constexpr int IDC_EDIT_ACQUISITION = 3011;

    DDrift(TrackerWrapper* wrapper, UBProcessor* processor, Drift* check,
           QWidget* parent = nullptr);
    ~DDrift() override;

    void RefreshList();
    void Recompute() override;

    Drift* GetDrift() const;
    DriftList* GetList() const { return m_list; }
    const QStringList& GetReport() const { return m_report; }

protected:
    bool OnInitDialog() override;
    void OnOK() override;

private:
    void OnAdd();
    void OnMeasure();
    void OnADMMeasure();
    void OnPointAt();
    void OnClear();
    // The selected point's index after the refusals "Measure", "ADM
    // Measure" and "Point At" share; -1 when refused.
    int SelectedPoint();
    void MeasurePoint(int index);

    DriftList* m_list;
    QStringList m_report;
};
