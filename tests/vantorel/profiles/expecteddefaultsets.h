/*
 * Builds, as plain data, the lists of acquisitions, operations, fit profiles and profiles that
 * each default set is expected to hold. Each set function fills an ExpectedSet by hand or starts
 * from a shared block, and Concat and WithProfiles join the parts in the order they are passed.
 * Flags such as sixD, onController and surfaceScan add rows or change their values or visibility.
 * Every function returns fresh values and shares no state, so calls can come in any order. A
 * change to a shared block shows up in every set built from it, so check all its callers before
 * editing one.
 */
#pragma once
// The default profile sets as their tables give them: (a) acquisitions and
// (b) operations appended to the store's lists with the rows they set, (c)
// profiles in order, (d) fit profiles with kind and offset mode.
#include "defaultstestkit.h"
#include "plimbar/gfitprofile.h"

// Joins sets list by list, not set by set: the result holds the acquisitions of all sets in
// argument order, then separately their operations, fit profiles and profiles. With sets A and B
// the profiles come out as A's followed by B's. Nothing is sorted or merged, so an entry present
// in two sets appears twice, and an empty list of sets gives an empty result. The elements of an
// initializer_list are const, which is why the entries are copied and not moved.
inline ExpectedSet Concat(std::initializer_list<ExpectedSet> sets) {
    ExpectedSet all;
    for (const ExpectedSet& set : sets) {
        all.acquisitions.insert(all.acquisitions.end(), set.acquisitions.begin(),
                                set.acquisitions.end());
        all.operations.insert(all.operations.end(), set.operations.begin(), set.operations.end());
        all.fitProfiles.insert(all.fitProfiles.end(), set.fitProfiles.begin(),
                               set.fitProfiles.end());
        // Profiles are compared as an ordered list, so the argument order of Concat is part of the
        // expectation. Additions have to be passed after the base set to land at its end.
        all.profiles.insert(all.profiles.end(), set.profiles.begin(), set.profiles.end());
    }
    return all;
}

// The braces fill ExpectedSet by position: acquisitions, operations, fit profiles, profiles. The
// two empty pairs are therefore needed to bring the last block to the profiles. No operation is
// listed although the profiles use "MSendPoints", "MSendCloudPts" and "MSendUpdates", because the
// operation list holds only what the set itself appends. In the first profile the 0 fills the
// image place so that the 10 reaches the field after it; the other rows stop early and leave both
// at their defaults.
inline ExpectedSet ProbeSetExpected() {
    return {
        {
            {"MSinglePt",
             "Probe Point Acquisition",
             {{"sampleOnController", 1}, {"samplesPerPt", 50}}},
            {"MSpatialScan",
             "Probe Spatial Scan",
             {{"sampleRate", 25.0}, {"startTrigger", 0}, {"stopTrigger", 1}, {"increment", 0.005}}},
        },
        {},
        {},
        {
            {"Probe Discrete Pts. To VX", "MSinglePt", "Probe Point Acquisition", "MSendPoints",
             nullptr, 0, 10},
            {"I-Scan Cloud Pts. To VX", "MGenericLineScannerScan", nullptr, "MSendCloudPts",
             nullptr},
            {"Probe Spatial Scan Pts. To VX", "MSpatialScan", "Probe Spatial Scan", "MSendPoints",
             nullptr},
            {"Probe Inspection Pts. To VX", "MTemporalScan", nullptr, "MSendPoints", nullptr},
            {"Probe Inspection Updates to VX", "MTemporalScan", nullptr, "MSendUpdates", nullptr},
        },
    };
}

