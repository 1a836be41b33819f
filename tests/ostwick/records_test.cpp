// The records of the library: round trips, exact bytes, and refusal of
// records that are cut short, newer than this build or larger than the data.
#include "ostwick/edgepoints.h"
#include "ostwick/geometrytrigger.h"
#include "ostwick/projectionplane.h"
#include "ostwick/scanlinefilter.h"
#include "ostwick/scanpolylines.h"
#include "ostwick/scanregions.h"
#include "ostwick/shankpoint.h"
#include "ostwick/shiftplane.h"
#include "ostwick/singlepointcircle.h"
#include "support/recordbytes.h"

#include <gtest/gtest.h>

namespace {

// Proves the binary form of the library's objects from two sides. The Filled helpers build samples
// that are stored, loaded and stored again, while other tests compare records with byte sequences
// written out by hand. A round trip still passes when storing and loading share the same mistake,
// such as two swapped fields; the literal bytes catch that. Refusals arrive as CArchiveException,
// whose m_cause separates a newer version from an unknown trigger kind or an impossible count, and
// the live object must come out of a refused load unchanged.
QByteArray Bytes(std::initializer_list<int> values) {
    QByteArray bytes;
    for (const int v : values)
        bytes.append(char(v));
    return bytes;
}

// Joins the eight-byte forms in list order with nothing between them, so twelve values give 96
// bytes.
QByteArray Doubles(std::initializer_list<double> values) {
    QByteArray bytes;
    for (const double v : values)
        bytes += RecordBytes::Double(v);
    return bytes;
}

// Loads the whole of bytes; fails the test when bytes are left over.
template <class T> void LoadWhole(T& object, const QByteArray& bytes) {
    // The check is non-fatal, so a caller goes on to its own comparisons. An exception from the
    // load passes straight through, which the refusal tests rely on when they put their try block
    // around this call.
    EXPECT_EQ(LoadRecord(bytes, object), 0);
}

// The sample's record reads back to the same record over a different live
// object, and every shorter prefix of it is refused, leaving the live
// object as it was.
template <class T> void ExpectRoundTripAndRefusals(const T& sample, const T& live) {
    // Comparing bytes instead of fields lets one template serve types of any shape. A field that
    // Serialize neither writes nor reads would slip through here; the tests that compare single
    // fields after a load cover that side.
    const QByteArray bytes = StoreRecord(sample);
    T loaded = live;
    LoadWhole(loaded, bytes);
    EXPECT_EQ(StoreRecord(loaded), bytes);
    ExpectTransactionalLoad(sample, live);
}

Transform Frame(const Vector& rotation, const Vector& translation) {
    return Transform(rotation, translation);
}

// Works for plane holders that share SetPlane and the fit fields. The values are set after
// SetPlane, so nothing that call does to them can reach the sample. The host check is an EXPECT
// because the fatal ASSERT macros cannot be used in a function that returns a value.
template <class T> T FilledPlane() {
    T plane;
    VXIPGeomPlane host;
    host.name = QStringLiteral("PLN1");
    host.frame = Frame(Vector(10, 20, 30), Vector(1, 2, 3));
    host.boundary.Add(Vector(1, 2, 3));
    host.boundary.Add(Vector(4, 5, 6));
    EXPECT_TRUE(plane.SetPlane(host));
    plane.fitToPoints = true;
    plane.pointsNeeded = 5;
    plane.regenerate = true;
    plane.sendMeasuredPoints = true;
    // The doubled spaces show up any trimming of the text, and the entry without text shows up a
    // loader that drops blank notes, since the list would then be one shorter.
    plane.fitNotes = QStringList{QStringLiteral("Fit Using  5  Points"), QString()};
    return plane;
}

// Gives region 0 two perimeters, one with points and one without, and makes region 1 a patch with
// one saved centre. Both kinds of region and both an empty and a filled point list therefore pass
// through a single record.
ScanRegions FilledRegions() {
    ScanRegions regions;
    VectorArray square;
    square.Add(Vector(0, 0, 0));
    square.Add(Vector(1, 0, 0));
    square.Add(Vector(1, 1, 0));
    regions.AddPerimeterFromSelectedPts(square, Transform());
    regions.GetRegion(0).AddPerimeter().perimeterFlag = false;
    regions.GetRegion(0).lineSpacing = 0.002;
    regions.GetRegion(0).growShrinkWidth = -0.001;
    regions.GetRegion(0).regionFlag = false;
    VectorArray centres;
    centres.Add(Vector(0, 50, 0));
    regions.AddPatchRegionsFromSelectedPts(centres, Transform(), 0.0254, 30.0);
    // Comes last so that it reaches the perimeters added above: the selected one starts as new,
    // and the loaded copy is later expected to have newPerimeter false.
    regions.Refresh();
    return regions;
}

// Group 0 holds a line with two points, group 1 an empty line with its flags turned off. Tests
// pick groups by these positions, so adding a group in front would break them.
ScanPolyLines FilledLines() {
    ScanPolyLines lines;
    VectorArray points;
    points.Add(Vector(1, 2, 3));
    points.Add(Vector(4, 5, 6));
    lines.AddPolyLineFromSelectedPts(points, Transform());
    PolyLines& group = lines.AddPolyLines();
    group.lineToLineMode = 1;
    group.lineToLineDistance = 0.003;
    group.groupFlag = false;
    group.AddLine().newLine = false;
    return lines;
}

// The order of the three calls fixes the indexes used below: plane 0, cylinder 1, sphere 2. The
// casts in the trigger round-trip test depend on it.
GeometryTrigger FilledTriggers() {
    GeometryTrigger triggers;
    triggers.workingTransform = Frame(Vector(0, 0, 90), Vector(5, 6, 7));
    triggers.unitFactor = 25.4;
    triggers.unitName = QStringLiteral("mm");
    triggers.creationScaleFactor = 1.00002;
    VXIPGeomPlane plane;
    plane.name = QStringLiteral("P");
    plane.frame.SetTranslation(0, 0, 1);
    plane.boundary.Add(Vector(0, 0, 1));
    triggers.AddSelectedPlane(plane);
    VXIPGeomCylinder cylinder;
    cylinder.name = QStringLiteral("C");
    cylinder.point2 = Vector(0, 1, 0);
    cylinder.radius = 2.0;
    triggers.AddSelectedCylinder(cylinder, 1.0);
    VXIPGeomSphere sphere;
    sphere.name = QStringLiteral("S");
    sphere.centre = Vector(1, 1, 1);
    sphere.radius = 0.5;
    triggers.AddSelectedSphere(sphere, 1.0);
    return triggers;
}

TEST(OstwickRecords, PlaneHoldersRoundTripAndRefuseShortRecords) {
    ExpectRoundTripAndRefusals(FilledPlane<ProjectionPlane>(), ProjectionPlane());
    ExpectRoundTripAndRefusals(FilledPlane<ShankPoint>(), ShankPoint());
    ExpectRoundTripAndRefusals(FilledPlane<SinglePointCircle>(), SinglePointCircle());
    auto shift = FilledPlane<ShiftPlane>();
    shift.shiftValue = -0.75;
    ExpectRoundTripAndRefusals(shift, ShiftPlane());
    // EdgePoints takes its plane from a filled ProjectionPlane instead of from the host geometry,
    // so this case also covers a plane handed from one holder to another.
    EdgePoints edge;
    edge.SetPlane(FilledPlane<ProjectionPlane>());
    ExpectRoundTripAndRefusals(edge, EdgePoints());
}

// Sets fitted to true before storing, so the false found afterwards shows that the flag is not
// carried over by the record. The other values differ from what an untouched holder would give, or
// are compared with the source object.
TEST(OstwickRecords, PlaneHolderFieldsSurviveButFittedDoesNot) {
    auto plane = FilledPlane<ShiftPlane>();
    plane.fitted = true;
    plane.shiftValue = 0.5;
    ShiftPlane loaded;
    LoadWhole(loaded, StoreRecord(plane));
    EXPECT_TRUE(loaded.HasPlaneDefined());
    EXPECT_TRUE(loaded.fitToPoints);
    EXPECT_EQ(loaded.pointsNeeded, 5);
    EXPECT_TRUE(loaded.regenerate);
    EXPECT_TRUE(loaded.sendMeasuredPoints);
    EXPECT_FALSE(loaded.fitted) << "a fit belongs to one measurement";
    EXPECT_EQ(loaded.GetHostPlaneName(), QStringLiteral("PLN1"));
    // A tolerance of zero is fair here because doubles are stored bit for bit, not as rounded
    // text.
    EXPECT_TRUE(loaded.frame.IsEqual(plane.frame, 0.0));
    EXPECT_EQ(loaded.boundingPoints.GetSize(), 2);
    EXPECT_EQ(loaded.fitNotes, plane.fitNotes);
    EXPECT_EQ(loaded.shiftValue, 0.5);
}

// Pins the record of an untouched plane at 9 + 4 + 96 + 4 = 113 bytes. The leading zero is the
// version. FF FE FF followed by a length of 0 is the archive's form of an empty Unicode string,
// and the twelve doubles are an identity frame in three rows of four, with ones at positions 0, 5
// and 10.
TEST(OstwickRecords, DefaultProjectionPlaneBytes) {
    QByteArray expected = Bytes({0x00, 0x00, 0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00});
    expected += Bytes({0xFF, 0xFE, 0xFF, 0x00});
    expected += Doubles({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0});
    expected += Bytes({0x00, 0x00, 0x00, 0x00});
    EXPECT_EQ(StoreRecord(ProjectionPlane()), expected);
}

TEST(OstwickRecords, ShiftPlaneAppendsItsOwnPart) {
    ShiftPlane plane;
    plane.shiftValue = 2.0;
    const QByteArray bytes = StoreRecord(plane);
    // The derived class adds one version byte and one eight-byte double, 9 bytes in all. Cutting
    // them off must leave the plain plane record, so the shared part is the same for both classes.
    EXPECT_EQ(bytes.left(bytes.size() - 9), StoreRecord(ProjectionPlane()));
    EXPECT_EQ(bytes.right(9), Bytes({0x00}) + Doubles({2.0}));
}

TEST(OstwickRecords, ScanShapesRoundTripAndRefuseShortRecords) {
    ExpectRoundTripAndRefusals(FilledRegions(), ScanRegions());
    // The temporary returned by FilledRegions lives until the whole statement ends, so the
    // reference into it stays valid during the call. Keeping that reference for a later statement
    // would leave it dangling.
    ExpectRoundTripAndRefusals(FilledRegions().GetRegion(0), ScanRegion());
    ExpectRoundTripAndRefusals(FilledRegions().GetRegion(0).GetPerimeter(0), ScanPerimeter());
    ExpectRoundTripAndRefusals(FilledLines(), ScanPolyLines());
    ExpectRoundTripAndRefusals(FilledLines().GetPolyLines(1), PolyLines());
    ExpectRoundTripAndRefusals(FilledLines().GetPolyLines(0).GetLine(0), PolyLine());
}

TEST(OstwickRecords, ScanShapeValuesSurvive) {
    ScanRegions regions;
    LoadWhole(regions, StoreRecord(FilledRegions()));
    // The counts are asserted before any indexing because an index outside the list throws, which
    // would end the test with a less telling message.
    ASSERT_EQ(regions.GetRegionCount(), 2);
    const ScanRegion& first = regions.GetRegion(0);
    EXPECT_EQ(first.lineSpacing, 0.002);
    EXPECT_EQ(first.growShrinkWidth, -0.001);
    EXPECT_FALSE(first.regionFlag);
    ASSERT_EQ(first.GetPerimeterCount(), 2);
    EXPECT_FALSE(first.GetPerimeter(0).newPerimeter);
    EXPECT_FALSE(first.GetPerimeter(1).perimeterFlag);
    EXPECT_TRUE(regions.GetRegion(1).patchRegion);
    EXPECT_EQ(regions.GetSavedPatchPts().GetSize(), 1);

    ScanPolyLines lines;
    LoadWhole(lines, StoreRecord(FilledLines()));
    ASSERT_EQ(lines.GetPolyLinesCount(), 2);
    EXPECT_EQ(lines.GetPolyLines(1).lineToLineMode, 1);
    EXPECT_EQ(lines.GetPolyLines(1).lineToLineDistance, 0.003);
    EXPECT_FALSE(lines.GetPolyLines(1).groupFlag);
    EXPECT_EQ(lines.GetPolyLines(0).GetLine(0).points[1], Vector(4, 5, 6));
}

TEST(OstwickRecords, ScanPerimeterAndRegionBytes) {
    ScanPerimeter perimeter;
    perimeter.newPerimeter = false;
    perimeter.points.Add(Vector(1, 2, 3));
    // The version comes first, then the two flags, then the number of points as 16 bits with the
    // low byte first: 01 00 is 1. With three doubles for the point the record takes 5 + 24 = 29
    // bytes.
    const QByteArray perimeterBytes = Bytes({0x00, 0x01, 0x00, 0x01, 0x00}) + Doubles({1, 2, 3});
    EXPECT_EQ(StoreRecord(perimeter), perimeterBytes);

    ScanRegion region;
    region.lineSpacing = 0.5;
    region.pointSpacing = 0.25;
    region.refDistance = 100.0;
    region.growShrinkWidth = 0.125;
    region.AddPerimeter() = perimeter;
    // The four lengths have different values, so swapping any two of them changes the bytes. The
    // perimeter is nested as its complete record, with its own version byte, after a 16-bit count
    // of 1.
    const QByteArray regionBytes = Bytes({0x00}) + Doubles({0.5, 0.25, 100.0}) + Bytes({0x01}) +
                                   Doubles({0.125}) + Bytes({0x00, 0x01, 0x00}) + perimeterBytes;
    EXPECT_EQ(StoreRecord(region), regionBytes);
}

TEST(OstwickRecords, PolyLinesBytes) {
    PolyLines group;
    group.pointSpacing = 1.0;
    group.lineToLineDistance = 2.0;
    group.lineWidth = 3.0;
    group.refDistance = 4.0;
    group.lineToLineMode = 1;
    group.AddLine();
    // The values 1 to 4 fix the order of pointSpacing, lineToLineDistance, lineWidth and
    // refDistance. The mode takes four bytes, and the last four bytes are the record of the one
    // empty line: version, newLine and a zero count.
    const QByteArray expected = Bytes({0x00}) + Doubles({1, 2, 3, 4}) +
                                Bytes({0x01, 0x00, 0x00, 0x00, 0x01, 0x01, 0x00}) +
                                Bytes({0x00, 0x01, 0x00, 0x00});
    EXPECT_EQ(StoreRecord(group), expected);
}

TEST(OstwickRecords, TriggersRoundTripAndRefuseShortRecords) {
    ExpectRoundTripAndRefusals(FilledTriggers(), GeometryTrigger());
    const GeometryTrigger triggers = FilledTriggers();
    // The references point into the local trigger set, so it has to outlive these calls. Casting
    // to a reference throws std::bad_cast when the trigger at that index has another type, which
    // fails the test.
    ExpectRoundTripAndRefusals(dynamic_cast<const TriggerPlane&>(triggers.GetTrigger(0)),
                               TriggerPlane());
    ExpectRoundTripAndRefusals(dynamic_cast<const TriggerCylinder&>(triggers.GetTrigger(1)),
                               TriggerCylinder());
    ExpectRoundTripAndRefusals(dynamic_cast<const TriggerSphere&>(triggers.GetTrigger(2)),
                               TriggerSphere());

    GeometryTrigger loaded;
    LoadWhole(loaded, StoreRecord(triggers));
    ASSERT_EQ(loaded.GetTriggerCount(), 3);
    EXPECT_EQ(loaded.GetTrigger(1).GetKind(), TriggerGeom::cylinder);
    EXPECT_EQ(loaded.GetTrigger(2).name, QStringLiteral("S"));
    EXPECT_EQ(loaded.creationScaleFactor, 1.00002);
    EXPECT_EQ(loaded.unitName, QStringLiteral("mm"));
    EXPECT_TRUE(loaded.workingTransform.IsEqual(triggers.workingTransform, 0.0));
}

TEST(OstwickRecords, TriggerSetBytesTagEachTrigger) {
    GeometryTrigger triggers;
    VXIPGeomSphere sphere;
    sphere.centre = Vector(1, 2, 3);
    sphere.radius = 4;
    triggers.AddSelectedSphere(sphere, 1.0);
    // The unit name shows the string form with text in it: a length of 2, then each character in
    // two bytes, low byte first. The final 01 00 is the number of triggers.
    QByteArray expected = Bytes({0x00}) + Doubles({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0}) +
                          Doubles({1.0}) + Bytes({0xFF, 0xFE, 0xFF, 0x02, 'i', 0, 'n', 0}) +
                          Doubles({1.0}) + Bytes({0x01, 0x00});
    // A trigger is preceded by a 16-bit kind, 3 for a sphere, which tells the loader which type to
    // create before it reads the name and the four doubles.
    expected += Bytes({0x03, 0x00, 0xFF, 0xFE, 0xFF, 0x00}) + Doubles({1, 2, 3, 4});
    EXPECT_EQ(StoreRecord(triggers), expected);

    QByteArray unknown = expected;
    // The sphere's part takes 2 + 4 + 32 = 38 bytes, so this index is the low byte of its kind. In
    // the 161-byte record that is index 123. Only this byte changes, so the refusal can come from
    // nothing else.
    unknown[int(expected.size()) - 38] = char(0x09);
    GeometryTrigger live = FilledTriggers();
    try {
        LoadWhole(live, unknown);
        FAIL() << "an unknown trigger kind was accepted";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badClass);
    }
    // The refused record holds one trigger and the live set three, so a count of 3 shows that
    // loading did not replace or empty the set before it failed.
    EXPECT_EQ(live.GetTriggerCount(), 3);
}

