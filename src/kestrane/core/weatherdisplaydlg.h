#pragma once
// "Weather Display": watches the live values of the driver's weather
// source, refreshed every period. OK stays disabled and the status line
// asks to wait until the first reading has arrived.
#include "framework/ui/dialog.h"

#include <QString>
#include <QTimer>

class NewColorStatic;
class TrackerLowLevel;

class WeatherDisplayDlg : public Dialog {
    Q_OBJECT

public:
    enum { IDD = 3025 };
    enum {
        IDC_TEMPERATURE = 1030,
        IDC_PRESSURE = 1031,
        IDC_HUMIDITY = 1032,
        IDC_TEMPERATURE_UNITS = 3080,
        IDC_PRESSURE_UNITS = 3081,
        IDC_SETTINGS = 3101,
        IDC_STATUS = 3148
    };
    // The timer ids: the first update soon after opening, then every period.
    enum { kUpdateTimer = 1029, kFirstUpdateTimer = 1030 };
    static constexpr int kFirstUpdateMs = 200;

    // An empty title keeps the caption "Weather Display"; the "Settings"
    // button configures the external source.
    WeatherDisplayDlg(TrackerLowLevel* driver, const QString& title, double intervalSeconds,
                      bool showSettings, QWidget* parent = nullptr);

    void done(int result) override;

protected:
    bool OnInitDialog() override;

private:
    void OnFirstUpdate();
    void OnUpdate();
    // Reads the driver's current source; a failed reading changes nothing.
    void Refresh();

    TrackerLowLevel* m_driver;
    QString m_title;
    int m_intervalMs;
    bool m_showSettings;
    NewColorStatic* m_status;
    QTimer m_firstUpdate;
    QTimer m_update;
};
