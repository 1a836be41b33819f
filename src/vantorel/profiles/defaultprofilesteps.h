#pragma once
// Default entities and profiles as plain data, and the one routine that puts
// a default profile together from them. Every default builder (catalogue,
// default sets, missing-profile pass, built-in groups) states its contents
// in these structures.
#include "kestrane/core/trackertypes.h"
#include "kestrane/model/msendops.h"

#include <utility>
#include <vector>

class MEntity;
class MeasProfileWrapper;

// A row of a default entity, named by its label and reached through the
// member that carries it. Combo rows take the index of their option.
enum class DefaultRow {
    MeasureTime,        // "Measure Time (Sec)"
    Points,             // "Points"
    SamplesPerPt,       // "Samples/Pt."
    SampleRate,         // "Sample Rate (Hz)"
    SampleOnController, // "Sample On Controller"
    StartTrigger,       // "Start Trigger": 0 " button/delay", 1 " button/stable"
    StopTrigger,        // "Stop Trigger": 0 " # points", 1 " beam break", 2 " loop"
    PauseAtBeamBreak,   // "Pause @ BeamBreak"
    StableSpace,        // "Stable Space", metres
    StableTime,         // "Stable Time", seconds
    Increment,          // "Increment", metres
    MakeGeometry,       // "Make Geometry"
    BufferSize,         // "Buffer Size"
};

struct DefaultRowValue {
    DefaultRow row;
    double value;
};

using DefaultMaker = MEntity* (*)();
template <class T> MEntity* MakeDefault() {
    return new T;
}

// An entry appended to the store's acquisition or operation list: a copy of
// a default object of the class, then named and its rows set.
struct DefaultEntry {
    DefaultMaker make = nullptr;
    // Null: the class's default name stays.
    const char* name = nullptr;
    std::vector<DefaultRowValue> rows = {};
    // Operations: the fit profile becomes a copy of the fit-profile store's
    // last profile.
    bool lastFitProfile = false;
    // Operations: the projection plane is fitted to this many of the
    // acquisition's points ("Fit to Pts."); 0 leaves the plane as built.
    int planeFitPoints = 0;
    // Operations: the projection plane is fitted to the acquisition's points
    // ("Fit to Pts.") and keeps its own point count.
    bool planeFitKeepsCount = false;
};

// Where a profile's acquisition or operation comes from.
struct DefaultPart {
    enum Kind {
        New,         // a new default object of the class, in the profile only
        Entry,       // the set's entry at index is appended, the profile takes a copy
        Place,       // a copy of the list entry at place index
        NewThenLast, // a new default object, then replaced by a copy of the list's last entry
        First,       // a copy of the list's first entry
        LastNamed,   // a copy of the list's last entry of the name
        CopyOf,      // a copy of the entity
    };
    Kind kind = New;
    DefaultMaker make = nullptr;
    int index = 0;
    // New: rows set on the new object.
    std::vector<DefaultRowValue> rows = {};
    const char* name = nullptr;
    const MEntity* entity = nullptr;
};

namespace DefaultParts {
template <class T> DefaultPart New(std::vector<DefaultRowValue> rows = {}) {
    return {DefaultPart::New, MakeDefault<T>, 0, std::move(rows)};
}
inline DefaultPart EntryPart(int index) {
    return {DefaultPart::Entry, nullptr, index};
}
inline DefaultPart PlacePart(int place) {
    return {DefaultPart::Place, nullptr, place};
}
inline DefaultPart CopyPart(const MEntity& entity) {
    DefaultPart part{DefaultPart::CopyOf};
    part.entity = &entity;
    return part;
}
} // namespace DefaultParts

// A fit profile added to the program's fit-profile store: its kind (the fit
// type) and its offset mode.
struct DefaultFitProfile {
    const char* name;
    int kind;
    int offsetMode;
};

struct DefaultProfile {
    const char* name;
    DefaultPart acquisition = {};
    DefaultPart operation = {};
    // Quick-select image, 0 for none; taken: every other profile holding it
    // gets 0.
    int image = 0;
    bool imageTaken = false;
    int iterations = 1;
    bool hidden = false;
    // The store's auto-proximity profile name becomes this profile's.
    bool autoProximity = false;
    // The set's fit profile added before the parts are made; -1 none.
    int fitProfile = -1;
};

// The profile made, its show flag cleared.
inline DefaultProfile Hidden(DefaultProfile profile) {
    profile.hidden = true;
    return profile;
}

struct DefaultSet {
    std::vector<DefaultEntry> acquisitions = {};
    std::vector<DefaultEntry> operations = {};
    std::vector<DefaultFitProfile> fitProfiles = {};
    std::vector<DefaultProfile> profiles = {};
};

