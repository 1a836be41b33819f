#pragma once
// The process-wide display units for lengths, angles, level angles,
// temperature and pressure, with their tables, conversions and display
// strings. Inside the tracker layer temperatures are degrees Celsius and
// pressures mmHg; only display and entry pass through the current units.
#include "framework/object.h"

#include <QString>

class Units : public CObject {
    DECLARE_SERIAL(Units)
public:
    Units() = default;
    ~Units() override = default;

    // Indices into the tables below.
    static int distunit;     // 0 ft, 1 in, 2 m, 3 cm, 4 mm
    static int angunit;      // 0 deg, 1 dms, 2 rad, 3 gons, 4 mil, 5 arcsec
    static int levelangunit; // as angunit
    static int tempunit;     // 0 C, 1 F
    static int pressunit;    // 0 mmHg, 1 inH2O, 2 inHg, 3 psi, 4 hPa
    // The program's tool-bar mode; dialogs that read it keep themselves on top.
    static bool toolBarModeOn;

    static constexpr int kDistUnits = 5;
    static constexpr int kAngUnits = 6;
    static constexpr int kTempUnits = 2;
    static constexpr int kPressUnits = 5;

    static const QString DistUnitNames[kDistUnits];
    static const QString AngUnitNames[kAngUnits];
    static const QString LevelAngUnitNames[kAngUnits];
    static const QString PressUnitNames[kPressUnits];
    static const QString TempUnitNames[kTempUnits];
    static const double UnitToMeters[kDistUnits];
    static const double UnitTommHg[kPressUnits];

    static const double pi;
    static const double DTR;
    static const double InchesToLocal;
    static const double LocalToInches;

    // The table entries for an index. Only an archive brings an index
    // outside its table; it is kept as read, and these answer metres,
    // degrees, Celsius and mmHg for it, logging each such index once.
    static double MetersPerUnit(int distUnit);
    static QString DistUnitName(int distUnit);
    static QString AngUnitName(int angUnit);
    static QString TempUnitName(int tempUnit);
    static QString PressUnitName(int pressUnit);
    static double MmHgPerUnit(int pressUnit);

    static double CtoF(double c);
    static double FtoC(double f);
    static double GetTempinDisplayUnits(double celsius);
    static double GetTempinBaseUnits(double display);
    static double GetTempinFarenheit(double display);

    static double InchesToUnit();
    static double ScaleDistUnits(int from, int to);
    static double DegreesToUnit();

    static void DegreesToCurrentLevelAngleUnits(double degrees, double& value, int& deg, int& min,
                                                double& sec);
    // False for degrees-minutes-seconds, which one number cannot hold.
    static bool CurrentLevelAngleUnitToDegrees(double value, double& degrees);

    // Normalises h and writes it back; v is shown as it comes.
    static void MakeAngleDisplayString(double& h, double& v, QString* hText, QString* vText,
                                       int decimals);
    static void MakeLevelAngleDisplayString(double h, double v, QString* hText, QString* vText,
                                            int decimals);

    // Lets the user choose the units; OK takes the choice over. Defined beside
    // its dialog (dialogs/units_edit.cpp), which sits above the units.
    static void Edit();

    // Byte 0, then distunit, angunit, tempunit and pressunit as four ints.
    // Loading takes any version byte and any index, so a record reads back
    // as it was stored.
    void Serialize(CArchive& ar) override;
};
