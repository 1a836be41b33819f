// Host positions that no tracker can be sent to, on the logging simulator and
// on the simulated AT500: an ADM point check or a one-item measurement along
// vectors at a distance that is not above 0 or not finite, or at an angle that
// is not finite, ends 3 with the auto-measurement failure and one log line,
// and the tracker is given nothing; the next ordinary point is measured where
// the reflector rests, with finite numbers, and ends 2. Then every road a
// host target takes to the tracker (pointing, the instrument actions that
// go somewhere, the point check, the measurement along one or two vectors, a
// batch of vectors, the beam recovery's pointing, the ADM reset at a
// distance) against distances no tracker reaches, closer than 1 mm, beyond
// the seed bound or not finite, and against ones it does.
#include "framework/log.h"
#include "hostrequesttestkit.h"
#include "ulvo/hostlink/packets_hostrequests.h"
#include "ulvo/hostlink/packets_requests.h"
#include "vendor/lmf/simtracker.h"

#include <QRegularExpression>
#include <cctype>
#include <cmath>
#include <limits>
#include <vector>

using namespace apptest;

namespace {

struct HostPositionFamily {
    const char* name;
    int hostCode;
};

// The reflector rests 5 m (196.850394 in) straight ahead on both trackers.
const Vector kRestingReflector(196.850394, 0.0, 90.0);

std::unique_ptr<CObject> PointCheckAt(const Vector& position) {
    auto packet = std::make_unique<VXIPADMPointCheck>();
    packet->target = QStringLiteral("c1");
    packet->positions.Add(position);
    return packet;
}

std::unique_ptr<CObject> VectorInputAt(const Vector& position) {
    auto packet = std::make_unique<VXIPMultiMeasVectorInput>();
    packet->target = QStringLiteral("v1");
    VXIPMeasDataEDMTheo item;
    item.distance = position.x;
    item.horizontalAngle = position.y;
    item.verticalAngle = position.z;
    item.valid = true;
    packet->data.push_back(item);
    return packet;
}

// The host's requests of positions, on the logging simulator or the
// simulated AT500.
class HostPositionRequests : public HostRequestTest {
protected:
    HostPositionRequests() { lmf::SimTracker::ResetAll(); }
    ~HostPositionRequests() override { lmf::SimTracker::ResetAll(); }

    // The commands the tracker was given since the last call: the logging
    // simulator's, or the simulated AT500's that move or measure.
    QStringList TakeCommands() {
        QStringList commands;
        if (sim) {
            commands = sim->Names();
            sim->commands.clear();
            return commands;
        }
        const auto at500 = lmf::SimTracker::Find(QStringLiteral("at500simulator"));
        for (const QString& call : at500->Log()) {
            const bool moves = call.contains(QLatin1String("PositionTo")) ||
                               call.contains(QLatin1String("Search.Start"));
            const bool measures = call.contains(QLatin1String("StartMeasurement")) ||
                                  call.contains(QLatin1String("GoAndMeasure"));
            if (moves || measures)
                commands << call;
        }
        at500->ClearLog();
        return commands;
    }

    struct Answer {
        QString completion;
        QStringList packets;
        QList<QJsonObject> points;
    };

