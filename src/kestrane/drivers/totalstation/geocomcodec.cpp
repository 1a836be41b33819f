/*
 * Turns calls into GeoCOM request lines and reply lines back into values. Each request builder
 * finds its row in kTable and prints the row's format, while RpcOf goes the other way, from a
 * finished text to the row with its timing and field counts. A reply is split by ParseReply, its
 * field count can be judged by FitsRequest, and FieldReader then hands out the fields through
 * ReadReal and ReadInt. The only state is the reading position inside a FieldReader; the rest are
 * free functions over their arguments and a constant table.
 */
#include "kestrane/drivers/totalstation/geocomcodec.h"

#include <QByteArray>
#include <QList>
#include <QStringView>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iterator>

namespace GeoCom {

namespace {

// The next token after `position`, leading delimiters skipped. Afterwards
// `position` stands one past the delimiter that ended the token, or past the
// end when none did; -1 when no token was left.
QString Tokenize(const QString& text, const QString& delimiters, int& position) {
    // A position of -1 stays -1, so once a chain of calls runs out of tokens the later calls fail
    // too.
    if (position < 0 || position >= text.size()) {
        position = -1;
        return {};
    }
    int start = position;
    while (start < text.size() && delimiters.contains(text.at(start)))
        ++start;
    if (start >= text.size()) {
        position = -1;
        return {};
    }
    int end = start;
    while (end < text.size() && !delimiters.contains(text.at(end)))
        ++end;
    // With "a,b" the first call leaves 2, and the second leaves 4, past the end but not negative.
    // The last token therefore still counts as found, and only the call after it gives -1.
    position = end + 1;
    return text.mid(start, end - start);
}

bool IsSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

// The text's bytes from its first non-blank character on.
QByteArray Trimmed(const QString& text) {
    const QByteArray bytes = text.toLatin1();
    qsizetype start = 0;
    while (start < bytes.size() && IsSpace(bytes.at(start)))
        ++start;
    // Trailing characters stay, such as a CR; ReadReal and ReadInt stop by themselves at the first
    // character that cannot belong to the number.
    return bytes.mid(start);
}

// The station's procedures as the driver uses them. Where one procedure has
// rows of its own for some arguments, those rows come first.
constexpr Rpc kTable[] = {
    // number, arguments, format, timeout, waitBefore, waitAfter, reads, fields
    {110, nullptr, "%R1Q,110:\r\n", 3, 0, 0, 1, 3, 3},
    {112, nullptr, "%R1Q,112:0\r\n", 2, 0, 0, 1, 0, 0},
    {1004, nullptr, "%%R1Q,1004:%d\r\n", 2, 0, 0, 1, 0, 0},
    {1059, nullptr, "%R1Q,1059:0\r\n", 3, 0, 0, 1, 0, 0},
    {2006, nullptr, "%%R1Q,2006:%d\r\n", 2, 0.2, 0, 1, 0, 0},
    {2007, nullptr, "%R1Q,2007:\r\n", 2, 0.2, 0, 1, 1, 1},
    {2008, "3,1", "%R1Q,2008:3,1\r\n", 3, 1.0, 0, 1, 0, 0},
    {2008, nullptr, "%%R1Q,2008:1,%d\r\n", 2, 0, 0, 1, 0, 0},
    {2009, nullptr, "%R1Q,2009:\r\n", 3, 0, 0, 1, 4, 4},
    {2010, nullptr, "%%R1Q,2010:%.9f,%.9f,%.9f,%.9f\r\n", 3, 0, 0, 1, 0, 0},
    {2023, nullptr, "%R1Q,2023:\r\n", 2, 0.2, 0, 1, 1, 1},
    {2026, nullptr, "%R1Q,2026:\r\n", 3, 0, 0, 1, 1, 1},
    {2028, nullptr, "%%R1Q,2028:%0.*lf,%lf,%lf,%lf\r\n", 5, 0, 0, 1, 0, 0},
    {2029, nullptr, "%R1Q,2029:\r\n", 5, 0, 0, 1, 4, 4},
    {2107, nullptr, "%R1Q,2107:1\r\n", 6, 0, 0, 1, 2, 2},
    // Without a distance in angles-only mode.
    {2108, nullptr, "%%R1Q,2108:%d,%d\r\n", 8, 0, 0, 1, 2, 3},
    {2115, nullptr, "%R1Q,2115:\r\n", 10, 0, 0, 1, 1, 1},
    {5003, nullptr, "%R1Q,5003:\r\n", 0.5, 0, 0, 1, 1, 1},
    {5004, nullptr, "%R1Q,5004:\r\n", 0.5, 0, 0, 1, 1, 1},
    {5034, nullptr, "%R1Q,5034:\r\n", 3, 0, 0, 1, 3, 3},
    {5035, nullptr, "%R1Q,5035:\r\n", 0.5, 0, 0, 1, 2, 2},
    {5039, nullptr, "%R1Q,5039:\r\n", 2, 0, 0, 1, 1, 1},
    {5100, nullptr, "%R1Q,5100:\r\n", 0.5, 0, 0, 1, 1, 1},
    {5140, nullptr, "%%R1Q,5140:%d\r\n", 2, 0.2, 0, 1, 1, 1},
    {6021, nullptr, "%R1Q,6021:\r\n", 2, 0.2, 0, 1, 1, 1},
    {9011, nullptr, "%%R1Q,9011:%lf,%lf,0\r\n", 5, 0, 0, 1, 0, 0},
    {9013, nullptr, "%R1Q,9013:\r\n", 6, 0, 0.5, 1, 0, 0},
    {9027, nullptr, "%%R1Q,9027:%.9f,%.9f,0,0,0\r\n", 10, 0, 0, 1, 0, 0},
    {9028, nullptr, "%R1Q,9028:0,0,0\r\n", 10, 0, 0, 1, 0, 0},
    {9029, "0,0,0", "%R1Q,9029:0,0,0\r\n", 3, 0, 0, 1, 0, 0},
    {9029, nullptr, "%%R1Q,9029:%lf,%lf,0\r\n", 0, 0, 0, 1, 0, 0},
    {9037, nullptr, "%%R1Q,9037:%lf,%lf,0\r\n", 1, 0, 0, 31, 0, 0},
    {9040, nullptr, "%R1Q,9040:\r\n", 5, 0, 0, 1, 2, 2},
    {9041, nullptr, "%%R1Q,9041:%lf,%lf\r\n", 5, 0, 0, 1, 0, 0},
    {9042, nullptr, "%R1Q,9042:\r\n", 5, 0, 0, 1, 5, 5},
    {9043, nullptr, "%%R1Q,9043:%lf,%lf,%lf,%lf,%d\r\n", 5, 0, 0, 1, 0, 0},
    {9051, nullptr, "%%R1Q,9051:%d,%d\r\n", 30, 0, 0, 1, 0, 0},
    {9052, nullptr, "%%R1Q,9052:\r\n", 30, 0, 0, 1, 0, 0},
    {9067, nullptr, "%%R1Q,9067:%d\r\n", 2, 0, 0, 1, 0, 0},
    {9068, nullptr, "%R1Q,9068:\r\n", 2, 0.2, 0, 1, 1, 1},
    {17018, nullptr, "%R1Q,17018:\r\n", 2, 0, 0, 1, 1, 1},
    {17019, nullptr, "%%R1Q,17019:%d\r\n", 2, 0, 0, 1, 0, 0},
    {17021, nullptr, "%%R1Q,17021:%d\r\n", 2, 0, 0, 1, 0, 0},
    {17022, nullptr, "%R1Q,17022:\r\n", 2, 0, 0, 1, 1, 1},
    {17023, nullptr, "%%R1Q,17023:%d\r\n", 3, 0, 0, 1, 3, 3},
    {17030, nullptr, "%%R1Q,17030:%d,\"%s\"\r\n", 2, 0, 0, 1, 0, 0},
    {17031, nullptr, "%R1Q,17031:\r\n", 2, 0.2, 0, 1, 2, 2},
    {17032, nullptr, "%%R1Q,17032:\"%s\",%f,%d,\"%s\"\r\n", 2, 0, 0, 1, 0, 0},
    {17033, nullptr, "%%R1Q,17033:\"%s\"\r\n", 2, 0.2, 0, 1, 2, 2},
    {17043, nullptr, "%%R1Q,17043:\r\n", 2, 0.2, 0, 1, 1, 1},
    {17044, nullptr, "%%R1Q,17044:%d\r\n", 2, 0.2, 0, 1, 3, 3},
    {18005, nullptr, "%%R1Q,18005:%d\r\n", 2, 0, 0, 1, 0, 0},
    {18007, "1", "%%R1Q,18007:%d\r\n", 6, 0, 0, 1, 0, 0},
    {18007, "0", "%%R1Q,18007:%d\r\n", 3, 0, 0, 1, 0, 0},
    {23303, nullptr, "%%R1Q,%d:%d,%d,\"%s\",%d\r\n", 4, 0, 0, 1, 1, 1},
    // A block's digits: the transfer itself judges them.
    {23304, nullptr, "%%R1Q,%d:%d\r\n", 10, 0, 0, 1, 1, kAnyFields},
    {23305, nullptr, "%R1Q,23305:\r\n", 4, 0, 0, 1, 0, 0},
    {23309, nullptr, "%%R1Q,23309:%d,%d,%d,%d,%d,\"%s\"\r\n", 5, 0, 0, 1, 1, 1},
    {23313, nullptr, "%%R1Q,%d:%d,%d,\"%s\",%d\r\n", 4, 0, 0, 1, 1, 1},
    {23314, nullptr, "%%R1Q,%d:%d\r\n", 10, 0, 0, 1, 1, kAnyFields},
    {23622, nullptr, "%%R1Q,23622:%d,\"%s\",%d\r\n", 2, 0, 0, 1, 0, 0},
    {23623, nullptr, "%%R1Q,23623:%d\r\n", 9, 0, 0, 1, 0, 0},
    {23627, nullptr, "%%R1Q,23627:%d\r\n", 2, 0, 0, 1, 0, 0},
    {23633, nullptr, "%%R1Q,23633:%d,%d,%d,%d\r\n", 2, 0, 0, 1, 0, 0},
    {23637, nullptr, "%%R1Q,23637:%d,%d\r\n", 2, 0, 0, 1, 0, 0},
    {23662, nullptr, "%R1Q,23662:\r\n", 8, 0, 0, 1, 0, 0},
    {23675, nullptr, "%%R1Q,23675:%d,%d,%d\r\n", 10, 0, 0, 1, 0, 0},
    {23676, nullptr, "%R1Q,23676:\r\n", 6, 0, 0, 1, 0, 0},
    {23808, nullptr, "%%R1Q,23808:%d,%d\r\n", 4, 0, 0, 1, 0, 0},
    {23809, nullptr, "%R1Q,23809:\r\n", 2, 0, 0, 1, 0, 0},
    {23810, nullptr, "%%R1Q,23810:%f,%f,%f\r\n", 2, 0, 0, 1, 0, 0},
    {23811, nullptr, "%%R1Q,23811:%f,%f\r\n", 2, 0, 0, 1, 0, 0},
    {23812, nullptr, "%R1Q,23812:\r\n", 2, 0, 0, 1, 0, 0},
    {23815, nullptr, "%%R1Q,23815:%d\r\n", 5, 0, 0, 1, 0, 0},
    {23816, nullptr, "%R1Q,23816:\r\n", 4, 0, 0, 1, 1, 1},
    {23817, nullptr, "%R1Q,23817:\r\n", 4, 0, 0, 1, 1, 1},
    {23819, nullptr, "%%R1Q,23819:%d\r\n", 2, 0, 0, 1, 0, 0},
    {23820, nullptr, "%%R1Q,23820:%d\r\n", 2, 0, 0, 1, 0, 0},
    {23822, nullptr, "%%R1Q,23822:%f,%f\r\n", 2, 0, 0, 1, 0, 0},
    {23827, nullptr, "%R1Q,23827:\r\n", 8, 0, 0, 1, 0, 0},
    {23834, nullptr, "%%R1Q,23834:%d\r\n", 2, 0, 0, 1, 0, 0},
    // The acknowledge is one character, not a reply with fields.
    {kStarR, nullptr, "*R\r\n", 2, 5.0, 0, 1, 0, kAnyFields},
    // Written without waiting for a reply.
    {kAbort, nullptr, "c\r\n", 0, 0, 0, 0, 0, kAnyFields},
};

// Row and RpcOf return references, so the fallback has to be an object that outlives the call.
constexpr Rpc kUnlisted = {0, nullptr, "", 2, 0, 0, 1, 0, kAnyFields};

// Finds a row by number and exact arguments. A null `arguments` matches only a row whose own are
// null: Row(2008) passes over the "3,1" row and gives the general one, while Row(2008, "3,1")
// gives the special one. RpcOf differs, since there a row without arguments accepts any.
const Rpc& Row(int number, const char* arguments = nullptr) {
    for (const Rpc& row : kTable) {
        if (row.number == number &&
            (row.arguments == arguments ||
             (row.arguments && arguments && std::strcmp(row.arguments, arguments) == 0)))
            return row;
    }
    return kUnlisted;
}

// A row's text as it stands: a format without placeholders prints its
// doubled percent signs once.
QString Text(const Rpc& row) {
    // Only for rows without placeholders, as a "%d" would stay in the text. "%%R1Q,9052:" becomes
    // "%R1Q,9052:", and a row already written with one percent sign passes unchanged.
    QString text = QString::fromLatin1(row.format);
    if (text.startsWith(QStringLiteral("%%")))
        text.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return text;
}

// The format comes from the table, so nothing checks the arguments against it at compile time.
// Their number, order and types must match the placeholders: int for %d, double for %f and %lf,
// const char* for %s. The row must also start with "%%", or its leading percent sign would be read
// as a conversion.
template <typename... Args> QString Fill(const Rpc& row, Args... args) {
    return QString::asprintf(row.format, args...);
}

// Reaches only rows that leave their arguments open. A number listed solely with fixed arguments,
// such as 18007, would end at kUnlisted, whose format is empty; LockMode picks its row itself for
// that reason.
template <typename... Args> QString Fill(int number, Args... args) {
    return Fill(Row(number), args...);
}

} // namespace

const Rpc* RpcTable(int& count) {
    count = int(std::size(kTable));
    return kTable;
}

// Works from the text alone, so a request can be built in one place and its timing looked up in
// another. The text must be the one the builders return, without a transaction id.
const Rpc& RpcOf(const QString& request) {
    const QString prefix = QStringLiteral("%R1Q,");
    if (!request.startsWith(prefix)) {
        // The lines without a procedure number have negative ones in the table and are compared
        // whole, line end included: "c\r\n" finds its row, "c" does not.
        for (const Rpc& row : kTable) {
            if (row.number < 0 && request == QLatin1String(row.format))
                return row;
        }
        return kUnlisted;
    }
    const qsizetype colon = request.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return kUnlisted;
    bool isNumber = false;
    // Everything between the prefix and the first colon has to be a number. After
    // WithTransactionId it reads "2008,7", which is none, so the row has to be looked up before
    // the id is put in.
    const int number = request.mid(prefix.size(), colon - prefix.size()).toInt(&isNumber);
    if (!isNumber)
        return kUnlisted;
    // The rows' arguments are stored without the line end, so it has to go before the comparison.
    QString arguments = request.mid(colon + 1);
    if (arguments.endsWith(QStringLiteral("\r\n")))
        arguments.chop(2);
    // The first match wins, which is why the special rows must stand before the general one.
    // "%R1Q,2008:3,1" gets the row with a three-second timeout and a one-second pause;
    // "%R1Q,2008:1,2" falls through to the two-second row. With the rows swapped, the special one
    // would never be reached.
    for (const Rpc& row : kTable) {
        if (row.number == number && (!row.arguments || arguments == QLatin1String(row.arguments)))
            return row;
    }
    return kUnlisted;
}

// Blank parts are dropped after trimming, so "1.5,,2.5\r" counts 2, and an empty text or a lone CR
// counts 0.
int FieldCount(const QString& fields) {
    int count = 0;
    for (const QStringView field : QStringView(fields).split(QLatin1Char(',')))
        count += field.trimmed().isEmpty() ? 0 : 1;
    return count;
}

bool FitsRequest(const Rpc& row, int returnCode, const QString& fields) {
    // A matching count is enough whatever the return code. For procedure 2108, with 2 to 3 fields,
    // a reply of two fields fits even with a code other than 0; one field fits under no code; none
    // fits only with an error code.
    const int count = FieldCount(fields);
    if (count >= row.minFields && count <= row.maxFields)
        return true;
    // An error carries no values; a success without the values asked for
    // answers another request.
    return count == 0 && returnCode != 0;
}

namespace {

// An integer written as one, within the range of an int.
bool WrittenInteger(QStringView text, int& value) {
    // The sign is taken off for the digit check only; the conversion below reads the whole text.
    // Since one sign at most is removed, "--5" still has a non-digit and fails.
    const QStringView digits =
        text.startsWith(QLatin1Char('-')) || text.startsWith(QLatin1Char('+')) ? text.mid(1) : text;
    // INT_MAX, 2147483647, has ten digits, so longer texts are refused at once. Ten digits can
    // still be too large, as 3000000000 is, and then toInt reports the failure.
    if (digits.isEmpty() || digits.size() > 10)
        return false;
    for (const QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    }
    bool ok = false;
    value = text.toInt(&ok);
    return ok;
}

} // namespace

bool ReadDeviceConfiguration(const QString& fields, int& deviceClass, int& typeBits) {
    // Trimming the whole text takes off the CR that ParseReply leaves at the end of the fields.
    const QList<QStringView> tokens = QStringView(fields).trimmed().split(QLatin1Char(','));
    int first = 0;
    int second = 0;
    // The size is tested first because tokens[1] exists only when the split gave two parts. Both
    // numbers go into locals, so a text that fails at the second leaves the caller's values
    // untouched.
    if (tokens.size() != 2 || !WrittenInteger(tokens[0].trimmed(), first) ||
        !WrittenInteger(tokens[1].trimmed(), second))
        return false;
    deviceClass = first;
    typeBits = second;
    return true;
}

// The builders from here on follow one pattern: a request with nothing to fill in goes through
// Text, one with arguments through Fill. A change to a row's placeholders therefore has to be made
// together with its builder.
QString GeoComRelease() {
    return Text(Row(110));
}
QString PowerOff() {
    return Text(Row(112));
}
QString LaserPointer(int on) {
    return Fill(1004, on);
}
QString SearchNextReset() {
    return Text(Row(1059));
}
QString TiltCompensator(int on) {
    return Fill(2006, on);
}
QString TiltCompensatorState() {
    return Text(Row(2007));
}
// The first argument is a fixed 1 in the row and `mode` is the second: StartDistance(2) writes
// "%R1Q,2008:1,2".
QString StartDistance(int mode) {
    return Fill(2008, mode);
}
// Names the arguments to get the row with the longer timeout and the pause before reading;
// Row(2008) alone would give the format that still has a placeholder.
QString ClearDistance() {
    return Text(Row(2008, "3,1"));
}
QString StationCoordinates() {
    return Text(Row(2009));
}
QString SetStationCoordinates(double easting, double northing, double height,
                              double instrumentHeight) {
    return Fill(2010, easting, northing, height, instrumentHeight);
}
QString ReflectorlessConstant() {
    return Text(Row(2023));
}
QString FaceNumber() {
    return Text(Row(2026));
}
// `precision` is no value on the wire: the star in "%0.*lf" takes it as the number of decimals for
// `wavelength`, so it must be an int and come first. With precision 2 a wavelength of 0.658 is
// written 0.66; the other three values have the usual six decimals.
QString SetAtmosphericCorrection(int precision, double wavelength, double pressure,
                                 double dryTemperature, double wetTemperature) {
    return Fill(2028, precision, wavelength, pressure, dryTemperature, wetTemperature);
}
QString AtmosphericCorrection() {
    return Text(Row(2029));
}
QString Angles() {
    return Text(Row(2107));
}
QString SimpleMeasurement(int waitMs, int mode) {
    return Fill(2108, waitMs, mode);
}
QString CompensationCheck() {
    return Text(Row(2115));
}
QString SerialNumber() {
    return Text(Row(5003));
}
QString InstrumentName() {
    return Text(Row(5004));
}
QString FirmwareVersion() {
    return Text(Row(5034));
}
QString DeviceConfiguration() {
    return Text(Row(5035));
}
QString Battery() {
    return Text(Row(5039));
}
QString ReflectorlessClass() {
    return Text(Row(5100));
}
QString Feature(int feature) {
    return Fill(5140, feature);
}
QString LockState() {
    return Text(Row(6021));
}
// One value fills both places: 0.5 gives "%R1Q,9011:0.500000,0.500000,0".
QString SearchTime(double halfSeconds) {
    return Fill(9011, halfSeconds, halfSeconds);
}
QString LockIn() {
    return Text(Row(9013));
}
// Nine decimals, where the search requests below have six; the three zeros after the angles are
// part of the row.
QString TurnToAngles(double horizontal, double vertical) {
    return Fill(9027, horizontal, vertical);
}
QString ChangeFace() {
    return Text(Row(9028));
}
// Uses the general row, whose timeout is 0, so the caller has to supply the waiting time.
QString Search(double horizontal, double vertical) {
    return Fill(9029, horizontal, vertical);
}
// Not the same as Search(0, 0), which writes "0.000000,0.000000,0". That text does not equal
// "0,0,0", so RpcOf would give it the row with timeout 0 instead of this one with three seconds.
QString ZeroWindowSearch() {
    return Text(Row(9029, "0,0,0"));
}
// The row asks for 31 reads of one second each, so the wait for a reply can last about 31 seconds
// in short steps.
QString FineAdjust(double horizontal, double vertical) {
    return Fill(9037, horizontal, vertical);
}
QString SpiralWindow() {
    return Text(Row(9040));
}
QString SetSpiralWindow(double horizontal, double vertical) {
    return Fill(9041, horizontal, vertical);
}
QString PowerSearchWindow() {
    return Text(Row(9042));
}
QString SetPowerSearchWindow(double horizontalCentre, double verticalCentre, double horizontalRange,
                             double verticalRange, int enabled) {
    return Fill(9043, horizontalCentre, verticalCentre, horizontalRange, verticalRange, enabled);
}
QString PowerSearch(int range, int swing) {
    return Fill(9051, range, swing);
}
QString PowerSearchInWindow() {
    return Text(Row(9052));
}
QString SetLockInGuardMode(int mode) {
    return Fill(9067, mode);
}
QString LockInGuardMode() {
    return Text(Row(9068));
}
QString MeasurementProgram() {
    return Text(Row(17018));
}
QString SetMeasurementProgram(int program) {
    return Fill(17019, program);
}
QString SetTargetType(int type) {
    return Fill(17021, type);
}
QString TargetType() {
    return Text(Row(17022));
}
QString PrismDefinition(int prismType) {
    return Fill(17023, prismType);
}
QString SelectPrism(int prismType, const QString& name) {
    // The temporary byte array lives until the end of the full expression, and Fill has copied the
    // characters into its result by then. Keeping the pointer in a variable first would leave it
    // dangling. The same holds for the other requests that carry a text.
    return Fill(17030, prismType, name.toLatin1().constData());
}
QString ActivePrism() {
    return Text(Row(17031));
}
QString DefineUserPrism(const QString& name, double constant, int reflectorType,
                        const QString& creator) {
    return Fill(17032, name.toLatin1().constData(), constant, reflectorType,
                creator.toLatin1().constData());
}
QString UserPrism(const QString& name) {
    return Fill(17033, name.toLatin1().constData());
}
QString UserPrismCount() {
    return Text(Row(17043));
}
QString UserPrismAt(int index) {
    return Fill(17044, index);
}
QString Atr(int on) {
    return Fill(18005, on);
}
// The two rows have the same format and differ in timeout: six seconds for switching on, three for
// off. Pass 0 or 1 only: another non-zero value picks the "1" row here but is written as it is,
// and RpcOf then finds no row for the text.
QString LockMode(int on) {
    return Fill(Row(18007, on ? "1" : "0"), on);
}
QString AbortDownload() {
    return Text(Row(23305));
}
// `rpc` is given twice, once to choose the row and once for the "%d" that stands where other rows
// have their number. It must be 23303 or 23313, the rows whose format takes these five values.
QString SetUpDownload(int rpc, int device, int fileType, const QString& fileName, int blockSize) {
    return Fill(rpc, rpc, device, fileType, fileName.toLatin1().constData(), blockSize);
}
// Here `rpc` must be 23304 or 23314, whose rows take the number and the block and leave the field
// count open.
QString DownloadBlock(int rpc, int block) {
    return Fill(rpc, rpc, block);
}
// The 10, 10 and 1970 go out with every such request; the row has placeholders for them, so they
// are changed here and not in the table.
QString DeleteFiles(int device, int fileType, const QString& pattern) {
    return Fill(23309, device, fileType, 10, 10, 1970, pattern.toLatin1().constData());
}
QString PhotoImageName(int camera, const QString& name, int value) {
    return Fill(23622, camera, name.toLatin1().constData(), value);
}
QString TakePhoto(int camera) {
    return Fill(23623, camera);
}
QString PhotoCompression(int value) {
    return Fill(23627, value);
}
QString PhotoWindow(int a, int b, int c, int d) {
    return Fill(23633, a, b, c, d);
}
QString PhotoResolution(int a, int b) {
    return Fill(23637, a, b);
}
QString CameraFocus() {
    return Text(Row(23662));
}
QString StartCameraStream(int camera, int a, int b) {
    return Fill(23675, camera, a, b);
}
QString StopCameraStream() {
    return Text(Row(23676));
}
QString ScanTypeAndMemory(int a, int b) {
    return Fill(23808, a, b);
}
QString StartScan() {
    return Text(Row(23809));
}
// "%f" keeps six decimals, so 1.23456789 goes out as 1.234568.
QString ScanPerimeterPoint(double a, double b, double c) {
    return Fill(23810, a, b, c);
}
QString ScanResolution(double a, double b) {
    return Fill(23811, a, b);
}
QString StopScan() {
    return Text(Row(23812));
}
QString FinishScan(int value) {
    return Fill(23815, value);
}
QString ScanProgress() {
    return Text(Row(23816));
}
QString ScanFilePath() {
    return Text(Row(23817));
}
QString ScanRate(int value) {
    return Fill(23819, value);
}
QString ScanMode(int value) {
    return Fill(23820, value);
}
QString ScanDistanceRange(double a, double b) {
    return Fill(23822, a, b);
}
QString ScanResult() {
    return Text(Row(23827));
}
QString ScanFilter(int value) {
    return Fill(23834, value);
}
// This line and the abort line have no "%R1Q," prefix, so WithTransactionId returns them
// unchanged.
QString StarR() {
    return Text(Row(kStarR));
}
QString Abort() {
    return Text(Row(kAbort));
}

// Puts the id before the first colon: "%R1Q,2008:1,2" with id 7 becomes "%R1Q,2008,7:1,2". A later
// colon, inside a quoted name for instance, does not matter. The range of the id is not checked
// here; keeping it between 1 and kMostTransactionId is up to the caller.
QString WithTransactionId(const QString& request, int id) {
    const qsizetype colon = request.indexOf(QLatin1Char(':'));
    if (!request.startsWith(QStringLiteral("%R1Q,")) || colon < 0)
        return request;
    return request.left(colon) + QLatin1Char(',') + QString::number(id) + request.mid(colon);
}

// ParseReply judges the line first, then the header is split a second time for the field that
// ParseReply passes over. In "%R1P,0,7:0,1.5" the id is 7. When that field is no number the result
// is false and `id` has become 0; a line ParseReply refuses leaves `id` as it was.
bool ReplyTransactionId(const QString& line, int& id) {
    QString fields;
    int returnCode = 0;
    if (!ParseReply(line, fields, returnCode))
        return false;
    // The header fields as the reply's split reads them.
    int position = 0;
    // Two fields are read only to move `position` on to the third.
    Tokenize(line, QStringLiteral(","), position);
    Tokenize(line, QStringLiteral(","), position);
    bool isNumber = false;
    id = Tokenize(line, QStringLiteral(":"), position).trimmed().toInt(&isNumber);
    return isNumber;
}

bool ParseReply(const QString& line, QString& fields, int& returnCode) {
    // Both outputs are reset before any check, so each early return leaves empty fields and -1.
    fields.clear();
    returnCode = -1;
    if (line.isEmpty())
        return false;
    const QString comma = QStringLiteral(",");
    int position = 0;
    const QString header = Tokenize(line, comma, position);
    // A line without a comma comes back whole as its first token, with a position past the end and
    // not -1, so the comparison with the line is what catches it.
    if (position < 0 || header == line)
        return false;
    Tokenize(line, comma, position);
    if (position < 0)
        return false;
    Tokenize(line, QStringLiteral(":"), position);
    if (position < 0)
        return false;
    // A code that ends the line still carries its line end, which ReadInt ignores: "0\r\n" reads
    // 0. `position` is then past the end and the fields stay empty.
    returnCode = ReadInt(Tokenize(line, comma, position));
    // The length is one short so as to drop the last character: from "%R1P,0,7:0,1.5,2.5\r\n" the
    // fields are "1.5,2.5\r". The bounds check keeps the length from going negative.
    if (position >= 0 && position < line.size())
        fields = line.mid(position, line.size() - position - 1);
    return true;
}

double ReadReal(const QString& text) {
    QByteArray bytes = Trimmed(text);
    // The C library accepts a leading plus; the parser below does not.
    if (bytes.startsWith('+') && !bytes.startsWith("+-"))
        bytes.remove(0, 1);
    double value = 0.0;
    const auto [end, error] =
        std::from_chars(bytes.constData(), bytes.constData() + bytes.size(), value);
    // A value too large, such as 1e400, becomes infinite with its sign, which NextReal then
    // refuses.
    if (error == std::errc::result_out_of_range)
        return bytes.startsWith('-') ? -HUGE_VAL : HUGE_VAL;
    // Text after the number is no error: "1.5\r" gives 1.5. A result of 0 can mean a real zero or
    // no number at all.
    return error == std::errc() ? value : 0.0;
}

int ReadInt(const QString& text) {
    const QByteArray bytes = Trimmed(text);
    qsizetype i = 0;
    bool negative = false;
    // The index moves past the sign whichever it is; only a minus sets the flag.
    if (i < bytes.size() && (bytes.at(i) == '+' || bytes.at(i) == '-'))
        negative = bytes.at(i++) == '-';
    // The sum is kept in a wider type and held at 2147483648 after each digit, so a digit run of
    // any length cannot overflow it. The limit is one above INT_MAX because that is the magnitude
    // of INT_MIN.
    long long value = 0;
    for (; i < bytes.size() && bytes.at(i) >= '0' && bytes.at(i) <= '9'; ++i) {
        value = value * 10 + (bytes.at(i) - '0');
        // Beyond the range the reading stays at its limit.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    // 2147483648 does not fit an int, so it is tested before the conversion. "-2147483648" and
    // "-9999999999" both give INT_MIN, "2147483648" gives INT_MAX, and "12.7" gives 12.
    if (negative)
        return value > INT_MAX ? INT_MIN : -int(value);
    return value > INT_MAX ? INT_MAX : int(value);
}

// The position tells whether a token was found. "1.5,,2.5" yields 1.5, then 2.5, then false, and
// every later call is false too. `token` is written only on success.
bool FieldReader::Next(QString& token) {
    const QString next = Tokenize(m_fields, QStringLiteral(","), m_position);
    if (m_position < 0)
        return false;
    token = next;
    return true;
}

// On false `value` keeps what the caller had, but a token that was refused is used up and the next
// call reads the one after it. A token without a number is not refused: it reads as 0.
bool FieldReader::NextReal(double& value) {
    QString token;
    if (!Next(token))
        return false;
    const double read = ReadReal(token);
    // A reading that is no finite number is no reading.
    if (!std::isfinite(read))
        return false;
    value = read;
    return true;
}

// Lenient where WrittenInteger is strict: "3.9" gives 3 and a token without digits gives 0, both
// with true.
bool FieldReader::NextInt(int& value) {
    QString token;
    if (!Next(token))
        return false;
    value = ReadInt(token);
    return true;
}

// The CR occurs on the last field of a line, where ParseReply has left it. Quotes are removed
// wherever they stand, not just at the ends.
bool FieldReader::NextText(QString& value) {
    QString token;
    if (!Next(token))
        return false;
    if (token.endsWith(QLatin1Char('\r')))
        token.chop(1);
    token.remove(QLatin1Char('"'));
    value = token;
    return true;
}

// Maps a code to its text without translating or filling it in; the flags tell the caller what is
// left to do.
ReturnCodeText TextOfReturnCode(int returnCode) {
    const auto shown = [](const char* text, bool translate) {
        return ReturnCodeText{true, QString::fromLatin1(text), translate, false};
    };
    switch (returnCode) {
    case 0:
    // -1 is also what ParseReply gives for a line it cannot split, so such a line shows no text.
    case -1:
        return {};
    case 3:
        return shown("Invalid Result", true);
    case 8:
        return shown("Customer aborted", true);
    case 12:
        return shown("Customer powered off system", true);
    case 22:
        return shown("Instrument Tilting out of range", true);
    case 517:
    case 524:
        return shown("No target detected, no previous Fine Adjust", false);
    case 1283:
        return shown("The results are not corrected by all active sensors.", true);
    case 1284:
        return shown("Info, accuracy cannot be guaranteed.", true);
    case 1285:
        return shown("Could not obtain a valid distance.", true);
    case 1288:
        return shown("No distance data available", true);
    case 1289:
        return shown("Accuracy cannot be guaranteed, tilt measurement not available.", true);
    case 1290:
        return shown("Angle or inclination measurement error", true);
    case 1291:
        return shown("No distance measurement because of wrong EDM settings", true);
    case 1292:
        return shown("No measurement because of missing target point", true);
    case 1293:
        return shown("TMC task is busy", true);
    case 8704:
        return shown("Time out, no target found.", true);
    case 8707:
        return shown("Instrument has no 'motorization", false);
    case 8710:
        return shown("No Target Found.", true);
    case 8711:
        return shown("Multiple Targets Found.", true);
    case 8712:
        return shown("Inadequate environment conditions.", true);
    case 8713:
        return shown("Error in target acquisition.", true);
    case 8723:
        return shown("Sidecover open", false);
    default:
        // The placeholders stay in the text; `catchAll` tells the caller that the title and the
        // code still have to be filled in.
        return ReturnCodeText{true, QStringLiteral("%s: %d."), true, true};
    }
}

} // namespace GeoCom
