// The default catalogue: the acquisition set chosen by tracker type, in the
// order its tests run, and the default operations.
#include "defaultstestkit.h"
#include "kestrane/model/mmakegeom.h"
#include "kestrane/model/msendops.h"
#include "support/recordbytes.h"
#include "support/trackertypeset.h"

#include <array>

namespace {

// The acquisition sets in the form of the tables: the standard set, and the
// timed sets' common rows with each set's column (E, D, L, S, R, T).
enum Column { Yes, Absent, TenHz, Limits, PointsLimits };

struct TimedRow {
    ExpectedEntry entry;
    std::array<Column, 6> sets;
};

constexpr std::array<Column, 6> kAll{Yes, Yes, Yes, Yes, Yes, Yes};
constexpr std::array<Column, 6> kTenHzInD{Yes, TenHz, Yes, Yes, Yes, Yes};

const std::vector<TimedRow>& TimedRows() {
    static const std::vector<TimedRow> rows{
        {{"MMeasTimeSinglePt", "Fast Pt", {{"measureTime", 0.5}}}, kAll},
        {{"MMeasTimeSinglePt", "Standard Pt", {{"measureTime", 2.0}}}, kAll},
        {{"MMeasTimeSinglePt", "Precise Pt", {{"measureTime", 5.0}}}, kAll},
        {{"MMeasTimeStablePt", "Fast Stable Pt", {{"measureTime", 0.5}, {"points", 0}}},
         {Yes, Yes, Limits, Limits, Limits, Limits}},
        {{"MMeasTimeStablePt", "Standard Stable Pt", {{"measureTime", 2.0}, {"points", 10}}},
         {Yes, Yes, PointsLimits, Absent, Absent, PointsLimits}},
        {{"MMeasTimeStablePt", "Precise Stable Pt", {{"measureTime", 5.0}, {"points", 10}}},
         {Yes, Yes, PointsLimits, Absent, Absent, PointsLimits}},
        {{"MMeasTimeSteadyPt", "Fast Steady Pt", {{"measureTime", 0.5}}}, kAll},
        {{"MMeasTimeSteadyPt", "Standard Steady Pt", {{"measureTime", 2.0}}}, kAll},
        {{"MMeasTimeSteadyPt", "Precise Steady Pt", {{"measureTime", 5.0}}}, kAll},
        {{"MSpatialScan"}, kTenHzInD},
        {{"MTemporalScan"}, kTenHzInD},
        {{"MCrossSection"}, kTenHzInD},
        {{"MAutoSphere"}, kTenHzInD},
        {{"MGeomTrigger"}, kTenHzInD},
        {{"MMeasTimeTemporallySpacedSinglePts"}, kAll},
        {{"MHighPoint"}, kTenHzInD},
        // Samples over its measure time at 100 Hz in every set.
        {{"MHiddenPt"}, kAll},
        {{"MEdgePoints"}, kTenHzInD},
        {{"MSteadyPt"}, kAll},
    };
    return rows;
}

const std::array<std::vector<ExpectedEntry>, 6> kFurther{{
    {},
    {},
    {{"MExternalTrigger"}, {"MTouchTrigger"}},
    {{"MAreaScan"}, {"MLineScan"}, {"MRingScan"}, {"MPatchScan"}, {"MExternalTrigger"}},
    {{"MAreaScanL"}, {"MLineScan"}, {"MPatchScanL"}, {"MExternalTrigger"}},
    {{"MNovaScan"}, {"MPerimeterScan"}},
}};

enum TimedSet { E, D, L, S, R, T };

std::vector<ExpectedEntry> Timed(TimedSet set) {
    std::vector<ExpectedEntry> entries;
    for (const TimedRow& row : TimedRows()) {
        ExpectedEntry entry = row.entry;
        switch (row.sets[set]) {
        case Absent:
            continue;
        case TenHz:
            entry.rows.push_back({"sampleRate", 10.0});
            break;
        case PointsLimits:
            entry.rows.erase(entry.rows.begin() + 1);
            entry.rows.push_back({"points", 0});
            [[fallthrough]];
        case Limits:
            entry.rows.push_back({"stableSpace", 0.001});
            entry.rows.push_back({"stableTime", 0.3});
            break;
        case Yes:
            break;
        }
        entries.push_back(entry);
    }
    entries.insert(entries.end(), kFurther[set].begin(), kFurther[set].end());
    return entries;
}

std::vector<ExpectedEntry> Standard(bool lineScanner) {
    std::vector<ExpectedEntry> entries{
        {"MSinglePt"},     {"MStablePt"},   {"MSpatialScan"}, {"MTemporalScan"},
        {"MCrossSection"}, {"MAutoSphere"}, {"MGeomTrigger"}, {"MTemporallySpacedSinglePts"},
        {"MHighPoint"},    {"MHiddenPt"},   {"MEdgePoints"},  {"MSteadyPt"},
    };
    if (lineScanner)
        entries.push_back({"MGenericLineScannerScan"});
    return entries;
}

struct CatalogueCase {
    const char* what;
    int type;
    bool totalStation;
    // Null: the list is kept as it was.
    std::optional<std::vector<ExpectedEntry>> set;
    bool replaces;
    int totalStationAsked;
};

// The rows of the acquisition table, in its order. An operator's
// acquisition stands in the list first: a timed set deletes it, the
// standard set appends after it, a kept list keeps it.
std::vector<CatalogueCase> CatalogueCases() {
    return {
        {"type 9 keeps the list", kTypeEmSconAT401, false, std::nullopt, false, 0},
        {"type 1 set E", kTypeEmScon, false, Timed(E), true, 0},
        {"type 14 set L", kTypeLmfAT9x0, false, Timed(L), true, 0},
        {"a total station set T", kTypeTotalStation17, true, Timed(T), true, 1},
        {"type 12 keeps the list", kTypeEmSconAT402, false, std::nullopt, false, 1},
        {"type 15 set D", kTypeEmSconAT403, false, Timed(D), true, 1},
        {"type 23 set D", kTypeLmfAT500, false, Timed(D), true, 1},
        {"type 16 set S", kTypeATSLFacade, false, Timed(S), true, 1},
        {"type 25 set R", kTypeATSL, false, Timed(R), true, 1},
        {"type 0 the standard set", kTypeTPLink, false, Standard(false), false, 1},
        {"type 8 the standard set and the line scanner", kTypeApiDeviceOnlyA, false, Standard(true),
         false, 1},
        {"type 13 the standard set and the line scanner", kTypeApiDeviceOnlyB, false,
         Standard(true), false, 1},
        {"a total station's type number 12 still gets set T", kTypeEmSconAT402, true, Timed(T),
         true, 1},
        {"type 1 answers as a total station and still gets set E", kTypeEmScon, true, Timed(E),
         true, 0},
        {"type 14 answers as a total station and still gets set L", kTypeLmfAT9x0, true, Timed(L),
         true, 0},
    };
}

class DefaultCatalogue : public DefaultsTest {};

} // namespace

