#pragma once
// The COM port of the TP-Link driver's weather station: activates the
// station and shows its readings while the dialog is open. A port that is no
// number from 0 to 255 is refused with a message and activates nothing.
#include "framework/ui/dialog.h"

#include <QTimer>

class WeatherStation_Serial;

class SerialWeatherStationSettings : public Dialog {
    Q_OBJECT
public:
    enum { IDD = 3020 };
    enum {
        IDC_PORT = 3001,
        IDC_ACTIVATE = 3065,
        IDC_TEMPERATURE = 1030,
        IDC_PRESSURE = 1031,
        IDC_HUMIDITY = 1032,
        IDC_TEMPERATURE_UNITS = 1195,
        IDC_PRESSURE_UNITS = 1196,
    };
    enum { kRefreshTimer = 1025, kFirstReadingTimer = 1026 };
    static constexpr int kFirstReadingMs = 100;
    static constexpr int kHighestPort = 255;

    // An empty caption keeps the dialog's own.
    SerialWeatherStationSettings(WeatherStation_Serial* station, const QString& caption,
                                 QWidget* parent = nullptr);

    // The timers' work, by their ids: 1026 starts the refresh, 1025 reads
    // the station and shows the values, then starts itself again.
    void OnTimer(int id);
    bool IsTimerRunning(int id) const;

    int portNumber;
    int refreshMs = 1500;

protected:
    bool OnInitDialog() override;

private:
    void OnActivate();

    WeatherStation_Serial* m_station;
    QString m_caption;
    QTimer m_refresh;
    QTimer m_firstReading;
};
