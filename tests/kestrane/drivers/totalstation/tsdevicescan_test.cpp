// The total station's device scans, file transfers, scan hand-over and
// photos against a fake station over TCP and a pseudo-terminal.
#include "kestrane/base/devicescanparams.h"
#include "kestrane/base/units.h"
#include "tslinkfixture.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>
#include <QTimer>
#include <cmath>

using Station = FakeGeoComStation;

namespace {

// The requests' procedure numbers, in order.
QList<int> Rpcs(const QList<QByteArray>& requests) {
    QList<int> rpcs;
    for (const QByteArray& line : requests)
        rpcs.append(Station::RpcOf(line));
    return rpcs;
}

// A PTS file of the points x = i, y = 2 i, z = 3, intensities -2048, 0, 2047 in turn.
QByteArray PtsFile(int count, int header) {
    // The announced count is separate from the number of lines written, so a test can build a file
    // that promises more points than it holds, such as 1000 announced and 999 present.
    QByteArray text = QByteArray::number(header).leftJustified(12, ' ') + "\r\n";
    // The colour columns below are all zero, so any colour in the resulting cloud has to come from
    // these intensities. The hand-over test expects -2048, 0 and 2047 to become 0, 128 and 255.
    const int intensities[] = {-2048, 0, 2047};
    for (int i = 0; i < count; ++i)
        text += QString::asprintf("%f %f %f %i %u %u %u\r\n", double(i), 2.0 * i, 3.0,
                                  intensities[i % 3], 0u, 0u, 0u)
                    .toLatin1();
    return text;
}

} // namespace

// Runs each test over either link and gathers what differs between them: block size and procedure
// numbers. The helpers script the fake station's answers before the driver is called, and
// temporary files are redirected to a directory of the fixture's own, so a test can see what the
// driver left behind.
class TotalStationDeviceScanTest : public TotalStationLinkTest {
protected:
    void SetUp() override {
        // Set before the base set-up, so that whatever it creates already finds the redirected
        // directory. Qt takes its temporary path from TMPDIR on Unix, so a QTemporaryDir made
        // inside a test lands in here too.
        qputenv("TMPDIR", temporary.path().toLocal8Bit());
        TotalStationLinkTest::SetUp();
    }
    void TearDown() override {
        // The base fixture is taken down while TMPDIR still points at the test's directory; the
        // variable goes only afterwards.
        TotalStationLinkTest::TearDown();
        qunsetenv("TMPDIR");
    }

    bool Large() const { return GetParam() == Station::Link::Tcp; }
    // Counted in file bytes. Blocks travel as hexadecimal text, so a full block of 1800 bytes is
    // 3600 characters in the reply, and one of 450 bytes is 900.
    int BlockSize() const { return Large() ? 1800 : 450; }
    int SetUpRpc() const { return Large() ? 23313 : 23303; }
    int BlockRpc() const { return Large() ? 23314 : 23304; }