// Builds the common set, where onController changes rows but never the number of entries. When it
// is true, "sampleOnController" is set on the single, stable and hidden points; when it is false,
// the single and hidden points set no rows at all. Operations, fit profiles and profiles are the
// same in both cases.
inline ExpectedSet CommonSetExpected(bool onController) {
    std::vector<MemberIs> controller;
    if (onController)
        controller.push_back({"sampleOnController", 1});
    // Starts from a copy so that the controller row, if there is one, comes before the three
    // stability rows. The stable point then has four rows with onController and three without,
    // while the vector for the single and hidden points stays as it was.
    std::vector<MemberIs> stable = controller;
    stable.insert(stable.end(), {{"points", 0}, {"stableSpace", 0.000254}, {"stableTime", 1.0}});
    ExpectedSet set;
    // The named entries here are the ones the profiles further down refer to by type and name
    // together. Renaming one means changing every profile that uses it, for example "Spatial
    // Pts/stable start", which serves both the tooling ball and the plane profile with a stable
    // start. "Spatial Pts" sets "startTrigger" here, unlike the entry of the same name in the LMF,
    // emScon, AT403 and ATSL sets.
    set.acquisitions = {
        {"MSinglePt", nullptr, controller},
        {"MStablePt", nullptr, stable},
        {"MSpatialScan",
         "Spatial Pts",
         {{"startTrigger", 1},
          {"stopTrigger", 1},
          {"pauseAtBeamBreak", 1},
          {"increment", 0.00635}}},
        {"MTemporalScan", "AutoProx Scan", {{"pauseAtBeamBreak", 1}, {"sampleRate", 30.0}}},
        {"MSpatialScan",
         "Cloud Pts/beam brk",
         {{"sampleRate", 200.0}, {"stopTrigger", 1}, {"increment", 0.00381}}},
        {"MSpatialScan", "Sp. Scan", {{"startTrigger", 1}, {"pauseAtBeamBreak", 1}}},
        // "Points" of a spatial scan is its first count cell.
        {"MSpatialScan",
         "Spatial Pts/stable start",
         {{"startTrigger", 1}, {"samplesPerPt", 50}, {"pauseAtBeamBreak", 1}}},
        {"MTemporallySpacedSinglePts",
         "Avg Pt for Watch Update",
         {{"startTrigger", 0}, {"points", 0}}},
        {"MHiddenPt", nullptr, controller},
        {"MEdgePoints"},
    };
    // These six rows match GeometryOperationsExpected(false) but are written out here, so a change
    // to one has to be weighed against the other. A row may go on after its member values with a
    // fit profile name, an offset mode and a plane point count, as "Inside Circle" does with 20.
    // Rows that stop earlier leave those fields at their defaults.
    set.operations = {
        {"MMakeSphere", "Outside Sphere w_geom", {{"makeGeometry", 1}}},
        {"MMakeSphere",
         "No Offset Sphere w_geom",
         {{"makeGeometry", 1}},
         "Sphere (no offset)",
         GFitProfile::OffsetNone},
        {"MMakeCircle", "Outside Circle", {{"makeGeometry", 1}}},
        {"MMakeCircle",
         "Inside Circle",
         {{"makeGeometry", 1}},
         "Inside Circle",
         GFitProfile::OffsetInside,
         20},
        {"MMakeCylinder", "Cylinder w_geom", {{"makeGeometry", 1}}},
        {"MPlaneShiftPoints", "Shift Pts Along Vector"},
    };
    // The two names are the ones given by the "No Offset Sphere w_geom" and "Inside Circle"
    // operations above, and the offset modes agree with those rows. The other four operations name
    // no fit profile, so nothing is expected for them.
    set.fitProfiles = {
        {"Sphere (no offset)", GFitSphere, GFitProfile::OffsetNone},
        {"Inside Circle", GFitCircle, GFitProfile::OffsetInside},
    };
    // Each row reads: profile name, acquisition type and name, operation type and name, then
    // optionally an image number and a count. A nullptr means the row gives no name for that
    // acquisition or operation. Images 1 to 3 go to the single point, the stable point and the
    // spatial scan. Rows that need a count but no image write 0 first, so "5 Tooling Balls/Stable
    // Start" ends in 0, 5 and "3 Planes/Stable Start" in 0, 3.
    set.profiles = {
        {"Watch Update", "MTemporalScan", nullptr, "MSendUpdates", nullptr},
        {"Single Pt. To VX", "MSinglePt", nullptr, "MSendPoints", nullptr, 1},
        {"Stable Pt. To VX", "MStablePt", nullptr, "MSendPoints", nullptr, 2},
        {"Spatial Scan To VX", "MSpatialScan", "Spatial Pts", "MSendPoints", nullptr, 3},
        {"Auto-Proximity Scan", "MTemporalScan", "AutoProx Scan", "MAutoProximity", nullptr},
        {"High Point", "MHighPoint", nullptr, "MSendPoints", nullptr},
        {"Spatial Cloud Scan", "MSpatialScan", "Cloud Pts/beam brk", "MSendCloudPts", nullptr},
        {"Cross Section To VX", "MCrossSection", nullptr, "MSendPoints", nullptr},
        {"Poll - Store Internally", "MTemporalScan", nullptr, "MPoll", nullptr},
        {"Tooling Ball", "MSpatialScan", nullptr, "MMakeSphere", nullptr},
        {"Scan Sphere (Surface)", "MSpatialScan", nullptr, "MMakeSphere", "Outside Sphere w_geom"},
        {"Scan Sphere (SMR Center)", "MSpatialScan", nullptr, "MMakeSphere",
         "No Offset Sphere w_geom"},
        {"Scan Circle (Pin)", "MSpatialScan", nullptr, "MMakeCircle", "Outside Circle"},
        {"Scan Circle (Hole)", "MSpatialScan", "Sp. Scan", "MMakeCircle", "Inside Circle"},
        {"Scan Plane", "MSpatialScan", nullptr, "MMakePlane", nullptr},
        {"Scan Cylinder", "MSpatialScan", nullptr, "MMakeCylinder", "Cylinder w_geom"},
        {"Scan Line", "MSpatialScan", nullptr, "MMakeLine", nullptr},
        {"Stable Pt. Plane", "MStablePt", nullptr, "MMakePlane", nullptr},
        {"5 Tooling Balls/Stable Start", "MSpatialScan", "Spatial Pts/stable start", "MMakeSphere",
         nullptr, 0, 5},
        {"3 Planes/Stable Start", "MSpatialScan", "Spatial Pts/stable start", "MMakePlane", nullptr,
         0, 3},
        {"5 Tooling Balls/Auto-Sphere", "MAutoSphere", nullptr, "MMakeSphere", nullptr, 0, 5},
        {"Geometry Triggered Pts.", "MGeomTrigger", nullptr, "MSendPoints", nullptr},
        {"Temporally Spaced Discrete Pts.", "MTemporallySpacedSinglePts", nullptr, "MSendPoints",
         nullptr},
        {"Watch Update Discrete Pts", "MTemporallySpacedSinglePts", "Avg Pt for Watch Update",
         "MSendUpdates", nullptr},
        {"Single Pt. Circles", "MStablePt", nullptr, "MSinglePointCircle", nullptr},
        {"Hidden Pt. To VX", "MHiddenPt", nullptr, "MSendPoints", nullptr},
        {"Patch (Projected Points)", "MStablePt", nullptr, "MPlaneProjectionPoints", nullptr},
        {"Edge Line", "MEdgePoints", nullptr, "MMakeLine", nullptr},
        {"Scan Shifted Pts", "MSpatialScan", nullptr, "MPlaneShiftPoints",
         "Shift Pts Along Vector"},
        {"Steady Pt To VX", "MSteadyPt", nullptr, "MSendPoints", nullptr},
    };
    return set;
}

// What Add6DProfiles appends to a store without frame operations and
// without "Single Pt, Single Sample".
inline ExpectedSet SixDProfilesExpected(bool onController) {
    // The sample count is set in both cases, and the controller row is added behind it only on
    // request. The acquisition thus has one row or two, always under the same name.
    std::vector<MemberIs> single{{"samplesPerPt", 1}};
    if (onController)
        single.push_back({"sampleOnController", 1});
    // One new acquisition serves both "6D Update" and "6D Discrete Measurement", which differ only
    // in the frame operation they use. The scan and the stream give no acquisition name and so
    // need no entry of their own. Each of the two frame operations is used by two of the four
    // profiles. The empty third pair is the fit profile list and keeps the profiles in fourth
    // place.
    return {
        {{"MSinglePt", "Single Pt, Single Sample", single}},
        {{"MSendFrameUpdates"}, {"MSendFrames"}},
        {},
        {
            {"6D Update", "MSinglePt", "Single Pt, Single Sample", "MSendFrameUpdates", nullptr},
            {"6D Discrete Measurement", "MSinglePt", "Single Pt, Single Sample", "MSendFrames",
             nullptr},
            {"6D Scan", "MSpatialScan", nullptr, "MSendFrames", nullptr},
            {"6D Stream Updates", "MTemporalScan", nullptr, "MSendFrameUpdates", nullptr},
        },
    };
}

// Takes the profile by value, so a braced row can be wrapped in place and only the flag of the
// copy changes. Name, acquisition, operation, image and count pass through untouched, which is why
// a hidden row can still carry an image number.
inline ExpectedProfile Hidden(ExpectedProfile profile) {
    profile.visible = false;
    return profile;
}

