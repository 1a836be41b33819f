#pragma once
// A weather station for tests, registered for a kind while the registration
// lives: it connects, reads and loses its connection as the test says.
#include "kestrane/devices/auxdataweatherstation.h"

class TestStation : public AuxDataWeatherStation {
public:
    TestStation() {
        sourceText = QStringLiteral("Test Station");
        latest = this;
    }
    ~TestStation() override {
        if (latest == this)
            latest = nullptr;
    }

    bool SearchAndConnect() override {
        ++searches;
        connected = finds;
        return finds;
    }
    bool Disconnect() override {
        ++disconnects;
        ++totalDisconnects;
        connected = false;
        return true;
    }
    bool ReadWeather(double& t, double& p, double& h, QString& text) override {
        ++reads;
        if (!readsOK)
            return false;
        t = temperature;
        p = pressure;
        h = humidity;
        text = sourceText;
        return true;
    }

    // What the next station made does.
    static inline bool finds = true;
    static inline bool readsOK = true;
    // The newest station alive, and disconnects of all stations.
    static inline TestStation* latest = nullptr;
    static inline int totalDisconnects = 0;

    double temperature = 21.5;
    double pressure = 755.0;
    double humidity = 45.0;
    int searches = 0;
    int disconnects = 0;
    int reads = 0;
};

class TestStationKind {
public:
    explicit TestStationKind(int kind) : m_kind(kind) {
        TestStation::finds = true;
        TestStation::readsOK = true;
        TestStation::totalDisconnects = 0;
        AuxDataWeatherStation::RegisterKind(kind, [kind] {
            auto* station = new TestStation;
            station->stationType = kind;
            return station;
        });
    }
    ~TestStationKind() { AuxDataWeatherStation::RegisterKind(m_kind, {}); }
    TestStationKind(const TestStationKind&) = delete;
    TestStationKind& operator=(const TestStationKind&) = delete;

private:
    int m_kind;
};
