/*
 * Encodes clouds under a small frame limit, decodes the resulting bytes and joins the parts again,
 * to show that cutting loses, doubles or reorders no point. The tests build a cloud, pass it to
 * HostFrame::EncodeInParts and hand the frames to DecodeAll, which checks each body's length while
 * it collects the packets. Names, stripe poses and colours have to survive in the parts, since the
 * host sees each part as a cloud of its own. A cloud that fits must give the same bytes as a plain
 * Encode, and a packet that no cut can make fit must be refused with nothing written.
 */
#include "ulvo/hostlink/cloudframes.h"
#include "ulvo/hostlink/packets_measurement.h"

#include <QtEndian>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Every packet of a run of frames, each body checked against the limit.
template <class Packet>
std::vector<std::unique_ptr<Packet>> DecodeAll(const QByteArray& frames, quint32 limit) {
    // The raw lengths are walked next to the decoder, one frame a turn, so the limit is checked on
    // the bytes themselves and not on what the decoder makes of them.
    FrameDecoder decoder;
    decoder.Append(frames);
    std::vector<std::unique_ptr<Packet>> packets;
    qsizetype at = 0;
    // Four bytes must remain for the length to be read. The length counts the body alone, so the
    // next frame starts at 4 + length.
    while (at + 4 <= frames.size()) {
        const auto length = qFromLittleEndian<quint32>(frames.constData() + at);
        EXPECT_LE(length, limit);
        at += 4 + qsizetype(length);
        std::unique_ptr<CObject> next = decoder.Next();
        // The cast comes before the release: a packet of the wrong class still belongs to next and
        // is freed when the loop is left.
        auto* packet = dynamic_cast<Packet*>(next.get());
        EXPECT_TRUE(packet);
        if (!packet)
            break;
        next.release();
        packets.emplace_back(packet);
    }
    // A length reaching past the end, or one to three stray bytes after the last frame, would
    // leave the two unequal.
    EXPECT_EQ(at, frames.size());
    EXPECT_EQ(decoder.DroppedFrames(), 0);
    return packets;
}

// Sets the three texts that ExpectNamed looks for in each part.
template <class Cloud> void Name(Cloud& cloud) {
    cloud.name = QStringLiteral("Scan 7");
    cloud.collection = QStringLiteral("A");
    cloud.group = QStringLiteral("G2");
}

template <class Cloud> void ExpectNamed(const Cloud& cloud) {
    EXPECT_EQ(cloud.name, QStringLiteral("Scan 7"));
    EXPECT_EQ(cloud.collection, QStringLiteral("A"));
    EXPECT_EQ(cloud.group, QStringLiteral("G2"));
}

// One stripe as the host sees it: its pose's translation and its points' x.
struct SeenStripe {
    double poseX;
    std::vector<double> xs;
    // Compares the pose and the list of x values exactly, which holds because the numbers are
    // copied through the frames and not computed again.
    bool operator==(const SeenStripe&) const = default;
};

std::vector<SeenStripe> Seen(const std::vector<VXIPScanStripe>& stripes) {
    std::vector<SeenStripe> seen;
    for (const auto& stripe : stripes) {
        // The entry is made before its points are read, so a stripe without points still counts as
        // one.
        seen.push_back({stripe.lineTransform.GetTranslation().x, {}});
        for (const auto& point : stripe.points)
            seen.back().xs.push_back(point.x);
    }
    return seen;
}

// Stripes of the given sizes, posed at x = 100 * stripe, point x running on.
VXIPScanStripeCloud Stripes(const std::vector<int>& sizes) {
    VXIPScanStripeCloud cloud;
    Name(cloud);
    double x = 0.0;
    for (std::size_t s = 0; s < sizes.size(); ++s) {
        // The pose is set after its stripe is added because it applies to the current stripe.
        // Sizes {2, 3} give x 0, 1 at pose 0 and x 2, 3, 4 at pose 100.
        cloud.AddStripe();
        cloud.SetCurrentLineTransform(Transform(0, 0, 0, 100.0 * double(s), 0, 0));
        for (int i = 0; i < sizes[s]; ++i)
            cloud.AddPoint({x++, 1.0, 2.0});
    }
    return cloud;
}

} // namespace

TEST(CloudFrames, ACloudThatFitsGoesAsOneFrameOfItself) {
    VXIPCloud cloud;
    Name(cloud);
    for (int i = 0; i < 10; ++i)
        cloud.AddPoint({double(i), 0, 0});
    QByteArray one, parts;
    ASSERT_TRUE(HostFrame::Encode(cloud, one, nullptr));
    ASSERT_TRUE(HostFrame::EncodeInParts(cloud, parts, nullptr));
    // Byte for byte the same, so for a cloud within the limit the two ways of encoding are
    // interchangeable.
    EXPECT_EQ(parts, one);
}

