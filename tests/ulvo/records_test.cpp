/*
 * Pins the byte layout of the records for vectors, transforms, weather readings, logs and VXIPGeom
 * items, and checks how they load. The layout tests compare StoreRecord's output with bytes
 * spelled out by hand, so a change to a field's order, width or version byte shows at once.
 * RoundTrip and ExpectTransactionalLoad run the same Serialize in both directions and over
 * shortened records, where a failed load must throw and leave its target alone. Some VXIPGeom
 * tests also go through the archive's object form and the lookup of classes by name. The log tests
 * replace the global clock source and clear it again.
 */
#include "framework/clock.h"
#include "support/recordbytes.h"
#include "ulvo/logwrapper.h"
#include "ulvo/transform.h"
#include "ulvo/vector.h"
#include "ulvo/vectorarray.h"
#include "ulvo/vxipgeom.h"
#include "ulvo/weatherman.h"

#include <memory>

namespace {

// Takes two hex digits a byte and drops the spaces, which just group the fields. Numbers are
// spelled as they lie in the record, low byte first: 1.0, which is 0x3FF0000000000000, becomes
// 000000000000F03F.
QByteArray Hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Six different values, none of them zero, so that a component lost or swapped in a record changes
// the result.
Transform SampleTransform() {
    return Transform(10, -20, 30, 1.5, -2.5, 3.25);
}

// The offsets are exact in a float, and two notes exercise the list's count as well as its
// strings. Callers that hand the frame to an archive themselves keep it in a non-const variable,
// since Serialize is not const.
VXIPGeomFrame SampleFrame() {
    VXIPGeomFrame frame;
    frame.name = QStringLiteral("Probe_offset");
    frame.collection = QStringLiteral("Part A");
    frame.notes = {QStringLiteral("TimeStamp, 12.500000"), QStringLiteral("Object <G1>")};
    frame.transform = SampleTransform();
    frame.radialOffset = 0.25f;
    frame.planarOffset = 0.75f;
    frame.probeModel = true;
    frame.update = true;
    frame.endStreamRequest = 1;
    frame.removeModelRequest = 1;
    return frame;
}

// One version byte and three eight-byte doubles, 25 bytes in all. The load uses the same
// hand-written bytes, so reading is checked against the layout itself and not against whatever the
// writer produced.
TEST(VectorRecord, BytesAsDocumented) {
    const QByteArray expected = Hex("01"
                                    "000000000000F03F"   // x 1.0
                                    "00000000000000C0"   // y -2.0
                                    "000000000000E03F"); // z 0.5
    EXPECT_EQ(StoreRecord(Vector(1.0, -2.0, 0.5)), expected);
    Vector loaded;
    EXPECT_EQ(LoadRecord(expected, loaded), 0);
    EXPECT_EQ(loaded, Vector(1.0, -2.0, 0.5));
}

// The three doubles after version 2 are complete, so a lack of data cannot cause the exception:
// the version byte alone must stop the load.
TEST(VectorRecord, NewerVersionIsRefused) {
    Vector live(4, 5, 6);
    EXPECT_THROW(LoadRecord(Hex("02 000000000000F03F 000000000000F03F 000000000000F03F"), live),
                 CArchiveException);
    EXPECT_EQ(live, Vector(4, 5, 6));
}

// For Vector the helper tries lengths 0 to 24 of the 25-byte record. A cut inside the third double
// comes after x and y could be read, so a Serialize that read straight into its members would
// leave 1 and 2 in the target and fail here.
TEST(VectorRecord, TruncatedRecordsLeaveTheVector) {
    ExpectTransactionalLoad(Vector(1, 2, 3), Vector(-7, 8, -9));
    ExpectTransactionalLoad(Vector2D(1, 2), Vector2D(3, 4));
    ExpectTransactionalLoad(VectorNamed(1, 2, 3, QStringLiteral("Home")),
                            VectorNamed(4, 5, 6, QStringLiteral("Other")));
}

// 1e-300 would become zero if it passed through a float. Comparing doubles takes -0.0 and 0.0 as
// equal, so a sign lost in loading is caught by the byte comparison inside RoundTrip.
TEST(VectorRecord, RoundTrips) {
    EXPECT_EQ(RoundTrip(Vector(1e-300, -0.0, 123456.789)), Vector(1e-300, -0.0, 123456.789));
    EXPECT_EQ(RoundTrip(Vector2D(0.01, 0.25)), Vector2D(0.01, 0.25));
    const VectorNamed named =
        RoundTrip(VectorNamed(1, 2, 3, QStringLiteral("No Closure Baseline Set")));
    EXPECT_EQ(named.name, QStringLiteral("No Closure Baseline Set"));
    EXPECT_EQ(named.GetVector(), Vector(1, 2, 3));
    EXPECT_EQ(StoreRecord(Vector2D(1.0, -2.0)), Hex("01 000000000000F03F 00000000000000C0"));
}

// A version byte and twelve doubles, 97 bytes: three rows of four, each with its rotation part
// first and its translation last. With the translation (2, 0, -2), 2.0 is the fourth double and
// -2.0 the twelfth, while the ones of the unit rotation are the first, sixth and eleventh.
TEST(TransformRecord, BytesAsDocumented) {
    const QByteArray expected =
        Hex("01"
            "000000000000F03F 0000000000000000 0000000000000000 0000000000000040"
            "0000000000000000 000000000000F03F 0000000000000000 0000000000000000"
            "0000000000000000 0000000000000000 000000000000F03F 00000000000000C0");
    Transform t;
    t.SetTranslation(2.0, 0.0, -2.0);
    EXPECT_EQ(StoreRecord(t), expected);
    EXPECT_TRUE(RoundTrip(SampleTransform()).IsEqual(SampleTransform(), 0.0));
    ExpectTransactionalLoad(SampleTransform(), Transform(0, 0, 5, 9, 9, 9));
}

TEST(VectorArrayRecord, RoundTripAndBoundedCount) {
    VectorArray points;
    points.Add({1, 2, 3});
    points.Add({4, 5, 6});
    // The vectors inside carry no version byte of their own: one version byte, a two-byte count
    // and 24 bytes a vector make 51.
    EXPECT_EQ(StoreRecord(points).size(), 1 + 2 + 2 * 24);
    EXPECT_EQ(RoundTrip(points).Items(), points.Items());

    // One vector here against two in the sample, so a failed load that had cleared, resized or
    // appended to the array would show in the stored bytes.
    VectorArray live;
    live.Add({9, 9, 9});
    ExpectTransactionalLoad(points, live);

    // A count of 1000 with the data for one vector is refused before anything is read.
    VectorArray target = live;
    // E803 is 0x03E8 with its low byte first. That many vectors would need 24000 bytes, and 24
    // follow.
    EXPECT_THROW(
        LoadRecord(Hex("01 E803 000000000000F03F 000000000000F03F 000000000000F03F"), target),
        CArchiveException);
    EXPECT_EQ(target.Items(), live.Items());
}

// Pressure is never set, yet it keeps its place in the record as 0.0f with a valid flag of 0, so
// the length is still 1 + 12 + 3 + 8 = 24 bytes. The eight bytes of the time stamp all differ, so
// a wrong byte order cannot pass.
TEST(WeatherManRecord, BytesAsDocumented) {
    WeatherMan weather;
    weather.SetTemperature(20.0f);
    weather.SetHumidity(50.0f);
    weather.SetTimeStamp(0x0102030405060708LL);
    const QByteArray expected = Hex("01"
                                    "0000A041"           // temperature 20.0f
                                    "00000000"           // pressure 0.0f
                                    "00004842"           // humidity 50.0f
                                    "01 00 01"           // valid: temperature, pressure, humidity
                                    "0807060504030201"); // time stamp
    EXPECT_EQ(StoreRecord(weather), expected);
    EXPECT_EQ(RoundTrip(weather), weather);
    WeatherMan live;
    live.SetPressure(760.0f);
    ExpectTransactionalLoad(weather, live);
}

// The entries are added with a title alone, with a title and lines, and with lines alone. The
// fixed time has 250 milliseconds, so a record that kept whole seconds would fail.
TEST(LogWrapperRecord, RoundTripKeepsEveryEntry) {
    Clock::SetLocalTimeSource([] { return QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15, 250)); });
    LogWrapper log;
    log.AddEntry(QStringLiteral("Added (03/05/24 14:30:15)"), 150);
    log.AddEntry(QStringLiteral("Face Offset 2..."),
                 {QStringLiteral("Set via MP command"), QStringLiteral("Offset Name: F2")}, 150);
    log.AddEntry(QStringList{QStringLiteral("IFM check passed")}, 100);
    // Cleared before the record is loaded, so the time checked below has to come from the bytes.
    // The source is global and would otherwise reach later tests.
    Clock::SetLocalTimeSource({});

    const LogWrapper loaded = RoundTrip(log);
    EXPECT_EQ(loaded, log);
    ASSERT_EQ(loaded.GetCount(), 3);
    // Index 1 is the second of the lines passed in, which shows that the title is kept apart and
    // not counted among them.
    EXPECT_EQ(loaded.GetEntry(1).lines.at(1), QStringLiteral("Offset Name: F2"));
    EXPECT_EQ(loaded.GetEntry(2).significance, 100);
    EXPECT_EQ(loaded.GetEntry(0).time, QDateTime(QDate(2024, 3, 5), QTime(14, 30, 15, 250)));

    LogWrapper live;
    live.AddEntry(QStringLiteral("Created by Measuring."), 150);
    ExpectTransactionalLoad(log, live);
}

