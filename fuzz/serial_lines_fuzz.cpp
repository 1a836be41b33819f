// libFuzzer target for the serial line assembly: whatever the bytes and
// however they are split, the lines and the partial line are those of a
// plain model: a line is the bytes up to and with its terminator; one with
// more than the room's worth before its terminator is dropped whole and
// reported with its length.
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
    QList<qsizetype> droppedLengths;
    QByteArray run;
    qsizetype overlong = 0; // the length so far of a line being dropped
    for (const char byte : input) {
        if (terminators.contains(byte)) {
            if (overlong > 0)
                droppedLengths.append(overlong);
            else
                expected.append(run + byte);
            run.clear();
            overlong = 0;
        } else if (overlong > 0) {
            ++overlong;
        } else if (run.size() < SerialLineAssembler::kLongestLine) {
            run.append(byte);
        } else {
            overlong = run.size() + 1;
            run.clear();
        }
    }

    SerialLineAssembler assembler(terminators);
    QList<QByteArray> lines;
    QList<SerialLineAssembler::DroppedLine> dropped;
    for (qsizetype at = 0; at < input.size(); at += qsizetype(step)) {
        lines += assembler.Feed(input.sliced(at, std::min(qsizetype(step), input.size() - at)));
        dropped += assembler.TakeDropped();
    }
    if (lines != expected || assembler.Partial() != run || dropped.size() != droppedLengths.size())
        std::abort();
    for (qsizetype i = 0; i < dropped.size(); ++i) {
        if (!dropped[i].ended || dropped[i].length != droppedLengths[i] ||
            dropped[i].head.size() > SerialLineAssembler::kQuotedBytes)
            std::abort();
    }
    return 0;
}
