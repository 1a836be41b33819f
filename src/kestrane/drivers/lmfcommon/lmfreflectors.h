#pragma once
// The reflector library kept in step with an LMF tracker's target list, as
// every LMF family does it: the maker's definitions rebuilt from the list,
// the active definition chosen from the tracker's selection, a definition
// made active selected on the tracker, and a remote command's target. Each
// family adds how it lists and selects its probes.
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "vendor/lmf/lmfobjects.h"

#include <QString>
#include <QStringList>
#include <functional>

class Reflector;
class TrackerLowLevel;

// The probe's type, a line scanner's type and the plain tip kind, as every
// family gives them.
inline constexpr int kLmfProbeType = 0;
inline constexpr int kLmfLineScannerType = 7;
inline constexpr int kLmfPlainTipKind = 1;

// The text as "%s" prints it.
QString LmfPrinted(const QString& text);

// What differs between the families.
struct LmfReflectorFamily {
    // Posts the host's match of its target to the active definition; the
    // host hears of it once the LMF call that led here has returned.
    std::function<void()> postMatch;
    // Adds the definitions of a target-list item that is no reflector; an
    // item of no kind the family knows adds none.
    std::function<void(const lmf::LmfPtr<lmf::LmfTarget>& item)> addProbeItem;
    // Chooses the active definition when the tracker's selected target is a
    // probe; false when it is none.
    std::function<bool(const lmf::LmfPtr<lmf::LmfTarget>& selected)> selectProbe;
    // After a probe's selection the host hears of the reload only when a
    // definition vanished, or when this answers true.
    std::function<bool()> reportAfterProbe;
    // Selects the target of a definition on the tracker when the list item
    // is no reflector; true when it did.
    std::function<bool(const lmf::LmfPtr<lmf::LmfTarget>& item, const Reflector& definition)>
        selectProbeItem;
    // The type of a reflector with no constant that is no cateye, and who
    // hears of each such name as it is added; none when unset.
    int plainReflectorType = 0;
    std::function<void(const QString& name)> plainReflectorAdded;
    // The target that stands in when none is selected; the pre-selected one
    // when unset.
    std::function<lmf::LmfPtr<lmf::LmfTarget>(const lmf::LmfPtr<lmf::LmfTargets>& targets)>
        unselectedTarget;
    // What the default reflector is searched by, in turn, when no target is
    // selected and the stand-in is not in the library.
    QStringList unselectedSearches = {QStringLiteral("RRR")};
};

// Rebuilds the library's maker definitions from the tracker's target list
// and chooses the active one. A reload that cannot finish leaves the library
// as it found it. False without a tracker.
bool ReloadLmfReflectors(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                         bool notify, const LmfReflectorFamily& family);

// Selects the definition's target on the tracker; `activeName` keeps the
// last reflector's. True when the tracker has no target of that name.
bool SetLmfActiveReflector(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                           const Reflector& definition, QString& activeName,
                           const LmfReflectorFamily& family);

// The target a remote measurement command names: the probe's for a tip's
// definition ("probe~tip"), else the whole name's; null when none.
lmf::LmfPtr<lmf::LmfTarget> FindLmfRemoteTarget(const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                                                const QString& reflectorName);

// The remote command's measurement target replaces `activeTarget`, the
// library makes the definition active and the host hears of both names;
// false, with nothing changed, when there is no target.
bool TakeLmfRemoteTarget(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTarget>& target,
                         lmf::LmfPtr<lmf::LmfTarget>& activeTarget, const QString& reflectorName,
                         const QString& targetName);

// Posts the match and beeps.
void AnnounceLmfActiveReflector(TrackerLowLevel& driver, const LmfReflectorFamily& family);
// Makes the default reflector active, when the library has one; the beam
// check, when given, runs between the post and the beep.
void SelectLmfDefaultReflector(TrackerLowLevel& driver, const LmfReflectorFamily& family,
                               const std::function<void()>& beamCheck = {});
// Makes every definition of the probe's name active and announces it, else
// the default reflector.
void ActivateLmfProbeDefinitions(TrackerLowLevel& driver, const QString& probeName,
                                 const LmfReflectorFamily& family);
// A valid distance once the tracker is ready to measure.
void CheckLmfBeamOnTarget(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfTracker>& tracker);
// Makes the first definition holding the default size and the token
// active and announces it; false when none does.
bool SearchLmfDefaultReflector(TrackerLowLevel& driver, const LmfReflectorFamily& family,
                               const QString& token, const std::function<void()>& beamCheck = {});
// Tells the host that the probe has no tip.
// How the handler of a changed active tip reports a failure: the LMF
// exception in full (a null one goes on), COM errors reported, anything else
// with the handler's own texts.
LmfGuard LmfActiveTipGuard();

void ReportLmfMissingTip(TrackerLowLevel& driver, const QString& probeName);

// A tip's part of its definition's name: " M" and the number after the
// first tip.
QString LmfTipName(const lmf::LmfPtr<lmf::LmfTip>& tip);
// The same into `name`, which holds the tip's name before its number is
// read; a failing read leaves what was read so far.
void ReadLmfTipName(const lmf::LmfPtr<lmf::LmfTip>& tip, QString& name);
// The name the reload gives a tip's definition: "probe~tip".
QString LmfTipDefinitionName(const QString& probeName, const lmf::LmfPtr<lmf::LmfTip>& tip);
// The selectable tip of a probe target that the reload named so; null when
// the target is no probe or none of its tips is named so.
lmf::LmfPtr<lmf::LmfSelectableTip> FindSelectableTip(const lmf::LmfPtr<lmf::LmfTarget>& target,
                                                     const QString& definitionName);
// Selects that tip; false when there is none. A probe as a whole is never
// selected.
bool SelectLmfTip(const lmf::LmfPtr<lmf::LmfTarget>& target, const QString& definitionName);
// The tip's kind by the interfaces it answers: 999, 3, 2, else 1.
int LmfTipKind(const lmf::LmfPtr<lmf::LmfTip>& tip);
// Adds a probe's or tip's definition with the probe's faces; one with faces
// keeps the offsets stored under its name and takes that definition's place.
void AddLmfProbeDefinition(TrackerLowLevel& driver, Reflector& definition,
                           const lmf::LmfPtr<lmf::LmfProbe>& probe);
// The tracker's selected probe chooses the active definition: by its
// selected tip, else the probe's own definitions, reporting a missing tip.
void SelectLmfProbe(TrackerLowLevel& driver, const lmf::LmfPtr<lmf::LmfProbe>& probe,
                    QString& activeProbeName, const lmf::LmfPtr<lmf::LmfTracker>& tracker,
                    const LmfReflectorFamily& family);

// Leading blanks, a sign and the digits that follow; 0 when there are none.
std::int32_t LmfLeadingNumber(const QString& text);
// The names are the same name to the library.
bool LmfSameName(const QString& a, const QString& b);
