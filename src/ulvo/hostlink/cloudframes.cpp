#include "ulvo/hostlink/cloudframes.h"

#include "ulvo/hostlink/packets_measurement.h"

#include <iterator>

namespace {

template <class Runs> void TakeHalf(Runs& from, Runs& to) {
    const auto middle = from.begin() + std::ptrdiff_t(from.size() / 2);
    to.assign(std::make_move_iterator(middle), std::make_move_iterator(from.end()));
    from.erase(middle, from.end());
}

// Cuts a cloud in two until each part fits: first between its runs (blocks
// or stripes), then inside a run that is too large alone.
template <class Cloud, class Run>
bool EncodeCut(Cloud cloud, std::vector<Run> Cloud::*runs, QByteArray& frames, QString* error,
               quint32 limit) {
    QByteArray frame;
    bool overLimit = false;
    if (HostFrame::Encode(cloud, frame, error, limit, &overLimit)) {
        frames.append(frame);
        return true;
    }
    auto& list = cloud.*runs;
    if (!overLimit || list.empty() || (list.size() == 1 && list.front().points.size() < 2))
        return false;
    // The second part takes the names without a copy of the points.
    std::vector<Run> held = std::move(list);
    list.clear();
    Cloud second = cloud;
    list = std::move(held);
    auto& rest = second.*runs;
    if (list.size() > 1) {
        TakeHalf(list, rest);
    } else {
        rest.push_back(list.front());
        rest.front().points.clear();
        TakeHalf(list.front().points, rest.front().points);
    }
    return EncodeCut(std::move(cloud), runs, frames, error, limit) &&
           EncodeCut(std::move(second), runs, frames, error, limit);
}

} // namespace

bool HostFrame::EncodeInParts(const CObject& packet, QByteArray& frames, QString* error,
                              quint32 limit) {
    QByteArray frame;
    bool overLimit = false;
    if (Encode(packet, frame, error, limit, &overLimit)) {
        frames.append(frame);
        return true;
    }
    if (!overLimit)
        return false;
    QByteArray parts;
    bool cut = false;
    if (const auto* cloud = dynamic_cast<const VXIPCloud*>(&packet))
        cut = EncodeCut(*cloud, &VXIPCloud::blocks, parts, error, limit);
    else if (const auto* stripes = dynamic_cast<const VXIPScanStripeCloud*>(&packet))
        cut = EncodeCut(*stripes, &VXIPScanStripeCloud::stripes, parts, error, limit);
    else if (const auto* e57 = dynamic_cast<const VXIPScanStripeCloudE57*>(&packet))
        cut = EncodeCut(*e57, &VXIPScanStripeCloudE57::stripes, parts, error, limit);
    if (cut)
        frames.append(parts);
    return cut;
}