// The geometry operations b1 to b6 of the sets; the "Inside Circle" plane
// is fitted to 20 points, or keeps the plane's own count.
inline std::vector<ExpectedEntry> GeometryOperationsExpected(bool insidePlaneKeepsCount) {
    // The inside circle is built apart from the list because it is the only row that depends on
    // the argument. Its braces stop at the offset mode, leaving both plane fields at their
    // defaults until the branch below sets one of them.
    ExpectedEntry inside{"MMakeCircle",
                         "Inside Circle",
                         {{"makeGeometry", 1}},
                         "Inside Circle",
                         GFitProfile::OffsetInside};
    // Sets exactly one of the two plane fields. AT401SetExpected passes true and so expects the
    // plane's own count; the LMF, emScon and AT403 sets pass false and expect 20. AT402 follows
    // AT401, and the ATS and total-station sets follow the LMF entries.
    if (insidePlaneKeepsCount)
        inside.planeKeepsCount = true;
    else
        inside.planePoints = 20;
    // The list order is fixed and "inside" has to stay in fourth place, between the outside circle
    // and the cylinder. Only the second and fourth rows name a fit profile, and
    // GeometryFitProfilesExpected supplies exactly those two.
    return {
        {"MMakeSphere", "Outside Sphere w_geom", {{"makeGeometry", 1}}},
        {"MMakeSphere",
         "No Offset Sphere w_geom",
         {{"makeGeometry", 1}},
         "Sphere (no offset)",
         GFitProfile::OffsetNone},
        {"MMakeCircle", "Outside Circle", {{"makeGeometry", 1}}},
        inside,
        {"MMakeCylinder", "Cylinder w_geom", {{"makeGeometry", 1}}},
        {"MPlaneShiftPoints", "Shift Pts Along Vector"},
    };
}

// Companion of GeometryOperationsExpected: the sets that use one also use the other, so that the
// fit profile names in the operations have matching entries. Rename an entry in both functions
// together.
inline std::vector<ExpectedFitProfile> GeometryFitProfilesExpected() {
    return {
        {"Sphere (no offset)", GFitSphere, GFitProfile::OffsetNone},
        {"Inside Circle", GFitCircle, GFitProfile::OffsetInside},
    };
}

// Tracker type 9: the whole acquisition list (t1 to t9, w1, h1, s1).
inline ExpectedSet AT401SetExpected() {
    // Unlike the sets that build on a catalogue, this one lists the timed points itself, so the
    // names "Fast Pt" to "Precise Steady Pt" used by its profiles can be found in its own
    // acquisition list.
    ExpectedSet set;
    // The first nine rows are three kinds of point at three measure times each: 0.5, 2.0 and 5.0.
    // Of the stable points only the fast one also sets "points" to 0. The last row has the same
    // name as the profile that uses it and expects a "stableTime" of 0.75, where the other sets
    // with a "Stable Pt. To VX" acquisition expect 1.0; do not level the two.
    set.acquisitions = {
        {"MMeasTimeSinglePt", "Fast Pt", {{"measureTime", 0.5}}},
        {"MMeasTimeSinglePt", "Standard Pt", {{"measureTime", 2.0}}},
        {"MMeasTimeSinglePt", "Precise Pt", {{"measureTime", 5.0}}},
        {"MMeasTimeStablePt", "Fast Stable Pt", {{"measureTime", 0.5}, {"points", 0}}},
        {"MMeasTimeStablePt", "Standard Stable Pt", {{"measureTime", 2.0}}},
        {"MMeasTimeStablePt", "Precise Stable Pt", {{"measureTime", 5.0}}},
        {"MMeasTimeSteadyPt", "Fast Steady Pt", {{"measureTime", 0.5}}},
        {"MMeasTimeSteadyPt", "Standard Steady Pt", {{"measureTime", 2.0}}},
        {"MMeasTimeSteadyPt", "Precise Steady Pt", {{"measureTime", 5.0}}},
        {"MMeasTimeTemporallySpacedSinglePts",
         "emScon Pt for Watch Update",
         {{"startTrigger", 0}, {"points", 0}, {"measureTime", 0.5}}},
        {"MHiddenPt", nullptr, {{"sampleOnController", 1}}},
        {"MMeasTimeStablePt",
         "Stable Pt. To VX",
         {{"points", 0}, {"stableSpace", 0.000254}, {"stableTime", 0.75}}},
    };
    // True selects the inside circle whose plane keeps its own count, and this is the only call
    // that does so.
    set.operations = GeometryOperationsExpected(true);
    set.fitProfiles = GeometryFitProfilesExpected();
    // Names the fourth acquisition above, which nearly all geometry profiles of this set share.
    // Both pointers refer to string literals, which live for the whole program, so the returned
    // set may outlive this function.
    const char* t4 = "Fast Stable Pt";
    const char* stable = "MMeasTimeStablePt";
    // Images 1 to 4 are each used once: fast point, fast stable point, precise stable point and
    // the circle for a hole. The profiles with "Scan" in their names measure stable points here
    // and not spatial scans. "Single Pt. Circles" takes an unnamed "MStablePt" instead of the
    // shared fast stable point. "Fast Pt. To VX" and "Single Pt. To VX" use the same acquisition
    // and operation, but only the first has an image.
    set.profiles = {
        {"Fast Pt. To VX", "MMeasTimeSinglePt", "Fast Pt", "MSendPoints", nullptr, 1},
        {"Standard Pt. To VX", "MMeasTimeSinglePt", "Standard Pt", "MSendPoints", nullptr},
        {"Precise Pt. To VX", "MMeasTimeSinglePt", "Precise Pt", "MSendPoints", nullptr},
        {"Fast Stable Pts. To VX", stable, t4, "MSendPoints", nullptr, 2},
        {"Standard Stable Pts. To VX", stable, "Standard Stable Pt", "MSendPoints", nullptr},
        {"Precise Stable Pts. To VX", stable, "Precise Stable Pt", "MSendPoints", nullptr, 3},
        {"Steady Pt. To VX", "MMeasTimeSteadyPt", "Fast Steady Pt", "MSendPoints", nullptr},
        {"Watch Update", "MMeasTimeTemporallySpacedSinglePts", "emScon Pt for Watch Update",
         "MSendUpdates", nullptr},
        {"Plane", stable, t4, "MMakePlane", nullptr},
        {"Tooling Ball", stable, t4, "MMakeSphere", nullptr},
        {"Scan Sphere (Surface)", stable, t4, "MMakeSphere", "Outside Sphere w_geom"},
        {"Scan Sphere (SMR Center)", stable, t4, "MMakeSphere", "No Offset Sphere w_geom"},
        {"Circle (Pin)", stable, t4, "MMakeCircle", "Outside Circle"},
        {"Circle (Hole)", stable, t4, "MMakeCircle", "Inside Circle", 4},
        {"Cylinder", stable, t4, "MMakeCylinder", "Cylinder w_geom"},
        {"Line", stable, t4, "MMakeLine", nullptr},
        {"Single Pt. Circles", "MStablePt", nullptr, "MSinglePointCircle", nullptr},
        {"Hidden Pt. To VX", "MHiddenPt", nullptr, "MSendPoints", nullptr},
        {"Patch (Projected Points)", stable, t4, "MPlaneProjectionPoints", nullptr},
        {"Measure Shifted Pts", stable, t4, "MPlaneShiftPoints", "Shift Pts Along Vector"},
        {"Single Pt. To VX", "MMeasTimeSinglePt", "Fast Pt", "MSendPoints", nullptr},
        {"Stable Pt. To VX", stable, "Stable Pt. To VX", "MSendPoints", nullptr},
    };
    return set;
}