    // The station serves the bytes in blocks of the link's size.
    void Serve(const QByteArray& bytes) {
        QList<Station::Answer> blocks;
        // The last block carries the remainder: 3617 bytes over TCP give blocks of 1800, 1800 and
        // 17, and a block count of 3. No bytes give a count of 0.
        for (qsizetype at = 0; at < bytes.size(); at += BlockSize())
            blocks.append(Station::Reply(0, bytes.mid(at, BlockSize()).toHex().toUpper()));
        station->Script(SetUpRpc(), {Station::Reply(0, QByteArray::number(blocks.size()))});
        station->Script(BlockRpc(), blocks);
    }
    // A scan that reaches 100 % at once and names the file.
    void ScriptFinishedScan(const QByteArray& path) {
        station->Script(23816, {Station::Reply(0, "100.0")});
        // The path is wrapped in double quotes, as a string parameter of the reply; the driver has
        // to strip them.
        station->Script(23817, {Station::Reply(0, "\"" + path + "\"")});
    }
    bool Transfer(const QString& name, const QTemporaryDir& folder, QString& diagnostic) {
        return driver->TransferDeviceFile(0, 175, name, folder, diagnostic);
    }
    QStringList LeftInTemporary() const {
        // Hidden entries are not listed. A QTemporaryDir still alive in the test would be, so
        // tests using this check keep none of their own.
        return QDir(temporary.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    }

    // Created with the fixture, before SetUp changes TMPDIR, so it does not lie inside itself. It
    // outlives TearDown and then removes its contents.
    QTemporaryDir temporary;
};

// The station's answer to 5140 limits the rate: with a maximum of 16, codes 4 and 7 pass and 8 is
// refused. Without an answer, code 0 still passes but 4 is refused with a different text.
TEST_P(TotalStationDeviceScanTest, TheScanRateIsCheckedAgainstTheStationsMaximum) {
    Start();
    const struct {
        Station::Answer maximum;
        int rate;
        bool accepted;
        const char* refusal;
    } cases[] = {
        {Station::Reply(0, "16"), 7, true, ""},
        {Station::Reply(0, "16"), 8, false, "The maximum supported scan rate is 16 kHz."},
        {Station::Reply(0, "16"), 4, true, ""},
        {Station::NoReply(), 0, true, ""},
        {Station::NoReply(), 4, false,
         "Please select Full, Middle, Low or Adaptive for the scan rate."},
    };
    // Refusing 23808 ends each accepted case early, so MeasureScanArea returns false throughout.
    // Whether the rate passed is therefore read from 23808 having been requested, not from the
    // result.
    station->Script(23808, {Station::Reply(1)});
    for (const auto& c : cases) {
        station->Script(5140, {c.maximum});
        station->ClearRequests();
        boxes.Plan(IDOK);
        callback.calls.clear();
        DeviceScanParams params;
        params.scanRate = c.rate;
        EXPECT_FALSE(driver->MeasureScanArea(params));
        EXPECT_EQ(station->RequestCount(23808), c.accepted ? 1 : 0) << c.rate;
        if (!c.accepted) {
            // A refused rate must leave the station untouched: the query for the maximum is the
            // only request.
            EXPECT_EQ(Rpcs(station->Requests()), QList<int>{5140});
            ASSERT_FALSE(boxes.Boxes().isEmpty());
            EXPECT_EQ(boxes.Boxes().last().caption, QStringLiteral("Unsupported Scan Rate"));
            EXPECT_EQ(boxes.Boxes().last().text, QString::fromLatin1(c.refusal));
            // The host gets the same text as the message box, through its prompt.
            ASSERT_EQ(callback.Count("SetPromptText"), 1);
            EXPECT_EQ(callback.CallsOf("SetPromptText")[0].args[0], QString::fromLatin1(c.refusal));
        }
    }
}

// A range with the maximum below the minimum is left out without failing the call, and the
// remaining settings still go out. Equal limits, as in 2.0 and 2.0, count as being in order.
TEST_P(TotalStationDeviceScanTest, TheDistanceRangeIsSentOnlyWhenPositiveAndInOrder) {
    Start();
    const struct {
        double minimum;
        double maximum;
        bool sent;
    } cases[] = {{1.0, 0.0, false}, {5.0, 2.0, false}, {1.0, 20.0, true}, {2.0, 2.0, true}};
    for (const auto& c : cases) {
        station->ClearRequests();
        DeviceScanParams params;
        params.minDistance = c.minimum;
        params.maxDistance = c.maximum;
        // The two resolutions differ so that swapping them would show in the expected request.
        params.resolution1 = 0.5;
        params.resolution2 = 0.25;
        params.scanRate = 2;
        params.scanMode = 1;
        EXPECT_TRUE(driver->SetDeviceScanParameters(params));
        QList<QByteArray> expected = Lines({GeoCom::ScanResolution(0.5, 0.25), GeoCom::ScanRate(2),
                                            GeoCom::ScanMode(1), GeoCom::ScanFilter(0)});
        // The range has a fixed place, directly after the resolution and before the rate.
        if (c.sent)
            expected.insert(1, GeoCom::ScanDistanceRange(c.minimum, c.maximum).toLatin1());
        EXPECT_EQ(station->Requests(), expected) << c.minimum << " " << c.maximum;
    }
}

// Each case lets the requests before the failing one succeed. The failing request must be the last
// one sent, and its return code, 5, ends up in the text given to the host.
TEST_P(TotalStationDeviceScanTest, ASetUpFailureStopsTheRequestsAndTellsTheHost) {
    Start();
    const struct {
        int rpc;
        const char* text;
    } cases[] = {{23811, "Invalid angle resolution: 5"},
                 {23819, "Invalid scan rate: 5"},
                 {23820, "Invalid scan mode: 5"}};
    for (const auto& c : cases) {
        // All three answers are scripted anew in each case, so the failure of the previous case
        // does not carry over.
        for (int rpc : {23811, 23819, 23820})
            station->Script(rpc, {Station::Reply(rpc == c.rpc ? 5 : 0)});
        station->ClearRequests();
        callback.calls.clear();
        EXPECT_FALSE(driver->SetDeviceScanParameters(DeviceScanParams()));
        EXPECT_EQ(Rpcs(station->Requests()).last(), c.rpc);
        EXPECT_EQ(station->RequestCount(23834), 0);
        ASSERT_EQ(callback.Count("UpdateVXIRCStatusErrorMsg"), 1);
        EXPECT_EQ(callback.CallsOf("UpdateVXIRCStatusErrorMsg")[0].args,
                  QStringList({QString::fromLatin1(c.text), QStringLiteral("true")}));
    }
}

// Two polls answered with code 1 are survived when the next one succeeds; a third in a row gives
// up. Code 9 ends the scan at the first poll. Success finishes with 23815, 23827 and 23817, which
// yields the path, while failure goes to 23812 instead.
TEST_P(TotalStationDeviceScanTest, TheProgressLoopToleratesTwoFailedPollsButNotThree) {
    Start();
    const struct {
        QList<Station::Answer> polls;
        bool result;
        QList<int> rpcs;
    } cases[] = {
        {{Station::Reply(0, "100.0")}, true, {23809, 23816, 23815, 23827, 23817}},
        {{Station::Reply(1), Station::Reply(1), Station::Reply(0, "40.0"),
          Station::Reply(0, "100.0")},
         true,
         {23809, 23816, 23816, 23816, 23816, 23815, 23827, 23817}},
        {{Station::Reply(1)}, false, {23809, 23816, 23816, 23816, 23812}},
        {{Station::Reply(9)}, false, {23809, 23816, 23812}},
    };
    // The name contains a space, so the path must come back whole, with only the quotes removed.
    station->Script(23817, {Station::Reply(0, "\"/SD/Scans/Scan 7.sdb\"")});
    for (const auto& c : cases) {
        station->Script(23816, c.polls);
        station->ClearRequests();
        QString path;
        EXPECT_EQ(driver->PerformDeviceScan(path), c.result);
        EXPECT_EQ(Rpcs(station->Requests()), c.rpcs);
        if (c.result) {
            EXPECT_EQ(path, QStringLiteral("/SD/Scans/Scan 7.sdb"));
        }
        // The suspension of the hook has to be balanced on the failing ways out as well as on
        // success.
        EXPECT_EQ(driver->link.hookSuspended, 0);
    }
}

TEST_P(TotalStationDeviceScanTest, TheOperatorsStopEndsTheScanAndStopsTheStation) {
    Start();
    // Progress stays at 10 %, so the scan cannot finish by itself and only the stop can end it.
    station->Script(23816, {Station::Reply(0, "10.0")});
    // A zero timer fires only once events are processed, so the stop arrives while
    // PerformDeviceScan is already running. The test depends on the polling loop letting events
    // through.
    QTimer::singleShot(0, [this] { driver->Stop(2); });
    QString path;
    EXPECT_FALSE(driver->PerformDeviceScan(path));
    EXPECT_EQ(Rpcs(station->Requests()).last(), 23812);
    EXPECT_EQ(station->RequestCount(23827), 0);
}

// Return code 2 has a text of its own, whereas 7 falls back to the general one. In both cases the
// scan fails and the box is captioned StartScan.
TEST_P(TotalStationDeviceScanTest, ARefusedStartShowsWhy) {
    Start();
    const struct {
        int returnCode;
        const char* text;
    } cases[] = {{2, "Doesn't start. Points in wrong order."}, {7, "Unknown error"}};
    for (const auto& c : cases) {
        station->Script(23809, {Station::Reply(c.returnCode)});
        boxes.Plan(IDOK);
        QString path;
        EXPECT_FALSE(driver->PerformDeviceScan(path));
        ASSERT_FALSE(boxes.Boxes().isEmpty());
        EXPECT_EQ(boxes.Boxes().last().caption, QStringLiteral("StartScan"));
        EXPECT_EQ(boxes.Boxes().last().text, QString::fromLatin1(c.text));
    }
}

TEST_P(TotalStationDeviceScanTest, AFileArrivesByteForByteInTheLinksBlocks) {
    Start();
    QByteArray bytes;
    // Two full blocks and 17 bytes need three requests. Since 7 and 256 share no factor, the
    // pattern runs through all 256 byte values, including zero and line ends, which a text
    // conversion would damage.
    for (int i = 0; i < 2 * BlockSize() + 17; ++i)
        bytes.append(char((i * 7 + 3) % 256));
    Serve(bytes);
    const QTemporaryDir folder;
    QString diagnostic;
    ASSERT_TRUE(Transfer(QStringLiteral("scan.sdb"), folder, diagnostic));
    QFile file(folder.filePath(QStringLiteral("scan.sdb")));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), bytes);
    // An abort goes out before the set-up and again after the last block, even though the transfer
    // succeeded. Blocks are numbered from 1.
    EXPECT_EQ(
        station->Requests(),
        Lines({GeoCom::AbortDownload(),
               GeoCom::SetUpDownload(SetUpRpc(), 0, 175, QStringLiteral("scan.sdb"), BlockSize()),
               GeoCom::DownloadBlock(BlockRpc(), 1), GeoCom::DownloadBlock(BlockRpc(), 2),
               GeoCom::DownloadBlock(BlockRpc(), 3), GeoCom::AbortDownload()}));
    // The blocks' own diagnostic, empty when every block arrived.
    EXPECT_TRUE(diagnostic.isEmpty());
}

