// The emScon error texts and error packets: the texts of known, unknown and
// warm-up codes, the descriptions with and without a box, and what each
// error code of the server does.
#include "esmeasurefixture.h"
#include "framework/ui/messagebox.h"
#include "support/trackererrortable.h"

#include <QtEndian>

using namespace EsCodec;

namespace {

// The tab-separated fields are code, recovery flag, title, description and action. Flag 1 on code
// 731 gives "Will Auto-Recover" in the report, flag 0 on code 40 gives "Will NOT Auto-Recover".
// The row of 40 has no action field, which tests how an absent action is shown.
constexpr const char* kTable = "731\t1\tDistance error\tThe distance was lost.\tResetting ADM.\n"
                               "40\t0\tShort\tOnly a body\n"
                               "10018\t0\tWarm\tWarmed up.\n";

QByteArray ErrorPacketBytes(qint32 code) {
    return EsWire::Packet(1, EsWire().Int(0).Int(code).Data());
}

// The offset counts from the start of the packet, header included, and the packet must hold at
// least offset + 4 bytes. In a settings packet the first setting stands at 12 and each takes four
// bytes, so the setting with index 8 is read at 12 + 4 * 8 = 44.
qint32 IntAt(const QByteArray& packet, int offset) {
    return qFromLittleEndian<qint32>(packet.constData() + offset);
}

} // namespace

template <typename Driver> class EsErrorTest : public EsMeasureTest<Driver> {
protected:
    void SetUp() override {
        EsMeasureTest<Driver>::SetUp();
        // Taken after the base has set up, so that a box shown during start-up is not counted as
        // the answer to an error code.
        m_boxesBefore = this->boxes.Boxes().size();
    }
    // The boxes shown since the driver started.
    QList<MessageBoxRecord> NewBoxes() const { return this->boxes.Boxes().mid(m_boxesBefore); }
    // Hands the packet straight to the driver's dispatcher instead of sending it through the fake
    // server, so a test can check flags and boxes as soon as this returns.
    void Receive(qint32 code) {
        const QByteArray packet = ErrorPacketBytes(code);
        ASSERT_TRUE(this->driver->DispatchEsPacket(packet.constData(), int(packet.size())));
    }
    QStringList Reports() const { return this->ArgsOf("OnReportDataAvailable"); }

    // Being a member, the table is in place before SetUp runs and lasts until after TearDown, so
    // the driver can look up these rows throughout its life.
    TrackerErrorTable table{kTable};

private:
    qsizetype m_boxesBefore = 0;
};

TYPED_TEST_SUITE(EsErrorTest, EsDrivers);

TYPED_TEST(EsErrorTest, TheTextOfAKnownAndAnUnknownCode) {
    auto& d = *this->driver;
    // The text joins title and action with a line break and leaves the description out; the
    // description reaches the callback's report instead. Code 40 has no action, so its text is the
    // bare title without a trailing break.
    EXPECT_EQ(d.FormatTPIErrorText(731), QStringLiteral("Distance error\r\nResetting ADM."));
    EXPECT_EQ(this->Reports(), QStringList({QStringLiteral("Distance error|The distance was "
                                                           "lost.|Resetting ADM.|Will "
                                                           "Auto-Recover")}));
    EXPECT_EQ(d.FormatTPIErrorText(40), QStringLiteral("Short"));
    // The absent action stays as an empty field between the two bars, which keeps the recovery
    // text in fourth place.
    EXPECT_EQ(this->Reports().value(1), QStringLiteral("Short|Only a body||Will NOT Auto-Recover"));
    // The two reports above must go, or the check that an unknown code reports nothing would find
    // them.
    this->callback.calls.clear();
    EXPECT_TRUE(d.FormatTPIErrorText(12345).isEmpty());
    EXPECT_TRUE(this->Reports().isEmpty());
    EXPECT_TRUE(this->NewBoxes().isEmpty());
}