TEST(CloudFrames, APointCloudOverTheLimitArrivesWholeInOrderInFramesWithinIt) {
    VXIPCloud cloud;
    Name(cloud);
    // The 123 extra points leave the last block partly filled.
    const int count = 5 * int(VXIPCloud::kBlockSize) + 123;
    for (int i = 0; i < count; ++i)
        cloud.AddPoint({double(i), -double(i), 0.5});
    // Room for about one and a half blocks.
    const quint32 limit = 40'000;
    QByteArray frames;
    QString error;
    ASSERT_TRUE(HostFrame::EncodeInParts(cloud, frames, &error, limit)) << error.toStdString();
    const auto parts = DecodeAll<VXIPCloud>(frames, limit);
    // At about one and a half blocks a frame, a little over five blocks need at least four frames.
    ASSERT_GT(parts.size(), 3u);
    std::vector<double> xs;
    for (const auto& part : parts) {
        ExpectNamed(*part);
        for (const auto& block : part->blocks)
            for (const auto& point : block.points) {
                // Points are gathered across block borders, because the parts need not keep the
                // blocks of the original.
                xs.push_back(point.x);
                EXPECT_EQ(point.y, -point.x);
            }
    }
    ASSERT_EQ(xs.size(), std::size_t(count));
    for (int i = 0; i < count; ++i)
        ASSERT_EQ(xs[std::size_t(i)], double(i));
}

TEST(CloudFrames, StripesAreCutBetweenThemAndAStripeTooLargeAloneKeepsItsPose) {
    // The poses are 0, 100, 200, 300 and 400, so neighbours of equal pose can only be pieces of
    // one stripe. The 900 points do not fit into one frame of 8000 bytes, and the stripe of size 0
    // must arrive too.
    const VXIPScanStripeCloud cloud = Stripes({30, 900, 5, 0, 40});
    const quint32 limit = 8'000;
    QByteArray frames;
    QString error;
    ASSERT_TRUE(HostFrame::EncodeInParts(cloud, frames, &error, limit)) << error.toStdString();
    const auto parts = DecodeAll<VXIPScanStripeCloud>(frames, limit);
    ASSERT_GT(parts.size(), 2u);
    // Joined again, the host's stripes are the sent ones, the large one as
    // consecutive stripes of the same pose.
    std::vector<SeenStripe> joined;
    for (const auto& part : parts) {
        ExpectNamed(*part);
        // Seen returns a list of its own, which lives as long as the loop, so its stripes may be
        // moved from. An empty stripe is not merged into its neighbour: a spare one left by the
        // cut would show as an extra entry.
        for (SeenStripe& stripe : Seen(part->stripes)) {
            if (!joined.empty() && joined.back().poseX == stripe.poseX && !stripe.xs.empty())
                joined.back().xs.insert(joined.back().xs.end(), stripe.xs.begin(), stripe.xs.end());
            else
                joined.push_back(std::move(stripe));
        }
    }
    EXPECT_EQ(joined, Seen(cloud.stripes));
}

TEST(CloudFrames, AnE57StripeCloudKeepsItsColoursAcrossTheCut) {
    VXIPScanStripeCloudE57 cloud;
    Name(cloud);
    // The colours repeat with different periods, 251, 13 and 7, so points and colours that slip
    // against each other are noticed.
    for (int i = 0; i < 3000; ++i)
        cloud.AddPoint(Vector(i, 0, 0), BYTE(i % 251), BYTE(i % 13), BYTE(i % 7));
    const quint32 limit = 20'000;
    QByteArray frames;
    ASSERT_TRUE(HostFrame::EncodeInParts(cloud, frames, nullptr, limit));
    const auto parts = DecodeAll<VXIPScanStripeCloudE57>(frames, limit);
    ASSERT_GT(parts.size(), 2u);
    // Runs on over parts and stripes, so a gap or a repeat at a cut shows at the very next point.
    int i = 0;
    for (const auto& part : parts)
        for (const auto& stripe : part->stripes)
            for (const auto& point : stripe.points) {
                ASSERT_EQ(point.x, double(i));
                ASSERT_EQ(point.red, BYTE(i % 251));
                ASSERT_EQ(point.blue, BYTE(i % 7));
                ++i;
            }
    EXPECT_EQ(i, 3000);
}

TEST(CloudFrames, WhatNoCutMakesFitIsRefusedWithItsReason) {
    struct Case {
        const char* name;
        // Built through a function because the cases are packets of different classes behind one
        // base pointer.
        std::function<std::unique_ptr<CObject>()> make;
    };
    const Case cases[] = {
        {"a report over the limit",
         [] {
             auto report = std::make_unique<VXIPInstReportItem>();
             for (int i = 0; i < 200; ++i)
                 report->lines << QStringLiteral("line %1").arg(i);
             return report;
         }},
        {"a single point with names longer than the limit",
         [] {
             auto cloud = std::make_unique<VXIPCloud>();
             // Each part would have to carry the name. Its 400 characters pass the limit of 300
             // bytes by themselves, so even one point cannot be sent.
             cloud->name = QString(400, QLatin1Char('n'));
             cloud->AddPoint({1, 2, 3});
             return cloud;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray frames;
        QString error;
        EXPECT_FALSE(HostFrame::EncodeInParts(*c.make(), frames, &error, 300));
        EXPECT_TRUE(error.contains(QStringLiteral("over the frame limit of 300 bytes")))
            << error.toStdString();
        // A refusal leaves no frames behind that a caller could send by mistake.
        EXPECT_TRUE(frames.isEmpty());
    }
}
