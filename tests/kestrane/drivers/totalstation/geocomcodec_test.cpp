/*
 * Checks the text protocol spoken with the station on strings in memory, without opening a link.
 * Requests are built and compared with their exact bytes, and RpcOf leads from such a string back
 * to its row in the request table, which holds the time-outs and waits and which FitsRequest uses
 * to judge a reply. In the other direction a reply line passes through ParseReply, whose field
 * text is what a FieldReader then walks, while the return code leads to a text for the operator.
 * The last test covers a second line format, GSI, where ProcessGSI splits the line into words and
 * Measurement takes angles and distance out of them.
 */
#include "kestrane/drivers/totalstation/geocomcodec.h"
#include "kestrane/drivers/totalstation/ruvavgsiprocessor.h"

#include <QString>
#include <gtest/gtest.h>

#include <climits>

namespace {

// Pairs a built request with the bytes it must consist of, the closing \r\n included.
struct RequestCase {
    QString made;
    const char* bytes;
};

// The comparison covers number formats as well as procedure numbers, so a change from nine
// decimals to six fails here although the value sent is nearly the same.
TEST(GeoComRequests, EveryRequestHasItsExactBytes) {
    using namespace GeoCom;
    // Some arguments do not appear as they were given. The 10 in SetAtmosphericCorrection is the
    // number of decimals for the next value, so 0.658 goes out as 0.6580000000 and the 10 itself
    // is not sent. SearchTime(3.0) sends its value twice, and TurnToAngles rounds
    // 1.5707963267948966 to 1.570796327. DeleteFiles puts 10,10,1970 between its arguments and the
    // file pattern. StarR and Abort have no %R1Q header at all.
    const RequestCase cases[] = {
        {GeoComRelease(), "%R1Q,110:\r\n"},
        {PowerOff(), "%R1Q,112:0\r\n"},
        {LaserPointer(1), "%R1Q,1004:1\r\n"},
        {LaserPointer(0), "%R1Q,1004:0\r\n"},
        {SearchNextReset(), "%R1Q,1059:0\r\n"},
        {TiltCompensator(1), "%R1Q,2006:1\r\n"},
        {TiltCompensatorState(), "%R1Q,2007:\r\n"},
        {StartDistance(8), "%R1Q,2008:1,8\r\n"},
        {ClearDistance(), "%R1Q,2008:3,1\r\n"},
        {StationCoordinates(), "%R1Q,2009:\r\n"},
        {SetStationCoordinates(0, 0, 0, 0), "%R1Q,2010:0.000000000,0.000000000,0.000000000,"
                                            "0.000000000\r\n"},
        {ReflectorlessConstant(), "%R1Q,2023:\r\n"},
        {FaceNumber(), "%R1Q,2026:\r\n"},
        {SetAtmosphericCorrection(10, 0.658, 760.5, 20.25, 15.0),
         "%R1Q,2028:0.6580000000,760.500000,20.250000,15.000000\r\n"},
        {AtmosphericCorrection(), "%R1Q,2029:\r\n"},
        {Angles(), "%R1Q,2107:1\r\n"},
        {SimpleMeasurement(15000, 1), "%R1Q,2108:15000,1\r\n"},
        {CompensationCheck(), "%R1Q,2115:\r\n"},
        {SerialNumber(), "%R1Q,5003:\r\n"},
        {InstrumentName(), "%R1Q,5004:\r\n"},
        {FirmwareVersion(), "%R1Q,5034:\r\n"},
        {DeviceConfiguration(), "%R1Q,5035:\r\n"},
        {Battery(), "%R1Q,5039:\r\n"},
        {ReflectorlessClass(), "%R1Q,5100:\r\n"},
        {Feature(21), "%R1Q,5140:21\r\n"},
        {LockState(), "%R1Q,6021:\r\n"},
        {SearchTime(3.0), "%R1Q,9011:3.000000,3.000000,0\r\n"},
        {LockIn(), "%R1Q,9013:\r\n"},
        {TurnToAngles(1.5707963267948966, -0.25), "%R1Q,9027:1.570796327,-0.250000000,0,0,0\r\n"},
        {ChangeFace(), "%R1Q,9028:0,0,0\r\n"},
        {Search(0.08, 0.08), "%R1Q,9029:0.080000,0.080000,0\r\n"},
        {ZeroWindowSearch(), "%R1Q,9029:0,0,0\r\n"},
        {FineAdjust(0.08, 0.1), "%R1Q,9037:0.080000,0.100000,0\r\n"},
        {SpiralWindow(), "%R1Q,9040:\r\n"},
        {SetSpiralWindow(0.1, 0.2), "%R1Q,9041:0.100000,0.200000\r\n"},
        {PowerSearchWindow(), "%R1Q,9042:\r\n"},
        {SetPowerSearchWindow(1, 2, 0.5, 0.25, 1),
         "%R1Q,9043:1.000000,2.000000,0.500000,0.250000,1\r\n"},
        {PowerSearch(50, 1), "%R1Q,9051:50,1\r\n"},
        {PowerSearchInWindow(), "%R1Q,9052:\r\n"},
        {SetLockInGuardMode(0), "%R1Q,9067:0\r\n"},
        {LockInGuardMode(), "%R1Q,9068:\r\n"},
        {MeasurementProgram(), "%R1Q,17018:\r\n"},
        {SetMeasurementProgram(10), "%R1Q,17019:10\r\n"},
        {SetTargetType(1), "%R1Q,17021:1\r\n"},
        {TargetType(), "%R1Q,17022:\r\n"},
        {PrismDefinition(12), "%R1Q,17023:12\r\n"},
        {SelectPrism(3, QStringLiteral("Mini")), "%R1Q,17030:3,\"Mini\"\r\n"},
        {ActivePrism(), "%R1Q,17031:\r\n"},
        {DefineUserPrism(QStringLiteral("CCR"), -0.0175, 1, QStringLiteral("Vexlar")),
         "%R1Q,17032:\"CCR\",-0.017500,1,\"Vexlar\"\r\n"},
        {UserPrism(QStringLiteral("CCR")), "%R1Q,17033:\"CCR\"\r\n"},
        {UserPrismCount(), "%R1Q,17043:\r\n"},
        {UserPrismAt(1), "%R1Q,17044:1\r\n"},
        {Atr(1), "%R1Q,18005:1\r\n"},
        {LockMode(0), "%R1Q,18007:0\r\n"},
        {AbortDownload(), "%R1Q,23305:\r\n"},
        {SetUpDownload(23303, 1, 2, QStringLiteral("scan.db"), 450),
         "%R1Q,23303:1,2,\"scan.db\",450\r\n"},
        {DownloadBlock(23314, 1), "%R1Q,23314:1\r\n"},
        {DeleteFiles(1, 2, QStringLiteral("*.jpg")), "%R1Q,23309:1,2,10,10,1970,\"*.jpg\"\r\n"},
        {PhotoImageName(0, QStringLiteral("img"), 1), "%R1Q,23622:0,\"img\",1\r\n"},
        {TakePhoto(1), "%R1Q,23623:1\r\n"},
        {PhotoCompression(2), "%R1Q,23627:2\r\n"},
        {PhotoWindow(1, 2, 3, 4), "%R1Q,23633:1,2,3,4\r\n"},
        {PhotoResolution(0, 1), "%R1Q,23637:0,1\r\n"},
        {CameraFocus(), "%R1Q,23662:\r\n"},
        {StartCameraStream(0, 1, 2), "%R1Q,23675:0,1,2\r\n"},
        {StopCameraStream(), "%R1Q,23676:\r\n"},
        {ScanTypeAndMemory(1, 2), "%R1Q,23808:1,2\r\n"},
        {StartScan(), "%R1Q,23809:\r\n"},
        {ScanPerimeterPoint(1, 2, 3), "%R1Q,23810:1.000000,2.000000,3.000000\r\n"},
        {ScanResolution(0.5, 0.25), "%R1Q,23811:0.500000,0.250000\r\n"},
        {StopScan(), "%R1Q,23812:\r\n"},
        {FinishScan(3), "%R1Q,23815:3\r\n"},
        {ScanProgress(), "%R1Q,23816:\r\n"},
        {ScanFilePath(), "%R1Q,23817:\r\n"},
        {ScanRate(4), "%R1Q,23819:4\r\n"},
        {ScanMode(5), "%R1Q,23820:5\r\n"},
        {ScanDistanceRange(0.1, 0.2), "%R1Q,23822:0.100000,0.200000\r\n"},
        {ScanResult(), "%R1Q,23827:\r\n"},
        {ScanFilter(6), "%R1Q,23834:6\r\n"},
        {StarR(), "*R\r\n"},
        {Abort(), "c\r\n"},
    };
    // Both sides are byte arrays, so each character of the request has to come out as one Latin-1
    // byte, as in the expected text.
    for (const RequestCase& c : cases)
        EXPECT_EQ(c.made.toLatin1(), QByteArray(c.bytes));
}

// The station's table of requests: each request's text as stored, the
// seconds one read waits (0 where the caller gives them), the pauses before
// and after the read, and the number of reads.
struct TableCase {
    // Serves only to find the row. Its arguments matter where the row depends on them: LockMode(1)
    // leads to 6 seconds, LockMode(0) to 3.
    QString request;
    // The stored text, not the text sent. Where it starts with %% the text goes through
    // printf-style formatting, which turns the pair into one percent sign; PowerSearchInWindow is
    // stored that way although it takes no argument, and still goes out as %R1Q,9052.
    const char* format;
    double timeout;
    double before;
    double after;
    // A long wait can be one long read or many short ones: PowerSearch has one read of 30 seconds,
    // FineAdjust 31 reads of one second. Abort has 0, as no reply is read for it.
    int reads;
};

// Checks the table in both directions: every case must find its row with the right values, and
// every row must be reached by some case. A row added to the table therefore needs a case here
// too.
TEST(GeoComRequestTable, EveryRequestReadsWithItsTimeOutAndWaits) {
    using namespace GeoCom;
    // The procedure number alone does not settle the row. 9029 stands for both Search, whose
    // stored time-out is 0, and ZeroWindowSearch with 3 seconds, and 2008 for both StartDistance
    // and ClearDistance. In SetUpDownload and DownloadBlock the number is itself an argument, so
    // 23304 and 23314 share one stored text.
    const TableCase cases[] = {
        {GeoComRelease(), "%R1Q,110:\r\n", 3, 0, 0, 1},
        {PowerOff(), "%R1Q,112:0\r\n", 2, 0, 0, 1},
        {LaserPointer(1), "%%R1Q,1004:%d\r\n", 2, 0, 0, 1},
        {SearchNextReset(), "%R1Q,1059:0\r\n", 3, 0, 0, 1},
        {TiltCompensator(0), "%%R1Q,2006:%d\r\n", 2, 0.2, 0, 1},
        {TiltCompensatorState(), "%R1Q,2007:\r\n", 2, 0.2, 0, 1},
        {StartDistance(8), "%%R1Q,2008:1,%d\r\n", 2, 0, 0, 1},
        {StartDistance(1), "%%R1Q,2008:1,%d\r\n", 2, 0, 0, 1},
        {ClearDistance(), "%R1Q,2008:3,1\r\n", 3, 1.0, 0, 1},
        {StationCoordinates(), "%R1Q,2009:\r\n", 3, 0, 0, 1},
        {SetStationCoordinates(0, 0, 0, 0), "%%R1Q,2010:%.9f,%.9f,%.9f,%.9f\r\n", 3, 0, 0, 1},
        {ReflectorlessConstant(), "%R1Q,2023:\r\n", 2, 0.2, 0, 1},
        {FaceNumber(), "%R1Q,2026:\r\n", 3, 0, 0, 1},
        {SetAtmosphericCorrection(10, 0.658, 760, 20, 15), "%%R1Q,2028:%0.*lf,%lf,%lf,%lf\r\n", 5,
         0, 0, 1},
        {AtmosphericCorrection(), "%R1Q,2029:\r\n", 5, 0, 0, 1},
        {Angles(), "%R1Q,2107:1\r\n", 6, 0, 0, 1},
        {SimpleMeasurement(15000, 1), "%%R1Q,2108:%d,%d\r\n", 8, 0, 0, 1},
        {CompensationCheck(), "%R1Q,2115:\r\n", 10, 0, 0, 1},
        {SerialNumber(), "%R1Q,5003:\r\n", 0.5, 0, 0, 1},
        {InstrumentName(), "%R1Q,5004:\r\n", 0.5, 0, 0, 1},
        {FirmwareVersion(), "%R1Q,5034:\r\n", 3, 0, 0, 1},
        {DeviceConfiguration(), "%R1Q,5035:\r\n", 0.5, 0, 0, 1},
        {Battery(), "%R1Q,5039:\r\n", 2, 0, 0, 1},
        {ReflectorlessClass(), "%R1Q,5100:\r\n", 0.5, 0, 0, 1},
        {Feature(43), "%%R1Q,5140:%d\r\n", 2, 0.2, 0, 1},
        {LockState(), "%R1Q,6021:\r\n", 2, 0.2, 0, 1},
        {SearchTime(3), "%%R1Q,9011:%lf,%lf,0\r\n", 5, 0, 0, 1},
        {LockIn(), "%R1Q,9013:\r\n", 6, 0, 0.5, 1},
        {TurnToAngles(0.5, 1.5), "%%R1Q,9027:%.9f,%.9f,0,0,0\r\n", 10, 0, 0, 1},
        {ChangeFace(), "%R1Q,9028:0,0,0\r\n", 10, 0, 0, 1},
        {Search(0.08, 0.08), "%%R1Q,9029:%lf,%lf,0\r\n", 0, 0, 0, 1},
        {ZeroWindowSearch(), "%R1Q,9029:0,0,0\r\n", 3, 0, 0, 1},
        {FineAdjust(0.08, 0.08), "%%R1Q,9037:%lf,%lf,0\r\n", 1, 0, 0, 31},
        {SpiralWindow(), "%R1Q,9040:\r\n", 5, 0, 0, 1},
        {SetSpiralWindow(0.1, 0.1), "%%R1Q,9041:%lf,%lf\r\n", 5, 0, 0, 1},
        {PowerSearchWindow(), "%R1Q,9042:\r\n", 5, 0, 0, 1},
        {SetPowerSearchWindow(0, 0, 1, 1, 1), "%%R1Q,9043:%lf,%lf,%lf,%lf,%d\r\n", 5, 0, 0, 1},
        {PowerSearch(50, 1), "%%R1Q,9051:%d,%d\r\n", 30, 0, 0, 1},
        {PowerSearchInWindow(), "%%R1Q,9052:\r\n", 30, 0, 0, 1},
        {SetLockInGuardMode(0), "%%R1Q,9067:%d\r\n", 2, 0, 0, 1},
        {LockInGuardMode(), "%R1Q,9068:\r\n", 2, 0.2, 0, 1},
        {MeasurementProgram(), "%R1Q,17018:\r\n", 2, 0, 0, 1},
        {SetMeasurementProgram(10), "%%R1Q,17019:%d\r\n", 2, 0, 0, 1},
        {SetTargetType(1), "%%R1Q,17021:%d\r\n", 2, 0, 0, 1},
        {TargetType(), "%R1Q,17022:\r\n", 2, 0, 0, 1},
        {PrismDefinition(3), "%%R1Q,17023:%d\r\n", 3, 0, 0, 1},
        {SelectPrism(3, QStringLiteral("Mini")), "%%R1Q,17030:%d,\"%s\"\r\n", 2, 0, 0, 1},
        {ActivePrism(), "%R1Q,17031:\r\n", 2, 0.2, 0, 1},
        {DefineUserPrism(QStringLiteral("CCR"), 0.01, 1, QStringLiteral("Vexlar")),
         "%%R1Q,17032:\"%s\",%f,%d,\"%s\"\r\n", 2, 0, 0, 1},
        {UserPrism(QStringLiteral("CCR")), "%%R1Q,17033:\"%s\"\r\n", 2, 0.2, 0, 1},
        {UserPrismCount(), "%%R1Q,17043:\r\n", 2, 0.2, 0, 1},
        {UserPrismAt(1), "%%R1Q,17044:%d\r\n", 2, 0.2, 0, 1},
        {Atr(1), "%%R1Q,18005:%d\r\n", 2, 0, 0, 1},
        {LockMode(1), "%%R1Q,18007:%d\r\n", 6, 0, 0, 1},
        {LockMode(0), "%%R1Q,18007:%d\r\n", 3, 0, 0, 1},
        {AbortDownload(), "%R1Q,23305:\r\n", 4, 0, 0, 1},
        {SetUpDownload(23303, 1, 2, QStringLiteral("a"), 450), "%%R1Q,%d:%d,%d,\"%s\",%d\r\n", 4, 0,
         0, 1},
        {SetUpDownload(23313, 1, 2, QStringLiteral("a"), 900), "%%R1Q,%d:%d,%d,\"%s\",%d\r\n", 4, 0,
         0, 1},
        {DownloadBlock(23304, 1), "%%R1Q,%d:%d\r\n", 10, 0, 0, 1},
        {DownloadBlock(23314, 2), "%%R1Q,%d:%d\r\n", 10, 0, 0, 1},
        {DeleteFiles(1, 2, QStringLiteral("*")), "%%R1Q,23309:%d,%d,%d,%d,%d,\"%s\"\r\n", 5, 0, 0,
         1},
        {PhotoImageName(0, QStringLiteral("i"), 1), "%%R1Q,23622:%d,\"%s\",%d\r\n", 2, 0, 0, 1},
        {TakePhoto(0), "%%R1Q,23623:%d\r\n", 9, 0, 0, 1},
        {PhotoCompression(0), "%%R1Q,23627:%d\r\n", 2, 0, 0, 1},
        {PhotoWindow(0, 1, 2, 3), "%%R1Q,23633:%d,%d,%d,%d\r\n", 2, 0, 0, 1},
        {PhotoResolution(0, 1), "%%R1Q,23637:%d,%d\r\n", 2, 0, 0, 1},
        {CameraFocus(), "%R1Q,23662:\r\n", 8, 0, 0, 1},
        {StartCameraStream(0, 10, 5000), "%%R1Q,23675:%d,%d,%d\r\n", 10, 0, 0, 1},
        {StopCameraStream(), "%R1Q,23676:\r\n", 6, 0, 0, 1},
        {ScanTypeAndMemory(1, 2), "%%R1Q,23808:%d,%d\r\n", 4, 0, 0, 1},
        {StartScan(), "%R1Q,23809:\r\n", 2, 0, 0, 1},
        {ScanPerimeterPoint(1, 2, 3), "%%R1Q,23810:%f,%f,%f\r\n", 2, 0, 0, 1},
        {ScanResolution(0.5, 0.25), "%%R1Q,23811:%f,%f\r\n", 2, 0, 0, 1},
        {StopScan(), "%R1Q,23812:\r\n", 2, 0, 0, 1},
        {FinishScan(4000), "%%R1Q,23815:%d\r\n", 5, 0, 0, 1},
        {ScanProgress(), "%R1Q,23816:\r\n", 4, 0, 0, 1},
        {ScanFilePath(), "%R1Q,23817:\r\n", 4, 0, 0, 1},
        {ScanRate(2), "%%R1Q,23819:%d\r\n", 2, 0, 0, 1},
        {ScanMode(1), "%%R1Q,23820:%d\r\n", 2, 0, 0, 1},
        {ScanDistanceRange(1, 2), "%%R1Q,23822:%f,%f\r\n", 2, 0, 0, 1},
        {ScanResult(), "%R1Q,23827:\r\n", 8, 0, 0, 1},
        {ScanFilter(0), "%%R1Q,23834:%d\r\n", 2, 0, 0, 1},
        {StarR(), "*R\r\n", 2, 5.0, 0, 1},
        {Abort(), "c\r\n", 0, 0, 0, 0},
    };
    int count = 0;
    // The call sets count by reference, and the table is one continuous array, indexed below from
    // 0 to count - 1.
    const Rpc* table = RpcTable(count);
    // Holds addresses, not copies. The check after the loop compares them with the addresses in
    // the table, so RpcOf has to return a reference into the same array that RpcTable hands out.
    QList<const Rpc*> covered;
    for (const TableCase& c : cases) {
        // The checks below would otherwise report two bare numbers with no hint of the request
        // they belong to.
        SCOPED_TRACE(c.request.toStdString());
        // Must stay a reference: its address is kept in covered, and the address of a local copy
        // would match no entry of the table.
        const Rpc& row = RpcOf(c.request);
        // Compares the characters; EXPECT_EQ on two char pointers would compare the addresses.
        EXPECT_STREQ(row.format, c.format);
        // Exact equality of doubles works as long as the table holds the same literal, such as
        // 0.2, and does no arithmetic on it.
        EXPECT_EQ(row.timeout, c.timeout);
        EXPECT_EQ(row.waitBefore, c.before);
        EXPECT_EQ(row.waitAfter, c.after);
        EXPECT_EQ(row.reads, c.reads);
        covered.append(&row);
    }
    // Finds the rows that no case reached and names each by its stored text. A row reached by two
    // cases is in the list twice, which does no harm.
    for (int i = 0; i < count; ++i)
        EXPECT_TRUE(covered.contains(&table[i])) << table[i].format;
}

// One reply, already split into return code and field text, with the verdict expected for the
// given request.
struct FitCase {
    QString request;
    int returnCode;
    // In the form ParseReply leaves it: without the header and the line feed, but possibly with a
    // closing \r. A lone \r counts as no fields.
    const char* fields;
    bool fits;
};

// Guards against taking the answer to one request as the answer to another. Angles needs two
// values, so a lone 50 is refused even though it would read as a number.
TEST(GeoComRequestTable, AReplyFitsItsRequestByItsFieldCount) {
    using namespace GeoCom;
    // The allowed count can be a range: SimpleMeasurement takes two or three values, but neither
    // none nor four. Atr, which returns nothing, refuses a success that carries a value. A return
    // code other than 0 may come with values or without, as the two 1285 cases show. Only the
    // number of fields is judged; whether they can be read as numbers shows later, in the reader.
    const FitCase cases[] = {
        {Angles(), 0, "1.5707963,0.7853981\r", true},
        // A battery reading read as the angles.
        {Angles(), 0, "50\r", false},
        {Angles(), 0, "1,2,3\r", false},
        // An error without values fits any request.
        {Angles(), 8710, "", true},
        {Angles(), 1285, "\r", true},
        // A success without values answers a request that returns none.
        {Angles(), 0, "", false},
        {SimpleMeasurement(15000, 1), 0, "\r", false},
        {Atr(1), 0, "", true},
        {Atr(1), 0, "\r", true},
        {SimpleMeasurement(15000, 1), 0, "0.1,1.5,2.5\r", true},
        {SimpleMeasurement(15000, 1), 0, "0.1,1.5\r", true},
        {SimpleMeasurement(15000, 1), 0, "0.1,1.5,2.5,7\r", false},
        {SimpleMeasurement(15000, 1), 1285, "0.1,1.5,2.5\r", true},
        {Battery(), 0, "1.5707963,0.7853981\r", false},
        {Battery(), 0, "87\r", true},
        {Atr(1), 0, "50\r", false},
        {PrismDefinition(0), 0, "\"Round\",0.0,1\r", true},
        {ActivePrism(), 0, "1,\"Ruvav RRR 1.5\"\r", true},
        {DownloadBlock(23304, 1), 0, "0A,0B\r", true},
        {DeviceConfiguration(), 0, "910,2718\r", true},
        {DeviceConfiguration(), 0, "910\r", false},
    };
    for (const FitCase& c : cases) {
        SCOPED_TRACE(c.request.toStdString() + c.fields);
        EXPECT_EQ(FitsRequest(RpcOf(c.request), c.returnCode, QString::fromLatin1(c.fields)),
                  c.fits);
    }
}

// A refused value must also leave the caller's variable as it was, so that no infinity or NaN gets
// into later arithmetic.
TEST(GeoComFields, ANumberThatIsNotFiniteIsNoReading) {
    // 1e400 is written like an ordinary number but lies beyond the largest double, about 1.8e308,
    // so the conversion overflows to infinity.
    for (const char* text : {"nan", "NaN", "inf", "-inf", "infinity", "1e400", "-1e400"}) {
        SCOPED_TRACE(text);
        // The valid 2.5 behind the bad field shows that the reader does not skip ahead: a reader
        // that did would return true and 2.5.
        GeoCom::FieldReader reader(QString::fromLatin1(text) + QStringLiteral(",2.5\r"));
        // A value that occurs in no input, so any write by the refused read would show.
        double value = 7.0;
        EXPECT_FALSE(reader.NextReal(value));
        EXPECT_EQ(value, 7.0);
    }
    // The counterpart: a very large number that still fits a double has to be accepted, so the
    // refusal is about being finite and not about size.
    GeoCom::FieldReader reader(QStringLiteral("1e300\r"));
    double value = 0.0;
    ASSERT_TRUE(reader.NextReal(value));
    EXPECT_EQ(value, 1e300);
}

// One raw line, and what ParseReply must return and write to its two outputs.
struct ReplyCase {
    const char* line;
    bool parsed;
    // -1 goes with every line that cannot be parsed, which keeps such a line apart from a reply of
    // 0, success.
    int returnCode;
    const char* fields;
};

// Damaged and shortened lines are included, since each of them must end in defined outputs.
TEST(GeoComParseReply, SplitsEveryShapeOfLine) {
    // The fields start after the third comma. "%R1P,0:0,1" has only two commas, so its last 1 is
    // not taken as a field and the field text is empty. A line with only an empty header, ",,,",
    // is refused, while "%R1P,0,0" without colon or code passes with code 0, and so does the
    // unreadable code abc. Only the line feed is removed from the fields: "0,\r\n" leaves "\r".
    const ReplyCase cases[] = {
        {"%R1P,0,0:0,1.5707963,0.7853981\r\n", true, 0, "1.5707963,0.7853981\r"},
        {"%R1P,0,0:8710\r\n", true, 8710, ""},
        {"%R1P,0,0:0,\r\n", true, 0, "\r"},
        {"%R1P,0,0:", true, 0, ""},
        {"%R1P,0,0:1285,5\n", true, 1285, "5"},
        {"no comma at all\r\n", false, -1, ""},
        {"", false, -1, ""},
        {",,,", false, -1, ""},
        {"%R1P,", false, -1, ""},
        {"%R1P,0,0", true, 0, ""},
        {"%R1P,0:0,1\r\n", true, 0, ""},
        {"*R1P,x,y:abc,\"name\"\r\n", true, 0, "\"name\"\r"},
    };
    for (const ReplyCase& c : cases) {
        // Both outputs start with values that no case expects, so a path that returned without
        // writing them would fail, also where the result is false.
        QString fields = QStringLiteral("old");
        int rc = 99;
        EXPECT_EQ(GeoCom::ParseReply(QString::fromLatin1(c.line), fields, rc), c.parsed) << c.line;
        EXPECT_EQ(rc, c.returnCode) << c.line;
        EXPECT_EQ(fields, QString::fromLatin1(c.fields)) << c.line;
    }
}

// The id lets a reply be matched with its request: WithTransactionId writes it into the request,
// and the test below reads it back from the reply's header.
TEST(GeoComTransactionIds, ARequestCarriesItsIdAfterTheProcedureNumber) {
    using namespace GeoCom;
    // The id goes in before the first colon, turning 2108: into 2108,7: and nothing else. The
    // prism named a:b shows that a colon inside a quoted argument is left alone. The largest id,
    // kMostTransactionId, is 32767.
    const struct {
        QString request;
        int id;
        const char* bytes;
    } cases[] = {
        {SimpleMeasurement(15000, 1), 7, "%R1Q,2108,7:15000,1\r\n"},
        {GeoComRelease(), kMostTransactionId, "%R1Q,110,32767:\r\n"},
        {SelectPrism(9, QStringLiteral("a:b")), 1, "%R1Q,17030,1:9,\"a:b\"\r\n"},
        // The exchanges outside the request shape carry none.
        {StarR(), 5, "*R\r\n"},
        {Abort(), 5, "c\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bytes);
        EXPECT_EQ(WithTransactionId(c.request, c.id).toLatin1(), QByteArray(c.bytes));
    }
}

// In "%R1P,0,42:0" the id is the 42 between the second comma and the colon. An id of 0 is still
// reported as named, so callers see the difference between 0 and a header without a number. Blanks
// around the digits are accepted, letters are not.
TEST(GeoComTransactionIds, AReplyNamesItsRequestInItsThirdHeaderField) {
    const struct {
        const char* line;
        bool named;
        int id;
    } cases[] = {
        {"%R1P,0,42:0,1.5707963,0.7853981\r\n", true, 42},
        {"%R1P,0,0:8710\r\n", true, 0},
        {"%R1P,0,32767:0\r\n", true, 32767},
        {"%R1P,0, 9 :0\r\n", true, 9},
        {"%R1P,0,x:0\r\n", false, -1},
        {"no comma at all\r\n", false, -1},
        {"", false, -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        int id = -1;
        EXPECT_EQ(GeoCom::ReplyTransactionId(QString::fromLatin1(c.line), id), c.named);
        // Nothing is demanded of id when no id was found; the -1 in those cases only fills the
        // column.
        if (c.named) {
            EXPECT_EQ(id, c.id);
        }
    }
}

// One reader walks the whole text, and each Next call uses up one field, so the order of the calls
// below has to follow the order of the fields.
TEST(GeoComFields, ReadLikeTheCLibraryAndStopAtTheFirstMissingToken) {
    // Adjacent commas count as one separator: after x comes an empty field, yet the next text read
    // is already the quoted one. The quotes and the closing \r are dropped, but the blank inside
    // the quotes is kept.
    GeoCom::FieldReader reader(QStringLiteral("1.5707963, 12abc,x,,\"MS60 \"\r"));
    double real = 0.0;
    int integer = 7;
    QString text;
    ASSERT_TRUE(reader.NextReal(real));
    EXPECT_DOUBLE_EQ(real, 1.5707963);
    // The number ends at the first character that is not a digit, so " 12abc" gives 12.
    ASSERT_TRUE(reader.NextInt(integer));
    EXPECT_EQ(integer, 12);
    // A field without any number still counts as read and gives 0.0, unlike nan or inf, which are
    // refused. The variable held 1.5707963 before, so the 0.0 was really written.
    ASSERT_TRUE(reader.NextReal(real));
    EXPECT_EQ(real, 0.0);
    ASSERT_TRUE(reader.NextText(text));
    EXPECT_EQ(text, QStringLiteral("MS60 "));
    // The text is used up. The read fails, and the 12 from before has to survive.
    EXPECT_FALSE(reader.NextInt(integer));
    EXPECT_EQ(integer, 12);

    EXPECT_EQ(GeoCom::ReadInt(QStringLiteral("  -42x")), -42);
    EXPECT_EQ(GeoCom::ReadInt(QStringLiteral("+7")), 7);
    // Out of range values stop at the limits of int instead of wrapping round: 99999999999 gives
    // 2147483647.
    EXPECT_EQ(GeoCom::ReadInt(QStringLiteral("99999999999")), INT_MAX);
    EXPECT_EQ(GeoCom::ReadInt(QStringLiteral("-99999999999")), INT_MIN);
    EXPECT_EQ(GeoCom::ReadInt(QStringLiteral(" ")), 0);
    EXPECT_DOUBLE_EQ(GeoCom::ReadReal(QStringLiteral("+2.5e1,")), 25.0);
    EXPECT_DOUBLE_EQ(GeoCom::ReadReal(QStringLiteral("\t-0.5\r")), -0.5);
    EXPECT_EQ(GeoCom::ReadReal(QStringLiteral("abc")), 0.0);
    // Two signs are no number. Code that stripped a leading plus and converted the rest would give
    // -1 here.
    EXPECT_EQ(GeoCom::ReadReal(QStringLiteral("+-1")), 0.0);
}

// One return code with the text for the operator, whether it is shown at all, and whether it is
// marked for translation.
struct CodeCase {
    int code;
    bool show;
    const char* text;
    bool translate;
};

// Pins the texts letter for letter, since a changed text would no longer match the key of its
// translation. The codes 0 and -1, success and a line that could not be parsed, show nothing.
TEST(GeoComReturnCodes, EveryRowHasItsText) {
    const CodeCase cases[] = {
        {0, false, "", false},
        {-1, false, "", false},
        {3, true, "Invalid Result", true},
        {8, true, "Customer aborted", true},
        {12, true, "Customer powered off system", true},
        {22, true, "Instrument Tilting out of range", true},
        {517, true, "No target detected, no previous Fine Adjust", false},
        {524, true, "No target detected, no previous Fine Adjust", false},
        {1283, true, "The results are not corrected by all active sensors.", true},
        {1284, true, "Info, accuracy cannot be guaranteed.", true},
        {1285, true, "Could not obtain a valid distance.", true},
        {1288, true, "No distance data available", true},
        {1289, true, "Accuracy cannot be guaranteed, tilt measurement not available.", true},
        {1290, true, "Angle or inclination measurement error", true},
        {1291, true, "No distance measurement because of wrong EDM settings", true},
        {1292, true, "No measurement because of missing target point", true},
        {1293, true, "TMC task is busy", true},
        {8704, true, "Time out, no target found.", true},
        {8707, true, "Instrument has no 'motorization", false},
        {8710, true, "No Target Found.", true},
        {8711, true, "Multiple Targets Found.", true},
        {8712, true, "Inadequate environment conditions.", true},
        {8713, true, "Error in target acquisition.", true},
        {8723, true, "Sidecover open", false},
    };
    for (const CodeCase& c : cases) {
        const GeoCom::ReturnCodeText text = GeoCom::TextOfReturnCode(c.code);
        EXPECT_EQ(text.show, c.show) << c.code;
        EXPECT_EQ(text.text, QString::fromLatin1(c.text)) << c.code;
        EXPECT_EQ(text.translate, c.translate) << c.code;
        // Listed codes must have their own text even where nothing is shown, so 0 and -1 do not
        // fall into the catch-all either.
        EXPECT_FALSE(text.catchAll) << c.code;
    }
    // A code without a row is still shown. Its text keeps the placeholders %s and %d, so it has to
    // be formatted before it is displayed, and catchAll marks that case.
    const GeoCom::ReturnCodeText other = GeoCom::TextOfReturnCode(4711);
    EXPECT_TRUE(other.show);
    EXPECT_TRUE(other.catchAll);
    EXPECT_EQ(other.text, QStringLiteral("%s: %d."));
}

// One GSI line with the angles expected in degrees and the slope distance in inches.
struct GsiCase {
    const char* line;
    bool measurement;
    double horizontal;
    double vertical;
    double distanceInches;
};

// The digit before the sign of each word names its unit, and each unit has its own scale. All of
// them must lead to degrees and inches.
TEST(GsiLines, ReadAnglesAndSlopeDistanceInEveryUnit) {
    // Worked through: with unit 4, 18030150 is 180 degrees, 30 minutes and 15.0 seconds. With unit
    // 2, 20000000 is 200 gon, or 180 degrees. With unit 5, 32000000 is 3200 of 6400 parts of the
    // circle, again 180 degrees. For distances, 2540 mm, 25400 tenths and 254000 hundredths of a
    // millimetre all divide by 25.4 mm to 100 inches, and 1000 thousandths of a foot are 12
    // inches. 18070000 is refused because it would mean 70 minutes.
    const GsiCase cases[] = {
        // Sexagesimal angles, millimetres.
        {"110001+00000001 21.324+18030150 22.324+09000000 31..00+00002540 \r\n", true,
         180.0 + 30.0 / 60.0 + 15.0 / 3600.0, 90.0, 100.0},
        // Decimal degrees, tenths of a millimetre, GSI-16.
        {"*110001+0000000000000001 21.323+0000000012345678 22.323+0000000009000000 "
         "31..06+0000000000025400 ",
         true, 123.45678, 90.0, 100.0},
        // Gon and feet.
        {"21.322+20000000 22.322+10000000 31..01+00001000", true, 180.0, 90.0, 12.0},
        {"21.325+32000000 22.325+16000000 31..08+00254000", true, 180.0, 90.0, 100.0},
        // Negative distance word kept with its sign.
        {"21.323+00000000 22.323+09000000 31..00-00002540", true, 0.0, 90.0, -100.0},
        // Missing distance, unknown unit, bad digits, minutes out of range.
        {"21.324+18000000 22.324+09000000", false, 0, 0, 0},
        {"21.329+18000000 22.324+09000000 31..00+00002540", false, 0, 0, 0},
        {"21.324+18A00000 22.324+09000000 31..00+00002540", false, 0, 0, 0},
        {"21.324+18070000 22.324+09000000 31..00+00002540", false, 0, 0, 0},
        {"%R1P,0,0:0,1,2\r\n", false, 0, 0, 0},
        {"", false, 0, 0, 0},
    };
    for (const GsiCase& c : cases) {
        // Made new for each line, so no word of an earlier line can stand in for a missing one.
        RuvavGSIProcessor::GSINameVector names;
        EXPECT_EQ(RuvavGSIProcessor::ProcessGSI(QString::fromLatin1(c.line), names), c.measurement)
            << c.line;
        // A refused line has no measurement to take out; the zeros in its case are not compared.
        if (!c.measurement)
            continue;
        double h = 0.0;
        double v = 0.0;
        double d = 0.0;
        ASSERT_TRUE(RuvavGSIProcessor::Measurement(names, h, v, d));
        // The conversions divide by numbers such as 3600 and 25.4, which leave rounding errors, so
        // the results are compared within a tolerance.
        EXPECT_NEAR(h, c.horizontal, 1e-9) << c.line;
        EXPECT_NEAR(v, c.vertical, 1e-9) << c.line;
        EXPECT_NEAR(d, c.distanceInches, 1e-9) << c.line;
    }
}

} // namespace