// The first block is good and the second is bad in turn by an extra field, an odd number of
// digits, a digit that is not hexadecimal, and a return code. Only the last reports a code; the
// others are called invalid.
TEST_P(TotalStationDeviceScanTest, AnInvalidBlockCancelsTheTransfer) {
    Start();
    const struct {
        Station::Answer block;
        const char* diagnostic;
    } cases[] = {
        {Station::Reply(0, "0A,0B"), "Cmd: %d Block: 2 (Invalid)"},
        {Station::Reply(0, "0A0"), "Cmd: %d Block: 2 (Invalid)"},
        {Station::Reply(0, "0G"), "Cmd: %d Block: 2 (Invalid)"},
        {Station::Reply(4), "Cmd: %d Block: 2 Code: 4"},
    };
    for (const auto& c : cases) {
        station->Script(BlockRpc(), {Station::Reply(0, "0A0B"), c.block});
        const QTemporaryDir folder;
        QFile file(folder.filePath(QStringLiteral("f")));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        QString diagnostic;
        EXPECT_FALSE(driver->DownloadBlocks(3, false, Large(), &file, diagnostic));
        // Closing writes out what is buffered, so that reading the file back shows what was
        // stored.
        file.close();
        EXPECT_EQ(diagnostic, QString::asprintf(c.diagnostic, BlockRpc()));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // The good block stays in the file: cancelling does not undo what was written. Of the
        // three blocks asked for, the third is not requested.
        EXPECT_EQ(file.readAll(), QByteArray("\x0A\x0B"));
        EXPECT_EQ(station->RequestCount(BlockRpc()), 2);
        // Cleared so that the next case counts its two requests from zero.
        station->ClearRequests();
    }
}

