// Host positions that no tracker can be sent to, on the logging simulator and
// on the simulated AT500: an ADM point check or a one-item measurement along
// vectors at a distance that is not above 0 or not finite, or at an angle that
// is not finite, ends 3 with the auto-measurement failure and one log line,
// and the tracker is given nothing; the next ordinary point is measured where
// the reflector rests, with finite numbers, and ends 2.
#include "framework/log.h"
#include "hostrequesttestkit.h"
#include "ulvo/hostlink/packets_hostrequests.h"
#include "vendor/lmf/simtracker.h"

#include <cmath>
#include <limits>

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

class HostPositionsTest : public HostRequestTest,
                          public ::testing::WithParamInterface<HostPositionFamily> {
protected:
    HostPositionsTest() { lmf::SimTracker::ResetAll(); }
    ~HostPositionsTest() override { lmf::SimTracker::ResetAll(); }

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
