#pragma once
// A weather station for tests, registered for a kind while the registration
// lives: it connects, reads and loses its connection as the test says, and
// records what happens to it in order, its own end included.
#include "kestrane/devices/auxdataweatherstation.h"

#include <QStringList>

class TestStation : public AuxDataWeatherStation {
public:
    TestStation() : number(++made) {
        sourceText = QStringLiteral("Test Station");
        latest = this;
    }
    ~TestStation() override {
        Note("destroyed");
        if (latest == this)
            latest = nullptr;
    }

    bool SearchAndConnect() override {
        Note("search");
        ++searches;
        connected = finds;
        return finds;
    }
    bool Disconnect() override {
        Note("disconnect");
        ++disconnects;
        ++totalDisconnects;
        connected = false;
        return true;
    }
    bool ReadWeather(double& t, double& p, double& h, QString& text) override {
        Note("read");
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
    // Stations made so far, and what happened to each: "<number> <event>".
    static inline int made = 0;
    static inline QStringList journal;

    const int number;

    double temperature = 21.5;
    double pressure = 755.0;
    double humidity = 45.0;
    int searches = 0;
    int disconnects = 0;
    int reads = 0;

private:
    void Note(const char* event) const {
        journal.append(QStringLiteral("%1 %2").arg(number).arg(QLatin1String(event)));
    }
};

class TestStationKind {
public:
    explicit TestStationKind(int kind)
        : m_kind(kind), m_previous(AuxDataWeatherStation::MakerOf(kind)) {
        TestStation::finds = true;
        TestStation::readsOK = true;
        TestStation::totalDisconnects = 0;
        TestStation::made = 0;
        TestStation::journal.clear();
        AuxDataWeatherStation::RegisterKind(kind, [kind] {
            auto* station = new TestStation;
            station->stationType = kind;
            return station;
        });
    }
    // The kind's own station class is made again afterwards.
    ~TestStationKind() { AuxDataWeatherStation::RegisterKind(m_kind, m_previous); }
    TestStationKind(const TestStationKind&) = delete;
    TestStationKind& operator=(const TestStationKind&) = delete;

private:
    int m_kind;
    AuxDataWeatherStation::Maker m_previous;
};

// While alive the kind has no station class: creating it finds none.
class StationKindWithoutClass {
public:
    explicit StationKindWithoutClass(int kind)
        : m_kind(kind), m_previous(AuxDataWeatherStation::MakerOf(kind)) {
        AuxDataWeatherStation::RegisterKind(kind, {});
    }
    ~StationKindWithoutClass() { AuxDataWeatherStation::RegisterKind(m_kind, m_previous); }
    StationKindWithoutClass(const StationKindWithoutClass&) = delete;
    StationKindWithoutClass& operator=(const StationKindWithoutClass&) = delete;

private:
    int m_kind;
    AuxDataWeatherStation::Maker m_previous;
};