// Tracker type 12: the type-9 set and, with a 6D reflector on a store
// without frame operations, both frame operations and the 6D discrete
// profile.
inline ExpectedSet AT402SetExpected(bool sixD) {
    // Without 6D the result is exactly the type-9 set, so any change made there carries over to
    // this one.
    if (!sixD)
        return AT401SetExpected();
    // The addition is an ExpectedSet written by position: no acquisitions, two operations, no fit
    // profiles, one profile. Being passed second, it lands at the end of each list, giving 6 + 2 =
    // 8 operations and 22 + 1 = 23 profiles. No acquisition is needed because "Fast Pt" is already
    // the first one of the type-9 set. Both frame operations are expected even though the one new
    // profile uses only "MSendFrames".
    return Concat(
        {AT401SetExpected(),
         {{},
          {{"MSendFrameUpdates"}, {"MSendFrames"}},
          {},
          {{"6D Discrete Measurement", "MMeasTimeSinglePt", "Fast Pt", "MSendFrames", nullptr}}}});
}

// The visibility given.
inline ExpectedProfile Shown(bool visible, ExpectedProfile profile) {
    // Overwrites the flag in either direction, so a caller can pass a condition straight through.
    // With false the result equals that of Hidden.
    profile.visible = visible;
    return profile;
}

// The 6D additions on a store without frame operations: both frame
// operations, the 6D pair on the catalogue's "Fast Pt", then "Single Pt. To
// VX" on it too and "Stable Pt. To VX" on a stable point of its own.
inline ExpectedSet SixDAdditionsExpected(bool pairShown, bool pointsShown) {
    // The two flags change visibility alone; the same entries are appended in the same order
    // whatever they are. The LMF set passes true and false, the emScon set true and true, and the
    // ATS and total-station sets false and false.
    const char* stable = "MMeasTimeStablePt";
    // Adds one acquisition, two operations and four profiles. "Fast Pt" is not among the
    // additions, so these rows suit only a store whose catalogue already has it. Of the 6D pair,
    // the discrete profile names "Fast Pt" while the scan takes an unnamed "MSpatialScan". The
    // stable point's name is the same as its profile's name.
    return {
        {{stable,
          "Stable Pt. To VX",
          {{"points", 0}, {"stableSpace", 0.000254}, {"stableTime", 1.0}}}},
        {{"MSendFrameUpdates"}, {"MSendFrames"}},
        {},
        {
            Shown(pairShown, {"6D Discrete Measurement", "MMeasTimeSinglePt", "Fast Pt",
                              "MSendFrames", nullptr}),
            Shown(pairShown, {"6D Scan", "MSpatialScan", nullptr, "MSendFrames", nullptr}),
            Shown(pointsShown,
                  {"Single Pt. To VX", "MMeasTimeSinglePt", "Fast Pt", "MSendPoints", nullptr}),
            Shown(pointsShown,
                  {"Stable Pt. To VX", stable, "Stable Pt. To VX", "MSendPoints", nullptr}),
        },
    };
}

// The LMF AT9x0 set's a1 to a8, b1 to b6, d1 and d2, which the ATS and
// total-station sets make as well.
inline ExpectedSet LmfEntriesExpected() {
    // Fills every list except the profiles, which stay empty. Each caller passes the result to
    // WithProfiles, which adds its own profiles and then the shared ones.
    ExpectedSet set;
    // Eight rows, one more than the emScon set: "Spatial Pts/T-Ball" with its increment of 0.001
    // is needed by the "Tooling Ball" profile in LmfScanAndGeometryExpected. "Sp. Scan" and
    // "Spatial Pts/stable start" are likewise there for profiles in that shared block, so names
    // have to be changed in both places.
    set.acquisitions = {
        {"MSpatialScan",
         "Spatial Pts",
         {{"stopTrigger", 1}, {"pauseAtBeamBreak", 1}, {"increment", 0.00635}}},
        {"MTemporalScan", "AutoProx Scan", {{"pauseAtBeamBreak", 1}, {"sampleRate", 30.0}}},
        {"MSpatialScan",
         "Cloud Pts/beam brk",
         {{"sampleRate", 200.0}, {"stopTrigger", 1}, {"increment", 0.00381}}},
        {"MSpatialScan", "Spatial Pts/T-Ball", {{"stopTrigger", 1}, {"increment", 0.001}}},
        {"MSpatialScan", "Sp. Scan", {{"startTrigger", 1}, {"pauseAtBeamBreak", 1}}},
        // "Points" of a spatial scan is its first count cell.
        {"MSpatialScan",
         "Spatial Pts/stable start",
         {{"startTrigger", 1}, {"samplesPerPt", 50}, {"pauseAtBeamBreak", 1}}},
        {"MHiddenPt"},
        {"MEdgePoints"},
    };
    set.operations = GeometryOperationsExpected(false);
    set.fitProfiles = GeometryFitProfilesExpected();
    return set;
}

// The LMF AT9x0 set's profiles from "Auto-Proximity Scan" to "Scan Shifted
// Pts", shared by the ATS and total-station sets.
inline std::vector<ExpectedProfile> LmfScanAndGeometryExpected() {
    // These entries are not in LmfEntriesExpected; the profiles that use them count on the
    // catalogue already in the store to supply "Fast Stable Pt".
    const char* fastStable = "Fast Stable Pt";
    const char* stable = "MMeasTimeStablePt";
    // All 24 rows are hidden except "Geometry Triggered Pts." and "Watch Update". None carries an
    // image, so each set that uses the block hands out image numbers in its own leading profiles
    // without a clash. The order matters as much as the content, since the block is appended
    // whole. Adding, moving or hiding a row here changes the LMF, ATS and total-station sets
    // alike.
    return {
        Hidden(
            {"Auto-Proximity Scan", "MTemporalScan", "AutoProx Scan", "MAutoProximity", nullptr}),
        Hidden({"High Point", "MHighPoint", nullptr, "MSendPoints", nullptr}),
        Hidden(
            {"Spatial Cloud Scan", "MSpatialScan", "Cloud Pts/beam brk", "MSendCloudPts", nullptr}),
        Hidden({"Poll - Store Internally", "MTemporalScan", nullptr, "MPoll", nullptr}),
        Hidden({"Tooling Ball", "MSpatialScan", "Spatial Pts/T-Ball", "MMakeSphere", nullptr}),
        Hidden({"Scan Sphere (Surface)", "MSpatialScan", nullptr, "MMakeSphere",
                "Outside Sphere w_geom"}),
        Hidden({"Scan Sphere (SMR Center)", "MSpatialScan", nullptr, "MMakeSphere",
                "No Offset Sphere w_geom"}),
        Hidden({"Scan Circle (Pin)", "MSpatialScan", nullptr, "MMakeCircle", "Outside Circle"}),
        Hidden({"Scan Circle (Hole)", "MSpatialScan", "Sp. Scan", "MMakeCircle", "Inside Circle"}),
        Hidden({"Scan Plane", "MSpatialScan", nullptr, "MMakePlane", nullptr}),
        Hidden({"Scan Cylinder", "MSpatialScan", nullptr, "MMakeCylinder", "Cylinder w_geom"}),
        Hidden({"Scan Line", "MSpatialScan", nullptr, "MMakeLine", nullptr}),
        Hidden({"Stable Pt. Plane", stable, fastStable, "MMakePlane", nullptr}),
        Hidden({"5 Tooling Balls/Stable Start", "MSpatialScan", "Spatial Pts/stable start",
                "MMakeSphere", nullptr, 0, 5}),
        Hidden({"3 Planes/Stable Start", "MSpatialScan", "Spatial Pts/stable start", "MMakePlane",
                nullptr, 0, 3}),
        Hidden(
            {"5 Tooling Balls/Auto-Sphere", "MAutoSphere", nullptr, "MMakeSphere", nullptr, 0, 5}),
        {"Geometry Triggered Pts.", "MGeomTrigger", nullptr, "MSendPoints", nullptr},
        Hidden({"Temporally Spaced Discrete Pts.", "MMeasTimeTemporallySpacedSinglePts", nullptr,
                "MSendPoints", nullptr}),
        {"Watch Update", "MTemporalScan", nullptr, "MSendUpdates", nullptr},
        Hidden({"Single Pt. Circles", stable, fastStable, "MSinglePointCircle", nullptr}),
        Hidden({"Hidden Pt. To VX", "MHiddenPt", nullptr, "MSendPoints", nullptr}),
        Hidden({"Patch (Projected Points)", stable, fastStable, "MPlaneProjectionPoints", nullptr}),
        Hidden({"Edge Line", "MEdgePoints", nullptr, "MMakeLine", nullptr}),
        Hidden({"Scan Shifted Pts", "MSpatialScan", nullptr, "MPlaneShiftPoints",
                "Shift Pts Along Vector"}),
    };
}

