// The facade's record in the settings archive: the wrapper and six checks,
// version byte 6, then the facade's own fields with the reflector-centre
// check among them; older versions read back keeping what they lack.
#include "kestrane/core/tkruserbox.h"

#include "kestrane/checks/admcheck_cal.h"
#include "kestrane/checks/ballbar.h"
#include "kestrane/checks/closure.h"
#include "kestrane/checks/drift.h"
#include "kestrane/checks/ifmcheck_cal.h"
#include "kestrane/checks/reflectorcenter.h"
#include "kestrane/checks/twoface.h"
#include "kestrane/core/trackerwrapper.h"
#include "support/recordbytes.h"

#include <gtest/gtest.h>

using namespace RecordBytes;

namespace {

// What a facade of these settings writes before its version byte: its
// wrapper's record and the six checks' records of a fresh facade.
QByteArray Prefix(TkrUserBox& box) {
    TrackerWrapper* wrapper = box.GetTrackerWrapper();
    return StoreBytes([&](CArchive& ar) {
        wrapper->Serialize(ar);
        Closure(wrapper).Serialize(ar);
        ADMcheck_cal(wrapper).Serialize(ar);
        IFMcheck_cal(wrapper).Serialize(ar);
        BallBar(wrapper).Serialize(ar);
        Drift(wrapper).Serialize(ar);
        TwoFace(wrapper).Serialize(ar);
    });
}

QByteArray ReflectorCenterRecord(TkrUserBox& box) {
    return StoreBytes(
        [&](CArchive& ar) { ReflectorCenter(box.GetTrackerWrapper()).Serialize(ar); });
}

struct Settings {
    bool quietMode;
    int places;
    bool quietModeMin;
    double quietModeMinVal;
    bool deleteOff;
    bool toolBar;
};

void Apply(TkrUserBox& box, const Settings& s) {
    box.SetQuietMode(s.quietMode);
    box.SetQuietModeMin(s.quietModeMin);
    box.SetQuietModeMinVal(s.quietModeMinVal);
    box.SetDeletePtConfirmationOff(s.deleteOff);
    box.SetWasInToolBarMode(s.toolBar);
}

void ExpectSettings(const TkrUserBox& box, const Settings& s) {
    EXPECT_EQ(box.GetQuietMode(), s.quietMode);
    EXPECT_EQ(box.GetLiveDataDecimalPlaces(), s.places);
    EXPECT_EQ(box.GetQuietModeMin(), s.quietModeMin);
    EXPECT_EQ(box.GetQuietModeMinVal(), s.quietModeMinVal);
    EXPECT_EQ(box.GetDeletePtConfirmationOff(), s.deleteOff);
    EXPECT_EQ(box.WasInToolBarMode(), s.toolBar);
}

} // namespace

TEST(TkrUserBoxRecordTest, VersionSixByteForByte) {
    TkrUserBox box;
    Apply(box, {false, 4, true, 1.0e-4, true, false});

    QByteArray expected = Prefix(box);
    expected += Byte(6) + Byte(0) + Dword(4) + Byte(1) + Double(1.0e-4);
    expected += ReflectorCenterRecord(box);
    expected += Byte(1) + Byte(0);
    EXPECT_EQ(StoreRecord(box).toHex().toStdString(), expected.toHex().toStdString());
}

TEST(TkrUserBoxRecordTest, ARecordReadsBackIntoAnotherFacade) {
    TkrUserBox source;
    const Settings stored{false, 4, true, 5.0e-5, true, true};
    Apply(source, stored);
    const QByteArray bytes = StoreRecord(source);

    TkrUserBox target;
    EXPECT_EQ(LoadBytes(bytes, [&](CArchive& ar) { target.Serialize(ar); }), 0);
    ExpectSettings(target, stored);
    EXPECT_EQ(StoreRecord(target), bytes);
}

TEST(TkrUserBoxRecordTest, OlderVersionsKeepTheFieldsTheyLack) {
    const Settings before{false, 9, true, 5.0e-5, true, true};
    struct Case {
        int version;
        QByteArray own; // after the version byte, reflector-centre record excluded
        bool reflectorCenter;
        Settings after;
    };
    const QByteArray v3 = Byte(1) + Dword(3) + Byte(0) + Double(2.54e-05);
    const Case cases[] = {
        {0, {}, false, before},
        {1, Byte(1), false, {true, 9, true, 5.0e-5, true, true}},
        {2, Byte(1) + Dword(3), false, {true, 3, true, 5.0e-5, true, true}},
        {3, v3, false, {true, 3, false, 2.54e-05, true, true}},
        {4, v3, true, {true, 3, false, 2.54e-05, true, true}},
        {5, v3, true, {true, 3, false, 2.54e-05, false, true}},
        // A later version reads as six.
        {9, v3, true, {true, 3, false, 2.54e-05, false, false}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        TkrUserBox box;
        QByteArray bytes = Prefix(box) + Byte(c.version) + c.own;
        if (c.reflectorCenter)
            bytes += ReflectorCenterRecord(box);
        if (c.version >= 5)
            bytes += Byte(0);
        if (c.version >= 6)
            bytes += Byte(0);

        Apply(box, before);
        // The live-data places are set by a record only.
        LoadBytes(Prefix(box) + Byte(2) + Byte(0) + Dword(9),
                  [&](CArchive& ar) { box.Serialize(ar); });
        Apply(box, before);
        ExpectSettings(box, before);

        EXPECT_EQ(LoadBytes(bytes, [&](CArchive& ar) { box.Serialize(ar); }), 0)
            << "the record is read to its end and no further";
        ExpectSettings(box, c.after);
    }
}

TEST(TkrUserBoxRecordTest, ARecordThatEndsEarlyChangesNothing) {
    TkrUserBox source;
    Apply(source, {false, 4, true, 1.0e-4, true, true});
    const QByteArray bytes = StoreRecord(source);

    TkrUserBox box;
    const QByteArray fresh = StoreRecord(box);
    for (const qsizetype cut : {qsizetype(1), qsizetype(9), qsizetype(bytes.size() / 2)}) {
        SCOPED_TRACE(cut);
        EXPECT_THROW(
            LoadBytes(bytes.left(bytes.size() - cut), [&](CArchive& ar) { box.Serialize(ar); }),
            CArchiveException);
        ExpectSettings(box, {true, 4, false, 2.54e-05, false, false});
        EXPECT_EQ(StoreRecord(box), fresh);
    }
}