TYPED_TEST(EsErrorTest, TheWarmUpCodeAsksToReInitialize) {
    auto& d = *this->driver;
    // The planned answer decides the outcome: IDNO leaves the tracker alone, IDYES sends one
    // initialize command. In both cases the returned text records the operator's choice and
    // replaces the title "Warm" from the table.
    this->boxes.Plan(IDNO);
    EXPECT_EQ(d.FormatTPIErrorText(10018),
              QStringLiteral("The system just warmed up completely, A system initialization was "
                             "recommended, and user elected NOT to re-initialize."));
    ASSERT_EQ(this->NewBoxes().size(), 1);
    EXPECT_EQ(this->NewBoxes()[0].caption, QStringLiteral("Tracker Warmed UP"));
    EXPECT_EQ(this->NewBoxes()[0].buttons, UINT(MB_YESNO));
    EXPECT_EQ(this->server.CountOf(cmdInitialize), 0);
    // Index 1, because the operator's choice is the second report of the call; another one comes
    // before it.
    EXPECT_EQ(this->Reports().value(1),
              QStringLiteral("System Warmed Up|The system just warmed up completely, A system "
                             "initialization was recommended, and user elected NOT to "
                             "re-initialize."));

    this->boxes.Plan(IDYES);
    EXPECT_EQ(d.FormatTPIErrorText(10018),
              QStringLiteral("The system just warmed up completely, A system initialization was "
                             "recommended, and user elected to re-initialize."));
    EXPECT_EQ(this->server.CountOf(cmdInitialize), 1);
}

TYPED_TEST(EsErrorTest, TheWarmUpCodeAsksAlsoAsAFailedCommandsStatus) {
    this->boxes.Plan(IDNO);
    // The server does answer the command, but with 10018 as its status. The failed command must
    // lead to the same question as a direct call for the text.
    this->server.Script(cmdGetFace, FakeEmsconServer::Reply{true, 10018, {}, {}});
    this->driver->EsGetFace();
    ASSERT_EQ(this->NewBoxes().size(), 1);
    EXPECT_EQ(this->NewBoxes()[0].caption, QStringLiteral("Tracker Warmed UP"));
}

TYPED_TEST(EsErrorTest, TheDescriptionIsReportedAndShown) {
    auto& d = *this->driver;
    d.ShowTPIErrorDescription(731, QStringLiteral("Heading"), false);
    d.ShowTPIErrorDescription(731, QStringLiteral("Quiet"), true);
    // Mode 2 suppresses the box of ShowTPIErrorDescription while the report still goes out. It
    // stays set for the calls below, so the box for code 40 also shows that
    // ShowTPIErrorDescriptionBox ignores this mode.
    this->callback.userInteractionMode = 2;
    d.ShowTPIErrorDescription(731, QStringLiteral("Remote"), false);
    d.ShowTPIErrorDescriptionBox(40, QStringLiteral("Boxed"));
    d.ShowTPIErrorDescription(12345, QStringLiteral("Unknown"), false);
    // Five calls give four reports, since the unknown code 12345 makes none. The heading comes
    // first here and no recovery text follows; an absent action drops its field altogether, as
    // "Boxed|Short|Only a body" shows.
    EXPECT_EQ(this->Reports(),
              QStringList({QStringLiteral("Heading|Distance error|The distance was "
                                          "lost.|Resetting ADM."),
                           QStringLiteral("Quiet|Distance error|The distance was "
                                          "lost.|Resetting ADM."),
                           QStringLiteral("Remote|Distance error|The distance was "
                                          "lost.|Resetting ADM."),
                           QStringLiteral("Boxed|Short|Only a body")}));
    const QList<MessageBoxRecord> boxes = this->NewBoxes();
    ASSERT_EQ(boxes.size(), 2) << "only the loud one and the box form";
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Distance error"));
    EXPECT_EQ(boxes[0].text, QStringLiteral("The distance was lost.\r\nResetting ADM."));
    EXPECT_EQ(boxes[0].icon, UINT(MB_ICONERROR));
    EXPECT_EQ(boxes[1].caption, QStringLiteral("Short"));
}

TYPED_TEST(EsErrorTest, DistanceLostShowsItsTextAndKeepsTheBeamOnTheReflector) {
    auto& d = *this->driver;
    this->Receive(731);
    EXPECT_TRUE(d.GetTkrStatus().onRetro);
    EXPECT_FALSE(d.GetTkrStatus().validDistance);
    EXPECT_EQ(this->ArgsOf("SetStatusText"),
              QStringList({QStringLiteral("Distance error\r\nResetting ADM.")}));
    EXPECT_TRUE(this->NewBoxes().isEmpty()) << "a running process showed the text";

    // With no process to show it the text comes in a box.
    this->callback.statusTextShown = false;
    this->boxes.Plan(IDOK);
    this->Receive(731);
    const QList<MessageBoxRecord> boxes = this->NewBoxes();
    ASSERT_EQ(boxes.size(), 1);
    // This caption is the driver's own, with a capital E, and not the title "Distance error" from
    // the table.
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Distance Error"));
    EXPECT_EQ(boxes[0].text,
              QStringLiteral("Trying to reset ADM...\nDistance error\r\nResetting ADM."));
    EXPECT_EQ(boxes[0].icon, UINT(MB_ICONEXCLAMATION));
}

