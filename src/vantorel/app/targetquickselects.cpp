/*
 * Hands out quick-select slots to targets and picks the icon number for a target's button. Both
 * assignments first scan the whole list and change nothing when a slot from 1 to 4 is already
 * held, so they fill only an empty set of buttons. The window's slots follow one of four rules
 * built on list order, probe state and reflector type, while the toolbar's slots follow list
 * position alone. The icon choice is a chain of tests on offsets, radius and reflector in which
 * the first match wins, so the order of the tests matters. Each target's reflector must be set,
 * since it is read without a check.
 */
#include "vantorel/app/targetquickselects.h"

#include "kestrane/base/units.h"
#include "kestrane/model/mtarget.h"

#include <cmath>

namespace TargetQuickSelects {

namespace {

// Both helpers below share this bound, so a value from 0 up to 1e-5 counts as zero and not as
// positive.
constexpr double kTolerance = 1e-5;

bool IsZero(double value) {
    return std::fabs(value) <= kTolerance;
}

bool IsPositive(double value) {
    return value > kTolerance;
}

bool IsProbe(const MTarget& target) {
    return target.reflector->is6D;
}

// An index outside 1 to 4 counts as holding no slot, so such a target can still be given one.
bool HoldsSlot(const MTarget& target) {
    return target.GetQSIndex() >= 1 && target.GetQSIndex() <= kSlots;
}

// The first target without a slot whose reflector has the type.
MTarget* FirstFreeOfType(UlvoObArray<MTarget>& targets, int reflectorType) {
    for (int i = 0; i < targets.GetSize(); ++i) {
        MTarget* target = targets.GetAt(i);
        if (!HoldsSlot(*target) && target->reflector->reflectorType == reflectorType)
            return target;
    }
    return nullptr;
}

// The first non-probe targets take the slots up to `first`; the reflector
// types among them are noted.
int AssignFirstNonProbe(UlvoObArray<MTarget>& targets, int first, QList<int>& represented) {
    int slot = 0;
    for (int i = 0; i < targets.GetSize() && slot < first; ++i) {
        MTarget* target = targets.GetAt(i);
        if (IsProbe(*target))
            continue;
        // The slot number advances only when a target takes it, so skipped probes leave no gaps.
        target->SetQSIndex(++slot);
        represented << target->reflector->reflectorType;
    }
    return slot;
}

// The ATS: the third and the fourth slot each go to the first type-11
// target while none is taken, else to the first type-10 one.
void AssignAts(UlvoObArray<MTarget>& targets) {
    QList<int> represented;
    int slot = AssignFirstNonProbe(targets, 2, represented);
    // With fewer than two non-probe targets the loop never runs and the remaining slots stay free.
    while (slot >= 2 && slot < kSlots) {
        // For reflector types 10, 10, 11, 11 in list order, the first two targets take slots 1 and
        // 2 and the first type 11 takes slot 3. Type 11 is then represented, so slot 4 looks for a
        // free type 10, finds none and stays empty.
        MTarget* target = represented.contains(11) ? nullptr : FirstFreeOfType(targets, 11);
        if (!target)
            target = FirstFreeOfType(targets, 10);
        if (!target)
            return;
        target->SetQSIndex(++slot);
        represented << target->reflector->reflectorType;
    }
}

// The ATS-L: three non-probe targets, then the first target of each of the
// types 10, 11 and 15 not yet among them.
void AssignAtsL(UlvoObArray<MTarget>& targets) {
    QList<int> represented;
    int slot = AssignFirstNonProbe(targets, 3, represented);
    // The order of this list decides, not the order of the targets: with types 10, 10, 10, 15, 11,
    // slot 4 goes to the type 11 target although the type 15 one comes first.
    for (const int type : {10, 11, 15}) {
        if (slot >= kSlots)
            return;
        if (represented.contains(type))
            continue;
        if (MTarget* target = FirstFreeOfType(targets, type)) {
            target->SetQSIndex(++slot);
            represented << type;
        }
    }
}

} // namespace

bool AssignDefaults(UlvoObArray<MTarget>& targets, DefaultTargetQuickSelects rule) {
    for (int i = 0; i < targets.GetSize(); ++i)
        if (HoldsSlot(*targets.GetAt(i)))
            return false;
    switch (rule) {
    case DefaultTargetQuickSelects::TwoThenTypes11And10:
        AssignAts(targets);
        return true;
    case DefaultTargetQuickSelects::ThreeThenTypes:
        AssignAtsL(targets);
        return true;
    case DefaultTargetQuickSelects::Every:
    case DefaultTargetQuickSelects::NonProbe: {
        int slot = 0;
        for (int i = 0; i < targets.GetSize() && slot < kSlots; ++i) {
            MTarget* target = targets.GetAt(i);
            // Probes are passed over without using up a slot, unlike in the toolbar's assignment.
            if (rule == DefaultTargetQuickSelects::NonProbe && IsProbe(*target))
                continue;
            target->SetQSIndex(++slot);
        }
        return true;
    }
    }
    return false;
}

bool AssignToolbarDefaults(UlvoObArray<MTarget>& targets, bool includeProbes) {
    if (targets.GetSize() == 0)
        return false;
    for (int i = 0; i < targets.GetSize(); ++i) {
        const int slot = targets.GetAt(i)->GetToolbarQSIndex();
        if (slot >= 1 && slot <= kSlots)
            return false;
    }
    for (int i = 0; i < targets.GetSize() && i < kSlots; ++i) {
        MTarget* target = targets.GetAt(i);
        // The slot is the list position plus one, so when the second target is a skipped probe,
        // the first, third and fourth get slots 1, 3 and 4 and a fifth target gets none.
        if (includeProbes || !IsProbe(*target))
            target->SetToolbarQSIndex(i + 1);
    }
    return true;
}

int IconFor(const MTarget& target, bool totalStation) {
    const Reflector& reflector = *target.reflector;
    const double r = target.probeRadius;
    const double p = target.extraPlanarOffset;
    const double q = target.lateralOffset;
    const bool edge = target.name.contains(QStringLiteral("Edge"));
    // A total station's offsets are tested before its prism number, so a target with a positive
    // planar offset and no lateral one gets 183 or 184 whatever its prism. Numbers without a case
    // go on to the tests shared with the other instruments.
    if (totalStation) {
        if (IsPositive(p) && IsPositive(q))
            return 182;
        if (IsPositive(p) && IsZero(q))
            return edge ? 183 : 184;
        // The instrument's own number of a prism is its prism type.
        switch (reflector.mfcrId) {
        case 0:
            return 252;
        case 1:
            return 250;
        case 3:
            return 247;
        case 4:
            return 246;
        case 7:
            return 249;
        case 8:
            return 248;
        case 9:
            // Number 9 has its own icon only with a zero distance offset; otherwise the shared
            // tests below decide.
            if (IsZero(reflector.distanceOffset))
                return 253;
            break;
        case 12:
            return 251;
        default:
            break;
        }
    }
    if (reflector.is6D)
        return IsPositive(r) ? 186 : 188;
    if (reflector.name.contains(QStringLiteral("Mirror")) ||
        reflector.name.contains(QStringLiteral("mirror")) ||
        reflector.name.contains(QStringLiteral("MIRROR")))
        return 220;
    switch (reflector.reflectorType) {
    case 15:
        return 263;
    case 16:
        return 264;
    case 14:
        return 245;
    case 2:
        return 238;
    default:
        break;
    }
    if (IsPositive(p) && IsPositive(q) && q < r - kTolerance)
        return 182;
    if (IsPositive(p) && IsZero(q))
        return edge ? 183 : 184;
    // Holds when the planar offset cancels the radius, as with -0.5 and 0.5, and also when offsets
    // and radius are all zero. It must come before the next test, which would take the first case
    // for 186.
    if (IsZero(p + r) && IsZero(q))
        return reflector.name.contains(QStringLiteral("Surf")) ? 236 : 188;
    if (p < -kTolerance && q < r)
        return 186;
    if (IsZero(r - q) && IsZero(p)) {
        if (reflector.name.contains(QStringLiteral("Sphere")))
            return 237;
        const bool known = reflector.reflectorType == 3 || reflector.radius > 0.0;
        // The radius is converted so that it can be compared with 7/16 and 1/4 inch. A
        // quarter-inch radius gives 240 when the reflector is of type 3 or has a radius of its
        // own, else 216.
        const double inches = r * Units::LocalToInches;
        if (std::fabs(inches - 7.0 / 16.0) <= kTolerance)
            return known ? 241 : 215;
        if (std::fabs(inches - 0.25) <= kTolerance)
            return known ? 240 : 216;
        return known ? 239 : 185;
    }
    return 0;
}

} // namespace TargetQuickSelects
