// libFuzzer target for the host's named parameter sets: any text is refused
// or gives finite lengths in their bounds, with the kind and suffix read the
// same before parsing.
#include "fuzztarget.h"
#include "vantorel/app/namedparameterset.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

FUZZ_TEST_ONE_INPUT(NamedParameterSetFuzz) {
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    NamedParameterSet set;
    if (!NamedParameterSet::Parse(text, set))
        return 0;
    if (!std::isfinite(set.pointSpacing) || set.pointSpacing <= 0.0 ||
        !std::isfinite(set.growShrinkWidth) || !std::isfinite(set.lineWidth) ||
        set.lineWidth <= 0.0 || !std::isfinite(set.lineToLine) || set.lineToLine < 0.0)
        std::abort();
    if (set.sendPoints != NamedParameterSet::SendsPoints(text))
        std::abort();
    if (set.lineScan && set.growShrinkWidth != NamedParameterSet::kUnchanged)
        std::abort();
    return 0;
}