namespace DefaultProfiles {

// The traits of the application's tracker type (of "any other type"
// without a tracker service).
const TrackerTypeTraits& Traits();
// The application's tracker is a total station; false without one.
bool IsTotalStation();
// The total station's defaults replace the type's own: asked only of the
// types whose own defaults are not chosen first.
bool TotalStationDefaults();

// Writes the row into the member that carries it; false (logged) when the
// entity's class has no such row.
bool SetRow(MEntity& entity, const DefaultRowValue& value);
// Appends the entry to the acquisition list.
void AppendAcquisition(MeasProfileWrapper& store, const DefaultEntry& entry);
// Appends the entry through AddOperation; false (logged) when refused.
bool AppendOperation(MeasProfileWrapper& store, const DefaultEntry& entry,
                     bool refuseSendOperations);
// Adds the fit profile to the store's fit-profile store; false (logged)
// without one.
bool AddFitProfile(MeasProfileWrapper& store, const DefaultFitProfile& fitProfile);
// Gives the profile the image and takes it from every other profile.
void TakeImage(MeasProfileWrapper& store, int profileIndex, int image);

// Makes one default profile: target, acquisition, operation, then its
// flags, and appends it. A place outside its list ends it before anything
// is appended to the profile list (entries made before stay in their
// lists): false, with the place and the list's count logged.
bool AddProfile(MeasProfileWrapper& store, const DefaultSet& set, const DefaultProfile& profile);
// The set's profiles in order; false when one of them could not be made,
// which ends the set there.
bool BuildSet(MeasProfileWrapper& store, const DefaultSet& set);
// Makes the profile only when no profile of the store has its name.
void EnsureProfile(MeasProfileWrapper& store, const DefaultSet& set, const DefaultProfile& profile);

// The timed point acquisitions every timed list begins with: fast, standard
// and precise single, stable and steady points, each with its measure time.
// A list adds rows after the measure time of the fast stable point and of
// the standard and precise stable points, or leaves those two out.
struct TimedPointRows {
    std::vector<DefaultRowValue> fastStable = {};
    std::vector<DefaultRowValue> laterStable = {};
    bool laterStablePoints = true;
};
std::vector<DefaultEntry> TimedPointEntries(const TimedPointRows& rows = {});

// The limits of "Stable Pt. To VX": no point count, a stable space of
// 0.000254 m and the stable time given.
std::vector<DefaultRowValue> StableToVXLimits(double stableSeconds);
// "Stable Pt. To VX" as a measure-time stable point with those limits.
DefaultEntry StablePointToVX(double stableSeconds);

// The geometry operations most sets make: outside and no-offset spheres,
// outside and inside circles, cylinder, shift along a vector. The inside
// circle's plane is fitted to 20 points or keeps the plane's own count;
// the no-offset sphere and the inside circle take the fit profile added
// just before them (GeometryFitProfiles, in that order).
std::vector<DefaultEntry> GeometryOperations(bool insidePlaneKeepsCount);
std::vector<DefaultFitProfile> GeometryFitProfiles();

// The places of a timed catalogue's point acquisitions that the sets take
// by place. Sets without the standard and precise stable points have other
// steady points at 4 and 5; place 6 is a steady point in every one.
enum CataloguePlace : int {
    kFastPt,
    kStandardPt,
    kPrecisePt,
    kFastStablePt,
    kStandardStablePt,
    kPreciseStablePt,
    kSteadyPt,
};

// The point profiles most sets begin with, on a timed catalogue's places:
// "Fast Pt. To VX" to "Steady Pt. To VX", each sending its points, with the
// quick-select images 1 and 2 on the fast point and the fast stable point.
// The sets differ in the image of the precise stable point (where it has
// 3, a spatial scan profile keeps 3 as well) and in which profiles they
// hide.
struct TimedPointProfileOptions {
    int preciseStableImage = 3;
    bool laterStableHidden = false;
    bool steadyHidden = false;
};
std::vector<DefaultProfile> TimedPointProfiles(const TimedPointProfileOptions& options);

// The LMF AT9x0 set's entries: scan, hidden-point and edge acquisitions,
// the geometry operations and their fit profiles. The ATS and total-station
// sets make them as well.
DefaultSet LmfEntries();
// The LMF AT9x0 set's profiles from "Auto-Proximity Scan" to "Scan Shifted
// Pts" on those entries, the geometry trigger and the watch update shown,
// the rest hidden. The sets built on it put their own profiles before them.
std::vector<DefaultProfile> LmfScanAndGeometryProfiles();
// The point profiles that follow the 6D pair: "Single Pt. To VX" on the
// catalogue's fast point and "Stable Pt. To VX" on a timed stable point of
// its own.
DefaultSet SixDPointProfiles(bool hidden);

// Assigns the source into the working entity; a source of another class
// than its type name promises is logged and skipped.
void TakeInto(MEntity& working, const MEntity& source);

// The application's tracker knows a 6D reflector; false without a tracker.
bool HasA6DReflector();
// The application's tracker scans surfaces; false without a tracker.
bool HasSurfaceScan();

// The operations the 6D profiles send frames with: each takes the store's
// last operation of its type name; one the store lacks is appended to the
// operation list as it stands (updates first, refusal off).
struct FrameOperations {
    MSendFrames frames;
    MSendFrameUpdates frameUpdates;
};
void TakeFrameOperations(MeasProfileWrapper& store, FrameOperations& working);

// The 6D additions that end several default sets: the frame operations,
// "6D Discrete Measurement" and "6D Scan", each only when no profile has its
// name and both sending frames as the store's last frame operation does,
// then the caller's following profiles. The sets differ in the discrete
// profile's acquisition, in which of the pair they show and in what follows.
struct SixDAdditions {
    DefaultPart discreteAcquisition = {};
    bool discreteHidden = false;
    bool scanHidden = false;
    DefaultSet following = {};
};
// False when a following profile could not be made.
bool AddSixDAdditions(MeasProfileWrapper& store, const SixDAdditions& additions);

} // namespace DefaultProfiles

// The short names the tracker types' default sets are written with.
namespace DefaultSetWriting {
using R = DefaultRow;
using P = DefaultPart;
using namespace DefaultProfiles;
using DefaultParts::EntryPart;
using DefaultParts::New;
using DefaultParts::PlacePart;
} // namespace DefaultSetWriting
