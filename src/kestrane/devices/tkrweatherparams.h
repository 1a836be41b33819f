#pragma once
// The tracker wrapper's stored weather reading with the text that names its
// source. read tells that the values come from a completed reading.
#include "framework/object.h"
#include "ulvo/weatherman.h"

#include <QString>
#include <utility>

class TkrWeatherParams : public CObject {
    DECLARE_SERIAL(TkrWeatherParams)
public:
    TkrWeatherParams() = default;
    // A copy is not a reading of its own: read starts false.
    TkrWeatherParams(const TkrWeatherParams& other);
    // Takes all three fields, read included.
    TkrWeatherParams& operator=(const TkrWeatherParams& other) = default;
    ~TkrWeatherParams() override = default;

    void SetSource(QString text) { m_source = std::move(text); }
    const QString& GetSource() const { return m_source; }

    // Record: version byte (1), source text, read (absent in version 0,
    // which keeps the read flag held before), the WeatherMan record.
    void Serialize(CArchive& ar) override;

    WeatherMan weather;
    bool read = false;

private:
    QString m_source;
};