// A string is FFFEFF, a one-byte count and then UTF-16 units with the low byte first. The count is
// in units, not bytes: "Hi" has 02 before its four bytes.
TEST(LogWrapperRecord, BytesOfOneEntry) {
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(0x0000018E0A0B0C0DLL);
    Clock::SetLocalTimeSource([when] { return when; });
    LogWrapper log;
    log.AddEntry(QStringLiteral("Hi"), QStringList{QStringLiteral("a")}, 150);
    Clock::SetLocalTimeSource({});
    const QByteArray expected = Hex("01"
                                    "0100"              // one entry
                                    "0D0C0B0A8E010000"  // milliseconds since 1970
                                    "96000000"          // significance 150
                                    "FFFEFF02 48006900" // "Hi"
                                    "0100"              // one line
                                    "FFFEFF01 6100");   // "a"
    EXPECT_EQ(StoreRecord(log), expected);
}

// The transform is nested as a complete record with its own version byte, so a change to
// Transform's layout changes this one too. The flags take one byte each and the requests four. One
// flag is set and its neighbour is not, so swapping them would show.
TEST(VXIPGeomFrameRecord, BytesAsDocumented) {
    VXIPGeomFrame frame;
    frame.name = QStringLiteral("F1");
    frame.notes = {QStringLiteral("n")};
    frame.transform.SetTranslation(2.0, 0.0, 0.0);
    frame.radialOffset = 0.5f;
    frame.planarOffset = 1.0f;
    frame.probeModel = true;
    frame.endStreamRequest = 1;
    frame.removeModelRequest = 1;
    const QByteArray expected =
        Hex("01"                 // version
            "FFFEFF02 46003100"  // name "F1"
            "FFFEFF00"           // collection ""
            "0100 FFFEFF01 6E00" // notes: one, "n"
            "01"                 // transform record version
            "000000000000F03F 0000000000000000 0000000000000000 0000000000000040"
            "0000000000000000 000000000000F03F 0000000000000000 0000000000000000"
            "0000000000000000 0000000000000000 000000000000F03F 0000000000000000"
            "0000003F"   // radial offset 0.5f
            "0000803F"   // planar offset 1.0f
            "01"         // probe model
            "00"         // update
            "01000000"   // end-stream request
            "01000000"); // remove-model request
    EXPECT_EQ(StoreRecord(frame), expected);

    VXIPGeomFrame loaded;
    EXPECT_EQ(LoadRecord(expected, loaded), 0);
    EXPECT_EQ(loaded.name, QStringLiteral("F1"));
    EXPECT_EQ(loaded.notes, QStringList{QStringLiteral("n")});
    EXPECT_TRUE(loaded.transform.IsEqual(frame.transform, 0.0));
    EXPECT_EQ(loaded.planarOffset, 1.0f);
    EXPECT_TRUE(loaded.probeModel);
    EXPECT_EQ(loaded.removeModelRequest, 1);
}