TYPED_TEST(EsErrorTest, BeamErrorsSetTheBeamFlags) {
    auto& d = *this->driver;
    for (const qint32 code : {701, 702, 703, 704}) {
        // Both flags are raised again for each code, since the code before has cleared at least
        // one of them. After 702 the beam still counts as on the reflector; 701, 703 and 704 clear
        // that too, and the distance becomes invalid in all four cases.
        d.GetTkrStatus().onRetro = true;
        d.GetTkrStatus().validDistance = true;
        this->Receive(code);
        EXPECT_EQ(d.GetTkrStatus().onRetro, code == 702) << code;
        EXPECT_FALSE(d.GetTkrStatus().validDistance) << code;
    }
}

TYPED_TEST(EsErrorTest, NoTrackerProcessorEndsTheProgram) {
    this->boxes.Plan(IDOK);
    this->Receive(26);
    ASSERT_EQ(this->NewBoxes().size(), 1);
    EXPECT_EQ(this->NewBoxes()[0].text,
              QStringLiteral("ES says 'No TP found'.  You may need to reboot the EmSys computer."));
    // The quit message outlasts the driver, which is why the fixture resets it both before and
    // after each test.
    EXPECT_TRUE(QuitMessagePosted());
}

TYPED_TEST(EsErrorTest, MissingDevicesAreSwitchedOff) {
    auto& d = *this->driver;
    d.systemSettings.weatherMonitor = 2;
    d.systemSettings.cameraEnabled = 1;
    d.systemSettings.nivelEnabled = 1;
    d.weatherMonitorOn = true;
    d.weatherSource = TrackerLowLevel::weatherInternal;
    this->boxes.Plan(IDOK);
    this->Receive(27);
    EXPECT_FALSE(d.weatherMonitorOn);
    EXPECT_EQ(d.weatherSource, int(TrackerLowLevel::weatherExternalLost));
    ASSERT_EQ(this->NewBoxes().size(), 1);
    EXPECT_EQ(this->NewBoxes()[0].caption, QStringLiteral("Weather Station"));
    QByteArray settings = this->Sent(cmdSetSystemSettings).value(0);
    EXPECT_EQ(IntAt(settings, 12), 0) << "weather monitor off";
    // The settings travel as one block, so switching one device off also sends the others again.
    // The camera's 1 must survive while the weather monitor goes from 2 to 0.
    EXPECT_EQ(IntAt(settings, 44), 1) << "camera as stored";

    // Cleared before each code so that value(0) below is the settings packet of this code and not
    // of an earlier one.
    this->server.received.clear();
    this->Receive(29);
    settings = this->Sent(cmdSetSystemSettings).value(0);
    EXPECT_EQ(IntAt(settings, 44), 0) << "camera off";

    this->server.received.clear();
    d.admReady = true;
    this->Receive(30);
    EXPECT_FALSE(d.admReady);
    EXPECT_TRUE(d.abortFlag) << "stopped";

    this->server.received.clear();
    // Code 30 has just raised the flag; without this reset the check below would pass even if code
    // 31 did not stop anything.
    d.abortFlag = false;
    this->Receive(31);
    EXPECT_TRUE(d.abortFlag) << "stopped";
    settings = this->Sent(cmdSetSystemSettings).value(0);
    EXPECT_EQ(IntAt(settings, 40), 0) << "Nivel off";
}

TYPED_TEST(EsErrorTest, TheInitializationWarningOfTheSmallTrackers) {
    auto& d = *this->driver;
    for (const int retry : {0, 1}) {
        this->tracker.parameters[5020] = retry;
        // Scripted again in each pass so that the server answers parameter 5020 with the new
        // value.
        ScriptTracker(this->server, this->tracker);
        this->server.received.clear();
        this->callback.calls.clear();
        if (retry == 1)
            this->boxes.Plan(IDOK);
        this->Receive(113318);
        if (d.IsAT9xx()) {
            EXPECT_TRUE(this->server.received.isEmpty());
            EXPECT_TRUE(this->NewBoxes().isEmpty());
            continue;
        }
        EXPECT_EQ(this->SentFrom(), QStringList({"121.5020"}));
        if (retry == 0) {
            EXPECT_TRUE(this->Reports().isEmpty());
            EXPECT_TRUE(this->NewBoxes().isEmpty());
        } else {
            EXPECT_EQ(this->Reports(), QStringList({QStringLiteral("Initialization Warning|")}));
            // The count runs over the whole test. It is 1 here because the pass with retry 0 comes
            // first and shows no box.
            ASSERT_EQ(this->NewBoxes().size(), 1);
            EXPECT_EQ(this->NewBoxes()[0].caption, QStringLiteral("Initialization Warning"));
        }
    }
}
