#pragma once
// The weather a driver reports from the record its weather source names.
class WeatherMan;

// The record's temperature, pressure and humidity; false without a record
// (a source that keeps none), the values then left as they were.
bool ReadWeatherRecord(const WeatherMan* record, double& temperature, double& pressure,
                       double& humidity);
