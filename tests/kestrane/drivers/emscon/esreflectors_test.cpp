// The tracker's reflectors, probes and tip adapters in each driver's
// library, the active reflector set on the tracker, and the answers that
// switch it when the operator changes a probe or tip.
#include "esdriverfixture.h"
#include "kestrane/base/reflector.h"
#include "kestrane/core/reflectorwrapper.h"

using namespace EsCodec;

namespace {

using Reply = FakeEmsconServer::Reply;

// An accepted answer, status 0, with this payload; the packets in `after` follow it, for a status
// change that the command sets off.
Reply AnswerWith(const QByteArray& payload, QList<QByteArray> after = {}) {
    return Reply{true, 0, payload, std::move(after)};
}

qint32 IntAt(const QByteArray& packet, int offset) {
    return qFromLittleEndian<qint32>(packet.constData() + offset);
}

// Every entry text of the definition's history, one a line.
QString LogText(const Reflector& r) {
    QStringList texts;
    for (const auto& entry : r.log.Entries())
        texts << entry.text;
    return texts.join(QLatin1Char('\n'));
}

// A definition the tracker knows: a 6D probe or tip when `is6D`.
Reflector Definition(const QString& name, qint32 mfcrId, bool is6D) {
    // The fields not set here keep their defaults. isMfcr is true, so a test that needs an entry
    // of the user's must clear it.
    Reflector r;
    r.name = name;
    r.mfcrId = mfcrId;
    r.is6D = is6D;
    r.isMfcr = true;
    return r;
}

} // namespace

// Runs each test on a started tracker with its start-up traffic and callbacks cleared, so counts
// begin at zero. The library already holds the start-up entries and the active CCR 1.5in, which
// later cases rely on.
template <typename Driver> class EsReflectorTest : public EsDriverTest<Driver> {
protected:
    void SetUp() override {
        EsDriverTest<Driver>::SetUp();
        // A failed start ends SetUp with a fatal failure, and GoogleTest then skips the test's
        // body.
        ASSERT_TRUE(this->Start());
        this->server.received.clear();
        this->callback.calls.clear();
    }

    ReflectorWrapper& Library() { return *this->driver->GetCurrentReflectors(); }

    QStringList Names() {
        QStringList names;
        for (int i = 0; i < Library().GetCount(); ++i)
            names << Library().GetAt(i)->name;
        return names;
    }

    // The commands sent from the index on, with the arguments that matter
    // here: 24 with its mode, 40 and 137 with their id, 96 with its
    // source, 120 with its parameter and value.
    QStringList Sent(qsizetype first = 0) const {
        // The argument at offset 12 is joined with a colon, so mode 6 reads 24:6, and parameter 52
        // set to 1 reads 120:52=1. Packets of the listed commands need at least 16 bytes, those of
        // 120 at least 20.
        QStringList sent;
        for (qsizetype i = first; i < this->server.received.size(); ++i) {
            const auto& r = this->server.received[i];
            switch (r.commandId) {
            case 24:
            case 40:
            case 96:
            case 137:
                sent << QStringLiteral("%1:%2").arg(r.commandId).arg(IntAt(r.bytes, 12));
                break;
            case 120:
                sent << QStringLiteral("120:%1=%2").arg(IntAt(r.bytes, 12)).arg(IntAt(r.bytes, 16));
                break;
            default:
                sent << QString::number(r.commandId);
                break;
            }
        }
        return sent;
    }

    // Adds the definition without telling the tracker.
    void Add(Reflector r) { Library().AddReflector(r); }

    bool IsAT402() const { return Driver::kProfile.model == EsModel::at402; }
    // The drivers that read the probe list.
    bool ReadsProbes() const { return this->IsAT9xx() || this->IsAT401(); }
    int Beeps(int kind) const { return int(this->ArgsOf("BeepUser").count(QString::number(kind))); }
};

