// Points that profile measurements take for the host: a point whose samples
// are not all finite positions never reaches the host. The request ends 3,
// and before its completion the host hears that the point was not measured;
// no box waits for the operator, and the next ordinary point is measured and
// ends 2 with finite numbers.
#include "framework/log.h"
#include "hostrequesttestkit.h"
#include "kestrane/model/msendops.h"
#include "kestrane/model/msinglept.h"

#include <cmath>
#include <limits>

using namespace apptest;

namespace {

class MeasuredPointTest : public HostRequestTest {
protected:
    // The request's completion and, in the order they came, the packets that
    // tell the host about the point.
    struct Answer {
        QString completion;
        QStringList packets;
        QList<QJsonObject> points;
        QStringList reportTitles;
    };

    Answer Measure(const QString& profile) {
        CatchUpWithProgram();
        const qsizetype from = host->received.size();
        const int number = SendRequest(
            QStringLiteral("VXIPMPConfigureAndMeasure profileName=\"%1\" measure=true wait=true")
                .arg(profile));
        EXPECT_TRUE(PumpUntil([&] { return !CompletionOf(number).isEmpty(); }))
            << profile.toStdString();
        Answer answer;
        answer.completion = CompletionOf(number);
        for (qsizetype i = from; i < host->received.size(); ++i) {
            const QJsonObject& packet = host->received[i];
            const QString name = packet.value(QStringLiteral("class")).toString();
            const QJsonObject fields = packet.value(QStringLiteral("fields")).toObject();
            if (name == QStringLiteral("VXIPMeasurementDone") &&
                packet.value(QStringLiteral("request")).toInt() == number) {
                answer.packets << name;
                break;
            }
            if (name == QStringLiteral("VXIPInstReportItem")) {
                answer.packets << name;
                answer.reportTitles << fields.value(QStringLiteral("title")).toString();
            }
            if (name == QStringLiteral("VXIPMeasurement")) {
                answer.packets << name;
                answer.points << fields;
            }
        }
        return answer;
    }
};

TEST_F(MeasuredPointTest, APointThatIsNotFiniteEndsRefusedWithAReportAndTheNextIsMeasured) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    struct Row {
        const char* what;
        QString profile;
        // The samples' distances beyond the position (metres).
        QList<double> samples;
    };
    RunProgram({}, [&](CVantorelDlg&) {
        RequestSim& logging = UseRequestSim();
        MakeActiveReflectorASurface(false);
        const auto single = [](int samples, bool onController) {
            auto point = std::make_unique<MSinglePt>();
            point->samplesPerPt.SetValue(samples);
            point->sampleOnController.SetValue(onController);
            point->ppmTolerance.SetValue(1000.0);
            return point;
        };
        AddProfile(QStringLiteral("One Sample"), single(1, false), std::make_unique<MSendPoints>());
        AddProfile(QStringLiteral("Three Samples"), single(3, false),
                   std::make_unique<MSendPoints>());
        AddProfile(QStringLiteral("On Controller"), single(3, true),
                   std::make_unique<MSendPoints>());
        const Row rows[] = {
            {"one sample, NaN", QStringLiteral("One Sample"), {nan}},
            {"one sample, infinite", QStringLiteral("One Sample"), {inf}},
            {"the second of three NaN", QStringLiteral("Three Samples"), {0.0, nan, 0.0}},
            {"sampled on the controller, NaN", QStringLiteral("On Controller"), {nan, 0.0, 0.0}},
        };
        for (const Row& row : rows) {
            SCOPED_TRACE(row.what);
            AppLog::TakeRecentLines();
            logging.sampleDistances = row.samples;
            const Answer refused = Measure(row.profile);
            EXPECT_EQ(refused.completion, QStringLiteral("MeasurementDone 3"));
            EXPECT_EQ(refused.packets.join(' ').toStdString(),
                      "VXIPInstReportItem VXIPMeasurementDone");
            ASSERT_EQ(refused.reportTitles.size(), 1);
            EXPECT_TRUE(refused.reportTitles[0].startsWith(QStringLiteral("Point Not Measured")))
                << refused.reportTitles[0].toStdString();
            EXPECT_EQ(AppLog::TakeRecentLines()
                          .filter(QStringLiteral("Measured point refused: its position is not "
                                                 "finite."))
                          .size(),
                      1);

            logging.sampleDistances = QList<double>(row.samples.size(), 0.0);
            const Answer measured = Measure(row.profile);
            EXPECT_EQ(measured.completion, QStringLiteral("MeasurementDone 2"));
            ASSERT_EQ(measured.points.size(), 1);
            const QJsonObject item =
                measured.points[0].value(QStringLiteral("data")).toArray().first().toObject();
            for (const char* field : {"distance", "horizontalAngle", "verticalAngle"}) {
                const QJsonValue number = item.value(QLatin1String(field));
                EXPECT_TRUE(number.isDouble() && std::isfinite(number.toDouble())) << field;
            }
        }
    });
}

} // namespace