TEST_F(DefaultCatalogue, EachTrackerGetsItsAcquisitionSetAskingInTheTableOrder) {
    for (const CatalogueCase& c : CatalogueCases()) {
        SCOPED_TRACE(c.what);
        tracker.totalStation = c.totalStation;
        UseTracker(c.type);
        store.RemoveAllAcquisitions();
        MSinglePt own;
        own.name = QStringLiteral("Operator's Point");
        store.AddAcquisition(own);
        store.BuildDefaultAcquisitions();
        EXPECT_EQ(tracker.totalStationAsked, c.totalStationAsked);
        if (!c.set) {
            ASSERT_EQ(store.acquisitions.GetSize(), 1);
            EXPECT_EQ(store.acquisitions[0]->name, QStringLiteral("Operator's Point"));
            continue;
        }
        const int from = c.replaces ? 0 : 1;
        if (!c.replaces) {
            EXPECT_EQ(store.acquisitions[0]->name, QStringLiteral("Operator's Point"));
        }
        ExpectEntries(store.acquisitions, from, *c.set, c.what);
    }
}

TEST_F(DefaultCatalogue, SetSizesAreThoseOfTheTables) {
    EXPECT_EQ(Standard(false).size(), 12u);
    EXPECT_EQ(Standard(true).size(), 13u);
    EXPECT_EQ(Timed(E).size(), 19u);
    EXPECT_EQ(Timed(D).size(), 19u);
    EXPECT_EQ(Timed(L).size(), 21u);
    EXPECT_EQ(Timed(S).size(), 22u);
    EXPECT_EQ(Timed(R).size(), 21u);
    EXPECT_EQ(Timed(T).size(), 21u);
}