TYPED_TEST_SUITE(EsReflectorTest, EsDrivers);

TYPED_TEST(EsReflectorTest, StartUpLoadsTheTrackersListsAndMakesTheDefaultActive) {
    // The order matters: reflectors first, then a tip adapter where there is one, and the
    // placeholder last.
    QStringList expected = {QStringLiteral("CCR 1.5in"), QStringLiteral("RRR 0.5in")};
    if (!this->ReadsProbes())
        expected << QStringLiteral("T_R1.500_L50.000");
    expected << QStringLiteral("Active Reflector");
    EXPECT_EQ(this->Names(), expected);
    EXPECT_EQ(this->Library().GetActiveReflectorName(), QStringLiteral("CCR 1.5in"));
    EXPECT_EQ(this->driver->trackerReflectorName, QStringLiteral("CCR 1.5in"));

    Reflector placeholder;
    ASSERT_TRUE(this->Library().GetReflector(QStringLiteral("Active Reflector"), placeholder));
    EXPECT_FALSE(placeholder.IsMfcrDef());
    // The placeholder stands for no reflector of the tracker: it has the id -1 and no radius, and
    // doesn't count as the tracker's own.
    EXPECT_DOUBLE_EQ(placeholder.distanceOffset, 0.012125);
    EXPECT_DOUBLE_EQ(placeholder.radius, 0.0);
    EXPECT_EQ(placeholder.mfcrId, -1);
    EXPECT_EQ(placeholder.reflectorType, 9);

    Reflector ccr;
    ASSERT_TRUE(this->Library().GetReflector(QStringLiteral("CCR 1.5in"), ccr));
    EXPECT_TRUE(ccr.IsMfcrDef());
    EXPECT_EQ(ccr.mfcrId, 1);
    EXPECT_DOUBLE_EQ(ccr.radius, 0.01905);
    EXPECT_TRUE(LogText(ccr).contains(QStringLiteral("(ES_C_GetReflectors)")));
}

TYPED_TEST(EsReflectorTest, ReloadReplacesTheTrackersEntriesKeepsTheUsersAndReportsTheRemoved) {
    auto& d = *this->driver;
    Reflector user = Definition(QStringLiteral("My sphere"), 77, false);
    // isMfcr decides an entry's fate in a reload: the tracker's own are replaced by the new list,
    // while the user's, with false, stay.
    user.isMfcr = false;
    this->Add(user);
    ASSERT_TRUE(this->Library().SetActiveReflectorByName(QStringLiteral("RRR 0.5in")));
    EXPECT_EQ(d.trackerReflectorName, QStringLiteral("RRR 0.5in"));

    // The tracker no longer lists the active reflector; a reflector of
    // type 9 is stored as type 3.
    this->server.Script(42, ReflectorList({{QStringLiteral("CCR 1.5in"), 1, 1, 0.01905},
                                           {QStringLiteral("BRR 1.5in"), 3, 9, 0.01905}}));
    this->server.received.clear();
    EXPECT_TRUE(d.ReloadMfcrReflectorsAndProbes(true));

    // The id 1 goes out from each driver because the active RRR 0.5in is gone and the default CCR
    // 1.5in takes its place; the AT9xx sends the mode (24:1) before it. The drivers that read the
    // probe list (103) don't go on to the tips (105) here.
    QStringList sent;
    if (this->IsAT9xx())
        sent = {"42", "103", "24:1", "40:1"};
    else if (this->IsAT401())
        sent = {"42", "103", "40:1"};
    else
        sent = {"42", "105", "106", "40:1"};
    EXPECT_EQ(this->Sent(), sent);

    EXPECT_EQ(this->ArgsOf("OnMfcrRetrosReloaded"), QStringList({QStringLiteral("RRR 0.5in")}));
    EXPECT_EQ(this->Library().GetActiveReflectorName(), QStringLiteral("CCR 1.5in"));
    EXPECT_TRUE(this->Names().contains(QStringLiteral("My sphere")));
    EXPECT_FALSE(this->Names().contains(QStringLiteral("RRR 0.5in")));
    EXPECT_EQ(this->Names().count(QStringLiteral("Active Reflector")), 1);
    Reflector brr;
    ASSERT_TRUE(this->Library().GetReflector(QStringLiteral("BRR 1.5in"), brr));
    EXPECT_EQ(brr.reflectorType, 3);

    // A second reload keeps the one placeholder and the active user entry.
    this->Add(Definition(QStringLiteral("Only mine"), 5, false));
    // The new entry is the last one, so it is turned into one of the user's in place. It survives
    // the reload as the active one, and its id 5 isn't sent again.
    this->Library().GetAt(this->Library().GetCount() - 1)->isMfcr = false;
    ASSERT_TRUE(this->Library().SetActiveReflectorByName(QStringLiteral("Only mine")));
    this->server.received.clear();
    EXPECT_TRUE(d.ReloadMfcrReflectorsAndProbes(false));
    EXPECT_EQ(this->Names().count(QStringLiteral("Active Reflector")), 1);
    EXPECT_EQ(this->Library().GetActiveReflectorName(), QStringLiteral("Only mine"));
    EXPECT_EQ(this->callback.Count("OnMfcrRetrosReloaded"), 1);
    EXPECT_FALSE(this->Sent().contains(QStringLiteral("40:5")));
}

