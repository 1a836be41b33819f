#include "kestrane/drivers/totalstation/geocomcodec.h"

#include <QByteArray>
#include <charconv>
#include <climits>
#include <cmath>
#include <cstdlib>

namespace GeoCom {

namespace {

// The next token after `position`, leading delimiters skipped. Afterwards
// `position` stands one past the delimiter that ended the token, or past the
// end when none did; -1 when no token was left.
QString Tokenize(const QString& text, const QString& delimiters, int& position) {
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
    return bytes.mid(start);
}

} // namespace

QString GeoComRelease() {
    return QStringLiteral("%R1Q,110:\r\n");
}
QString PowerOff() {
    return QStringLiteral("%R1Q,112:0\r\n");
}
QString LaserPointer(int on) {
    return QString::asprintf("%%R1Q,1004:%d\r\n", on);
}
QString SearchNextReset() {
    return QStringLiteral("%R1Q,1059:0\r\n");
}
QString TiltCompensator(int on) {
    return QString::asprintf("%%R1Q,2006:%d\r\n", on);
}
QString TiltCompensatorState() {
    return QStringLiteral("%R1Q,2007:\r\n");
}
QString StartDistance(int mode) {
    return QString::asprintf("%%R1Q,2008:1,%d\r\n", mode);
}
QString ClearDistance() {
    return QStringLiteral("%R1Q,2008:3,1\r\n");
}
QString StationCoordinates() {
    return QStringLiteral("%R1Q,2009:\r\n");
}
QString SetStationCoordinates(double easting, double northing, double height,
                              double instrumentHeight) {
    return QString::asprintf("%%R1Q,2010:%.9f,%.9f,%.9f,%.9f\r\n", easting, northing, height,
                             instrumentHeight);
}
QString ReflectorlessConstant() {
    return QStringLiteral("%R1Q,2023:\r\n");
}
QString FaceNumber() {
    return QStringLiteral("%R1Q,2026:\r\n");
}
QString SetAtmosphericCorrection(int precision, double wavelength, double pressure,
                                 double dryTemperature, double wetTemperature) {
    return QString::asprintf("%%R1Q,2028:%0.*lf,%lf,%lf,%lf\r\n", precision, wavelength, pressure,
                             dryTemperature, wetTemperature);
}
QString AtmosphericCorrection() {
    return QStringLiteral("%R1Q,2029:\r\n");
}
QString Angles() {
    return QStringLiteral("%R1Q,2107:1\r\n");
}
QString SimpleMeasurement(int waitMs, int mode) {
    return QString::asprintf("%%R1Q,2108:%d,%d\r\n", waitMs, mode);
}
QString CompensationCheck() {
    return QStringLiteral("%R1Q,2115:\r\n");
}
QString SerialNumber() {
    return QStringLiteral("%R1Q,5003:\r\n");
}
QString InstrumentName() {
    return QStringLiteral("%R1Q,5004:\r\n");
}
QString FirmwareVersion() {
    return QStringLiteral("%R1Q,5034:\r\n");
}
QString DeviceConfiguration() {
    return QStringLiteral("%R1Q,5035:\r\n");
}
QString Battery() {
    return QStringLiteral("%R1Q,5039:\r\n");
}
QString ReflectorlessClass() {
    return QStringLiteral("%R1Q,5100:\r\n");
}
QString Feature(int feature) {
    return QString::asprintf("%%R1Q,5140:%d\r\n", feature);
}
QString LockState() {
    return QStringLiteral("%R1Q,6021:\r\n");
}
QString SearchTime(double halfSeconds) {
    return QString::asprintf("%%R1Q,9011:%lf,%lf,0\r\n", halfSeconds, halfSeconds);
}
QString LockIn() {
    return QStringLiteral("%R1Q,9013:\r\n");
}
QString TurnToAngles(double horizontal, double vertical) {
    return QString::asprintf("%%R1Q,9027:%.9f,%.9f,0,0,0\r\n", horizontal, vertical);
}
QString ChangeFace() {
    return QStringLiteral("%R1Q,9028:0,0,0\r\n");
}
QString Search(double horizontal, double vertical) {
    return QString::asprintf("%%R1Q,9029:%lf,%lf,0\r\n", horizontal, vertical);
}
QString ZeroWindowSearch() {
    return QStringLiteral("%R1Q,9029:0,0,0\r\n");
}
QString FineAdjust(double horizontal, double vertical) {
    return QString::asprintf("%%R1Q,9037:%lf,%lf,0\r\n", horizontal, vertical);
}
QString SpiralWindow() {
    return QStringLiteral("%R1Q,9040:\r\n");
}
QString SetSpiralWindow(double horizontal, double vertical) {
    return QString::asprintf("%%R1Q,9041:%lf,%lf\r\n", horizontal, vertical);
}
QString PowerSearchWindow() {
    return QStringLiteral("%R1Q,9042:\r\n");
}
QString SetPowerSearchWindow(double horizontalCentre, double verticalCentre, double horizontalRange,
                             double verticalRange, int enabled) {
    return QString::asprintf("%%R1Q,9043:%lf,%lf,%lf,%lf,%d\r\n", horizontalCentre, verticalCentre,
                             horizontalRange, verticalRange, enabled);
}
QString PowerSearch(int range, int swing) {
    return QString::asprintf("%%R1Q,9051:%d,%d\r\n", range, swing);
}
QString PowerSearchInWindow() {
    return QString::asprintf("%%R1Q,9052:\r\n");
}
QString SetLockInGuardMode(int mode) {
    return QString::asprintf("%%R1Q,9067:%d\r\n", mode);
}
QString LockInGuardMode() {
    return QStringLiteral("%R1Q,9068:\r\n");
}
QString MeasurementProgram() {
    return QStringLiteral("%R1Q,17018:\r\n");
}
QString SetMeasurementProgram(int program) {
    return QString::asprintf("%%R1Q,17019:%d\r\n", program);
}
QString SetTargetType(int type) {
    return QString::asprintf("%%R1Q,17021:%d\r\n", type);
}
QString TargetType() {
    return QStringLiteral("%R1Q,17022:\r\n");
}
QString PrismDefinition(int prismType) {
    return QString::asprintf("%%R1Q,17023:%d\r\n", prismType);
}
QString SelectPrism(int prismType, const QString& name) {
    return QString::asprintf("%%R1Q,17030:%d,\"%s\"\r\n", prismType, name.toLatin1().constData());
}
QString ActivePrism() {
    return QStringLiteral("%R1Q,17031:\r\n");
}
QString DefineUserPrism(const QString& name, double constant, int reflectorType,
                        const QString& creator) {
    return QString::asprintf("%%R1Q,17032:\"%s\",%f,%d,\"%s\"\r\n", name.toLatin1().constData(),
                             constant, reflectorType, creator.toLatin1().constData());
}
QString UserPrism(const QString& name) {
    return QString::asprintf("%%R1Q,17033:\"%s\"\r\n", name.toLatin1().constData());
}
QString UserPrismCount() {
    return QString::asprintf("%%R1Q,17043:\r\n");
}
QString UserPrismAt(int index) {
    return QString::asprintf("%%R1Q,17044:%d\r\n", index);
}
QString Atr(int on) {
    return QString::asprintf("%%R1Q,18005:%d\r\n", on);
}
QString LockMode(int on) {
    return QString::asprintf("%%R1Q,18007:%d\r\n", on);
}
QString AbortDownload() {
    return QStringLiteral("%R1Q,23305:\r\n");
}
QString SetUpDownload(int rpc, int device, int fileType, const QString& fileName, int blockSize) {
    return QString::asprintf("%%R1Q,%d:%d,%d,\"%s\",%d\r\n", rpc, device, fileType,
                             fileName.toLatin1().constData(), blockSize);
}
QString DownloadBlock(int rpc, int block) {
    return QString::asprintf("%%R1Q,%d:%d\r\n", rpc, block);
}
QString DeleteFiles(int device, int fileType, const QString& pattern) {
    return QString::asprintf("%%R1Q,23309:%d,%d,%d,%d,%d,\"%s\"\r\n", device, fileType, 10, 10,
                             1970, pattern.toLatin1().constData());
}
QString PhotoImageName(int camera, const QString& name, int value) {
    return QString::asprintf("%%R1Q,23622:%d,\"%s\",%d\r\n", camera, name.toLatin1().constData(),
                             value);
}
QString TakePhoto(int camera) {
    return QString::asprintf("%%R1Q,23623:%d\r\n", camera);
}
QString PhotoCompression(int value) {
    return QString::asprintf("%%R1Q,23627:%d\r\n", value);
}
QString PhotoWindow(int a, int b, int c, int d) {
    return QString::asprintf("%%R1Q,23633:%d,%d,%d,%d\r\n", a, b, c, d);
}
QString PhotoResolution(int a, int b) {
    return QString::asprintf("%%R1Q,23637:%d,%d\r\n", a, b);
}
QString CameraFocus() {
    return QStringLiteral("%R1Q,23662:\r\n");
}
QString StartCameraStream(int camera, int a, int b) {
    return QString::asprintf("%%R1Q,23675:%d,%d,%d\r\n", camera, a, b);
}
QString StopCameraStream() {
    return QStringLiteral("%R1Q,23676:\r\n");
}
QString ScanTypeAndMemory(int a, int b) {
    return QString::asprintf("%%R1Q,23808:%d,%d\r\n", a, b);
}
QString StartScan() {
    return QStringLiteral("%R1Q,23809:\r\n");
}
QString ScanPerimeterPoint(double a, double b, double c) {
    return QString::asprintf("%%R1Q,23810:%f,%f,%f\r\n", a, b, c);
}
QString ScanResolution(double a, double b) {
    return QString::asprintf("%%R1Q,23811:%f,%f\r\n", a, b);
}
QString StopScan() {
    return QStringLiteral("%R1Q,23812:\r\n");
}
QString FinishScan(int value) {
    return QString::asprintf("%%R1Q,23815:%d\r\n", value);
}
QString ScanProgress() {
    return QStringLiteral("%R1Q,23816:\r\n");
}
QString ScanFilePath() {
    return QStringLiteral("%R1Q,23817:\r\n");
}
QString ScanRate(int value) {
    return QString::asprintf("%%R1Q,23819:%d\r\n", value);
}
QString ScanMode(int value) {
    return QString::asprintf("%%R1Q,23820:%d\r\n", value);
}
QString ScanDistanceRange(double a, double b) {
    return QString::asprintf("%%R1Q,23822:%f,%f\r\n", a, b);
}
QString ScanResult() {
    return QStringLiteral("%R1Q,23827:\r\n");
}
QString ScanFilter(int value) {
    return QString::asprintf("%%R1Q,23834:%d\r\n", value);
}
QString StarR() {
    return QStringLiteral("*R\r\n");
}
QString Abort() {
    return QStringLiteral("c\r\n");
}

bool ParseReply(const QString& line, QString& fields, int& returnCode) {
    fields.clear();
    returnCode = -1;
    if (line.isEmpty())
        return false;
    const QString comma = QStringLiteral(",");
    int position = 0;
    const QString header = Tokenize(line, comma, position);
    if (position < 0 || header == line)
        return false;
    Tokenize(line, comma, position);
    if (position < 0)
        return false;
    Tokenize(line, QStringLiteral(":"), position);
    if (position < 0)
        return false;
    returnCode = ReadInt(Tokenize(line, comma, position));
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
    if (error == std::errc::result_out_of_range)
        return bytes.startsWith('-') ? -HUGE_VAL : HUGE_VAL;
    return error == std::errc() ? value : 0.0;
}

int ReadInt(const QString& text) {
    const QByteArray bytes = Trimmed(text);
    qsizetype i = 0;
    bool negative = false;
    if (i < bytes.size() && (bytes.at(i) == '+' || bytes.at(i) == '-'))
        negative = bytes.at(i++) == '-';
    long long value = 0;
    for (; i < bytes.size() && bytes.at(i) >= '0' && bytes.at(i) <= '9'; ++i) {
        value = value * 10 + (bytes.at(i) - '0');
        // Beyond the range the reading stays at its limit.
        if (value > static_cast<long long>(INT_MAX) + 1)
            value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative)
        return value > INT_MAX ? INT_MIN : -int(value);
    return value > INT_MAX ? INT_MAX : int(value);
}

bool FieldReader::Next(QString& token) {
    const QString next = Tokenize(m_fields, QStringLiteral(","), m_position);
    if (m_position < 0)
        return false;
    token = next;
    return true;
}

bool FieldReader::NextReal(double& value) {
    QString token;
    if (!Next(token))
        return false;
    value = ReadReal(token);
    return true;
}

bool FieldReader::NextInt(int& value) {
    QString token;
    if (!Next(token))
        return false;
    value = ReadInt(token);
    return true;
}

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

ReturnCodeText TextOfReturnCode(int returnCode) {
    const auto shown = [](const char* text, bool translate) {
        return ReturnCodeText{true, QString::fromLatin1(text), translate, false};
    };
    switch (returnCode) {
    case 0:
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
        return ReturnCodeText{true, QStringLiteral("%s: %d."), true, true};
    }
}

} // namespace GeoCom