// The angle and distance limits are arguments of MinAngleFilter, and the record carries neither of
// them. An empty record is still refused, because the version byte has to be there.
TEST(OstwickRecords, FilterRecordIsAVersionByte) {
    EXPECT_EQ(StoreRecord(ScanLineFilter()), Bytes({0x00}));
    ScanLineFilter filter;
    LoadWhole(filter, Bytes({0x00}));
    EXPECT_THROW(LoadWhole(filter, QByteArray()), CArchiveException);
}

TEST(OstwickRecords, NewerVersionsAreRefused) {
    struct Case {
        const char* what;
        std::function<void(const QByteArray&)> load;
        QByteArray record;
    };
    const Case cases[] = {
        {"plane",
         [](const QByteArray& b) {
             ProjectionPlane p;
             LoadWhole(p, b);
         },
         StoreRecord(ProjectionPlane())},
        {"shift part",
         [](const QByteArray& b) {
             ShiftPlane p;
             LoadWhole(p, b);
         },
         StoreRecord(ShiftPlane())},
        {"regions",
         [](const QByteArray& b) {
             ScanRegions r;
             LoadWhole(r, b);
         },
         StoreRecord(ScanRegions())},
        {"lines",
         [](const QByteArray& b) {
             ScanPolyLines l;
             LoadWhole(l, b);
         },
         StoreRecord(ScanPolyLines())},
        {"triggers",
         [](const QByteArray& b) {
             GeometryTrigger t;
             LoadWhole(t, b);
         },
         StoreRecord(GeometryTrigger())},
        {"filter",
         [](const QByteArray& b) {
             ScanLineFilter f;
             LoadWhole(f, b);
         },
         StoreRecord(ScanLineFilter())},
    };
    for (const Case& c : cases) {
        // Works on a copy with a single byte raised from version 0 to 1. For the shift part that
        // byte is at 122 - 9 = 113, just past the shared plane record, so the plane loads normally
        // and the derived part must do the refusing.
        QByteArray newer = c.record;
        // The shift plane's own version byte follows the shared plane record.
        const int at = QByteArray(c.what) == "shift part" ? int(newer.size()) - 9 : 0;
        newer[at] = char(1);
        // The failure is recorded without leaving the function, so one type that accepts a newer
        // record does not hide the results of the types after it.
        try {
            c.load(newer);
            ADD_FAILURE() << c.what << ": a newer record was read";
        } catch (const CArchiveException& e) {
            EXPECT_EQ(e.m_cause, CArchiveException::badSchema) << c.what;
        }
    }
}