TYPED_TEST(EsReflectorTest, ProbesAndTipAdaptersBecomeSixDEntries) {
    auto& d = *this->driver;
    // Three probe types, 4, 2 and 3, but just type 4 gets an entry of its own; the other two are
    // counted. The entries for tips come from the tip adapter list instead.
    this->server.Script(103, ProbeList({{QStringLiteral("TMac 1"), 4, 9001, 3, QStringLiteral("c")},
                                        {QStringLiteral("TProbe"), 2, 9002, 4, {}},
                                        {QStringLiteral("TScan"), 3, 9003, 5, {}}}));
    this->server.Script(105, TipList({{QStringLiteral("A"), 21, 22, 1, 0.0025, 0.1, {}},
                                      {QStringLiteral("B"), 23, 24, 2, 0.003, 0.05, {}}}));
    // Type-3 probes set the trigger source internal; the AT9xx reads it back.
    this->server.Script(96, AnswerWith({}, {EsWire::StatusChange(29)}));
    this->server.Script(97, AnswerWith(EsWire().Int(1).Data()));
    EXPECT_TRUE(d.ReloadMfcrReflectorsAndProbes(false));

    Reflector tip;
    // The name is built from the tip's name and its values in millimetres: A with radius 0.0025 m
    // gives R2.500, and length 0.1 m gives L100.000.
    ASSERT_TRUE(this->Library().GetReflector(QStringLiteral("A_R2.500_L100.000"), tip));
    EXPECT_TRUE(tip.IsMfcrDef());
    EXPECT_TRUE(tip.is6D);
    EXPECT_TRUE(tip.isTProbe);
    EXPECT_DOUBLE_EQ(tip.radius, 0.0025);
    // Target code 1 makes a T-Probe tip of reflector type 2; code 2, in the second adapter, gives
    // type 4 and no T-Probe.
    EXPECT_EQ(tip.reflectorType, 2);
    EXPECT_EQ(tip.targetCode, 1);
    EXPECT_EQ(tip.mfcrId, 21);
    EXPECT_EQ(tip.mfcrSerialNumber, 22);
    EXPECT_TRUE(LogText(tip).contains(QStringLiteral("Tip Adapter Details")));
    Reflector other;
    ASSERT_TRUE(this->Library().GetReflector(QStringLiteral("B_R3.000_L50.000"), other));
    EXPECT_EQ(other.reflectorType, 4);
    EXPECT_FALSE(other.isTProbe);
    EXPECT_EQ(other.targetCode, 2);

    // The remaining drivers load tips without a probe list, so the tips above are checked for each
    // driver and the probes below just for those that read them.
    if (!this->ReadsProbes()) {
        EXPECT_FALSE(this->Names().contains(QStringLiteral("TMac 1")));
        return;
    }
    Reflector tmac;
    ASSERT_TRUE(this->Library().GetReflector(QStringLiteral("TMac 1"), tmac));
    EXPECT_TRUE(tmac.is6D);
    EXPECT_TRUE(tmac.IsMfcrDef());
    EXPECT_DOUBLE_EQ(tmac.radius, 0.0);
    EXPECT_EQ(tmac.reflectorType, 4);
    EXPECT_EQ(tmac.probeType, 4);
    EXPECT_EQ(tmac.mfcrId, 9001);
    EXPECT_EQ(tmac.mfcrSerialNumber, 9001);
    EXPECT_TRUE(LogText(tmac).contains(QStringLiteral("Comment: c (OnGetProbesAnswer)")));
    EXPECT_FALSE(this->Names().contains(QStringLiteral("TProbe")));
    EXPECT_FALSE(this->Names().contains(QStringLiteral("TScan")));
    EXPECT_EQ(d.tProbesListed, 1);
    EXPECT_EQ(d.type3ProbesListed, 1);
    EXPECT_EQ(d.sixDProbesListed, 1);
    EXPECT_EQ(this->server.CountOf(96), 1);
    EXPECT_EQ(this->server.CountOf(97), this->IsAT9xx() ? 1 : 0);
}

