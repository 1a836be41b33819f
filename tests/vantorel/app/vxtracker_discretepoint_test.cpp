// A discrete point sent to the host: its description lines read the
// acquisition as it is when the point is sent (its cells and name, the
// store's corrections for the active target's reflector, the language), and
// its reflector and target lines read them as they are, whichever of them
// changed since the point before; and while they stay as they were, the send
// costs a bounded number of heap allocations (its note lines, its packet and
// its frame), counted by the allocator itself.
#include "apptestkit.h"
#include "kestrane/base/reflector.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/model/msinglept.h"
#include "kestrane/model/mtarget.h"
#include "support/allocationcount.h"
#include "ulvo/transform.h"
#include "ulvo/ulvolang.h"
#include "ulvo/vector.h"
#include "vantorel/app/cvantorelapp.h"
#include "vantorel/app/signoncodes.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/profiles/measprofilewrapper.h"

#include <QDir>
#include <QFile>

using namespace apptest;

namespace {

constexpr long long kAllocationsPerPoint = 20;

// The first served host code of a laser tracker that names reflectors by
// their offset.
int OffsetNamingTrackerCode() {
    for (int code = 0; code < 1024; ++code) {
        const SignOnDecision decision = DecodeSignOnCode(code);
        if (decision.refusal != SignOnRefusal::None || decision.trackerType < 0)
            continue;
        const TrackerTypeTraits& traits = TrackerTraits(decision.trackerType);
        if (!traits.totalStation && !traits.absoluteDistanceOnly && !traits.reflectorNoteByName)
            return code;
    }
    return -1;
}

int SimulatorFacadeType() {
    for (int type = 0; type < kTrackerTypeCount; ++type)
        if (TrackerTraits(type).notesAsSimulation)
            return type;
    return -1;
}

QStringList PointNotes(const QJsonObject& packet) {
    QStringList notes;
    for (const QJsonValue& line : packet.value(QStringLiteral("notes")).toArray())
        notes << line.toString();
    return notes;
}

void WriteGermanTruth() {
    QDir().mkpath(UlvoLanguageSupport::LanguageFolder());
    QFile file(QDir(UlvoLanguageSupport::LanguageFolder()).filePath(QStringLiteral("Deutsch.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("True\tWahr\nFalse\tFalsch\n");
}

// The program signed on to the host emulator, its tracker service on the
// simulator, measuring with "Single Pt. To VX" and an active target of its
// own.
class DiscretePointTest : public AppTest {
protected:
    DiscretePointTest() : host(OffsetNamingTrackerCode()), tracker(*app.GetInstrumentObject()) {
        tracker.GetCmdLineSocket().ParseCommandLine({host.Link()});
        EXPECT_TRUE(tracker.ConnectAndSignOn());
        EXPECT_TRUE(app.GetTrackerService()->SetTrackerType(SimulatorFacadeType()));
        tracker.TakeNames(QStringLiteral("Part A"), QStringLiteral("G1"), QStringLiteral("p1"),
                          false, true);
        store.EnsureToolbarProfiles();
        QString message;
        EXPECT_TRUE(store.SetMeasureProfileByName(QStringLiteral("Single Pt. To VX"), message))
            << message.toStdString();
        for (int i = 0; i < store.targets.GetSize(); ++i)
            store.targets[i]->active = false;
        target = new MTarget;
        target->name = QStringLiteral("Nest 1");
        target->active = true;
        store.targets.Add(target);
    }
    ~DiscretePointTest() override { UlvoLang.Clear(); }

    bool Send(int i) {
        Vector polar(100.0 + i * 0.001, 30.0, 80.0);
        Transform probing;
        return tracker.SendMeasurement(&tracker, polar, probing, &radial, &planar, &temperature,
                                       &pressure, &humidity, &rms, &rejected, QString(), QString(),
                                       QString(), false, false, true, 0);
    }

    // Sends two points and gives the notes of both as the host read them.
    QList<QStringList> SendTwo(qsizetype& sent) {
        QList<QStringList> notes;
        for (int i = 0; i < 2; ++i, ++sent)
            if (!Send(int(sent)))
                return notes;
        const QList<QJsonObject> points = Await(sent);
        if (points.size() == sent)
            for (qsizetype i = sent - 2; i < sent; ++i)
                notes << PointNotes(points[i]);
        return notes;
    }

    QList<QJsonObject> Await(qsizetype count) {
        PumpUntil([&] { return host.Sent(QStringLiteral("VXIPMeasurement")).size() >= count; });
        return host.Sent(QStringLiteral("VXIPMeasurement"));
    }

    // The description made afresh from a copy of the acquisition in use.
    QStringList FreshDescription() {
        const std::unique_ptr<MAcquisition> acquisition(store.GetCurrentAcquisition());
        QStringList lines;
        if (acquisition)
            acquisition->GetDescription(lines);
        return lines;
    }

    Host host;
    CVantorelApp app;
    VXTracker& tracker;
    MeasProfileWrapper& store = *VantorelApp::Link()->GetProfileStore();
    MTarget* target = nullptr;
    float radial = 0.0f;
    float planar = 0.0f;
    float temperature = 20.0f;
    float pressure = 760.0f;
    float humidity = 50.0f;
    double rms = 0.00001;
    int rejected = 0;
};

} // namespace

TEST_F(DiscretePointTest, EachPointsDescriptionReadsTheAcquisitionAsItIsWhenSent) {
    auto* acquisition =
        dynamic_cast<MSinglePt*>(store.profiles[store.currentProfileIndex]->GetAc());
    ASSERT_NE(acquisition, nullptr);
    acquisition->points.SetValue(1);
    acquisition->frontBack.SetValue(0);

    // Each step changes what the description is made from, then sends two
    // points: the changed line is in both.
    struct Step {
        const char* what;
        std::function<void()> change;
        QString line;
    };
    const Step steps[] = {
        {"as stored", [] {}, QStringLiteral("Points=1")},
        {"a cell", [&] { acquisition->points.SetValue(7); }, QStringLiteral("Points=7")},
        {"the name", [&] { acquisition->name = QStringLiteral("Probe Points"); },
         QStringLiteral("Probe Points Parameters:")},
        {"a flag", [&] { acquisition->frontBack.SetValue(1); }, QStringLiteral("Front/Back=True")},
        // A 6D reflector measures one face: the store's copy turns the flag off.
        {"the active target's reflector", [&] { target->reflector->is6D = true; },
         QStringLiteral("Front/Back=False")},
        {"the language",
         [&] {
             WriteGermanTruth();
             ASSERT_TRUE(UlvoLang.LoadLanguageFile(QDir(UlvoLanguageSupport::LanguageFolder())
                                                       .filePath(QStringLiteral("Deutsch.txt"))));
         },
         QStringLiteral("Front/Back=Falsch")},
        {"English again", [] { UlvoLang.Clear(); }, QStringLiteral("Front/Back=False")},
        {"the reflector back", [&] { target->reflector->is6D = false; },
         QStringLiteral("Front/Back=True")},
    };
    qsizetype sent = 0;
    for (const Step& step : steps) {
        step.change();
        const QStringList expected = FreshDescription();
        ASSERT_TRUE(expected.contains(step.line)) << step.what;
        const QList<QStringList> twoPoints = SendTwo(sent);
        ASSERT_EQ(twoPoints.size(), 2) << step.what;
        for (const QStringList& notes : twoPoints) {
            ASSERT_GE(notes.size(), expected.size());
            EXPECT_EQ(notes.mid(notes.size() - expected.size()), expected)
                << step.what << ": " << notes.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(notes.contains(step.line)) << step.what;
        }
    }
}

TEST_F(DiscretePointTest, EachPointsReflectorAndTargetLinesReadThemAsTheyAreWhenSent) {
    Units::distunit = 1;
    target->reflector->name = QStringLiteral("SMR 1.5");
    target->reflector->distanceOffset = 0.0254;
    struct Step {
        const char* what;
        std::function<void()> change;
        QString reflector;
        QString target;
    };
    const Step steps[] = {
        {"as set", [] {}, QStringLiteral("Reflector 'SMR 1.5' ADM Offset = 1.000000 in"),
         QStringLiteral("Target 'Nest 1'")},
        {"the offset", [&] { target->reflector->distanceOffset = 0.0508; },
         QStringLiteral("Reflector 'SMR 1.5' ADM Offset = 2.000000 in"),
         QStringLiteral("Target 'Nest 1'")},
        {"the unit", [] { Units::distunit = 4; },
         QStringLiteral("Reflector 'SMR 1.5' ADM Offset = 50.800000 mm"),
         QStringLiteral("Target 'Nest 1'")},
        {"the reflector's name", [&] { target->reflector->name = QStringLiteral("SMR 0.5"); },
         QStringLiteral("Reflector 'SMR 0.5' ADM Offset = 50.800000 mm"),
         QStringLiteral("Target 'Nest 1'")},
        {"the target's name", [&] { target->name = QStringLiteral("Nest 2"); },
         QStringLiteral("Reflector 'SMR 0.5' ADM Offset = 50.800000 mm"),
         QStringLiteral("Target 'Nest 2'")},
        {"no offset", [&] { target->reflector->distanceOffset = 0.0; },
         QStringLiteral("Reflector 'SMR 0.5' ADM Offset = 0.000000 mm"),
         QStringLiteral("Target 'Nest 2'")},
    };
    qsizetype sent = 0;
    for (const Step& step : steps) {
        step.change();
        const QList<QStringList> twoPoints = SendTwo(sent);
        ASSERT_EQ(twoPoints.size(), 2) << step.what;
        for (const QStringList& notes : twoPoints) {
            EXPECT_TRUE(notes.contains(step.reflector))
                << step.what << ": " << notes.join(QLatin1Char('|')).toStdString();
            EXPECT_TRUE(notes.contains(step.target))
                << step.what << ": " << notes.join(QLatin1Char('|')).toStdString();
        }
    }
}

TEST_F(DiscretePointTest, APointToTheHostMakesAtMost20Allocations) {
    if (!kAllocationsCounted)
        GTEST_SKIP() << "the address sanitizer owns the allocator";
    // The first point makes what the next ones keep.
    ASSERT_TRUE(Send(0));
    constexpr int kPoints = 200;
    const long long before = g_allocations.load(std::memory_order_relaxed);
    for (int i = 1; i <= kPoints; ++i)
        ASSERT_TRUE(Send(i));
    const long long allocations = g_allocations.load(std::memory_order_relaxed) - before;
    EXPECT_LE(allocations, kAllocationsPerPoint * kPoints)
        << double(allocations) / kPoints << " allocations per point";
    // Every point reached the host, the description with it.
    const QList<QJsonObject> points = Await(kPoints + 1);
    ASSERT_EQ(points.size(), kPoints + 1);
    const QStringList description = FreshDescription();
    ASSERT_FALSE(description.isEmpty());
    const QStringList last = PointNotes(points.last());
    EXPECT_EQ(last.mid(last.size() - description.size()), description);
}
