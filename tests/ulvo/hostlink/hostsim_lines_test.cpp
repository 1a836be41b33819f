// hostsim's printed lines for a fixed set of packets, readable and JSON,
// against the golden file beside this test.
#include "hostsim.h"
#include "ulvo/hostlink/packets_link.h"
#include "ulvo/hostlink/packets_requests.h"
#include "ulvo/vxipgeom.h"

#include <QFile>
#include <gtest/gtest.h>
#include <memory>
#include <vector>

namespace {

// The golden file fixes the order: a packet's index decides its line and, through i % 2 in the
// test, the second argument to HostSim::Line. Inserting a packet in the middle moves and flips
// those after it.
std::vector<std::unique_ptr<CObject>> FixedPackets() {
    std::vector<std::unique_ptr<CObject>> packets;
    auto ack = std::make_unique<VXIPSignOnAcknowledged>();
    ack->code = 214;
    ack->number = 2;
    ack->text1 = QStringLiteral("VX");
    // JSON needs the quotes and the tab escaped, so this text exercises the escaping.
    ack->text2 = QStringLiteral("Signed on \"A\"\tok");
    ack->collection = QStringLiteral("Part A");
    ack->arrayIndex = 1;
    ack->fullName = QStringLiteral("Tracker Ü");
    packets.push_back(std::move(ack));
    auto flags = std::make_unique<VXIPFlags>();
    flags->flag1 = 5;
    flags->flag2 = 1;
    packets.push_back(std::move(flags));
    auto measure = std::make_unique<VXIPMPConfigureAndMeasure>();
    measure->requestNumber = 12;
    measure->collection = QStringLiteral("C");
    measure->group = QStringLiteral("G1");
    measure->target = QStringLiteral("p1");
    measure->wait = true;
    measure->measuringTime = 2.5;
    packets.push_back(std::move(measure));
    auto done = std::make_unique<VXIPMeasurementDone>();
    done->requestNumber = 12;
    done->code = 4;
    packets.push_back(std::move(done));
    auto batch = std::make_unique<VXIPMeasureBatchOfPoints>();
    batch->requestNumber = 13;
    batch->groupSuffix = QStringLiteral("_s");
    batch->tolerance = 0.01;
    batch->points.push_back({QStringLiteral("G"), QStringLiteral("t1"), Vector(1, -2.5, 1e-3)});
    packets.push_back(std::move(batch));
    auto frame = std::make_unique<VXIPGeomFrame>();
    frame->name = QStringLiteral("F1");
    frame->transform = Transform(0, 0, 0, 1, 2, 3);
    frame->radialOffset = 0.25f;
    packets.push_back(std::move(frame));
    return packets;
}

QStringList Golden() {
    QFile file(QStringLiteral(HOSTLINK_TEST_DIR "/hostsim_lines.golden"));
    // EXPECT rather than ASSERT because this function returns a value. A file that does not open
    // gives an empty list, which the size check in the test then catches.
    EXPECT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text));
    QStringList lines = QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'));
    // A newline at the end of the file splits into one more, empty string, which would upset the
    // line count.
    while (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

TEST(HostSimLines, ReadableAndJsonLinesMatchTheGoldenFile) {
    QStringList printed;
    const auto packets = FixedPackets();
    for (bool json : {false, true})
        for (std::size_t i = 0; i < packets.size(); ++i)
            printed.append(HostSim::Line(*packets[i], i % 2 == 1, json));
    const QStringList golden = Golden();
    // Equal sizes keep the indexing below in range; on a mismatch the whole output is shown.
    ASSERT_EQ(printed.size(), golden.size()) << printed.join('\n').toStdString();
    for (qsizetype i = 0; i < golden.size(); ++i)
        EXPECT_EQ(printed[i].toStdString(), golden[i].toStdString()) << "line " << i + 1;
}

} // namespace
