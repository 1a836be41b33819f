#include "ulvo/hostlink/cloudframes.h"

#include "ulvo/hostlink/packets_measurement.h"

#include <tuple>

namespace {

// A part of the cloud: its names, and no points yet.
template <class Cloud> Cloud NamedLike(const Cloud& cloud) {
    Cloud part;
    part.requestNumber = cloud.requestNumber;
    part.name = cloud.name;
    part.collection = cloud.collection;
    part.group = cloud.group;
    return part;
}

// Encodes the cloud whole when it fits; otherwise cuts it in two and encodes
// each half the same way: first between its runs (blocks or stripes), then
// inside a run that is too large alone, which keeps its pose in both halves.
template <class Cloud, class Run>
bool EncodeCut(const Cloud& cloud, std::vector<Run> Cloud::*runs, QByteArray& frames,
               QString* error, quint32 limit) {
    QByteArray frame;
    bool overLimit = false;
    if (HostFrame::Encode(cloud, frame, error, limit, &overLimit)) {
        frames.append(frame);
        return true;
    }
    const std::vector<Run>& list = cloud.*runs;
    if (!overLimit || list.empty() || (list.size() == 1 && list.front().points.size() < 2))
        return false;
    Cloud first = NamedLike(cloud);
    Cloud second = NamedLike(cloud);
    if (list.size() > 1) {
        const auto middle = list.begin() + std::ptrdiff_t(list.size() / 2);
        (first.*runs).assign(list.begin(), middle);
        (second.*runs).assign(middle, list.end());
    } else {
        const Run& run = list.front();
        const auto middle = run.points.begin() + std::ptrdiff_t(run.points.size() / 2);
        for (auto [part, from, to] : {std::tuple{&first, run.points.begin(), middle},
                                      std::tuple{&second, middle, run.points.end()}}) {
            Run piece = run;
            piece.points.assign(from, to);
            (part->*runs).push_back(std::move(piece));
        }
    }
    return EncodeCut(first, runs, frames, error, limit) &&
           EncodeCut(second, runs, frames, error, limit);
}

} // namespace

bool HostFrame::EncodeInParts(const CObject& packet, QByteArray& frames, QString* error,
                              quint32 limit) {
    QByteArray encoded;
    bool done = false;
    if (const auto* cloud = dynamic_cast<const VXIPCloud*>(&packet))
        done = EncodeCut(*cloud, &VXIPCloud::blocks, encoded, error, limit);
    else if (const auto* stripes = dynamic_cast<const VXIPScanStripeCloud*>(&packet))
        done = EncodeCut(*stripes, &VXIPScanStripeCloud::stripes, encoded, error, limit);
    else if (const auto* e57 = dynamic_cast<const VXIPScanStripeCloudE57*>(&packet))
        done = EncodeCut(*e57, &VXIPScanStripeCloudE57::stripes, encoded, error, limit);
    else
        done = Encode(packet, encoded, error, limit);
    if (done)
        frames.append(encoded);
    return done;
}
