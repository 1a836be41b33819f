// The settings record of each driver on the shared base: the base record,
// the start parameters, the version and the six settings both keep, then
// the family's own; version by version, a later version, and every cut.
#include "framework/archive.h"
#include "kestrane/base/tkrstartparams.h"
#include "lmfatsfixture.h"
#include "support/recordbytes.h"

using namespace RecordBytes;

namespace {

class LmfAtsRecordTest : public ::testing::TestWithParam<LmfAtsDriverRow> {
public:
    std::unique_ptr<LmfAtsDriverBase> Make() { return GetParam().make(&callback); }
    static QByteArray BaseAndStartParams(LmfAtsDriverBase& d) {
        return StoreBytes([&](CArchive& ar) {
            d.TrackerLowLevel::Serialize(ar);
            d.StartParams().Serialize(ar);
        });
    }
    // The ATS-L's "Send Cloud Data with Features" follows the shared fields.
    static bool* FamilyFlag(LmfAtsDriverBase& d) {
        auto* atsl = dynamic_cast<RuvavLMFATSLLowLevel*>(&d);
        return atsl ? &atsl->m_bSendCloudWithFeatures : nullptr;
    }
    static void SetFields(LmfAtsDriverBase& d) {
        SetLmfAtsSettings(d);
        if (bool* flag = FamilyFlag(d))
            *flag = true;
    }

    RecordingCallBack callback;
};

} // namespace

TEST_P(LmfAtsRecordTest, TheRecordIsWrittenByteForByte) {
    const auto d = Make();
    const int version = GetParam().recordVersion;
    // The defaults: 35 bytes of the version and the shared settings.
    QByteArray shared = Byte(version) + Bool(false) + Double(0.0127) + Double(7.62e-05) +
                        Bool(false) + Double(0.5) + Double(0.127);
    ASSERT_EQ(shared.size(), 35);
    EXPECT_EQ(StoreRecord(*d),
              BaseAndStartParams(*d) + shared + (FamilyFlag(*d) ? Bool(false) : QByteArray()));
    SetFields(*d);
    shared = Byte(version) + Bool(true) + Double(0.02) + Double(0.0001) + Bool(true) + Double(2.5) +
             Double(0.2);
    EXPECT_EQ(StoreRecord(*d),
              BaseAndStartParams(*d) + shared + (FamilyFlag(*d) ? Bool(true) : QByteArray()));
}

TEST_P(LmfAtsRecordTest, EachVersionRestoresItsFieldsAndKeepsTheRest) {
    struct Case {
        int version;
        bool endCloud;
        double deviation, threshold;
        bool stationary;
        double time, rejection;
        bool familyFlag;
    };
    // Fields a version lacks keep the driver's defaults.
    const Case cases[] = {
        {0, false, 0.0127, 7.62e-05, false, 0.5, 0.127, false},
        {1, true, 0.0127, 7.62e-05, false, 0.5, 0.127, false},
        {2, true, 0.02, 0.0001, false, 0.5, 0.127, false},
        {3, true, 0.02, 0.0001, true, 10.0, 0.127, false},
        {4, true, 0.02, 0.0001, true, 10.0, 0.2, false},
        {5, true, 0.02, 0.0001, true, 10.0, 0.2, true},
        {6, true, 0.02, 0.0001, true, 10.0, 0.2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.version);
        const auto d = Make();
        // Each version adds its fields after those of the versions before.
        const std::pair<int, QByteArray> fields[] = {
            {1, Bool(true)},
            {2, Double(0.02) + Double(0.0001)},
            {3, Bool(true) + Double(10.0)},
            {4, Double(0.2)},
            {5, Bool(true)},
        };
        QByteArray bytes = BaseAndStartParams(*d) + Byte(c.version);
        for (const auto& [since, field] : fields)
            bytes += c.version >= since ? field : QByteArray();
        const QByteArray before = StoreRecord(*d);
        if (c.version > GetParam().recordVersion && !GetParam().readsLaterVersions) {
            // What follows a later version's fields cannot be placed.
            try {
                LoadRecord(bytes, *d);
                ADD_FAILURE() << "a later version was read";
            } catch (const CArchiveException& refused) {
                EXPECT_EQ(refused.m_cause, CArchiveException::badSchema);
            }
            EXPECT_EQ(StoreRecord(*d), before);
            continue;
        }
        EXPECT_EQ(LoadRecord(bytes, *d), 0);
        const auto expected = Make();
        expected->m_bScanEndCloudFlag = c.endCloud;
        expected->m_sviMaxPartDeviation = c.deviation;
        expected->m_sviThreshold = c.threshold;
        expected->m_bSviStationaryAtEnd = c.stationary;
        expected->m_sviStationaryMeasValue = c.time;
        expected->m_sviRejection = c.rejection;
        if (bool* flag = FamilyFlag(*expected))
            *flag = c.familyFlag;
        EXPECT_EQ(StoreRecord(*d), StoreRecord(*expected));
    }
}

TEST_P(LmfAtsRecordTest, ATruncatedRecordChangesNothing) {
    const auto sample = Make();
    SetFields(*sample);
    sample->StartParams().address = IPAddressField(10, 9, 8, 7);
    const auto live = Make();
    ExpectEveryCutRefused(StoreRecord(*sample), *live);
}

INSTANTIATE_TEST_SUITE_P(Drivers, LmfAtsRecordTest, ::testing::ValuesIn(kLmfAtsDriverRows),
                         LmfAtsRowName);