TEST(VXIPGeomFrameRecord, TakesNoPlaceInTheObjectTable) {
    // Written bare, the record leaves the archive's indices alone: the first
    // object written after it is class 1 and object 2, so writing it again
    // gives the back-reference 2.
    VXIPGeomFrame frame = SampleFrame();
    VXIPGeomSphere sphere;
    const QByteArray bytes = StoreBytes([&](CArchive& ar) {
        frame.Serialize(ar);
        ar.WriteObject(&sphere);
        ar.WriteObject(&sphere);
    });
    // The reference appears because the same address is written twice. Had the frame gone through
    // WriteObject, its class and object would have taken 1 and 2 and the sphere's 3 and 4, and
    // these bytes would be 0400.
    EXPECT_EQ(bytes.right(2), Hex("0200"));
}

TEST(VXIPGeomFrameRecord, RoundTripAndTransactionalLoad) {
    const VXIPGeomFrame loaded = RoundTrip(SampleFrame());
    EXPECT_EQ(loaded.name, QStringLiteral("Probe_offset"));
    EXPECT_EQ(loaded.collection, QStringLiteral("Part A"));
    EXPECT_EQ(loaded.notes.size(), 2);

    VXIPGeomFrame live;
    live.name = QStringLiteral("None Set");
    ExpectTransactionalLoad(SampleFrame(), live);
}

