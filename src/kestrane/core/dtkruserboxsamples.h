#pragma once
// A sample window with one button per common facade call, for trying the
// tracker interface on its own facade and a simulated or real tracker.
#include "framework/object.h"
#include "framework/ui/dialog.h"
#include "ulvo/modelessdialog.h"
#include "ulvo/vector.h"

#include <functional>
#include <memory>

class QPushButton;
class SmallTrafficLightStaticCtrl;
class TkrUserBox;

class DTkrUserBoxSamples : public Dialog {
    Q_OBJECT
public:
    static constexpr int IDD = 130;
    static constexpr int IDC_API = 1001;
    static constexpr int IDC_HOME = 1004;
    static constexpr int IDC_REMOTE = 1005;
    static constexpr int IDC_POINT = 1006;
    static constexpr int IDC_ADM_DRIVE = 1007;
    static constexpr int IDC_GET_STATUS = 1008;
    static constexpr int IDC_GET_SYSTEM_INFO = 1009;
    static constexpr int IDC_CHANGE_FACE = 1010;
    static constexpr int IDC_READ_WEATHER = 1011;
    static constexpr int IDC_STOP = 1012;
    static constexpr int IDC_MEASURE = 1013;
    static constexpr int IDC_IS_STOPPED = 1014;
    static constexpr int IDC_START_TRACKER = 1015;
    static constexpr int IDC_IS_STARTED = 1016;
    static constexpr int IDC_JOG = 1017;
    static constexpr int IDC_POLL = 1018;
    static constexpr int IDC_SIM = 1019;
    static constexpr int IDC_CAMERA = 1020;
    static constexpr int IDC_CHANGE_LANGUAGE = 1021;
    static constexpr int IDC_LANGUAGE_TEST = 1022;
    static constexpr int IDC_MODELESS_TEST = 1023;
    static constexpr int IDC_TRAFFIC_LIGHT = 1169;
    static constexpr int IDC_AUTO_IFM = 3000;

    // The target of the drive buttons, inches.
    static const Vector kTarget;

    // Makes its own facade, whose messenger shows the weather source in the
    // window's small light.
    explicit DTkrUserBoxSamples(QWidget* parent = nullptr);
    // Deletes the facade, and with it its messenger, wrapper and driver.
    ~DTkrUserBoxSamples() override;

    // The "Measure" sample's report: the point in inches and the RMS error,
    // which the measurement gives in metres, in inches.
    static QString MeasurementMessage(const Vector& xyz, double rmsMetres, int endCode);

    TkrUserBox* GetUserBox() const { return m_userBox.get(); }
    SmallTrafficLightStaticCtrl* GetTrafficLight() const { return m_trafficLight; }

protected:
    bool OnInitDialog() override;

private:
    void AddSample(int id, const QString& caption, int row, int column,
                   std::function<void()> action);
    void OnReadWeather();
    void OnMeasure();
    void OnPoll();
    void OnGetStatus();
    void OnGetSysInfo();
    void OnLanguageTest();
    static void Tell(const QString& text);

    SmallTrafficLightStaticCtrl* m_trafficLight;
    QPushButton* m_languageTest;
    ModelessDialogTracker m_modelessTracker;
    std::unique_ptr<TkrUserBox> m_userBox;
};

// The entry the program calls to show the sample window.
class UBSamples : public CObject {
public:
    // Runs the sample window modally; returns when it closes.
    void PopDlg();
};
