#pragma once
// The rows of a weather reading that the weather dialogs show: temperature,
// pressure and humidity, each a label, a read-only edit and its unit.
class Dialog;

struct WeatherRowIds {
    int temperature;
    int pressure;
    int humidity;
    int temperatureUnits;
    int pressureUnits;
};

// Adds the three rows from `firstRow` on; the row after them.
int AddWeatherRows(Dialog& dialog, const WeatherRowIds& ids, int firstRow);
