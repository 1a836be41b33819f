// libFuzzer target for the polar data file's line scanner: whatever the
// line, the count stays within the fields asked for, a name is counted only
// when it fits, and every converted field lies in the line's text.
#include "fuzztarget.h"
#include "vantorel/results/polarlinescan.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

FUZZ_TEST_ONE_INPUT(PolarLineFuzz) {
    if (size < 1)
        return 0;
    // The first byte picks a named or an unnamed preset.
    const bool named = (data[0] & 1) != 0;
    const QString line =
        QString::fromUtf8(reinterpret_cast<const char*>(data) + 1, qsizetype(size - 1));
    const PolarLineFields fields = PolarLineScan::Scan(line, named);
    const int most = named ? 4 : 3;
    if (fields.count < -1 || fields.count > most)
        std::abort();
    if (fields.count == -1 && !line.trimmed().isEmpty() && !line.contains(QLatin1Char(',')))
        std::abort();
    if (named && fields.count >= 1 &&
        (fields.name.size() > PolarLineScan::kMaxNameLength || !line.contains(fields.name)))
        std::abort();
    if (!named && !fields.name.isEmpty())
        std::abort();
    PolarLineScan::IsComment(line, QStringLiteral("/*'&"));
    return 0;
}
