/*
 * Holds the one set of current display units and converts lengths, angles, temperatures and
 * pressures between them and metres, degrees, Celsius and mmHg. Table lookups go through Entry,
 * which puts a fallback row in place of an index the table does not have, so a loaded index is
 * never used raw as a subscript. Angle text runs from NormaliseAngle, where the caller wants it,
 * through AngleText to either the degrees-minutes-seconds form or a scaled decimal, and then loses
 * a meaningless minus sign. Since the indices are static, loading any Units object changes the
 * units for the whole process.
 */
#include "kestrane/base/units.h"

#include "framework/archive.h"
#include "framework/log.h"
#include "ulvo/ulvomath.h"

#include <QPair>
#include <QSet>
#include <cmath>

IMPLEMENT_SERIAL(Units, CObject, 0)

int Units::distunit = 1;
int Units::angunit = 0;
// The level angle unit has its own index, so levels can be shown in arcseconds while other angles
// stay in degrees. It is not part of the archived record and keeps its value across a load.
int Units::levelangunit = 5;
int Units::tempunit = 1;
int Units::pressunit = 2;
bool Units::toolBarModeOn = false;

const QString Units::DistUnitNames[kDistUnits] = {QStringLiteral("ft"), QStringLiteral("in"),
                                                  QStringLiteral("m"), QStringLiteral("cm"),
                                                  QStringLiteral("mm")};
const QString Units::AngUnitNames[kAngUnits] = {QStringLiteral("deg"), QStringLiteral("dms"),
                                                QStringLiteral("rad"), QStringLiteral("gons"),
                                                QStringLiteral("mil"), QStringLiteral("arcsec")};
const QString Units::LevelAngUnitNames[kAngUnits] = {
    QStringLiteral("deg"),  QStringLiteral("dms"), QStringLiteral("rad"),
    QStringLiteral("gons"), QStringLiteral("mil"), QStringLiteral("arcsec")};
const QString Units::PressUnitNames[kPressUnits] = {QStringLiteral("mmHg"), QStringLiteral("inH20"),
                                                    QStringLiteral("inHg"), QStringLiteral("psi"),
                                                    QStringLiteral("hPA(mbar)")};
const QString Units::TempUnitNames[kTempUnits] = {QStringLiteral("C"), QStringLiteral("F")};
// Multiply a displayed value by its row to reach metres, or mmHg in the next table; divide to go
// back. The rows must stay in the order of the name tables, because the same index selects both.
const double Units::UnitToMeters[kDistUnits] = {0.3048, 0.0254, 1.0, 0.01, 0.001};
const double Units::UnitTommHg[kPressUnits] = {1.0, 1.8676470588235294, 25.4, 51.70068027210885,
                                               0.7500616827041697};

const double Units::pi = std::acos(-1.0);
const double Units::DTR = std::acos(-1.0) / 180.0;
const double Units::InchesToLocal = 0.0254;
const double Units::LocalToInches = 39.37007874015748;

