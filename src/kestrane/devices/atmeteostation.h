#pragma once
// The AT meteo station on its own serial line at 19200 baud. It echoes each
// command ("GETVALUES", "GETSERIALNO", "GETFWVERSION") before its reply, so
// the echo tells how to read the lines that follow.
#include "kestrane/devices/auxdataweatherstation.h"
#include "kestrane/devices/serialmanager.h"

class ATMeteoStation : public AuxDataWeatherStation {
    DECLARE_SERIAL(ATMeteoStation)
public:
    ATMeteoStation();

    bool SearchAndConnect() override;
    bool Disconnect() override;
    // A reading whose temperature, pressure or humidity is missing fails
    // without counting against the line; two readings in a row that get no
    // reply close it.
    bool ReadWeather(double& temperature, double& pressure, double& humidity,
                     QString& text) override;

    virtual bool RequestSerialNumber();
    // The values line: false when the first, third or fourth value is
    // missing (a missing second value reads 0).
    virtual bool ParseValues(const QString& line);
    virtual bool ParseSerialNumber(const QString& line);
    virtual bool ParseFirmwareVersion(const QString& line);

    // Pops every queued line and reads the replies among them; the result
    // of the last reply read, false when none was.
    bool ProcessReplies();

    SerialManager serial;
    int parseState = -1; // 0 values, 1 serial number, 2 firmware version
    int reserved = 0;
    double values[4] = {0.0, 0.0, 0.0, 0.0};
    int status = -1;
    QString firmwareVersion;
    QString serialNumber;
    int failedReadings = 0;
    // Whether the last ProcessReplies read any reply.
    bool repliedInLastPass = false;
    // The last pass read a complete values line.
    bool valuesInLastPass = false;

private:
    bool Probe(int port);
};
