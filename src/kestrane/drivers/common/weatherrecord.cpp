#include "kestrane/drivers/common/weatherrecord.h"

#include "ulvo/weatherman.h"

bool ReadWeatherRecord(const WeatherMan* record, double& temperature, double& pressure,
                       double& humidity) {
    if (!record)
        return false;
    temperature = record->GetTemperature();
    pressure = record->GetPressure();
    humidity = record->GetHumidity();
    return true;
}