// Works on its own copy of the set and appends the parts in the order given, leaving acquisitions,
// operations and fit profiles alone. An empty part adds nothing, which TotalStationSetExpected
// uses for its optional scans.
inline ExpectedSet WithProfiles(ExpectedSet set,
                                std::initializer_list<std::vector<ExpectedProfile>> parts) {
    for (const std::vector<ExpectedProfile>& part : parts)
        set.profiles.insert(set.profiles.end(), part.begin(), part.end());
    return set;
}

// Tracker type 14 on its catalogue: what is appended after it.
inline ExpectedSet LmfSetExpected(bool sixD) {
    const char* stable = "MMeasTimeStablePt";
    // Eight profiles of its own come first, followed by the 24 shared ones, 32 in all. The timed
    // points they name, such as "Fast Pt" and "Fast Steady Pt", come from the catalogue and are
    // absent from the appended acquisitions. Images 1 to 3 mark the fast point, the fast stable
    // point and the spatial scan, which are all shown.
    const ExpectedSet set = WithProfiles(
        LmfEntriesExpected(),
        {{
             {"Fast Pt. To VX", "MMeasTimeSinglePt", "Fast Pt", "MSendPoints", nullptr, 1},
             {"Standard Pt. To VX", "MMeasTimeSinglePt", "Standard Pt", "MSendPoints", nullptr},
             {"Precise Pt. To VX", "MMeasTimeSinglePt", "Precise Pt", "MSendPoints", nullptr},
             {"Fast Stable Pts. To VX", stable, "Fast Stable Pt", "MSendPoints", nullptr, 2},
             Hidden({"Standard Stable Pts. To VX", stable, "Standard Stable Pt", "MSendPoints",
                     nullptr}),
             Hidden({"Precise Stable Pts. To VX", stable, "Precise Stable Pt", "MSendPoints",
                     nullptr}),
             {"Steady Pt. To VX", "MMeasTimeSteadyPt", "Fast Steady Pt", "MSendPoints", nullptr},
             {"Spatial Scan To VX", "MSpatialScan", "Spatial Pts", "MSendPoints", nullptr, 3},
         },
         LmfScanAndGeometryExpected()});
    if (!sixD)
        return set;
    // With 6D the profile list grows in two steps: four from the shared additions, then two
    // trigger profiles found only in this set, so 32 + 4 + 2 = 38. The arguments true and false
    // show the 6D pair but hide "Single Pt. To VX" and "Stable Pt. To VX". Acquisitions go from 8
    // to 9 and operations from 6 to 8. The three empty pairs bring the trigger profiles to the
    // fourth list.
    return Concat(
        {set,
         SixDAdditionsExpected(true, false),
         {{},
          {},
          {},
          {
              Hidden({"Custom Profile", "MExternalTrigger", nullptr, "MSendPoints", nullptr}),
              Hidden({"Touch Trigger", "MTouchTrigger", nullptr, "MSendPoints", nullptr}),
          }}});
}

