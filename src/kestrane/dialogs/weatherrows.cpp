#include "kestrane/dialogs/weatherrows.h"

#include "framework/ui/dialog.h"

#include <QLineEdit>

int AddWeatherRows(Dialog& dialog, const WeatherRowIds& ids, int firstRow) {
    const struct {
        int edit;
        int units;
        const char* label;
    } rows[] = {{ids.temperature, ids.temperatureUnits, "Temperature"},
                {ids.pressure, ids.pressureUnits, "Pressure"},
                {ids.humidity, IDC_STATIC, "Humidity"}};
    int row = firstRow;
    for (const auto& [edit, units, label] : rows) {
        dialog.addStatic(IDC_STATIC, QString::fromLatin1(label), ControlPlace{row, 0});
        dialog.addEdit(edit, ControlPlace{row, 1})->setReadOnly(true);
        dialog.addStatic(units, units == IDC_STATIC ? QStringLiteral("%") : QString(),
                         ControlPlace{row, 2});
        ++row;
    }
    return row;
}