// RoundTrip compares bytes, so it cannot notice a member that Serialize neither writes nor reads.
// The checks on single members of the loaded object cover that case. The live objects are newly
// constructed, so each sample must set something that differs from the defaults, or
// ExpectTransactionalLoad stops at its first assertion.
TEST(VXIPGeomRecords, EveryItemRoundTripsAndLoadsTransactionally) {
    VXIPGeomPlane plane;
    plane.name = QStringLiteral("Plane1");
    plane.collection = QStringLiteral("C");
    plane.frame = SampleTransform();
    plane.boundary.Add({0, 0, 0});
    plane.boundary.Add({1, 0, 0});
    plane.boundary.Add({0, 1, 0});
    EXPECT_EQ(RoundTrip(plane).boundary.Items(), plane.boundary.Items());
    ExpectTransactionalLoad(plane, VXIPGeomPlane());

    VXIPGeomLine line;
    line.name = QStringLiteral("Ruvav Line");
    line.point1 = {1, 2, 3};
    line.point2 = {0, 0, 1};
    line.flag = 1;
    EXPECT_EQ(RoundTrip(line).point2, Vector(0, 0, 1));
    ExpectTransactionalLoad(line, VXIPGeomLine());

    VXIPGeomArray array;
    array.points.Add({5, 5, 5});
    array.notes = {QStringLiteral("x")};
    EXPECT_EQ(RoundTrip(array).points.Items(), array.points.Items());
    ExpectTransactionalLoad(array, VXIPGeomArray());

    VXIPGeomCircle circle;
    circle.frame = SampleTransform();
    circle.radius = 0.375;
    EXPECT_EQ(RoundTrip(circle).radius, 0.375);
    ExpectTransactionalLoad(circle, VXIPGeomCircle());

    VXIPGeomSlot slot;
    slot.frame = SampleTransform();
    slot.length = 2.0;
    slot.width = 0.5;
    slot.kind = 3;
    EXPECT_EQ(RoundTrip(slot).kind, 3);
    ExpectTransactionalLoad(slot, VXIPGeomSlot());

    VXIPGeomSphere sphere;
    sphere.centre = {1, 2, 3};
    sphere.radius = 0.75;
    EXPECT_EQ(RoundTrip(sphere).centre, Vector(1, 2, 3));
    ExpectTransactionalLoad(sphere, VXIPGeomSphere());

    VXIPGeomCylinder cylinder;
    cylinder.point1 = {0, 0, 0};
    cylinder.point2 = {0, 0, 10};
    cylinder.radius = 1.25;
    EXPECT_EQ(RoundTrip(cylinder).radius, 1.25);
    ExpectTransactionalLoad(cylinder, VXIPGeomCylinder());
}

// The name string must lead to the very CRuntimeClass that the created object reports, hence the
// comparison of pointers. CreateObject hands over a new object, which the unique_ptr deletes. A
// failed ASSERT ends the loop, and the trace tells at which name.
TEST(VXIPGeomRecords, ClassesAreCreatedByName) {
    const char* names[] = {"VXIPGeomFrame",  "VXIPGeomPlane", "VXIPGeomLine",   "VXIPGeomArray",
                           "VXIPGeomCircle", "VXIPGeomSlot",  "VXIPGeomSphere", "VXIPGeomCylinder"};
    for (const char* name : names) {
        SCOPED_TRACE(name);
        const CRuntimeClass* runtimeClass = CRuntimeClass::FromName(QString::fromLatin1(name));
        ASSERT_NE(runtimeClass, nullptr);
        const std::unique_ptr<CObject> object(runtimeClass->CreateObject());
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->GetRuntimeClass(), runtimeClass);
        EXPECT_TRUE(object->IsKindOf(RUNTIME_CLASS(VXIPGeomItem)));
    }
}

TEST(VXIPGeomRecords, ObjectFormRoundTrip) {
    // The host link sends the items with WriteObject; the record inside is the bare one.
    VXIPGeomFrame frame = SampleFrame();
    const QByteArray data = StoreBytes([&](CArchive& ar) { ar.WriteObject(&frame); });
    std::unique_ptr<VXIPGeomFrame> loaded;
    // The caller owns the object that ReadObjectAs creates. Storing both frames again then
    // compares whatever the record holds without listing the members.
    LoadBytes(data, [&](CArchive& ar) { loaded.reset(ar.ReadObjectAs<VXIPGeomFrame>()); });
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(StoreRecord(*loaded), StoreRecord(frame));
}

} // namespace