    Answer Ask(CObject& packet) {
        CatchUpWithProgram();
        const qsizetype from = host->received.size();
        const int number = ++m_requestNumber;
        SetRequestNumber(packet, std::uint32_t(number));
        QString error;
        EXPECT_TRUE(host->sim->Send(packet, &error)) << error.toStdString();
        EXPECT_TRUE(PumpUntil([&] { return !CompletionOf(number).isEmpty(); }));
        Answer answer;
        answer.completion = CompletionOf(number);
        for (qsizetype i = from; i < host->received.size(); ++i) {
            const QString name = host->received[i].value(QStringLiteral("class")).toString();
            if (name == QStringLiteral("VXIPAutoMeasFailed") ||
                name == QStringLiteral("VXIPMeasurement"))
                answer.packets << name;
            if (name == QStringLiteral("VXIPMeasurement"))
                answer.points << host->received[i].value(QStringLiteral("fields")).toObject();
        }
        return answer;
    }

private:
    int m_requestNumber = 500;
};

class HostPositionsTest : public HostPositionRequests,
                          public ::testing::WithParamInterface<HostPositionFamily> {};

TEST_P(HostPositionsTest, APositionNoTrackerReachesEndsRefusedAndTheNextPointIsMeasured) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    const QList<QPair<const char*, Vector>> hostile = {
        {"distance -100", Vector(-100.0, 0.0, 90.0)},
        {"distance 0", Vector(0.0, 0.0, 90.0)},
        {"distance NaN", Vector(nan, 0.0, 90.0)},
        {"distance inf", Vector(inf, 0.0, 90.0)},
        {"distance 1e308", Vector(1e308, 0.0, 90.0)},
        {"horizontal angle NaN", Vector(kRestingReflector.x, nan, 90.0)},
    };
    const QList<QPair<const char*, std::function<std::unique_ptr<CObject>(const Vector&)>>>
        requests = {{"ADM point check", PointCheckAt}, {"vector input", VectorInputAt}};
    if (GetParam().hostCode != 43) {
        const auto at500 = lmf::SimTracker::Find(QStringLiteral("at500simulator"));
        at500->PlaceTarget(0.0, 90.0, 5.0);
        at500->SetDuration(QStringLiteral("PositionTo"), 200);
        at500->SetDuration(QStringLiteral("TargetSearch"), 200);
    }
    RunProgram({.hostCode = GetParam().hostCode}, [&](CVantorelDlg&) {
        if (GetParam().hostCode == 43)
            UseRequestSim();
        for (const auto& [what, make] : requests) {
            for (const auto& [value, position] : hostile) {
                SCOPED_TRACE(QStringLiteral("%1 at %2")
                                 .arg(QLatin1String(what), QLatin1String(value))
                                 .toStdString());
                TakeCommands();
                AppLog::TakeRecentLines();
                const std::unique_ptr<CObject> packet = make(position);
                const Answer answer = Ask(*packet);
                EXPECT_EQ(answer.completion, QStringLiteral("MeasurementDone 3"));
                EXPECT_EQ(answer.packets, QStringList{QStringLiteral("VXIPAutoMeasFailed")});
                EXPECT_EQ(TakeCommands(), QStringList());
                EXPECT_EQ(AppLog::TakeRecentLines()
                              .filter(QStringLiteral("Host position refused"))
                              .size(),
                          1);
            }
            SCOPED_TRACE(QStringLiteral("%1 at the resting reflector")
                             .arg(QLatin1String(what))
                             .toStdString());
            const std::unique_ptr<CObject> packet = make(kRestingReflector);
            const Answer answer = Ask(*packet);
            EXPECT_EQ(answer.completion, QStringLiteral("MeasurementDone 2"));
            ASSERT_EQ(answer.points.size(), 1);
            const QJsonObject item =
                answer.points[0].value(QStringLiteral("data")).toArray().first().toObject();
            for (const char* field : {"distance", "horizontalAngle", "verticalAngle"}) {
                const QJsonValue number = item.value(QLatin1String(field));
                EXPECT_TRUE(number.isDouble() && std::isfinite(number.toDouble()))
                    << field << QJsonDocument(item).toJson().toStdString();
            }
            if (GetParam().hostCode != 43) {
                EXPECT_NEAR(item.value(QStringLiteral("distance")).toDouble(), kRestingReflector.x,
                            0.01);
            }
        }
    });
}

INSTANTIATE_TEST_SUITE_P(Families, HostPositionsTest,
                         ::testing::Values(HostPositionFamily{"Simulator", 43},
                                           HostPositionFamily{"AT500", 207}),
                         [](const ::testing::TestParamInfo<HostPositionFamily>& info) {
                             return std::string(info.param.name);
                         });

} // namespace

// ---- Every road a host target takes to the tracker ----------------------------------------