TYPED_TEST(EsReflectorTest, ATipAdapterListOfNoneLeavesItsWaitToRunOut) {
    auto& d = *this->driver;
    this->server.Script(105, TipList({}));
    // The counter is set to 0 because nothing in an empty list raises it, so the check at the end
    // would show a tip counted earlier. With no adapter to end it, the wait runs its 5000 ms and
    // the call fails though the tracker answered.
    d.tipAdaptersReceived = 0;
    const quint32 start = this->clock.Now();
    EXPECT_FALSE(d.EsGetTipAdapters());
    EXPECT_GE(this->clock.Now() - start, 5000u);
    EXPECT_EQ(d.tipAdaptersReceived, 0);
}

TYPED_TEST(EsReflectorTest, TheProbeListIsAskedOnceMoreAfterThreeSeconds) {
    if (!this->ReadsProbes())
        GTEST_SKIP() << "reads no probe list";
    auto& d = *this->driver;
    int asked = 0;
    this->server.Respond(103, [&asked](const QByteArray&) {
        ++asked;
        if (asked == 1)
            return Reply{false, 0, {}, {}};
        return ProbeList({{QStringLiteral("TMac 2"), 4, 9100, 1, {}}});
    });
    const quint32 start = this->clock.Now();
    EXPECT_TRUE(d.ReloadProbeList());
    EXPECT_EQ(asked, 2);
    // The first request is left unanswered: its wait of 10 s and the pause of 3 s before the
    // second make the 13000 ms. An empty list is an answer, so below it fails without the 10 s and
    // leaves just the pause, under 4000 ms.
    EXPECT_GE(this->clock.Now() - start, 13000u);
    EXPECT_TRUE(this->Names().contains(QStringLiteral("TMac 2")));

    // A list of none fails at once, both times.
    this->server.Script(103, ProbeList({}));
    this->server.received.clear();
    const quint32 again = this->clock.Now();
    EXPECT_FALSE(d.ReloadProbeList());
    EXPECT_EQ(this->server.CountOf(103), 2);
    EXPECT_LT(this->clock.Now() - again, 4000u);
    this->server.received.clear();
    d.ReloadMfcrReflectorsAndProbes(false);
    // With no probe listed, the tip adapters aren't asked for.
    EXPECT_EQ(this->server.CountOf(105), 0);
}

