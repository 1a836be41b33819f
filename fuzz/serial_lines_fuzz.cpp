// libFuzzer target for the serial line assembly: whatever the bytes and
// however they are split, the lines and the partial line are those of a
// plain model: a line is the bytes up to and with its terminator, of which
// at most the room's worth before the terminator are kept.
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

    QList<QByteArray> expected;
    QByteArray run;
    for (const char byte : input) {
        if (terminators.contains(byte)) {
            expected.append(run + byte);
            run.clear();
        } else if (run.size() < SerialLineAssembler::kLongestLine) {
            run.append(byte);
        }
    }

    SerialLineAssembler assembler(terminators);
    QList<QByteArray> lines;
    for (qsizetype at = 0; at < input.size(); at += qsizetype(step))
        lines += assembler.Feed(input.sliced(at, std::min(qsizetype(step), input.size() - at)));
    if (lines != expected || assembler.Partial() != run)
        std::abort();
    return 0;
}