// Tracker type 1 on its catalogue: every profile shown, image 3 twice.
inline ExpectedSet EmSconSetExpected(bool sixD) {
    ExpectedSet set;
    // The same rows as in LmfEntriesExpected without "Spatial Pts/T-Ball", which no profile of
    // this set names.
    set.acquisitions = {
        {"MSpatialScan",
         "Spatial Pts",
         {{"stopTrigger", 1}, {"pauseAtBeamBreak", 1}, {"increment", 0.00635}}},
        {"MTemporalScan", "AutoProx Scan", {{"pauseAtBeamBreak", 1}, {"sampleRate", 30.0}}},
        {"MSpatialScan",
         "Cloud Pts/beam brk",
         {{"sampleRate", 200.0}, {"stopTrigger", 1}, {"increment", 0.00381}}},
        {"MSpatialScan", "Sp. Scan", {{"startTrigger", 1}, {"pauseAtBeamBreak", 1}}},
        // "Points" of a spatial scan is its first count cell.
        {"MSpatialScan",
         "Spatial Pts/stable start",
         {{"startTrigger", 1}, {"samplesPerPt", 50}, {"pauseAtBeamBreak", 1}}},
        {"MHiddenPt"},
        {"MEdgePoints"},
    };
    set.operations = GeometryOperationsExpected(false);
    set.fitProfiles = GeometryFitProfilesExpected();
    const char* fastStable = "Fast Stable Pt";
    const char* stable = "MMeasTimeStablePt";
    // The 32 names and their order equal those of the LMF set without 6D, yet the shared block
    // cannot be used: here nothing is hidden, and "Tooling Ball" gives no acquisition name. Image
    // 3 stands on both "Precise Stable Pts. To VX" and "Spatial Scan To VX"; keep both, as the
    // repeat is part of what is expected.
    set.profiles = {
        {"Fast Pt. To VX", "MMeasTimeSinglePt", "Fast Pt", "MSendPoints", nullptr, 1},
        {"Standard Pt. To VX", "MMeasTimeSinglePt", "Standard Pt", "MSendPoints", nullptr},
        {"Precise Pt. To VX", "MMeasTimeSinglePt", "Precise Pt", "MSendPoints", nullptr},
        {"Fast Stable Pts. To VX", stable, fastStable, "MSendPoints", nullptr, 2},
        {"Standard Stable Pts. To VX", stable, "Standard Stable Pt", "MSendPoints", nullptr},
        {"Precise Stable Pts. To VX", stable, "Precise Stable Pt", "MSendPoints", nullptr, 3},
        {"Steady Pt. To VX", "MMeasTimeSteadyPt", "Fast Steady Pt", "MSendPoints", nullptr},
        {"Spatial Scan To VX", "MSpatialScan", "Spatial Pts", "MSendPoints", nullptr, 3},
        {"Auto-Proximity Scan", "MTemporalScan", "AutoProx Scan", "MAutoProximity", nullptr},
        {"High Point", "MHighPoint", nullptr, "MSendPoints", nullptr},
        {"Spatial Cloud Scan", "MSpatialScan", "Cloud Pts/beam brk", "MSendCloudPts", nullptr},
        {"Poll - Store Internally", "MTemporalScan", nullptr, "MPoll", nullptr},
        {"Tooling Ball", "MSpatialScan", nullptr, "MMakeSphere", nullptr},
        {"Scan Sphere (Surface)", "MSpatialScan", nullptr, "MMakeSphere", "Outside Sphere w_geom"},
        {"Scan Sphere (SMR Center)", "MSpatialScan", nullptr, "MMakeSphere",
         "No Offset Sphere w_geom"},
        {"Scan Circle (Pin)", "MSpatialScan", nullptr, "MMakeCircle", "Outside Circle"},
        {"Scan Circle (Hole)", "MSpatialScan", "Sp. Scan", "MMakeCircle", "Inside Circle"},
        {"Scan Plane", "MSpatialScan", nullptr, "MMakePlane", nullptr},
        {"Scan Cylinder", "MSpatialScan", nullptr, "MMakeCylinder", "Cylinder w_geom"},
        {"Scan Line", "MSpatialScan", nullptr, "MMakeLine", nullptr},
        {"Stable Pt. Plane", stable, fastStable, "MMakePlane", nullptr},
        {"5 Tooling Balls/Stable Start", "MSpatialScan", "Spatial Pts/stable start", "MMakeSphere",
         nullptr, 0, 5},
        {"3 Planes/Stable Start", "MSpatialScan", "Spatial Pts/stable start", "MMakePlane", nullptr,
         0, 3},
        {"5 Tooling Balls/Auto-Sphere", "MAutoSphere", nullptr, "MMakeSphere", nullptr, 0, 5},
        {"Geometry Triggered Pts.", "MGeomTrigger", nullptr, "MSendPoints", nullptr},
        {"Temporally Spaced Discrete Pts.", "MMeasTimeTemporallySpacedSinglePts", nullptr,
         "MSendPoints", nullptr},
        {"Watch Update", "MTemporalScan", nullptr, "MSendUpdates", nullptr},
        {"Single Pt. Circles", stable, fastStable, "MSinglePointCircle", nullptr},
        {"Hidden Pt. To VX", "MHiddenPt", nullptr, "MSendPoints", nullptr},
        {"Patch (Projected Points)", stable, fastStable, "MPlaneProjectionPoints", nullptr},
        {"Edge Line", "MEdgePoints", nullptr, "MMakeLine", nullptr},
        {"Scan Shifted Pts", "MSpatialScan", nullptr, "MPlaneShiftPoints",
         "Shift Pts Along Vector"},
    };
    if (!sixD)
        return set;
    // Both flags are true, so the four added profiles are shown like the rest of the set and the
    // list ends at 32 + 4 = 36.
    return Concat({set, SixDAdditionsExpected(true, true)});
}

// Tracker types 15 and 23 on their catalogue: scans at 10 Hz, seven
// profiles shown, image 3 twice.
inline ExpectedSet AT403SetExpected() {
    ExpectedSet set;
    // All four scans set "sampleRate" to 10.0, including those that set no rate in the LMF and
    // emScon sets. The increment of "Spatial Pts" is 0.0127, twice the 0.00635 used there. There
    // is no "Cloud Pts/beam brk" row, and accordingly no "Spatial Cloud Scan" profile below. The
    // stable point at the end is appended by the set itself, since this function takes no 6D flag
    // and never calls SixDAdditionsExpected.
    set.acquisitions = {
        {"MSpatialScan",
         "Spatial Pts",
         {{"stopTrigger", 1},
          {"pauseAtBeamBreak", 1},
          {"increment", 0.0127},
          {"sampleRate", 10.0}}},
        {"MTemporalScan", "AutoProx Scan", {{"pauseAtBeamBreak", 1}, {"sampleRate", 10.0}}},
        {"MSpatialScan",
         "Sp. Scan",
         {{"startTrigger", 1}, {"pauseAtBeamBreak", 1}, {"sampleRate", 10.0}}},
        // "Points" of a spatial scan is its first count cell.
        {"MSpatialScan",
         "Spatial Pts/stable start",
         {{"startTrigger", 1},
          {"samplesPerPt", 50},
          {"pauseAtBeamBreak", 1},
          {"sampleRate", 10.0}}},
        {"MHiddenPt"},
        {"MEdgePoints"},
        {"MMeasTimeStablePt",
         "Stable Pt. To VX",
         {{"points", 0}, {"stableSpace", 0.000254}, {"stableTime", 1.0}}},
    };
    set.operations = GeometryOperationsExpected(false);
    set.fitProfiles = GeometryFitProfilesExpected();
    const char* fastStable = "Fast Stable Pt";
    const char* stable = "MMeasTimeStablePt";
    // The seven rows left unwrapped are the fast, standard and precise points, the fast stable
    // points, the spatial scan, the geometry triggered points and the watch update. Image 3 again
    // appears twice, but here one of its two rows, "Precise Stable Pts. To VX", is hidden. The
    // last two rows, also hidden, match what SixDAdditionsExpected would append for profiles with
    // pointsShown false.
    set.profiles = {
        {"Fast Pt. To VX", "MMeasTimeSinglePt", "Fast Pt", "MSendPoints", nullptr, 1},
        {"Standard Pt. To VX", "MMeasTimeSinglePt", "Standard Pt", "MSendPoints", nullptr},
        {"Precise Pt. To VX", "MMeasTimeSinglePt", "Precise Pt", "MSendPoints", nullptr},
        {"Fast Stable Pts. To VX", stable, fastStable, "MSendPoints", nullptr, 2},
        Hidden(
            {"Standard Stable Pts. To VX", stable, "Standard Stable Pt", "MSendPoints", nullptr}),
        Hidden(
            {"Precise Stable Pts. To VX", stable, "Precise Stable Pt", "MSendPoints", nullptr, 3}),
        Hidden({"Steady Pt. To VX", "MMeasTimeSteadyPt", "Fast Steady Pt", "MSendPoints", nullptr}),
        {"Spatial Scan To VX", "MSpatialScan", "Spatial Pts", "MSendPoints", nullptr, 3},
        Hidden(
            {"Auto-Proximity Scan", "MTemporalScan", "AutoProx Scan", "MAutoProximity", nullptr}),
        Hidden({"High Point", "MHighPoint", nullptr, "MSendPoints", nullptr}),
        Hidden({"Poll - Store Internally", "MTemporalScan", nullptr, "MPoll", nullptr}),
        Hidden({"Tooling Ball", "MSpatialScan", nullptr, "MMakeSphere", nullptr}),
        Hidden({"Scan Sphere (Surface)", "MSpatialScan", nullptr, "MMakeSphere",
                "Outside Sphere w_geom"}),
        Hidden({"Scan Sphere (SMR Center)", "MSpatialScan", nullptr, "MMakeSphere",
                "No Offset Sphere w_geom"}),
        Hidden({"Scan Circle (Pin)", "MSpatialScan", nullptr, "MMakeCircle", "Outside Circle"}),
        Hidden({"Scan Circle (Hole)", "MSpatialScan", "Sp. Scan", "MMakeCircle", "Inside Circle"}),
        Hidden({"Scan Plane", "MSpatialScan", nullptr, "MMakePlane", nullptr}),
        Hidden({"Scan Cylinder", "MSpatialScan", nullptr, "MMakeCylinder", "Cylinder w_geom"}),
        Hidden({"Scan Line", "MSpatialScan", nullptr, "MMakeLine", nullptr}),
        Hidden({"Stable Pt. Plane", stable, fastStable, "MMakePlane", nullptr}),
        Hidden({"5 Tooling Balls/Stable Start", "MSpatialScan", "Spatial Pts/stable start",
                "MMakeSphere", nullptr, 0, 5}),
        Hidden({"3 Planes/Stable Start", "MSpatialScan", "Spatial Pts/stable start", "MMakePlane",
                nullptr, 0, 3}),
        Hidden(
            {"5 Tooling Balls/Auto-Sphere", "MAutoSphere", nullptr, "MMakeSphere", nullptr, 0, 5}),
        {"Geometry Triggered Pts.", "MGeomTrigger", nullptr, "MSendPoints", nullptr},
        Hidden({"Temporally Spaced Discrete Pts.", "MMeasTimeTemporallySpacedSinglePts", nullptr,
                "MSendPoints", nullptr}),
        {"Watch Update", "MTemporalScan", nullptr, "MSendUpdates", nullptr},
        Hidden({"Single Pt. Circles", stable, fastStable, "MSinglePointCircle", nullptr}),
        Hidden({"Hidden Pt. To VX", "MHiddenPt", nullptr, "MSendPoints", nullptr}),
        Hidden({"Patch (Projected Points)", stable, fastStable, "MPlaneProjectionPoints", nullptr}),
        Hidden({"Edge Line", "MEdgePoints", nullptr, "MMakeLine", nullptr}),
        Hidden({"Scan Shifted Pts", "MSpatialScan", nullptr, "MPlaneShiftPoints",
                "Shift Pts Along Vector"}),
        Hidden({"Single Pt. To VX", "MMeasTimeSinglePt", "Fast Pt", "MSendPoints", nullptr}),
        Hidden({"Stable Pt. To VX", stable, "Stable Pt. To VX", "MSendPoints", nullptr}),
    };
    return set;
}