TEST_F(DefaultCatalogue, KeptListsStayEmptyAndTheStandardSetAppendsOnEveryCall) {
    for (const int type :
         TypesWhere(&TrackerTypeTraits::defaultAcquisitions, DefaultAcquisitionSet::Kept)) {
        UseTracker(type);
        store.RemoveAllAcquisitions();
        store.BuildDefaultAcquisitions();
        EXPECT_EQ(store.acquisitions.GetSize(), 0) << type;
    }
    UseTracker(kTypeTPLink);
    store.BuildDefaultAcquisitions();
    store.BuildDefaultAcquisitions();
    ASSERT_EQ(store.acquisitions.GetSize(), 24);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(store.acquisitions[i]->name, store.acquisitions[i + 12]->name);
}

TEST_F(DefaultCatalogue, AMeasureTimeEntrySamplesOverItsOwnMeasureTime) {
    UseTracker(kTypeEmScon);
    store.BuildDefaultAcquisitions();
    const auto* fast = dynamic_cast<const MMeasTimeSinglePt*>(store.acquisitions[0]);
    ASSERT_NE(fast, nullptr);
    EXPECT_DOUBLE_EQ(fast->measureTime.GetValue(), 0.5);
    EXPECT_EQ(fast->samplesPerPt.GetValue(), 50);
    EXPECT_DOUBLE_EQ(fast->sampleRate.GetValue(), 100.0);
    // In every set each entry is the record its copies are, so copying the
    // catalogue (the manager's working copy and its OK) changes nothing.
    for (int type = 0; type < kTrackerTypeCount; ++type) {
        SCOPED_TRACE(type);
        UseTracker(type);
        store.RemoveAllAcquisitions();
        store.BuildDefaultAcquisitions();
        for (int i = 0; i < store.acquisitions.GetSize(); ++i) {
            const MAcquisition& entry = *store.acquisitions[i];
            const std::unique_ptr<MAcquisition> copy(entry.MakeNewCopy());
            EXPECT_EQ(StoreRecord(*copy), StoreRecord(entry)) << entry.name.toStdString();
        }
    }
}

TEST_F(DefaultCatalogue, OperationsAreTheFullListOrTheShortOneAppended) {
    const std::vector<ExpectedEntry> full{
        {"MSendPoints"},  {"MSendUpdates"},      {"MSendCloudPts"},      {"MPoll"},
        {"MMakeCircle"},  {"MMakePlane"},        {"MMakeSphere"},        {"MMakeCylinder"},
        {"MMakeLine"},    {"MAutoProximity"},    {"MSinglePointCircle"}, {"MPlaneProjectionPoints"},
        {"M3PlanePoint"}, {"MPlaneShiftPoints"},
    };
    std::vector<ExpectedEntry> shortList;
    for (const ExpectedEntry& entry : full)
        if (std::string(entry.className) != "MPoll" &&
            std::string(entry.className) != "MAutoProximity")
            shortList.push_back(entry);
    ASSERT_EQ(shortList.size(), 12u);

    for (int type = 0; type < kTrackerTypeCount; ++type) {
        SCOPED_TRACE(type);
        UseTracker(type);
        store.RemoveAllOperations();
        store.BuildDefaultOperations();
        store.BuildDefaultOperations();
        const auto& expected = TrackerTraits(type).pointOnlyDefaults ? shortList : full;
        ExpectEntries(store.operations, 0, expected, "first list", true);
        ExpectEntries(store.operations, int(expected.size()), expected, "second list");
    }
    EXPECT_EQ(TypesWhere(&TrackerTypeTraits::pointOnlyDefaults, true),
              (std::vector<int>{kTypeEmSconAT401, kTypeEmSconAT402}));
}

TEST_F(DefaultCatalogue, OperationsCarryTheirClassesFitProfile) {
    UseTracker(kTypeTPLink);
    store.BuildDefaultOperations();
    MMakeCircle circle;
    const int index = store.FindOperation(circle.name);
    ASSERT_GE(index, 0);
    EXPECT_EQ(store.operations[index]->Getfp().GetName(), circle.Getfp().GetName());
    EXPECT_EQ(store.operations[index]->Getfp().GetOffsetMode(), circle.Getfp().GetOffsetMode());
}