namespace {

bool InTable(int index, int size) {
    return index >= 0 && index < size;
}

// An index outside its table is logged the first time a conversion or a name
// stands in for it, not on every use.
bool InTableOrLogged(int index, int size, const char* family, const char* fallback) {
    if (InTable(index, size))
        return true;
    // Keyed by family as well as index, so a length index 9 and a pressure index 9 are each
    // logged. The set is shared by the name and factor lookups of a family, so whichever runs
    // first does the logging.
    static QSet<QPair<QByteArray, int>> logged;
    if (!logged.contains({QByteArray(family), index})) {
        logged.insert({QByteArray(family), index});
        AppLog::Warning(QStringLiteral("Units: %1 unit index %2 is outside its table; using %3")
                            .arg(QLatin1String(family))
                            .arg(index)
                            .arg(QLatin1String(fallback)));
    }
    return false;
}

// Fallback rows for Entry. Each must match the fallback name passed beside it, or the log would
// report a different unit from the one used.
constexpr int kMetres = 2;
constexpr int kDegrees = 0;
constexpr int kCelsius = 0;
constexpr int kMmHg = 0;

// A table's entry, or the fallback's for an index outside the table.
template <class T, int N>
const T& Entry(const T (&table)[N], int index, const char* family, const char* fallbackName,
               int fallback) {
    // The array size N comes from the table itself, so the bound cannot drift from the data.
    // Length index 7, for example, reads row 2 and gives a factor of 1.0.
    return table[InTableOrLogged(index, N, family, fallbackName) ? index : fallback];
}

// Factor from degrees to an angle unit; degrees for dms and unknown units.
double DegreesFactor(int unit) {
    if (!InTableOrLogged(unit, Units::kAngUnits, "angle", "degrees"))
        return 1.0;
    // A right angle of 90 degrees becomes 100 gons, 1600 mil or 324000 arcseconds. For dms the
    // factor is 1.0, since splitting into fields is left to SplitDms.
    switch (unit) {
    case 2:
        return Units::pi / 180.0;
    case 3:
        return 1.1111111111111112;
    case 4:
        return 17.77777777777778;
    case 5:
        return 3600.0;
    default:
        return 1.0;
    }
}

// Into (-180, 360]: whole turns come off first, then angles below -180 get
// one turn added; 180 to 360 stay as they are.
double NormaliseAngle(double angle) {
    // fmod keeps the sign of its argument, so 725 becomes 5 and -730 becomes -10. An exact
    // multiple would collapse to 0; 720 is put back to 360 so that a full turn still reads as one.
    if (angle > 360.0) {
        angle = std::fmod(angle, 360.0);
        if (angle == 0.0)
            angle = 360.0;
    } else if (angle < -360.0) {
        angle = std::fmod(angle, 360.0);
        if (angle == 0.0)
            angle = -360.0;
    }
    // Runs after the whole turns are gone, so one added turn is enough: -190 becomes 170, and
    // -720, held at -360 above, ends at 0. The test is strict, so exactly -180 is left alone.
    if (angle < -180.0)
        angle += 360.0;
    return angle;
}

struct Dms {
    int deg = 0;
    int min = 0;
    double sec = 0.0;
};

// Degrees truncated toward zero, minutes of the remaining fraction truncated,
// seconds of what is left; each field carries the angle's sign.
Dms SplitDms(double degrees) {
    // 12.5125 degrees gives 12, then 30 minutes from 30.75, then 45 seconds; -0.5 gives 0, -30 and
    // 0. The cast to int needs a finite value, which the callers check before they come here.
    Dms dms;
    dms.deg = int(degrees);
    const double fraction = degrees - dms.deg;
    dms.min = int(fraction * 60.0);
    dms.sec = AdjustDoubleForRounding((fraction - dms.min / 60.0) * 3600.0);
    return dms;
}

// The sign goes once in front of the degrees, so -0.5 degrees reads
// " -0  30'  00.0''" and not with a minus on every field.
QString DmsText(double degrees) {
    // The split works on the magnitude, so minutes and seconds come out without a sign. The minus
    // is added as text because an integer 0 could not carry it for angles between -1 and 0.
    const Dms dms = SplitDms(std::fabs(degrees));
    const QString deg =
        degrees < 0.0 ? QStringLiteral("-%1").arg(dms.deg) : QString::number(dms.deg);
    return QString::asprintf("%3s  %02d'  %04.1f''", qUtf8Printable(deg), dms.min, dms.sec);
}

// A value that rounds to zero reads as zero, never as "-0.0000": the sign
// goes, and in the aligned degrees-minutes-seconds form a blank keeps its
// column.
QString WithoutNegativeZero(QString text, bool keepColumns) {
    const qsizetype minus = text.indexOf(QLatin1Char('-'));
    if (minus < 0)
        return text;
    // Any digit from 1 to 9 means the value is not shown as zero, so its minus stays: "-0.0100" is
    // kept while "-0.0000" becomes "0.0000". The check is on the text because only formatting
    // decides what rounds away.
    for (const QChar c : std::as_const(text))
        if (c >= QLatin1Char('1') && c <= QLatin1Char('9'))
            return text;
    if (keepColumns)
        text[minus] = QLatin1Char(' ');
    else
        text.remove(minus, 1);
    return text;
}

QString AngleText(double degrees, int unit, int decimals) {
    // Infinity and NaN cannot be split into integer fields, so in dms mode they take the decimal
    // branch, where the factor is 1.0.
    if (unit == 1 && std::isfinite(degrees))
        return WithoutNegativeZero(DmsText(degrees), true);
    return WithoutNegativeZero(
        QString::asprintf("%.*f", decimals, AdjustDoubleForRounding(degrees * DegreesFactor(unit))),
        false);
}

} // namespace

double Units::MetersPerUnit(int distUnit) {
    return Entry(UnitToMeters, distUnit, "length", "metres", kMetres);
}

QString Units::DistUnitName(int distUnit) {
    return Entry(DistUnitNames, distUnit, "length", "metres", kMetres);
}

QString Units::AngUnitName(int angUnit) {
    return Entry(AngUnitNames, angUnit, "angle", "degrees", kDegrees);
}

QString Units::TempUnitName(int tempUnit) {
    return Entry(TempUnitNames, tempUnit, "temperature", "Celsius", kCelsius);
}

QString Units::PressUnitName(int pressUnit) {
    return Entry(PressUnitNames, pressUnit, "pressure", "mmHg", kMmHg);
}

double Units::MmHgPerUnit(int pressUnit) {
    return Entry(UnitTommHg, pressUnit, "pressure", "mmHg", kMmHg);
}