TEST(OstwickRecords, CountsLargerThanTheDataAreRefused) {
    // A regions record that claims 60000 regions in a handful of bytes.
    const QByteArray record = Bytes({0x00, 0x60, 0xEA, 0x00, 0x00, 0x00, 0x00});
    ScanRegions live = FilledRegions();
    try {
        LoadWhole(live, record);
        FAIL() << "the count was believed";
    } catch (const CArchiveException& e) {
        EXPECT_EQ(e.m_cause, CArchiveException::badLength);
    }
    EXPECT_EQ(live.GetRegionCount(), 2);
}

TEST(OstwickRecords, RecordsFollowEachOtherInOneArchive) {
    // Stores three records back to back with a known number behind them. A record that reads one
    // byte too many or too few shifts everything after it, and the number then comes out wrong.
    const QByteArray bytes = StoreBytes([](CArchive& ar) {
        auto plane = FilledPlane<ProjectionPlane>();
        auto regions = FilledRegions();
        auto triggers = FilledTriggers();
        plane.Serialize(ar);
        regions.Serialize(ar);
        triggers.Serialize(ar);
        ar << std::int32_t(0x12345678);
    });
    ProjectionPlane plane;
    ScanRegions regions;
    GeometryTrigger triggers;
    std::int32_t marker = 0;
    // The loading order has to repeat the storing order, since the stream holds nothing here that
    // would let a reader look for a particular record.
    LoadBytes(bytes, [&](CArchive& ar) {
        plane.Serialize(ar);
        regions.Serialize(ar);
        triggers.Serialize(ar);
        ar >> marker;
    });
    EXPECT_EQ(marker, 0x12345678);
    EXPECT_EQ(regions.GetRegionCount(), 2);
    EXPECT_EQ(triggers.GetTriggerCount(), 3);
}

TEST(OstwickRecords, ClassesAreRegisteredByName) {
    for (const char* name : {"ProjectionPlane", "ShiftPlane", "ShankPoint", "SinglePointCircle",
                             "EdgePoints", "GeometryTrigger", "TriggerPlane", "TriggerCylinder",
                             "TriggerSphere", "ScanRegions", "ScanRegion", "ScanPerimeter",
                             "ScanPolyLines", "PolyLines", "PolyLine", "ScanLineFilter"}) {
        const CRuntimeClass* runtimeClass = CRuntimeClass::FromName(QString::fromLatin1(name));
        ASSERT_NE(runtimeClass, nullptr) << name;
        // CreateObject hands over a new object, and the unique_ptr deletes it at the end of each
        // pass.
        std::unique_ptr<CObject> object(runtimeClass->CreateObject());
        ASSERT_NE(object, nullptr) << name;
        // Asks the created object for its own name. A class that inherited its base's runtime
        // information would report the base's name and fail here, even though the lookup
        // succeeded.
        EXPECT_STREQ(object->GetRuntimeClass()->m_lpszClassName, name);
    }
}

} // namespace
