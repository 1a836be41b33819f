// The scanner service's record readers on arbitrary bytes. The first byte
// chooses the reader: even, a point chunk whose next four bytes are its
// announced count and the rest its records, read with the decimation in the
// first byte's next three bits; odd, a result chunk made of the rest. Every
// point the scanner road keeps is finite, and no more than the decimation
// lets through. Every read happens in a buffer exactly as long as what was received,
// so a read past it is caught by the address sanitizer.
#include "fuzztarget.h"
#include "kestrane/drivers/lmf9x0/rdscodec.h"

#include <QtEndian>
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

FUZZ_TEST_ONE_INPUT(RdsCodecFuzz) {
    if (size < 1)
        return 0;
    const bool points = (data[0] & 1) == 0;
    const int step = (data[0] >> 1) & 7;
    ++data;
    --size;
    if (points) {
        if (size < 4)
            return 0;
        const int count = qFromLittleEndian<qint32>(data);
        const QByteArray records(reinterpret_cast<const char*>(data + 4), qsizetype(size - 4));
        if (!RdsCodec::PointChunkFits(count, records.size()))
            return 0;
        if (qsizetype(count) * RdsCodec::kPointRecordSize > records.size())
            std::abort();
        double sum = 0.0;
        for (int i = 0; i < count; ++i) {
            const RdsCodec::ScanPoint point = RdsCodec::ReadPoint(records.constData(), i);
            sum += point.x + point.y + point.z;
        }
        volatile double keep = sum;
        (void)keep;
        const std::vector<RdsCodec::ScanPoint> kept =
            RdsCodec::ReadFinitePoints(records.constData(), count, step);
        const int stride = std::max(step, 1);
        if (qsizetype(kept.size()) > (qsizetype(count) + stride - 1) / stride)
            std::abort();
        for (const RdsCodec::ScanPoint& point : kept) {
            if (!std::isfinite(point.x) || !std::isfinite(point.y) || !std::isfinite(point.z))
                std::abort();
        }
        return 0;
    }
    const QByteArray chunk(reinterpret_cast<const char*>(data), qsizetype(size));
    const std::optional<QString> value = RdsCodec::DecodeResultValue(chunk);
    if (value && chunk.size() < RdsCodec::kResultValueOffset)
        std::abort();
    return 0;
}
