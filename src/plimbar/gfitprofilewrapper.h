#pragma once
// The program's store of fit profiles (one per application): the profiles
// operations pick by name, the library's defaults, the selection the fit
// dialogs start from, and the fit-profile manager.
#include "framework/object.h"
#include "plimbar/gfitprofile.h"

#include <QString>
#include <memory>
#include <vector>

class CArchive;
class QWidget;

class GFitProfileWrapper : public CObject {
    DECLARE_SERIAL(GFitProfileWrapper)
public:
    GFitProfileWrapper();
    ~GFitProfileWrapper() override;
    GFitProfileWrapper(const GFitProfileWrapper&) = delete;
    GFitProfileWrapper& operator=(const GFitProfileWrapper&) = delete;

    int GetSize() const { return int(m_profiles.size()); }
    int GetCount() const { return GetSize(); }
    // The profile at index, or null outside the array.
    GFitProfile* GetAt(int index) const;

    // Appends a new profile of the fit type with that type's defaults and
    // the name; null (nothing added) for a number that is no fit type.
    GFitProfile* AddProfile(int kind, const QString& name);
    // Appends a copy of the profile (its class and every setting); with
    // select it becomes the selected one of its type and the selected index.
    // Null (nothing added) for a profile of no fit type.
    GFitProfile* AddProfile(const GFitProfile& profile, bool select);
    // Deletes the profile; false for an index outside the array.
    bool RemoveProfile(int index);

    // True when a profile other than the one at skipIndex (-1: none) has
    // the name (StringHelper::NameCompare).
    bool SameNameInArray(const QString& name, int skipIndex) const;
    // Index of the first profile of the name compatible with the fit type
    // (GFitNone: of any type), or -1.
    int FindProfile(const QString& name, int fitType = GFitNone) const;

    // Deletes every profile.
    void ClearProfilesFromMemory();
    // Adds each of the library's default profiles (one per fit type, named
    // as the operations' defaults name them) that the store lacks by name.
    void MakeDefaultProfiles();

    // The fit-profile manager: add, copy, edit, rename and delete profiles
    // and pick one. Works on a copy; OK applies it and sets the selected
    // index to the chosen profile. lengthScale multiplies the display units
    // of SetLinearDisplayUnits. Answers true on OK.
    bool ManageProfiles(double lengthScale, QWidget* parent = nullptr);

    // Display units of the profile dialogs: display units per inch and the
    // unit's name.
    void SetLinearDisplayUnits(double unitsPerInch, const QString& unitName);

    // The profile the manager left chosen; may lie outside the array after
    // deletions.
    int GetSelectedIndex() const { return m_selectedIndex; }
    void SetSelectedIndex(int index) { m_selectedIndex = index; }

    // Clears the selected flag of every profile compatible with the fit
    // type and sets it on the first such profile of the name. Answers that
    // profile, or null when none has the name.
    GFitProfile* SelectProfile(int fitType, const QString& name);
    // The first selected profile compatible with the fit type, else the
    // first compatible one, else null.
    GFitProfile* GetSelectedProfile(int fitType) const;

    // Record: see docs/plimbar-records.md. Loading is all or nothing and
    // accepts only the fit profile classes.
    void Serialize(CArchive& ar) override;

private:
    std::vector<std::unique_ptr<GFitProfile>> m_profiles;
    int m_selectedIndex = 0;
};