// Tracker type 16 on its catalogue, whose place 6 is "Precise Steady Pt".
inline ExpectedSet ATSSetExpected(bool sixD) {
    // Thirteen leading profiles and the 24 shared ones make 37. The surface scans come first and
    // take all four images: area cloud 1, line points 2, ring cloud 3 and patch cloud 4. The point
    // and spatial scan profiles therefore have no image here, unlike in the LMF set. "Steady Pt.
    // To VX" uses "Precise Steady Pt" instead of the fast one, and the standard and precise stable
    // point profiles are not expected at all.
    const ExpectedSet set = WithProfiles(
        LmfEntriesExpected(),
        {{
             {"Area Scan Cloud", "MAreaScan", nullptr, "MSendCloudPts", nullptr, 1},
             Hidden({"Area Scan Pts", "MAreaScan", nullptr, "MSendPoints", nullptr}),
             {"Area Scan Plane", "MAreaScan", nullptr, "MMakePlane", nullptr},
             {"Line Scan Pts", "MLineScan", nullptr, "MSendPoints", nullptr, 2},
             {"Line Scan Cloud", "MLineScan", nullptr, "MSendCloudPts", nullptr},
             {"Ring Scan Cloud", "MRingScan", nullptr, "MSendCloudPts", nullptr, 3},
             {"Patch Scan Cloud", "MPatchScan", nullptr, "MSendCloudPts", nullptr, 4},
             {"Fast Pt. To VX", "MMeasTimeSinglePt", "Fast Pt", "MSendPoints", nullptr},
             Hidden({"Standard Pt. To VX", "MMeasTimeSinglePt", "Standard Pt", "MSendPoints",
                     nullptr}),
             Hidden(
                 {"Precise Pt. To VX", "MMeasTimeSinglePt", "Precise Pt", "MSendPoints", nullptr}),
             {"Fast Stable Pts. To VX", "MMeasTimeStablePt", "Fast Stable Pt", "MSendPoints",
              nullptr},
             Hidden({"Steady Pt. To VX", "MMeasTimeSteadyPt", "Precise Steady Pt", "MSendPoints",
                     nullptr}),
             {"Spatial Scan To VX", "MSpatialScan", "Spatial Pts", "MSendPoints", nullptr},
         },
         LmfScanAndGeometryExpected()});
    if (!sixD)
        return set;
    // Both flags are false, so all four added profiles are expected in the list but hidden. They
    // still bring the stable point acquisition and the two frame operations with them, and the
    // profiles number 37 + 4 = 41.
    return Concat({set, SixDAdditionsExpected(false, false)});
}

