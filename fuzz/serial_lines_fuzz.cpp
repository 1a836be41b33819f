// libFuzzer target for the serial line assembly: whatever the bytes and
// however they are split, the lines and the partial line hold exactly the
// bytes fed, every line ends at a terminator or is a full buffer, and no
// line holds a terminator before its end.
#include "fuzztarget.h"
#include "kestrane/devices/seriallineassembler.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

FUZZ_TEST_ONE_INPUT(SerialLinesFuzz) {
    if (size < 2)
        return 0;
    // The first byte picks the terminator set, the second the split step.
    const QByteArray sets[] = {QByteArray("\r\n\x03", 3), QByteArray("\n"), QByteArray()};
    const QByteArray& terminators = sets[data[0] % 3];
    const size_t step = size_t(data[1]) + 1;
    const QByteArrayView input(reinterpret_cast<const char*>(data) + 2, qsizetype(size - 2));

    SerialLineAssembler assembler(terminators);
    QByteArray joined;
    for (qsizetype at = 0; at < input.size(); at += qsizetype(step)) {
        const QList<QByteArray> lines =
            assembler.Feed(input.sliced(at, std::min(qsizetype(step), input.size() - at)));
        for (const QByteArray& line : lines) {
            if (line.isEmpty() || line.size() > SerialLineAssembler::kLongestLine)
                std::abort();
            const bool ended = terminators.contains(line.back());
            if (!ended && line.size() != SerialLineAssembler::kLongestLine)
                std::abort();
            for (qsizetype i = 0; i + 1 < line.size(); ++i) {
                if (terminators.contains(line[i]))
                    std::abort();
            }
            joined += line;
        }
    }
    if (assembler.Partial().size() >= SerialLineAssembler::kLongestLine)
        std::abort();
    joined += assembler.Partial();
    if (joined != input)
        std::abort();
    return 0;
}