namespace {

constexpr int kRoadsSimulatorCode = 43;
constexpr int kRoadsAt500Code = 207;
constexpr double kRoadsInchesPerMetre = 1.0 / 0.0254;

// The simulator that logs what reaches the tracker on every road: it also
// points and reports where it got (the search along vectors) and searches
// along vectors at all.
class TargetRoadSim : public RequestSim {
public:
    using RequestSim::RequestSim;
    bool SetInstForSVIMeas() override { return true; }
    bool PointAtAndGetPos(const Vector& xyz, Vector& reached) override {
        return Run(QStringLiteral("PointAtAndGetPos(%1)").arg(Text(xyz)), [&] {
            if (!SimLowLevel::PointAt(xyz, false))
                return false;
            reached = xyz;
            return true;
        });
    }
};

// One road: how the host asks for it with a position (distance and angles
// as the host writes them; a Cartesian road takes the position's point).
struct TargetRoad {
    const char* name;
    std::function<std::unique_ptr<CObject>(const Vector& position)> make;
    // The completion a refused request ends with; empty for a request that
    // has none.
    const char* refusedCompletion;
    bool cartesian = false;
    // A distance of 0 means the ADM seed distance.
    bool zeroIsSeed = false;
};

std::unique_ptr<CObject> RoadPointAt(const Vector& position) {
    auto packet = std::make_unique<VXIPPointAt>();
    packet->distance = position.x;
    packet->horizontalAngle = position.y;
    packet->verticalAngle = position.z;
    return packet;
}

std::function<std::unique_ptr<CObject>(const Vector&)> RoadAction(int code) {
    return [code](const Vector& position) -> std::unique_ptr<CObject> {
        auto packet = std::make_unique<VXIPInstrumentAction>();
        packet->actionCode = code;
        packet->position = position;
        return packet;
    };
}

std::unique_ptr<CObject> RoadTwoItemVectorInput(const Vector& position) {
    auto packet = std::make_unique<VXIPMultiMeasVectorInput>();
    packet->target = QStringLiteral("v2");
    for (const Vector& p : {position, Vector(196.850394, 90.0, 90.0)}) {
        VXIPMeasDataEDMTheo item;
        item.distance = p.x;
        item.horizontalAngle = p.y;
        item.verticalAngle = p.z;
        item.valid = true;
        packet->data.push_back(item);
    }
    return packet;
}

std::unique_ptr<CObject> RoadBatchOfVectors(const Vector& position) {
    auto packet = std::make_unique<VXIPMeasBatchOfVectors>();
    VXIPBatchVector item;
    item.group = QStringLiteral("B");
    item.target = QStringLiteral("b1");
    item.point = VXTracker::HostPositionToXYZ(position);
    item.direction = Vector(0.0, 0.0, 1.0);
    packet->vectors.push_back(item);
    return packet;
}

std::unique_ptr<CObject> RoadRecoveryPointingAt(const Vector& position) {
    auto packet = std::make_unique<VXIPDynamicBeamRecovery>();
    packet->kind = 1;
    packet->axisPoint2 = Vector(0.0, 0.0, 1.0);
    packet->circlePoint = VXTracker::HostPositionToXYZ(position);
    return packet;
}

std::unique_ptr<CObject> RoadAdmReset(const Vector& position) {
    auto packet = std::make_unique<VXIPMPCommandString>();
    packet->command = QStringLiteral("ADM Reset %1").arg(position.x, 0, 'g', 17);
    return packet;
}

const TargetRoad kTargetRoads[] = {
    {"pointing", RoadPointAt, "ProcessCompleted 3"},
    {"action 1", RoadAction(1), ""},
    {"action 2", RoadAction(2), ""},
    {"action 6", RoadAction(6), "", false, true},
    {"point check", PointCheckAt, "MeasurementDone 3"},
    {"vector input, one item", VectorInputAt, "MeasurementDone 3"},
    {"vector input, two items", RoadTwoItemVectorInput, "MeasurementDone 3"},
    {"batch of vectors", RoadBatchOfVectors, "MeasurementDone 3", true},
    {"beam recovery kind 1", RoadRecoveryPointingAt, "", true},
    {"ADM reset", RoadAdmReset, "ProcessCompleted 3"},
};

struct TargetRow {
    const char* name;
    Vector position;
    // Where the tracker may be sent: at least 1 mm, at most the seed bound,
    // finite.
    bool legitimate;
};

const double kRoadNaN = std::numeric_limits<double>::quiet_NaN();
const double kRoadInf = std::numeric_limits<double>::infinity();

const TargetRow kTargetRows[] = {
    {"-100", Vector(-100.0, 0.0, 90.0), false},
    {"0", Vector(0.0, 0.0, 90.0), false},
    {"5e-324", Vector(5e-324, 0.0, 90.0), false},
    {"1e-300", Vector(1e-300, 0.0, 90.0), false},
    {"1e-6", Vector(1e-6, 0.0, 90.0), false},
    {"NaN", Vector(kRoadNaN, 0.0, 90.0), false},
    {"inf", Vector(kRoadInf, 0.0, 90.0), false},
    {"1e308", Vector(1e308, 0.0, 90.0), false},
    {"0.1 in", Vector(0.1, 0.0, 90.0), true},
    {"60 m", Vector(60.0 * kRoadsInchesPerMetre, 0.0, 90.0), true},
    {"H 359.99", Vector(196.850394, 359.99, 90.0), true},
};

// Whether the road takes the row: a Cartesian road's -100 is the point 100
// in behind the tracker, a length it reaches; action 6's 0 is the seed
// distance.
bool RoadTakes(const TargetRoad& road, const TargetRow& row) {
    if (row.legitimate)
        return true;
    if (road.cartesian && row.position.x == -100.0)
        return true;
    return road.zeroIsSeed && row.position.x == 0.0;
}

const QRegularExpression kRoadRefusalLine(
    QStringLiteral("(Host position|Tracker target|Beam recovery|Batch of vectors) refused:"));

// One road on one family.
struct TargetRoadCase {
    HostPositionFamily family;
    int road;
};

class TargetRoadsTest : public HostPositionRequests,
                        public ::testing::WithParamInterface<TargetRoadCase> {
protected:
    // Sends the request and waits for its end: its completion, or, for one
    // without, its handler's return.
    Answer AskAndEnd(CObject& packet, bool completes) {
        if (completes)
            return Ask(packet);
        CatchUpWithProgram();
        const qsizetype from = host->received.size();
        SetRequestNumber(packet, std::uint32_t(++m_uncompleted));
        QString error;
        EXPECT_TRUE(host->sim->Send(packet, &error)) << error.toStdString();
        CatchUpWithProgram();
        EXPECT_TRUE(PumpUntil([&] { return Tracker().RunningHandlers() == 0; }));
        CatchUpWithProgram();
        Answer answer;
        for (qsizetype i = from; i < host->received.size(); ++i) {
            const QString name = host->received[i].value(QStringLiteral("class")).toString();
            if (name == QStringLiteral("VXIPAutoMeasFailed") ||
                name == QStringLiteral("VXIPMeasurement"))
                answer.packets << name;
        }
        return answer;
    }

    // A point and an update, both finite and where the reflector rests.
    void ExpectFiniteAtRest(const QString& profile) {
        auto measure = std::make_unique<VXIPMPConfigureAndMeasure>();
        measure->target = QStringLiteral("r1");
        measure->profileName = profile;
        measure->measure = true;
        measure->wait = true;
        const Answer answer = Ask(*measure);
        EXPECT_EQ(answer.completion, QStringLiteral("MeasurementDone 2"));
        ASSERT_EQ(answer.points.size(), 1);
        ExpectAtRest(answer.points[0].value(QStringLiteral("data")).toArray().first().toObject());
        const qsizetype updates = host->Sent(QStringLiteral("VXIPUpdate")).size();
        VXIPUpdateRequest update;
        update.requestCode = 1;
        SetRequestNumber(update, std::uint32_t(++m_uncompleted));
        QString error;
        EXPECT_TRUE(host->sim->Send(update, &error)) << error.toStdString();
        ASSERT_TRUE(
            PumpUntil([&] { return host->Sent(QStringLiteral("VXIPUpdate")).size() > updates; }));
        ExpectAtRest(host->Sent(QStringLiteral("VXIPUpdate"))
                         .last()
                         .value(QStringLiteral("data"))
                         .toObject());
    }

    static void ExpectAtRest(const QJsonObject& item) {
        for (const char* field : {"distance", "horizontalAngle", "verticalAngle"}) {
            const QJsonValue number = item.value(QLatin1String(field));
            EXPECT_TRUE(number.isDouble() && std::isfinite(number.toDouble()))
                << field << QJsonDocument(item).toJson().toStdString();
        }
        EXPECT_NEAR(item.value(QStringLiteral("distance")).toDouble(), kRestingReflector.x, 0.5)
            << QJsonDocument(item).toJson().toStdString();
    }

    // Every update the host holds is finite.
    void ExpectFiniteUpdates() const {
        for (const QJsonObject& update : host->Sent(QStringLiteral("VXIPUpdate"))) {
            const QJsonObject item = update.value(QStringLiteral("data")).toObject();
            for (const char* field : {"distance", "horizontalAngle", "verticalAngle"})
                EXPECT_TRUE(item.value(QLatin1String(field)).isDouble())
                    << QJsonDocument(update).toJson().toStdString();
        }
    }

private:
    int m_uncompleted = 900;
};

} // namespace

