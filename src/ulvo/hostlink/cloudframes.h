#pragma once
// Clouds of any size for the host. A cloud whose body would not fit one frame
// leaves as several packets of its class and names, each within the limit;
// their points come in the order measured, and a stripe too large for a frame
// alone is cut into stripes that keep its pose.
#include "ulvo/hostlink/framecodec.h"

namespace HostFrame {

// The frames of one packet: its own frame, or the frames of a cloud's parts.
// False with the reason for what no cut makes fit.
bool EncodeInParts(const CObject& packet, QByteArray& frames, QString* error,
                   quint32 limit = kMaxBodySize);

} // namespace HostFrame