TEST_P(TotalStationDeviceScanTest, NoBlocksWriteNothingAndABlankCountFailsTheSetUp) {
    Start();
    const QTemporaryDir folder;
    QFile file(folder.filePath(QStringLiteral("f")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    QString diagnostic;
    // Zero blocks is a success without any request, while a missing file is refused before
    // anything is sent.
    EXPECT_TRUE(driver->DownloadBlocks(0, false, Large(), &file, diagnostic));
    EXPECT_EQ(file.size(), 0);
    EXPECT_FALSE(driver->DownloadBlocks(1, false, Large(), nullptr, diagnostic));
    EXPECT_EQ(station->Requests(), QList<QByteArray>());

    station->Script(SetUpRpc(), {Station::Reply(0, " ")});
    // Starts at a value other than zero, to show that the failed set-up resets it.
    int blocks = 7;
    EXPECT_FALSE(driver->SetupDownload(4, 171, QStringLiteral("a"), Large(), blocks, diagnostic));
    EXPECT_EQ(blocks, 0);
    // The code reads 0 because the station did accept the request; it is the blank count that
    // makes the set-up fail.
    EXPECT_EQ(diagnostic, QString::asprintf("Cmd: %d Dev: 4 File: 171 \"a\" Block: %d Code: 0",
                                            SetUpRpc(), BlockSize()));
}

TEST_P(TotalStationDeviceScanTest, AStationNameThatIsNoPlainFileNameIsRefused) {
    Start();
    // Data is ready to be served, so a name that slipped through would produce a file and
    // requests, both of which are checked below.
    Serve("data");
    const QTemporaryDir folder;
    for (const char* name : {"../x.sdb", "/tmp/x", "a\\b", "..", ""}) {
        QString diagnostic;
        EXPECT_FALSE(Transfer(QString::fromLatin1(name), folder, diagnostic)) << name;
        EXPECT_EQ(diagnostic, QString::asprintf("Refused file name: \"%s\"", name));
    }
    EXPECT_EQ(station->Requests(), QList<QByteArray>());
    EXPECT_TRUE(QDir(folder.path()).isEmpty());
}

// Follows a scan from the rate check through download, conversion and hand-over to the deletion on
// the station. Memory type 2 appears as device 4 in the file requests, and only the last part of
// the scan's path is used as file name.
TEST_P(TotalStationDeviceScanTest, AScanIsFetchedConvertedAndHandedToTheHostLeavingNoFile) {
    Start();
    // A maximum of 30 admits rate code 8, which a maximum of 16 would refuse.
    station->Script(5140, {Station::Reply(0, "30")});
    ScriptFinishedScan("/SD/Scans/Scan1.sdb");
    Serve(PtsFile(3, 3));
    station->Script(23309, {Station::Reply(0, "2")});
    callback.calls.clear();
    DeviceScanParams params;
    params.memoryType = 2;
    params.scanRate = 8;
    EXPECT_TRUE(driver->MeasureScanArea(params));

    ASSERT_EQ(callback.clouds.size(), 1);
    const VXIPScanStripeCloudE57& cloud = callback.clouds[0];
    ASSERT_EQ(cloud.GetTotalPointCount(), 3u);
    const auto& points = cloud.stripes[0].points;
    // Turned by -90 degrees about z: (x, y) becomes (y, -x).
    EXPECT_NEAR(points[2].x, 4.0, 1e-9);
    EXPECT_NEAR(points[2].y, -2.0, 1e-9);
    EXPECT_NEAR(points[2].z, 3.0, 1e-9);
    EXPECT_EQ(points[0].red, 0);
    EXPECT_EQ(points[1].green, 128);
    EXPECT_EQ(points[2].blue, 255);
    // Keeps only the scanner hand-over calls, with their second argument, so their order can be
    // compared without the other callbacks. A missing argument would give an empty string.
    QStringList handOvers;
    for (const RecordingCallBack::Call& call : callback.calls)
        if (call.name.startsWith(QStringLiteral("On")) &&
            call.name.contains(QStringLiteral("Scanner")))
            handOvers.append(call.name + QLatin1Char(' ') + call.args.value(1));
    EXPECT_EQ(handOvers, QStringList({QStringLiteral("OnLineScannerMeasurementE57ForVX false"),
                                      QStringLiteral("OnScannerMeasurementForVX true"),
                                      QStringLiteral("OnScannerMeasurementForVX false")}));
    EXPECT_TRUE(station->Requests().contains(
        GeoCom::SetUpDownload(SetUpRpc(), 4, 175, QStringLiteral("Scan1.sdb"), BlockSize())
            .toLatin1()));
    // The trailing asterisk also covers files on the station whose names merely begin with the
    // scan's name.
    EXPECT_TRUE(station->Requests().contains(
        GeoCom::DeleteFiles(4, 175, QStringLiteral("Scan1.sdb*")).toLatin1()));
    EXPECT_EQ(LeftInTemporary(), QStringList());
    EXPECT_EQ(driver->link.hookSuspended, 0);
}

// One point short of the announced count is enough to withhold the whole cloud, and so is an empty
// one. Content that is not points fails earlier, with the conversion message.
TEST_P(TotalStationDeviceScanTest, ACloudThatDoesNotReadWholeFailsTheScan) {
    Start();
    const struct {
        QByteArray file;
        const char* box;
    } cases[] = {
        {PtsFile(999, 1000), "Failed to send points file to VX: %s/Scan1.pts"},
        {PtsFile(0, 0), "Failed to send points file to VX: %s/Scan1.pts"},
        {QByteArray("\x01\x02not points"), "Failed to convert Ruvav SDB to Points: Scan1.sdb"},
    };
    for (const auto& c : cases) {
        Serve(c.file);
        callback.calls.clear();
        callback.clouds.clear();
        boxes.Plan(IDOK);
        EXPECT_FALSE(driver->DownloadScanToHost(0, QStringLiteral("/SD/Scans/Scan1.sdb")));
        EXPECT_TRUE(callback.clouds.isEmpty());
        ASSERT_FALSE(boxes.Boxes().isEmpty());
        // Only the text before the first colon is compared, because the path after it lies in a
        // temporary directory whose name changes with each run.
        EXPECT_TRUE(boxes.Boxes().last().text.startsWith(
            QString::fromLatin1(c.box).section(QLatin1Char(':'), 0, 0)))
            << qPrintable(boxes.Boxes().last().text);
        // The host is still told that the measurement ended, exactly once and with false, so it is
        // not left waiting for a cloud.
        ASSERT_EQ(callback.Count("OnScannerMeasurementForVX"), 1);
        EXPECT_EQ(callback.CallsOf("OnScannerMeasurementForVX")[0].args[1],
                  QStringLiteral("false"));
        EXPECT_EQ(LeftInTemporary(), QStringList());
    }
}

TEST_P(TotalStationDeviceScanTest, AFailedTransferOffersARetryOutsideToolBarMode) {
    Start();
    station->Script(SetUpRpc(), {Station::Reply(3)});
    // Yes to the first question causes a second attempt and No to the next ends it, hence two
    // set-up requests and two boxes.
    boxes.Plan(IDYES);
    boxes.Plan(IDNO);
    EXPECT_FALSE(driver->DownloadScanToHost(0, QStringLiteral("/SD/a.sdb")));
    EXPECT_EQ(station->RequestCount(SetUpRpc()), 2);
    ASSERT_EQ(boxes.Boxes().size(), 2);
    EXPECT_EQ(boxes.Boxes()[0].text,
              QString::asprintf("Failed to transfer file from device: /SD/a.sdb\nAttempt transfer "
                                "again?\nCmd: %d Dev: 0 File: 175 \"a.sdb\" Block: %d Code: 3",
                                SetUpRpc(), BlockSize()));
    EXPECT_EQ(boxes.Boxes()[0].buttons, UINT(MB_YESNO));

    station->ClearRequests();
    // In tool bar mode there is a single attempt and no question, so the number of boxes stays at
    // two.
    Units::toolBarModeOn = true;
    EXPECT_FALSE(driver->DownloadScanToHost(0, QStringLiteral("/SD/a.sdb")));
    // The flag is shared by the whole process and must be put back for the tests that follow.
    Units::toolBarModeOn = false;
    EXPECT_EQ(station->RequestCount(SetUpRpc()), 1);
    EXPECT_EQ(boxes.Boxes().size(), 2);
}

// Each of the four perimeters is defined by its own 23808. The first is refused, so three remain,
// with 3 times 3 corners sent and three clouds handed over. One failure neither stops the rest nor
// makes the result false.
TEST_P(TotalStationDeviceScanTest, TwoRegionsOfTwoPerimetersScanInOrderPastAFailure) {
    Start();
    VectorArray corners;
    corners.Add(Vector(100.0, 0.0, 0.0));
    corners.Add(Vector(100.0, 10.0, 0.0));
    corners.Add(Vector(100.0, 10.0, 10.0));
    for (int r = 0; r < 2; ++r) {
        ASSERT_TRUE(driver->scanRegions.AddPerimeterFromSelectedPts(corners, Transform()));
        // The region already has a perimeter from the selected points; this adds the second.
        driver->scanRegions.GetRegion(r).AddPerimeter().points = corners;
    }
    station->Script(5140, {Station::Reply(0, "30")});
    station->Script(23808, {Station::Reply(1), Station::Reply(0)});
    ScriptFinishedScan("/SD/Scan.sdb");
    // One block is scripted but three scans download it, so the test relies on a script's last
    // answer being given again.
    Serve(PtsFile(2, 2));
    EXPECT_TRUE(driver->MeasureScanArea(DeviceScanParams()));
    EXPECT_EQ(station->RequestCount(23808), 4);
    EXPECT_EQ(station->RequestCount(23810), 9);
    EXPECT_EQ(station->RequestCount(23809), 3);
    EXPECT_EQ(callback.clouds.size(), 3);
    // The first point, 100 inches along x: azimuth 0, zenith 90, metres.
    EXPECT_TRUE(
        station->Requests().contains(GeoCom::ScanPerimeterPoint(0.0, M_PI / 2.0, 2.54).toLatin1()));
    QList<int> sequence;
    for (int rpc : Rpcs(station->Requests()))
        if (rpc == 23808 || rpc == 23809 || rpc == 23309)
            sequence.append(rpc);
    // The refused perimeter is followed directly by the next definition. Each of the others is
    // completed, 23809 and then 23309, before the next one is defined.
    EXPECT_EQ(sequence,
              QList<int>({23808, 23808, 23809, 23309, 23808, 23809, 23309, 23808, 23809, 23309}));
}

// The camera decides both the image mode and the file type: camera 0 uses 4 and 171, camera 1 uses
// 3 and 173. The clean-up on the station uses type 171 for either.
TEST_P(TotalStationDeviceScanTest, APhotoIsTakenFetchedAndLoaded) {
    Start();
    QImage made(8, 6, QImage::Format_RGB32);
    made.fill(Qt::red);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    ASSERT_TRUE(buffer.open(QIODevice::WriteOnly));
    ASSERT_TRUE(made.save(&buffer, "JPG"));
    const struct {
        int camera;
        int imageMode;
        int fileType;
    } cases[] = {{0, 4, 171}, {1, 3, 173}};
    for (const auto& c : cases) {
        Serve(jpeg);
        station->ClearRequests();
        QImage photo;
        EXPECT_TRUE(driver->TakePhoto(c.camera, photo));
        // JPEG is lossy, so the size is compared and not the pixels.
        EXPECT_EQ(photo.size(), QSize(8, 6));
        const QList<QByteArray> requests = station->Requests();
        EXPECT_TRUE(requests.contains(GeoCom::PhotoWindow(c.camera, c.imageMode, 0, 0).toLatin1()));
        EXPECT_TRUE(requests.contains(GeoCom::SetUpDownload(SetUpRpc(), 4, c.fileType,
                                                            QStringLiteral("UlvoPhoto00001.jpg"),
                                                            BlockSize())
                                          .toLatin1()));
        EXPECT_TRUE(requests.contains(
            GeoCom::DeleteFiles(4, 171, QStringLiteral("UlvoPhoto*")).toLatin1()));
        EXPECT_EQ(LeftInTemporary(), QStringList());
    }

    // With the set-up refused, the photo fails and the box names the file by its prefix, without
    // number or extension.
    station->Script(SetUpRpc(), {Station::Reply(3)});
    boxes.Plan(IDOK);
    QImage photo;
    EXPECT_FALSE(driver->TakePhoto(0, photo));
    ASSERT_FALSE(boxes.Boxes().isEmpty());
    EXPECT_TRUE(boxes.Boxes().last().text.startsWith(
        QStringLiteral("Failed to transfer file from device: UlvoPhoto\nCmd: ")));
}

INSTANTIATE_TEST_SUITE_P(Links, TotalStationDeviceScanTest,
                         ::testing::Values(Station::Link::Tcp, Station::Link::Pty),
                         [](const auto& info) {
                             // The name becomes part of the test's name, where GoogleTest accepts
                             // only letters, digits and underscores.
                             return info.param == Station::Link::Tcp ? std::string("Tcp")
                                                                     : std::string("Pty");
                         });