// Tracker type 25 on its catalogue: no fit profile, no 6D additions.
inline ExpectedSet ATSLSetExpected() {
    ExpectedSet set;
    // A shorter list than LmfEntriesExpected: the tooling ball, "Sp. Scan", stable start and edge
    // point rows are left out, and "Stable Pt. To VX" is appended by the set itself. The profiles
    // below may name only what is left here or what the catalogue holds.
    set.acquisitions = {
        {"MSpatialScan",
         "Spatial Pts",
         {{"stopTrigger", 1}, {"pauseAtBeamBreak", 1}, {"increment", 0.00635}}},
        {"MTemporalScan", "AutoProx Scan", {{"pauseAtBeamBreak", 1}, {"sampleRate", 30.0}}},
        {"MSpatialScan",
         "Cloud Pts/beam brk",
         {{"sampleRate", 200.0}, {"stopTrigger", 1}, {"increment", 0.00381}}},
        {"MHiddenPt"},
        {"MMeasTimeStablePt",
         "Stable Pt. To VX",
         {{"points", 0}, {"stableSpace", 0.000254}, {"stableTime", 1.0}}},
    };
    // The only operation appended, as no profile of this set names a sphere, circle or cylinder
    // operation. With no operation that refers to a fit profile, set.fitProfiles is left empty on
    // purpose.
    set.operations = {{"MPlaneShiftPoints", "Shift Pts Along Vector"}};
    const char* fastStable = "Fast Stable Pt";
    const char* stable = "MMeasTimeStablePt";
    // Area and patch scans use the types "MAreaScanL" and "MPatchScanL", while the line scans keep
    // the "MLineScan" of the ATS set. There is no ring scan, and image 3 is skipped, so the patch
    // cloud keeps 4. "3 Planes/Stable Start" names "Cloud Pts/beam brk" here, because this set has
    // no "Spatial Pts/stable start" acquisition. "Edge Line" is missing together with the
    // "MEdgePoints" acquisition.
    set.profiles = {
        {"Area Scan Cloud", "MAreaScanL", nullptr, "MSendCloudPts", nullptr, 1},
        Hidden({"Area Scan Pts", "MAreaScanL", nullptr, "MSendPoints", nullptr}),
        {"Area Scan Plane", "MAreaScanL", nullptr, "MMakePlane", nullptr},
        {"Line Scan Pts", "MLineScan", nullptr, "MSendPoints", nullptr, 2},
        {"Line Scan Cloud", "MLineScan", nullptr, "MSendCloudPts", nullptr},
        {"Patch Scan Cloud", "MPatchScanL", nullptr, "MSendCloudPts", nullptr, 4},
        {"Fast Pt. To VX", "MMeasTimeSinglePt", "Fast Pt", "MSendPoints", nullptr},
        Hidden({"Standard Pt. To VX", "MMeasTimeSinglePt", "Standard Pt", "MSendPoints", nullptr}),
        Hidden({"Precise Pt. To VX", "MMeasTimeSinglePt", "Precise Pt", "MSendPoints", nullptr}),
        {"Fast Stable Pts. To VX", stable, fastStable, "MSendPoints", nullptr},
        Hidden(
            {"Steady Pt. To VX", "MMeasTimeSteadyPt", "Precise Steady Pt", "MSendPoints", nullptr}),
        {"Spatial Scan To VX", "MSpatialScan", "Spatial Pts", "MSendPoints", nullptr},
        Hidden(
            {"Auto-Proximity Scan", "MTemporalScan", "AutoProx Scan", "MAutoProximity", nullptr}),
        Hidden({"High Point", "MHighPoint", nullptr, "MSendPoints", nullptr}),
        Hidden(
            {"Spatial Cloud Scan", "MSpatialScan", "Cloud Pts/beam brk", "MSendCloudPts", nullptr}),
        Hidden({"Poll - Store Internally", "MTemporalScan", nullptr, "MPoll", nullptr}),
        Hidden({"Stable Pt. Plane", stable, fastStable, "MMakePlane", nullptr}),
        Hidden({"3 Planes/Stable Start", "MSpatialScan", "Cloud Pts/beam brk", "MMakePlane",
                nullptr, 0, 3}),
        {"Geometry Triggered Pts.", "MGeomTrigger", nullptr, "MSendPoints", nullptr},
        Hidden({"Temporally Spaced Discrete Pts.", "MMeasTimeTemporallySpacedSinglePts", nullptr,
                "MSendPoints", nullptr}),
        {"Watch Update", "MTemporalScan", nullptr, "MSendUpdates", nullptr},
        Hidden({"Single Pt. Circles", stable, fastStable, "MSinglePointCircle", nullptr}),
        Hidden({"Hidden Pt. To VX", "MHiddenPt", nullptr, "MSendPoints", nullptr}),
        Hidden({"Patch (Projected Points)", stable, fastStable, "MPlaneProjectionPoints", nullptr}),
        Hidden({"Scan Shifted Pts", "MSpatialScan", nullptr, "MPlaneShiftPoints",
                "Shift Pts Along Vector"}),
        Hidden({"Single Pt. To VX", "MMeasTimeSinglePt", "Fast Pt", "MSendPoints", nullptr}),
        Hidden({"Stable Pt. To VX", stable, "Stable Pt. To VX", "MSendPoints", nullptr}),
    };
    return set;
}

// A total station on its catalogue: the Nova scans only with surface scan.
inline ExpectedSet TotalStationSetExpected(bool surfaceScan, bool sixD) {
    // Stays empty without surface scan. It is still passed on in that case, as appending an empty
    // vector changes nothing, and this spares a second version of the whole list.
    std::vector<ExpectedProfile> nova;
    // The cloud scan has image 4 although these rows go to the front of the list. Images 1 to 3
    // thus stay with the same profiles whether or not the scans are present.
    if (surfaceScan)
        nova = {
            {"Nova Scan Cloud", "MNovaScan", nullptr, "MSendCloudPts", nullptr, 4},
            Hidden({"Nova Scan Pts", "MNovaScan", nullptr, "MSendPoints", nullptr}),
            Hidden({"Nova Scan Plane", "MNovaScan", nullptr, "MMakePlane", nullptr}),
        };
    const char* stable = "MMeasTimeStablePt";
    // The optional scans come first, then nine profiles of this set, then the 24 shared ones: 33
    // without surface scan and 36 with it. The nine are those of the LMF set with "Perimeter Scan"
    // put in before the spatial scan and with "Steady Pt. To VX" hidden.
    const ExpectedSet set = WithProfiles(
        LmfEntriesExpected(),
        {nova,
         {
             {"Fast Pt. To VX", "MMeasTimeSinglePt", "Fast Pt", "MSendPoints", nullptr, 1},
             {"Standard Pt. To VX", "MMeasTimeSinglePt", "Standard Pt", "MSendPoints", nullptr},
             {"Precise Pt. To VX", "MMeasTimeSinglePt", "Precise Pt", "MSendPoints", nullptr},
             {"Fast Stable Pts. To VX", stable, "Fast Stable Pt", "MSendPoints", nullptr, 2},
             Hidden({"Standard Stable Pts. To VX", stable, "Standard Stable Pt", "MSendPoints",
                     nullptr}),
             Hidden({"Precise Stable Pts. To VX", stable, "Precise Stable Pt", "MSendPoints",
                     nullptr}),
             Hidden({"Steady Pt. To VX", "MMeasTimeSteadyPt", "Fast Steady Pt", "MSendPoints",
                     nullptr}),
             {"Perimeter Scan", "MPerimeterScan", nullptr, "MSendPoints", nullptr},
             {"Spatial Scan To VX", "MSpatialScan", "Spatial Pts", "MSendPoints", nullptr, 3},
         },
         LmfScanAndGeometryExpected()});
    if (!sixD)
        return set;
    // Adds the four 6D profiles, all hidden as in the ATS set, giving 37 profiles without surface
    // scan and 40 with it. The two flags are independent, so all four combinations are valid
    // expectations.
    return Concat({set, SixDAdditionsExpected(false, false)});
}