TEST_P(TargetRoadsTest, TheRoadRefusesATargetNoTrackerReachesAndTakesOneItReaches) {
    const TargetRoad& road = kTargetRoads[GetParam().road];
    const int hostCode = GetParam().family.hostCode;
    const bool simulator = hostCode == kRoadsSimulatorCode;
    const QString profile =
        simulator ? QStringLiteral("Single Pt. To VX") : QStringLiteral("Fast Pt. To VX");
    if (!simulator) {
        const auto at500 = lmf::SimTracker::Find(QStringLiteral("at500simulator"));
        at500->PlaceTarget(0.0, 90.0, 5.0);
        at500->SetDuration(QStringLiteral("PositionTo"), 200);
        at500->SetDuration(QStringLiteral("TargetSearch"), 200);
    }
    RunProgram({.hostCode = hostCode}, [&](CVantorelDlg&) {
        if (simulator) {
            UseRequestSim<TargetRoadSim>();
            sim->currentPosition = Vector(kRestingReflector.x / kRoadsInchesPerMetre, 0.0, 90.0);
        }
        // The road's refusals first, each followed by a point and an update
        // where the reflector rests; then what the road takes, which may
        // move the head away.
        for (const bool legitimate : {false, true}) {
            for (const TargetRow& row : kTargetRows) {
                const bool taken = RoadTakes(road, row);
                if (taken != legitimate)
                    continue;
                SCOPED_TRACE(QStringLiteral("%1 at %2")
                                 .arg(QLatin1String(road.name), QLatin1String(row.name))
                                 .toStdString());
                TakeCommands();
                AppLog::TakeRecentLines();
                const std::unique_ptr<CObject> packet = road.make(row.position);
                const QString completion = QLatin1String(road.refusedCompletion);
                const Answer answer = AskAndEnd(*packet, !completion.isEmpty());
                const int refusals = int(AppLog::TakeRecentLines().filter(kRoadRefusalLine).size());
                const QStringList commands = TakeCommands();
                ExpectFiniteUpdates();
                if (taken) {
                    EXPECT_EQ(refusals, 0);
                    if (simulator) {
                        EXPECT_FALSE(commands.isEmpty());
                    }
                    continue;
                }
                if (!completion.isEmpty()) {
                    EXPECT_EQ(answer.completion, completion);
                }
                EXPECT_EQ(answer.packets, QStringList{QStringLiteral("VXIPAutoMeasFailed")});
                EXPECT_EQ(commands, QStringList());
                EXPECT_EQ(refusals, 1);
                ExpectFiniteAtRest(profile);
            }
        }
    });
}

std::vector<TargetRoadCase> TargetRoadCases() {
    std::vector<TargetRoadCase> cases;
    for (const HostPositionFamily& family : {HostPositionFamily{"Simulator", kRoadsSimulatorCode},
                                             HostPositionFamily{"AT500", kRoadsAt500Code}})
        for (int road = 0; road < int(std::size(kTargetRoads)); ++road)
            cases.push_back({family, road});
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Roads, TargetRoadsTest, ::testing::ValuesIn(TargetRoadCases()),
                         [](const ::testing::TestParamInfo<TargetRoadCase>& info) {
                             std::string name = std::string(info.param.family.name) + "_" +
                                                kTargetRoads[info.param.road].name;
                             for (char& c : name)
                                 if (!std::isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return name;
                         });