double Units::CtoF(double c) {
    return c * 9.0 / 5.0 + 32.0;
}

double Units::FtoC(double f) {
    return (f - 32.0) * 5.0 / 9.0;
}

// Works on the current unit, with an offset as well as a scale, so it suits temperatures but not
// temperature differences: 20 C shows as 68 F.
double Units::GetTempinDisplayUnits(double celsius) {
    switch (tempunit) {
    case 0:
        return celsius;
    case 1:
        return CtoF(celsius);
    default:
        return 0.0;
    }
}

double Units::GetTempinBaseUnits(double display) {
    switch (tempunit) {
    case 0:
        return display;
    case 1:
        return FtoC(display);
    default:
        return 0.0;
    }
}

// The argument is already in display units, not Celsius, so it is converted only when the display
// unit is Celsius.
double Units::GetTempinFarenheit(double display) {
    switch (tempunit) {
    case 0:
        return CtoF(display);
    case 1:
        return display;
    default:
        return 0.0;
    }
}

double Units::InchesToUnit() {
    // Multiply a length in inches by this to get the current unit; with millimetres selected it is
    // 25.4.
    return 0.0254 / MetersPerUnit(distunit);
}

double Units::ScaleDistUnits(int from, int to) {
    // Equal units answer exactly 1.0 without a division or a table lookup. Otherwise the factor
    // goes by way of metres: feet to inches is 0.3048 / 0.0254, or 12.
    if (from == to)
        return 1.0;
    return MetersPerUnit(from) / MetersPerUnit(to);
}

double Units::DegreesToUnit() {
    return DegreesFactor(angunit);
}

void Units::DegreesToCurrentLevelAngleUnits(double degrees, double& value, int& deg, int& min,
                                            double& sec) {
    // Every output is cleared first because only one form is filled: value for the single-number
    // units, or deg, min and sec for dms. A caller can therefore read all four without finding
    // leftovers.
    value = 0.0;
    deg = 0;
    min = 0;
    sec = 0.0;
    degrees = NormaliseAngle(degrees);
    switch (levelangunit) {
    case 0:
        value = degrees;
        break;
    case 1:
        if (std::isfinite(degrees)) {
            // Unlike the display text, the split keeps the sign on each nonzero field, so -1.5
            // degrees comes out as -1 and -30.
            const Dms dms = SplitDms(degrees);
            deg = dms.deg;
            min = dms.min;
            sec = dms.sec;
        }
        break;
    case 2:
    case 3:
    case 4:
    case 5:
        value = degrees * DegreesFactor(levelangunit);
        break;
    default:
        break;
    }
}

// Undoes the scaling of DegreesToCurrentLevelAngleUnits but not its normalisation: 100 gons or
// 1600 mil return 90 degrees.
bool Units::CurrentLevelAngleUnitToDegrees(double value, double& degrees) {
    degrees = 0.0;
    switch (levelangunit) {
    case 0:
        degrees = value;
        return true;
    case 1:
        return false;
    case 2:
        degrees = value * 180.0 / pi;
        return true;
    case 3:
        degrees = value * 0.9;
        return true;
    case 4:
        degrees = value * 0.05625;
        return true;
    case 5:
        degrees = value / 3600.0;
        return true;
    default:
        return true;
    }
}

void Units::MakeAngleDisplayString(double& h, double& v, QString* hText, QString* vText,
                                   int decimals) {
    // The caller's h is normalised even when hText is null, so the number it goes on using agrees
    // with the text.
    h = NormaliseAngle(h);
    if (hText)
        *hText = AngleText(h, angunit, decimals);
    if (vText)
        *vText = AngleText(v, angunit, decimals);
}

void Units::MakeLevelAngleDisplayString(double h, double v, QString* hText, QString* vText,
                                        int decimals) {
    // Both angles are normalised here, and only for the text, since they arrive by value.
    if (hText)
        *hText = AngleText(NormaliseAngle(h), levelangunit, decimals);
    if (vText)
        *vText = AngleText(NormaliseAngle(v), levelangunit, decimals);
}

void Units::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        // The order of these fields is the record's format, and loading must read them in the same
        // order. The casts fix each index at four bytes.
        ar << BYTE(0) << std::int32_t(distunit) << std::int32_t(angunit) << std::int32_t(tempunit)
           << std::int32_t(pressunit);
        return;
    }
    // The version byte carries nothing yet; any value is accepted, and so is
    // any index. All four ints are read before any is taken, so a short
    // record changes nothing.
    BYTE version = 0;
    std::int32_t dist = 0, ang = 0, temp = 0, press = 0;
    ar >> version >> dist >> ang >> temp >> press;
    distunit = dist;
    angunit = ang;
    tempunit = temp;
    pressunit = press;
}