TYPED_TEST(EsReflectorTest, SetActiveReflectorSendsWhatTheReflectorNeeds) {
    auto& d = *this->driver;
    // The three lists are the commands expected from the AT9xx, from the AT403 and its like, and
    // from the AT401. namesTracker says whether trackerReflectorName takes the new name.
    struct Case {
        const char* what;
        Reflector reflector;
        int triggerSource;
        bool refused;
        QStringList es, at403, at401;
        bool result;
        bool namesTracker;
    };
    Reflector plain = Definition(QStringLiteral("Plain"), 8, false);
    Reflector orientation = Definition(QStringLiteral("Orientation"), 31, true);
    // 999 marks an orientation target, for which the AT9xx sends 120:52=0 and the tip's own id. A
    // probe of type 4 gets the opposite, 120:52=1 and the tip id 0.
    orientation.targetCode = 999;
    Reflector tmac = Definition(QStringLiteral("TMac"), 41, true);
    tmac.probeType = 4;
    Reflector tipType3 = Definition(QStringLiteral("Tip3"), 51, true);
    // A target code of 3 also leads to the tip id 0 on the AT9xx, but without the no-tip switch.
    tipType3.targetCode = 3;
    tipType3.probeType = 2;
    Reflector plain6D = Definition(QStringLiteral("Plain6D"), 61, true);
    plain6D.probeType = 2;
    // On the AT9xx the mode comes first: 1 for a 3D reflector, 6 for a 6D one, and 7 for a 6D
    // probe when the trigger source is 2, after which nothing follows. The trigger source changes
    // nothing for the others: the AT401 sends 40 for both kinds, the rest 137 for 6D and 40 for
    // 3D.
    const QList<Case> cases = {
        {"3D accepted", plain, 1, false, {"24:1", "40:8"}, {"40:8"}, {"40:8"}, true, true},
        {"3D refused", plain, 1, true, {"24:1", "40:8"}, {"40:8"}, {"40:8"}, false, false},
        {"orientation tip",
         orientation,
         1,
         false,
         {"24:6", "120:52=0", "137:31"},
         {"137:31"},
         {"40:31"},
         true,
         false},
        {"6D probe",
         tmac,
         1,
         false,
         {"24:6", "120:52=1", "137:0"},
         {"137:41"},
         {"40:41"},
         true,
         false},
        {"tip type 3", tipType3, 1, false, {"24:6", "137:0"}, {"137:51"}, {"40:51"}, true, false},
        {"6D probe, external trigger",
         tmac,
         2,
         false,
         {"24:7"},
         {"137:41"},
         {"40:41"},
         true,
         false},
        {"other 6D", plain6D, 1, false, {"24:6"}, {"137:61"}, {"40:61"}, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A mark that no definition bears, so the check below tells a name left alone from one
        // that was written.
        d.trackerReflectorName = QStringLiteral("before");
        d.triggerSource = c.triggerSource;
        // -1 is the unknown state. Without it, a no-tip switch sent in one case could be held back
        // in a later one as already set.
        d.noTipState = -1;
        this->server.Script(40, Reply{true, c.refused ? 5 : 0, {}, {}});
        this->server.received.clear();
        this->callback.calls.clear();
        const quint32 start = this->clock.Now();
        EXPECT_EQ(d.SetActiveReflector(c.reflector), c.result);
        EXPECT_EQ(this->Sent(), this->IsAT9xx() ? c.es : this->IsAT401() ? c.at401 : c.at403);
        const bool named = c.namesTracker && !(this->IsAT401() && c.reflector.is6D);
        EXPECT_EQ(d.trackerReflectorName, named ? c.reflector.name : QStringLiteral("before"));
        if (c.refused) {
            EXPECT_TRUE(this->ArgsOf("SetStatusText")
                            .contains(QStringLiteral("Could Not Set Ruvav Reflector id.")));
            // A refused 3D reflector costs at least 2 s of the test's clock before the call fails,
            // and the stored name stays as it was.
            EXPECT_GE(this->clock.Now() - start, 2000u);
        }
    }
}

TYPED_TEST(EsReflectorTest, WithoutHardwareNothingIsSent) {
    class NoHardware : public WaitingCallBack {
    public:
        bool IsRunWithoutHardwareSet() override { return true; }
    } noHardware;
    // A second driver that is never started. It takes the 3D reflector's name as if the tracker
    // had agreed; a 6D one also succeeds but leaves the name, just as on a connected tracker.
    TypeParam offline(&noHardware);
    Reflector plain = Definition(QStringLiteral("Plain"), 8, false);
    Reflector probe = Definition(QStringLiteral("Probe"), 9, true);
    EXPECT_TRUE(offline.SetActiveReflector(plain));
    EXPECT_EQ(offline.trackerReflectorName, QStringLiteral("Plain"));
    EXPECT_TRUE(offline.SetActiveReflector(probe));
    EXPECT_EQ(offline.trackerReflectorName, QStringLiteral("Plain"));
    EXPECT_TRUE(this->server.received.isEmpty());
}

TYPED_TEST(EsReflectorTest, TheActiveTipAdapterSwitchesTheActiveReflector) {
    auto& d = *this->driver;
    this->Add(Definition(QStringLiteral("Tip 21"), 21, true));
    Reflector orientation = Definition(QStringLiteral("Orientation 31"), 31, true);
    orientation.targetCode = 999;
    this->Add(orientation);
    struct Case {
        const char* what;
        qint32 id, second;
        const char* activeBefore;
        bool answered;
        const char* activeAfter;
        int beeps;
        bool targetMatched;
        QStringList esSent, at403Sent, at401Sent;
        bool box;
    };
    // The AT9xx was last told to measure with the tip.
    const QList<Case> cases = {
        {"found",
         21,
         0,
         "CCR 1.5in",
         true,
         "Tip 21",
         1,
         true,
         {"24:6"},
         {"137:21"},
         {"40:21"},
         false},
        {"already active", 21, 0, "Tip 21", true, "Tip 21", 0, true, {}, {}, {}, false},
        {"orientation target again",
         31,
         0,
         "Orientation 31",
         true,
         "Orientation 31",
         0,
         true,
         {"24:6", "137:31"},
         {},
         {},
         false},
        {"not found", 99, 0, "CCR 1.5in", true, "CCR 1.5in", 0, false, {}, {}, {}, true},
        {"no tip", 0, 0, "CCR 1.5in", false, "CCR 1.5in", 0, false, {"120:52=1"}, {}, {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The known state 0 is why the orientation case sends 137:31 without 120:52=0, and why a
        // tip id of 0 makes the AT9xx send 120:52=1.
        d.noTipState = 0;
        ASSERT_TRUE(this->Library().SetActiveReflectorInUI(QString::fromUtf8(c.activeBefore)));
        this->server.Script(106, AnswerWith(ActiveTipPayload(c.id, c.second)));
        this->server.received.clear();
        this->callback.calls.clear();
        const int boxes = int(this->boxes.Boxes().size());
        // The AT9xx always takes the answer; the AT40x refuse a tip id of 0.
        EXPECT_EQ(d.EsGetActiveTipAdapter(), this->IsAT9xx() || c.answered);
        EXPECT_EQ(this->Library().GetActiveReflectorName(), QString::fromUtf8(c.activeAfter));
        EXPECT_EQ(this->Beeps(64), c.beeps);
        // When the tip was active already, the AT40x still report the match to the host but the
        // AT9xx doesn't. For the AT9xx a beep is therefore required, as the sign of a real switch.
        const bool matched = this->IsAT9xx() ? c.targetMatched && c.beeps > 0 : c.targetMatched;
        EXPECT_EQ(this->callback.Count("SetActiveTargetToMatchActiveReflector"), matched ? 1 : 0);
        QStringList sent = this->Sent();
        sent.removeAll(QStringLiteral("106"));
        EXPECT_EQ(sent, this->IsAT9xx() ? c.esSent : this->IsAT401() ? c.at401Sent : c.at403Sent);
        // An id missing from the library keeps the active reflector. The AT9xx takes such an
        // answer without a box, the AT40x put one up.
        const bool box = c.box && !this->IsAT9xx();
        ASSERT_EQ(int(this->boxes.Boxes().size()), boxes + (box ? 1 : 0));
        if (box) {
            EXPECT_EQ(this->boxes.Boxes().last().text,
                      QStringLiteral("Probe Tip Change Error.\nCould not find a tip adapter with "
                                     "ID 99\nPlease Reload Targets/retros and try again."));
        }
    }
}

TYPED_TEST(EsReflectorTest, TheActiveProbeAnswerNamesTheProbeAndSwitchesToIt) {
    auto& d = *this->driver;
    auto& info = static_cast<RuvavEmsconSystemInfo&>(d.GetTkrSystemInfo());
    // Only this test's T-Probe tip is in the library.
    this->Library().RemoveReflector(QStringLiteral("T_R1.500_L50.000"));
    Reflector tmac = Definition(QStringLiteral("TMac 700"), 700, true);
    // A type 4 probe is looked up by its serial number: 700 is found here, 701 in a later case is
    // not. The T-Probe tip below is picked for serial 700 although it doesn't carry it, so type 2
    // goes by the kind of tip.
    tmac.mfcrSerialNumber = 700;
    this->Add(tmac);
    Reflector tprobe = Definition(QStringLiteral("TProbe tip"), 12, true);
    tprobe.reflectorType = 2;
    tprobe.isTProbe = true;
    this->Add(tprobe);
    const bool es = this->IsAT9xx();
    struct Case {
        qint32 type, serial;
        QString text;
        const char* activeAfter;
        bool answered;
    };
    // Types with no entry to pick leave the active reflector alone and still count as answered.
    // Type 5 depends on the driver: the AT9xx switches to the same entry as for type 4, the others
    // set just the text. Type 7 leaves even the text.
    const QList<Case> cases = {
        {0, 700, QString(), "CCR 1.5in", true},
        {1, 700, QStringLiteral("Reflector"), "CCR 1.5in", true},
        {2, 700, es ? QStringLiteral("T-Probe 700") : QStringLiteral("T-Probe"), "TProbe tip",
         true},
        {3, 700, es ? QStringLiteral("T-Scan") : QStringLiteral("before"), "CCR 1.5in", true},
        {4, 700, QStringLiteral("Machine Control Probe"), "TMac 700", true},
        {4, 701, QStringLiteral("Machine Control Probe"), "CCR 1.5in", false},
        {5, 700,
         es ? QStringLiteral("Machine Control Probe Multi-Side or TMAC-I")
            : QStringLiteral("Multi-Face Probe"),
         es ? "TMac 700" : "CCR 1.5in", true},
        {100, 700, QStringLiteral("T-Cam To Tracker Tool"), "CCR 1.5in", true},
        {200, 700, QStringLiteral("Zoom Artifact Tool"), "CCR 1.5in", true},
        {7, 700, QStringLiteral("before"), "CCR 1.5in", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " serial " << c.serial);
        ASSERT_TRUE(this->Library().SetActiveReflectorInUI(QStringLiteral("CCR 1.5in")));
        // A mark that no answer writes, so type 7, and type 3 on the AT40x, show that the text was
        // left.
        info.probeType = QStringLiteral("before");
        info.probeSerialNumber.clear();
        this->server.Script(119, AnswerWith(ActiveProbePayload(c.type, c.serial, 2, 1)));
        this->server.received.clear();
        this->callback.calls.clear();
        const int boxes = int(this->boxes.Boxes().size());
        EXPECT_EQ(d.EsGetActiveProbe(), c.answered);
        EXPECT_EQ(info.probeType, c.text);
        EXPECT_EQ(this->Library().GetActiveReflectorName(), QString::fromUtf8(c.activeAfter));
        // A four-button probe sets its buttons.
        EXPECT_EQ(this->Sent().mid(0, 2), QStringList({"119", "120:50=2"}));
        const bool switched = QString::fromUtf8(c.activeAfter) != QStringLiteral("CCR 1.5in");
        EXPECT_EQ(this->Beeps(64), switched ? 1 : 0);
        // The details aren't checked for a probe that wasn't found, nor for type 3 on the AT40x,
        // where the text isn't written either.
        if (c.answered && !(c.type == 3 && !es)) {
            EXPECT_EQ(info.probeSerialNumber, QString::number(c.serial));
            EXPECT_EQ(info.probeFirmwareVersion, QStringLiteral("2.1"));
            EXPECT_EQ(info.probeButtonType, QStringLiteral("4 Button"));
            EXPECT_TRUE(info.probeHasWideAngleReceiver);
        }
        // Serial 701 isn't in the library. The AT9xx and the AT401 put up a box, the AT9xx also
        // reports to the host, and the remaining drivers just answer false.
        const bool box = !c.answered && (es || this->IsAT401());
        ASSERT_EQ(int(this->boxes.Boxes().size()), boxes + (box ? 1 : 0));
        if (box) {
            EXPECT_EQ(this->boxes.Boxes().last().text,
                      QStringLiteral("Target Change Error.\nCould not find a T-Mac with serial "
                                     "number 701\nPlease Reload Targets/retros and try again."));
            EXPECT_EQ(this->ArgsOf("OnReportDataAvailable").size(), es ? 1 : 0);
        }
    }
}

TYPED_TEST(EsReflectorTest, MeasureWithNoTipIsSentOnlyWhenItChanges) {
    auto& d = *this->driver;
    d.noTipState = -1;
    // The AT9xx is the one driver with this switch; the others answer false and send nothing.
    if (!this->IsAT9xx()) {
        EXPECT_FALSE(d.SetMeasureWithNoTip(true));
        EXPECT_TRUE(this->server.received.isEmpty());
        return;
    }
    EXPECT_TRUE(d.SetMeasureWithNoTip(true));
    // The second call finds the state set already and answers true without a packet, so the list
    // below holds one entry.
    EXPECT_TRUE(d.SetMeasureWithNoTip(true));
    EXPECT_TRUE(d.measureWithNoTip);
    EXPECT_FALSE(d.noTipBusy);
    EXPECT_EQ(this->Sent(), QStringList({"120:52=1"}));

    // From the unknown state the switch is sent whatever was stored.
    d.noTipState = -1;
    this->server.received.clear();
    EXPECT_TRUE(d.SetMeasureWithNoTip(false));
    EXPECT_EQ(this->Sent(), QStringList({"120:52=0"}));
    EXPECT_FALSE(d.measureWithNoTip);

    // A refused switch leaves the state as it was.
    this->server.Script(120, Reply{true, 5, {}, {}});
    EXPECT_FALSE(d.SetMeasureWithNoTip(true));
    // The refused 1 isn't stored. As the state stays 0, a new attempt still counts as a change and
    // is sent.
    EXPECT_EQ(d.noTipState, 0);
}

TYPED_TEST(EsReflectorTest, DeselectingAProbeTipIsNotSupported) {
    // Turned down without a packet, even for the name of the reflector that is active after
    // start-up.
    EXPECT_FALSE(this->driver->DeselectActiveProbeTipByName(QStringLiteral("CCR 1.5in")));
    EXPECT_TRUE(this->server.received.isEmpty());
}
