/*
 * Keeps a target's reflector together with offsets that start from it and then live on their own.
 * The constructor copies the radius and planar offset out of a new Reflector, so a later change to
 * the reflector reaches ADMOffset and GetProbeDiameterText, which read it directly, but not
 * PlanarOffset or RadialOffset. The setters check the quick-select indexes, and the getters do so
 * again because SerializeRecord takes them unchecked.
 */
#include "kestrane/model/mtarget.h"

#include "kestrane/base/units.h"
#include "kestrane/model/entityrecord.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvomath.h"

#include <cmath>

IMPLEMENT_SERIAL(MTarget, MEntity, 0)

namespace {

constexpr BYTE kTargetVersion = 3;

bool IsQuickSelectIndex(int index) {
    return index >= 0 && index <= 4;
}

} // namespace

// The offsets are read from the reflector, so it must stay declared ahead of them in the class:
// members are built in declaration order.
MTarget::MTarget()
    : reflector(std::make_unique<Reflector>()),
      reflectorName(UlvoLang.Translate(QStringLiteral("Reflector Name")), 0, 0),
      probeRadius(reflector->radius), extraPlanarOffset(reflector->planarOffset),
      lateralOffset(reflector->radius) {
    SetTypeName(QStringLiteral("Target"));
    name = QStringLiteral("Active");
}

MTarget::MTarget(const MTarget& other) : MTarget() {
    *this = other;
}

MTarget::~MTarget() = default;

MTarget& MTarget::operator=(const MTarget& other) {
    if (this == &other)
        return *this;
    // The next step copies into the reflector this target already owns, so two targets never share
    // one. The two logged flags are not copied; each target keeps its own.
    MEntity::operator=(other);
    *reflector = *other.reflector;
    active = other.active;
    probeRadius = other.probeRadius;
    extraPlanarOffset = other.extraPlanarOffset;
    lateralOffset = other.lateralOffset;
    m_qsIndex = other.m_qsIndex;
    m_toolbarQSIndex = other.m_toolbarQSIndex;
    return *this;
}

MTarget& MTarget::operator=(const MEntity& other) {
    return *this = SourceOf<MTarget>(other);
}

MTarget* MTarget::MakeNew() const {
    return new MTarget;
}

MTarget* MTarget::MakeNewCopy() const {
    return new MTarget(*this);
}

bool MTarget::GetDescription(QStringList&) {
    return true;
}

void MTarget::SetNamesForTranslation() {
    reflectorName.SetText(UlvoLang.Translate(QStringLiteral("Reflector Name")), QStringList());
}

void MTarget::Debug() const {
    reflector->Debug();
}

int MTarget::GetQSIndex() const {
    return UsableQuickSelectIndex(m_qsIndex, m_qsIndexLogged, "quick-select index");
}

int MTarget::GetToolbarQSIndex() const {
    return UsableQuickSelectIndex(m_toolbarQSIndex, m_toolbarQSIndexLogged, "toolbar index");
}

bool MTarget::SetQSIndex(const int& index) {
    if (!IsQuickSelectIndex(index))
        return false;
    m_qsIndex = index;
    return true;
}

bool MTarget::SetToolbarQSIndex(const int& index) {
    if (!IsQuickSelectIndex(index))
        return false;
    m_toolbarQSIndex = index;
    return true;
}

double MTarget::PlanarOffset() const {
    return probeRadius + extraPlanarOffset;
}

double MTarget::ADMOffset() const {
    return reflector->distanceOffset;
}

QString MTarget::GetProbeDiameterText() const {
    if (reflector->is6D)
        return QStringLiteral("6D");
    const double inches = 2.0 * reflector->radius * Units::LocalToInches;
    // One decimal would show 0.875 as 0.9, so this size gets its own text. The tolerance absorbs
    // conversion error: 0.875004 still counts as 7/8, while 0.88 takes the one-decimal path.
    if (std::fabs(inches - 0.875) > 0.00001)
        return QString::asprintf("%1.1f", AdjustDoubleForRounding(inches)) + QLatin1Char('"');
    return QStringLiteral("7/8\"");
}

void MTarget::SerializeRecord(EntityRecord& record) {
    MEntity::SerializeRecord(record);
    const BYTE version = record.Version(kTargetVersion);
    record.Bool(active);
    // From a version 0 record only the active flag is read here, and the offsets, reflector and
    // log keep what the object had. Version 1 still lacks both indexes, which are 0 in a new
    // target.
    if (version >= 1) {
        record.Double(probeRadius);
        record.Double(extraPlanarOffset);
        record.Double(lateralOffset);
        record.Object(*reflector);
        record.Object(log);
    }
    if (version >= 2)
        record.Int(m_qsIndex);
    if (version >= 3)
        record.Int(m_toolbarQSIndex);
}
