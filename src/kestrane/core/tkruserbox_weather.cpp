// The facade's weather and part temperature.
#include "kestrane/core/tkruserbox.h"

#include "kestrane/core/trackerwrapper.h"
#include "ulvo/weatherman.h"

// Passes weather and part temperature requests to the wrapper, which does the reading, setting and
// display. Values are neither converted nor range-checked here, so units are whatever the wrapper
// works in. Readings come back through references, and the bool has to be tested before they are
// used.
bool TkrUserBox::ReadWeather(double& temperature, double& pressure, double& humidity,
                             QString& source) {
    return m_wrapper->ReadWeather(temperature, pressure, humidity, source);
}

bool TkrUserBox::ReadWeather(WeatherMan& weather, QString& source) {
    return m_wrapper->ReadWeather(weather, source);
}

bool TkrUserBox::SetWeather(const double& temperature, const double& pressure,
                            const double& humidity, QStringList& lines) {
    return m_wrapper->SetWeather(temperature, pressure, humidity, lines);
}

// The processor argument is ignored, so a null pointer does no harm here.
void TkrUserBox::WeatherSetUp(UBProcessor*) {
    m_wrapper->WeatherSetUp();
}

// Being const covers only the facade; the call still goes through the pointer to the shared
// wrapper.
int TkrUserBox::GetWeatherSource() const {
    return m_wrapper->GetWeatherSource();
}

void TkrUserBox::ShowCurrentWeatherInfoAndDeltas() {
    m_wrapper->ShowCurrentWeatherInfoAndDeltas();
}

void TkrUserBox::ShowCurrentWeatherValuesAndSource() {
    m_wrapper->ShowCurrentWeatherValuesAndSource();
}

bool TkrUserBox::ReadPartTemperature(double& value) {
    return m_wrapper->ReadPartTemperature(value);
}

void TkrUserBox::MonitorPartTemperature() {
    m_wrapper->MonitorPartTemperature();
}

void TkrUserBox::CheckPartTempMonitorShutdownState() {
    m_wrapper->CheckPartTempMonitorShutdownState();
}
