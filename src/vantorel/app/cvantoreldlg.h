#pragma once
// CVantorelDlg: the operator's window and the program's main window. It
// shows the names the next measurement goes out under, the tracker's
// traffic lights, the profile list and the measure button; a one-shot timer
// finishes start-up and tells the host the interface is ready. Its modal
// loop is the program's loop: it runs until the host's close request, the
// quit message or the operator closes it.
#include "framework/ui/dialog.h"
#include "vantorel/app/vantorelapplink.h"

#include <QString>
#include <QTimer>

class CVantorelApp;
class TrafficLightStaticCtrl;
class SmallTrafficLightStaticCtrl;

class CVantorelDlg : public Dialog, public VantorelDlgLink {
public:
    static constexpr int IDD = 102;
    enum Control {
        IDC_MEASURE = 1001,
        IDC_TARGET = 1002,
        IDC_TRAFFIC_LIGHT = 1003,
        IDC_PROFILE_LIST = 1036,
        IDC_SMALL_TRAFFIC_LIGHT = 1060,
        IDC_COLLECTION = 1079,
        IDC_INSTRUMENT = 1080,
        IDC_STATUS = 1106,
        IDC_INC_GROUP = 1120,
        IDC_INC_TARGET = 1121,
        IDC_GROUP = 1246,
    };
    // The one-shot timer that finishes start-up.
    static constexpr int kStartUpTimer = 1025;

    explicit CVantorelDlg(CVantorelApp& app, QWidget* parent = nullptr);
    ~CVantorelDlg() override;

    // The names and ticks go back into the instrument object.
    void OnDestroy();

    // ---- The link ----
    void FillProfileCombo() override;
    void SelectProfileInCombo(int* profileIndex) override;
    bool SetProfileImageIndex(int& imageIndex, int& profileIndex) override;
    // The quick-select buttons come with the rest of the window: nothing
    // shows the state yet.
    void ShowProfileQuickSelectState(int profileIndex) override;
    void ShowTargetQuickSelectState(int targetIndex) override;
    QString GetTargetName() override;
    QString GetCollectionName() override;
    QString GetGroupName() override;
    void IncrementGroupName() override;
    void SetCollectionName(const QString& name) override;
    void SetGroupName(const QString& name) override;
    void SetTargetName(const QString& name) override;
    bool IsAutoIncrementGroup() override;
    bool IsAutoIncrementTarget() override;
    void TakeDialogData() override;
    bool IsStarted() override { return m_started; }
    void ShowSignOn(const QString& status, const QString& instrument) override;
    void CloseAsOperator() override;

    // Applies the selected profile.
    void OnProfileSelected();
    // "Measure: %s" on the measure button.
    void ShowMeasureButtonText(const QString& text, double probeDiameter);
    // The group and target an empty box stands for.
    void EnsureGroupAndTargetNames();

protected:
    bool OnInitDialog() override;
    void OnCancel() override;

private:
    void OnStartUpTimer();
    // The host hears that a name changed.
    void NameChanged();

    CVantorelApp& m_app;
    TrafficLightStaticCtrl* m_trafficLight = nullptr;
    SmallTrafficLightStaticCtrl* m_smallTrafficLight = nullptr;
    QTimer m_startUpTimer;
    bool m_started = false;
};
