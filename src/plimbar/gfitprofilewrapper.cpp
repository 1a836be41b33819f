/*
 * Keeps an owned, ordered list of fit profiles and finds, adds, selects and archives them. Two
 * kinds of selection live side by side: a flag on each profile, which SelectProfile and
 * GetSelectedProfile treat per fit type, and a single m_selectedIndex into the whole list. New
 * entries are made through CreateFitProfile, which keeps profiles without a fit type out. The
 * display units are not part of a store but one object shared by the whole program.
 */
#include "plimbar/gfitprofilewrapper.h"

#include "framework/archive.h"
#include "plimbar/displayunits.h"
#include "ulvo/recordversion.h"
#include "ulvo/stringhelper.h"

#include <cmath>

IMPLEMENT_SERIAL(GFitProfileWrapper, CObject, 1)

namespace {

constexpr BYTE kWrapperVersion = 1;
// The smallest stored profile: kind, then the base record (version, type,
// empty name, tolerance, three flags, offset mode, shared) and its class's
// version byte.
constexpr qint64 kMinBytesPerProfile = 4 + 1 + 4 + 4 + 8 + 3 + 4 + 4 + 1;

// The library's defaults, in the order of the fit types.
constexpr int kDefaultKinds[] = {GFitCircle, GFitCylinder,   GFitPlane,
                                 GFitSphere, GFitParaboloid, GFitLine};

} // namespace

// Built on the first call and returned by reference, so a change made through any store is seen by
// every later caller.
FitDisplayUnits& CurrentFitDisplayUnits() {
    static FitDisplayUnits units;
    return units;
}

GFitProfileWrapper::GFitProfileWrapper() = default;

GFitProfileWrapper::~GFitProfileWrapper() = default;

GFitProfile* GFitProfileWrapper::GetAt(int index) const {
    if (index < 0 || index >= GetSize())
        return nullptr;
    return m_profiles[size_t(index)].get();
}

// The store owns the result. The list holds pointers, so the returned address survives later
// additions, but not removal of the profile, clearing or a load.
GFitProfile* GFitProfileWrapper::AddProfile(int kind, const QString& name) {
    std::unique_ptr<GFitProfile> profile(CreateFitProfile(kind));
    if (!profile)
        return nullptr;
    profile->SetName(name);
    m_profiles.push_back(std::move(profile));
    return m_profiles.back().get();
}

GFitProfile* GFitProfileWrapper::AddProfile(const GFitProfile& profile, bool select) {
    // Only the profiles of a fit type belong in the store; the base profile
    // of operations that fit nothing does not.
    std::unique_ptr<GFitProfile> copy(CreateFitProfile(profile.GetProfileType()));
    if (!copy)
        return nullptr;
    *copy = profile;
    m_profiles.push_back(std::move(copy));
    GFitProfile* added = m_profiles.back().get();
    if (select) {
        // The new profile is already in the list and is cleared along with its type, so its own
        // flag must be set after the loop. Profiles of other types keep their flags.
        for (const auto& p : m_profiles) {
            if (p->isCompatible(added->GetProfileType()))
                p->SetSelected(false);
        }
        added->SetSelected(true);
        m_selectedIndex = GetSize() - 1;
    }
    return added;
}

bool GFitProfileWrapper::RemoveProfile(int index) {
    if (index < 0 || index >= GetSize())
        return false;
    // Later profiles move down by one, so indexes held by callers may then name a different
    // profile.
    m_profiles.erase(m_profiles.begin() + index);
    return true;
}

// Names are compared across all fit types. Renaming the profile at index 2 passes 2 as skipIndex,
// so that it does not clash with itself.
bool GFitProfileWrapper::SameNameInArray(const QString& name, int skipIndex) const {
    for (int i = 0; i < GetSize(); ++i) {
        if (i != skipIndex && StringHelper::NameCompare(m_profiles[size_t(i)]->GetName(), name))
            return true;
    }
    return false;
}

int GFitProfileWrapper::FindProfile(const QString& name, int fitType) const {
    for (int i = 0; i < GetSize(); ++i) {
        const GFitProfile& p = *m_profiles[size_t(i)];
        if ((fitType == GFitNone || p.isCompatible(fitType)) &&
            StringHelper::NameCompare(p.GetName(), name))
            return i;
    }
    return -1;
}

void GFitProfileWrapper::ClearProfilesFromMemory() {
    m_profiles.clear();
    m_selectedIndex = 0;
}

// Existing profiles are left as they are, and a second call adds nothing. A profile of any type
// that bears a default's name keeps that default from being added.
void GFitProfileWrapper::MakeDefaultProfiles() {
    for (const int kind : kDefaultKinds) {
        std::unique_ptr<GFitProfile> profile(CreateFitProfile(kind));
        if (!SameNameInArray(profile->GetName(), -1))
            m_profiles.push_back(std::move(profile));
    }
}

void GFitProfileWrapper::SetLinearDisplayUnits(double unitsPerInch, const QString& unitName) {
    FitDisplayUnits& units = CurrentFitDisplayUnits();
    if (std::isfinite(unitsPerInch) && unitsPerInch > 0.0)
        units.perInch = unitsPerInch;
    units.name = unitName;
}

GFitProfile* GFitProfileWrapper::SelectProfile(int fitType, const QString& name) {
    GFitProfile* chosen = nullptr;
    for (const auto& p : m_profiles) {
        if (!p->isCompatible(fitType))
            continue;
        // Once one is chosen, later profiles of the same name are cleared, so at most one flag per
        // type remains set. If no name matches, all flags of the type end up cleared.
        const bool match = !chosen && StringHelper::NameCompare(p->GetName(), name);
        p->SetSelected(match);
        if (match)
            chosen = p.get();
    }
    return chosen;
}

// The fallback to the first compatible profile matters after a load, since the selected flags are
// not in the record.
GFitProfile* GFitProfileWrapper::GetSelectedProfile(int fitType) const {
    GFitProfile* first = nullptr;
    for (const auto& p : m_profiles) {
        if (!p->isCompatible(fitType))
            continue;
        if (p->IsSelected())
            return p.get();
        if (!first)
            first = p.get();
    }
    return first;
}

void GFitProfileWrapper::Serialize(CArchive& ar) {
    if (ar.IsStoring()) {
        ar << kWrapperVersion;
        ar.WriteCount(quint32(m_profiles.size()));
        for (const auto& p : m_profiles) {
            // The kind comes before the profile's own record because loading must know which class
            // to create before it can read that record. The record repeats the type, and
            // LoadRecord checks it against the class created.
            ar << std::int32_t(p->GetProfileType());
            p->Serialize(ar);
        }
        ar << std::int32_t(m_selectedIndex);
        return;
    }
    UlvoRecord::ReadVersion(ar, kWrapperVersion, "GFitProfileWrapper");
    const quint32 count = ar.ReadCount(kMinBytesPerProfile);
    std::vector<std::unique_ptr<GFitProfile>> loaded;
    loaded.reserve(count);
    for (quint32 i = 0; i < count; ++i) {
        std::int32_t kind = 0;
        ar >> kind;
        std::unique_ptr<GFitProfile> profile(CreateFitProfile(kind));
        if (!profile)
            throw CArchiveException(CArchiveException::badClass,
                                    QString::asprintf("fit profile kind %d is unknown", kind));
        profile->Serialize(ar);
        loaded.push_back(std::move(profile));
    }
    std::int32_t selected = 0;
    ar >> selected;
    // Replaced only after the last field has been read; an exception before this point leaves the
    // old list and index in place.
    m_profiles = std::move(loaded);
    m_selectedIndex = selected;
}
