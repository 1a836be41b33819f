#pragma once
// GeoCOM lines without a port and without state: the text of every request
// the total-station driver sends, the splitting of a reply line into its
// return code and parameter fields, the reading of those fields, and the
// texts of the return codes. Angles are radians and distances metres on the
// wire; the callers convert.
#include <QString>

namespace GeoCom {

// ---- The table of requests ----------------------------------------------------

// One request the driver sends: how it is written, how long its reply may
// take, the pauses around the read, and how many parameter fields its reply
// carries. Every request of the driver goes through its row, so the text
// and the timing of a request live in one place.
struct Rpc {
    int number;            // the procedure; kStarR and kAbort for the two lines without one
    const char* arguments; // the arguments that single out this row, or any when null
    const char* format;    // a C format when it has placeholders ("%%" gives "%"), else the text
    double timeout;        // seconds one read waits; 0 where the caller gives the time
    double waitBefore;     // seconds between writing and reading
    double waitAfter;      // seconds after the read
    int reads;             // reads of `timeout` each, until a line arrives
    int minFields;         // the parameter fields a reply carries
    int maxFields;
};
inline constexpr int kStarR = -2;
inline constexpr int kAbort = -3;
inline constexpr int kAnyFields = 1000;

// Every row, in the order of the station's procedure numbers.
const Rpc* RpcTable(int& count);
// The row a request text belongs to; a text of no row gets a row of its own
// that waits two seconds and checks no fields.
const Rpc& RpcOf(const QString& request);

// The parameter fields of a reply's field text, blank ones not counted.
int FieldCount(const QString& fields);
// Whether the reply can be the answer to the row's request: its fields are
// as many as the request's reply carries, or none at all with a return code
// that is not 0 (an error). A success with fewer fields than the request's
// reply carries answers another request.
bool FitsRequest(const Rpc& row, int returnCode, const QString& fields);
// The device configuration a reply's field text gives: exactly two fields,
// each an integer written as one (a sign at most, then digits), the device
// class and the device type bits. False for any other text, so that another
// request's answer, read by truncation, is never taken for it.
bool ReadDeviceConfiguration(const QString& fields, int& deviceClass, int& typeBits);

// ---- Requests, each exactly as the station expects it ------------------------

QString GeoComRelease();         // 110
QString PowerOff();              // 112
QString LaserPointer(int on);    // 1004
QString SearchNextReset();       // 1059
QString TiltCompensator(int on); // 2006
QString TiltCompensatorState();  // 2007
QString StartDistance(int mode); // 2008
QString ClearDistance();         // 2008, mode 3
QString StationCoordinates();    // 2009
QString SetStationCoordinates(double easting, double northing, double height,
                              double instrumentHeight); // 2010
QString ReflectorlessConstant();                        // 2023
QString FaceNumber();                                   // 2026
QString SetAtmosphericCorrection(int precision, double wavelength, double pressure,
                                 double dryTemperature, double wetTemperature); // 2028
QString AtmosphericCorrection();                                                // 2029
QString Angles();                                                               // 2107
QString SimpleMeasurement(int waitMs, int mode);                                // 2108
QString CompensationCheck();                                                    // 2115
QString SerialNumber();                                                         // 5003
QString InstrumentName();                                                       // 5004
QString FirmwareVersion();                                                      // 5034
QString DeviceConfiguration();                                                  // 5035
QString Battery();                                                              // 5039
QString ReflectorlessClass();                                                   // 5100
QString Feature(int feature);                                                   // 5140
QString LockState();                                                            // 6021
QString SearchTime(double halfSeconds);                                         // 9011
QString LockIn();                                                               // 9013
QString TurnToAngles(double horizontal, double vertical);                       // 9027
QString ChangeFace();                                                           // 9028
QString Search(double horizontal, double vertical);                             // 9029
QString ZeroWindowSearch();                                  // 9029 with no window
QString FineAdjust(double horizontal, double vertical);      // 9037
QString SpiralWindow();                                      // 9040
QString SetSpiralWindow(double horizontal, double vertical); // 9041
QString PowerSearchWindow();                                 // 9042
QString SetPowerSearchWindow(double horizontalCentre, double verticalCentre, double horizontalRange,
                             double verticalRange, int enabled); // 9043
QString PowerSearch(int range, int swing);                       // 9051
QString PowerSearchInWindow();                                   // 9052
QString SetLockInGuardMode(int mode);                            // 9067
QString LockInGuardMode();                                       // 9068
QString MeasurementProgram();                                    // 17018
QString SetMeasurementProgram(int program);                      // 17019
QString SetTargetType(int type);                                 // 17021
QString TargetType();                                            // 17022
QString PrismDefinition(int prismType);                          // 17023
QString SelectPrism(int prismType, const QString& name);         // 17030
QString ActivePrism();                                           // 17031
QString DefineUserPrism(const QString& name, double constant, int reflectorType,
                        const QString& creator); // 17032
QString UserPrism(const QString& name);          // 17033
QString UserPrismCount();                        // 17043
QString UserPrismAt(int index);                  // 17044
QString Atr(int on);                             // 18005
QString LockMode(int on);                        // 18007
QString AbortDownload();                         // 23305
QString SetUpDownload(int rpc, int device, int fileType, const QString& fileName,
                      int blockSize);                                  // 23303, 23313
QString DownloadBlock(int rpc, int block);                             // 23304, 23314
QString DeleteFiles(int device, int fileType, const QString& pattern); // 23309
QString PhotoImageName(int camera, const QString& name, int value);    // 23622
QString TakePhoto(int camera);                                         // 23623
QString PhotoCompression(int value);                                   // 23627
QString PhotoWindow(int a, int b, int c, int d);                       // 23633
QString PhotoResolution(int a, int b);                                 // 23637
QString CameraFocus();                                                 // 23662
QString StartCameraStream(int camera, int a, int b);                   // 23675
QString StopCameraStream();                                            // 23676
QString ScanTypeAndMemory(int a, int b);                               // 23808
QString StartScan();                                                   // 23809
QString ScanPerimeterPoint(double a, double b, double c);              // 23810
QString ScanResolution(double a, double b);                            // 23811
QString StopScan();                                                    // 23812
QString FinishScan(int value);                                         // 23815
QString ScanProgress();                                                // 23816
QString ScanFilePath();                                                // 23817
QString ScanRate(int value);                                           // 23819
QString ScanMode(int value);                                           // 23820
QString ScanDistanceRange(double a, double b);                         // 23822
QString ScanResult();                                                  // 23827
QString ScanFilter(int value);                                         // 23834
// The exchanges outside the request shape.
QString StarR();
QString Abort();

// ---- Transaction ids ---------------------------------------------------------

// The highest transaction id a request carries; the ids run from 1 to it and
// start again at 1. No request carries 0, the id of a station that echoes
// none.
inline constexpr int kMostTransactionId = 32767;
// The request with its transaction id after the procedure number:
// "%R1Q,<rpc>,<id>:<args>". A text outside the request shape stays as it is.
QString WithTransactionId(const QString& request, int id);
// The transaction id a reply names, its third header field; false when the
// line has not the reply shape.
bool ReplyTransactionId(const QString& line, int& id);

// ---- Replies -----------------------------------------------------------------

// Splits a reply "header,code,id:rc,fields...". True when the line has the
// reply shape, whatever its return code; returnCode -1 and empty fields when
// it has not. The fields keep everything after the return code's comma but
// the line's last character, so a line ending in CR LF leaves the CR.
bool ParseReply(const QString& line, QString& fields, int& returnCode);

// The leading number of a text as the C library reads it: leading white
// space skipped, as much of a number as there is; 0 when there is none.
double ReadReal(const QString& text);
int ReadInt(const QString& text);

// Reads the comma-separated parameter fields in order. Empty fields are
// skipped, as the station never sends them; a missing field ends the reading,
// and so does a real that is not a finite number (nan, inf, 1e400).
class FieldReader {
public:
    explicit FieldReader(QString fields) : m_fields(std::move(fields)) {}

    bool NextReal(double& value);
    bool NextInt(int& value);
    // The token without its quotes and a trailing CR.
    bool NextText(QString& value);
    // The raw token.
    bool Next(QString& token);

private:
    QString m_fields;
    int m_position = 0;
};

// The text a return code shows. `show` is false for the codes without text;
// `translate` says whether the text goes through the language object first;
// `catchAll` marks codes without a row of their own, shown as "%s: %d." under
// the title "Total Station Error".
struct ReturnCodeText {
    bool show = false;
    QString text;
    bool translate = false;
    bool catchAll = false;
};
ReturnCodeText TextOfReturnCode(int returnCode);

// The return codes with an effect beyond their text.
inline constexpr int kNotCorrectedByAllSensors = 1283;
inline constexpr int kNoValidDistance = 1285;
inline constexpr int kNoDistanceData = 1288;

} // namespace GeoCom
