/*
 * Checks how the tracker start-parameter classes are stored, loaded, created by name, copied and
 * edited. The record tests push objects through StoreRecord and LoadRecord and compare hand-built
 * hex, so they pin the byte layout as well as the round trip. A record starts with the base byte,
 * after which a kind adds its own part; the kinds that hold an address put it before their own
 * version byte. The copy tests treat AssignFrom and MakeNewCopy as separate contracts, because the
 * two carry different fields. Each test builds its own objects, so no order between tests matters.
 */
#include "kestrane/base/tkrstartparams.h"
#include "support/recordbytes.h"

#include "framework/archive.h"
#include "framework/ui/dialogscript.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Sets fields to values that are easy to spot in the hex, then stores each object through a base
// pointer, so the output depends on the real kind. Integers take four bytes, low byte first: port
// 7 becomes 07000000. The ruvav4xx, lmf and station rows leave the address alone, so c0a80001
// there is the default 192.168.0.1.
TEST(StartParamsRecordTest, EveryKindWritesItsLayout) {
    TkrStartParams base;
    IPStartParams ip;
    ip.address = IPAddressField(10, 0, 0, 2);
    Ruvav4xxStartParams ruvav4xx;
    ruvav4xx.inclinationOn = false;
    RuvavLMF1StartParams lmf;
    lmf.serialNumber = QStringLiteral("77");
    lmf.useSerialNumber = 1;
    RuvavTotalStationStartParams station;
    station.port = 7;
    station.connectToTracker = false;
    NBStartParams nb;
    nb.trackerLana = 3;
    nb.usePCLana = 1;
    nb.PCLana = 2;

    // The rows point at the locals above, which must outlive the loop. In the lmf row the string
    // is fffeff, a length of 02, then two bytes per character, so "77" ends in 37003700. The
    // station row repeats the first three address bytes, c0a800, between the port and the connect
    // flag. Keep the hex in lower case, since toHex produces lower case and the comparison is
    // exact.
    const struct {
        TkrStartParams* params;
        const char* hex;
    } cases[] = {
        {&base, "00"},
        {&ip, "00"
              "000a000002"
              "00"},
        {&ruvav4xx, "00"
                    "00c0a80001"
                    "01"
                    "00"},
        {&lmf, "00"
               "00c0a80001"
               "02"
               "fffeff0237003700"
               "01000000"},
        {&station, "00"
                   "00c0a80001"
                   "01"
                   "07000000"
                   "c0a800"
                   "00"},
        {&nb, "00"
              "00"
              "03000000"
              "01000000"
              "02000000"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(StoreRecord(*c.params).toHex(), QByteArray(c.hex))
            << c.params->GetRuntimeClass()->m_lpszClassName;
}

// Every kind that holds an address: the base byte, the address's own five
// bytes, then the kind's version and fields.
TEST(StartParamsRecordTest, EveryKindWithAnAddressReadsItsHandBuiltRecordWhole) {
    const struct {
        const char* className;
        const char* hex;
        const char* address;
    } cases[] = {
        {"IPStartParams",
         "00"
         "000a141e28"
         "00",
         "10.20.30.40"},
        {"Ruvav4xxStartParams",
         "00"
         "00c0a80a0b"
         "01"
         "01",
         "192.168.10.11"},
        {"RuvavLMF1StartParams",
         "00"
         "0001020304"
         "02"
         "fffeff0239003900"
         "01000000",
         "1.2.3.4"},
        {"RuvavTotalStationStartParams",
         "00"
         "0005060709"
         "01"
         "03000000"
         "050607"
         "01",
         "5.6.7.9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.className);
        // The object is made from its class name alone and held as CObject, so the load and store
        // below work on the runtime kind.
        std::unique_ptr<CObject> made(
            CRuntimeClass::FromName(QString::fromLatin1(c.className))->CreateObject());
        // The cast succeeds only if the created kind derives from IPStartParams; the assertion
        // leaves the test on null, before the pointer is dereferenced.
        auto* params = dynamic_cast<IPStartParams*>(made.get());
        ASSERT_NE(params, nullptr);
        EXPECT_EQ(LoadRecord(QByteArray::fromHex(c.hex), *params), 0);
        EXPECT_EQ(params->address.GetAsString(), QString::fromLatin1(c.address));
        // Storing again must give back the input bytes, which works for the total station because
        // its repeated bytes 050607 agree with the address 5.6.7.9.
        EXPECT_EQ(StoreRecord(*params).toHex(), QByteArray(c.hex));
    }
}

TEST(StartParamsRecordTest, TotalStationRoundTripKeepsAddressPortAndConnect) {
    RuvavTotalStationStartParams written;
    written.address = IPAddressField(172, 16, 4, 9);
    written.port = 3;
    written.connectToTracker = false;
    RuvavTotalStationStartParams read;
    LoadRecord(StoreRecord(written), read);
    EXPECT_EQ(read.address.GetAsString(), QStringLiteral("172.16.4.9"));
    EXPECT_EQ(read.port, 3);
    EXPECT_FALSE(read.connectToTracker);
}

TEST(StartParamsRecordTest, TotalStationRepeatedBytesOverwriteTheAddress) {
    RuvavTotalStationStartParams read;
    LoadRecord(QByteArray::fromHex("00"
                                   "0001020304"
                                   "01"
                                   "b4040000"
                                   "0a0b0c"
                                   "01"),
               read);
    EXPECT_EQ(read.address.GetAsString(), QStringLiteral("10.11.12.4"));
    EXPECT_EQ(read.port, 1204);
    EXPECT_TRUE(read.connectToTracker);
}

// A plain IP record has no connect flag. The writer keeps the default true and the reader starts
// at false, so a flag slipping into the record would show up here.
TEST(StartParamsRecordTest, IPStartParamsReadBackLeavesConnectAlone) {
    IPStartParams written;
    written.address = IPAddressField(192, 168, 5, 6);
    IPStartParams read;
    read.connectToTracker = false;
    LoadRecord(StoreRecord(written), read);
    EXPECT_EQ(read.address, written.address);
    EXPECT_FALSE(read.connectToTracker);
}

// A field that an older version lacks must keep the value it had before the load. LMF version 1
// ends after the serial number, so useSerialNumber stays 5; version 0 of the 4xx kind ends at the
// version byte, so inclinationOn stays false.
TEST(StartParamsRecordTest, OlderVersionsReadOnlyTheirFields) {
    RuvavLMF1StartParams lmf;
    lmf.useSerialNumber = 5;
    LoadRecord(QByteArray::fromHex("00"
                                   "0001020304"
                                   "01"
                                   "fffeff0231003200"),
               lmf);
    EXPECT_EQ(lmf.serialNumber, QStringLiteral("12"));
    EXPECT_EQ(lmf.useSerialNumber, 5);
    EXPECT_EQ(lmf.address.GetAsString(), QStringLiteral("1.2.3.4"));

    Ruvav4xxStartParams ruvav4xx;
    ruvav4xx.inclinationOn = false;
    LoadRecord(QByteArray::fromHex("00"
                                   "0001020304"
                                   "00"),
               ruvav4xx);
    EXPECT_FALSE(ruvav4xx.inclinationOn);
}

TEST(StartParamsRecordTest, ShortRecordThrowsAndLeavesObjectUnchanged) {
    RuvavTotalStationStartParams read;
    read.port = 9;
    EXPECT_THROW(LoadRecord(QByteArray::fromHex("00"
                                                "0001020304"
                                                "01"
                                                "07"),
                            read),
                 CArchiveException);
    EXPECT_EQ(read.port, 9);
    EXPECT_EQ(read.address.GetAsString(), QStringLiteral("192.168.0.1"));
}

TEST(StartParamsRecordTest, ArchiveCreatesEveryKindByName) {
    for (const char* name :
         {"TkrStartParams", "IPStartParams", "Ruvav4xxStartParams", "RuvavLMF1StartParams",
          "RuvavTotalStationStartParams", "NBStartParams"}) {
        const CRuntimeClass* rc = CRuntimeClass::FromName(QString::fromLatin1(name));
        ASSERT_NE(rc, nullptr) << name;
        // This class schema is separate from the version byte inside a record, which is 1 or 2 for
        // some of these kinds.
        EXPECT_EQ(rc->m_wSchema, 0u);
        std::unique_ptr<CObject> made(rc->CreateObject());
        EXPECT_TRUE(made->IsKindOf(RUNTIME_CLASS(TkrStartParams)));
    }
}

// Sources with every field away from its default.
void FillIP(IPStartParams& p) {
    // These values differ from the defaults, such as true for connectToTracker and false for
    // initializeTracker, so a copied field can be told from an untouched one.
    p.name = QStringLiteral("Source");
    p.address = IPAddressField(9, 8, 7, 6);
    p.connectToTracker = false;
    p.initializeTracker = true;
}

TEST(StartParamsCopyTest, AssignFromAndMakeNewCopyCopyTheirFields) {
    Ruvav4xxStartParams r;
    FillIP(r);
    r.inclinationOn = false;
    r.offerIPDiscovery = true;
    Ruvav4xxStartParams assigned;
    // AssignFrom takes the address, both tracker flags and inclinationOn, but leaves
    // offerIPDiscovery and the name behind. MakeNewCopy below does carry offerIPDiscovery and
    // drops connectToTracker instead.
    EXPECT_TRUE(assigned.AssignFrom(r));
    EXPECT_EQ(assigned.address, r.address);
    EXPECT_FALSE(assigned.connectToTracker);
    EXPECT_TRUE(assigned.initializeTracker);
    EXPECT_FALSE(assigned.inclinationOn);
    EXPECT_FALSE(assigned.offerIPDiscovery);
    EXPECT_TRUE(assigned.name.isEmpty());
    // The caller owns the returned object. It arrives as a base pointer, so the downcast also
    // proves that the copy kept its kind.
    std::unique_ptr<TkrStartParams> made(r.MakeNewCopy());
    auto* copy = DYNAMIC_DOWNCAST(Ruvav4xxStartParams, made.get());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->address, r.address);
    EXPECT_TRUE(copy->connectToTracker); // not copied by MakeNewCopy
    EXPECT_TRUE(copy->initializeTracker);
    EXPECT_FALSE(copy->inclinationOn);
    EXPECT_TRUE(copy->offerIPDiscovery);
    EXPECT_TRUE(copy->name.isEmpty());

    RuvavLMF1StartParams l;
    FillIP(l);
    l.discoveredTrackers = {QStringLiteral("10.0.0.1 AT960 5")};
    l.serialNumber = QStringLiteral("5");
    // For LMF both ways of copying carry the discovered trackers and drop the serial number; here
    // MakeNewCopy does keep connectToTracker, unlike the 4xx kind.
    RuvavLMF1StartParams la;
    EXPECT_TRUE(la.AssignFrom(l));
    EXPECT_EQ(la.discoveredTrackers, l.discoveredTrackers);
    EXPECT_TRUE(la.serialNumber.isEmpty());
    std::unique_ptr<TkrStartParams> lm(l.MakeNewCopy());
    auto* lc = DYNAMIC_DOWNCAST(RuvavLMF1StartParams, lm.get());
    ASSERT_NE(lc, nullptr);
    EXPECT_FALSE(lc->connectToTracker);
    EXPECT_EQ(lc->discoveredTrackers, l.discoveredTrackers);
    EXPECT_TRUE(lc->serialNumber.isEmpty());

    RuvavTotalStationStartParams t;
    FillIP(t);
    t.port = 4;
    // The total station copy keeps port, address and connectToTracker, but initializeTracker
    // returns to false although the source has true.
    std::unique_ptr<TkrStartParams> tm(t.MakeNewCopy());
    auto* tc = DYNAMIC_DOWNCAST(RuvavTotalStationStartParams, tm.get());
    ASSERT_NE(tc, nullptr);
    EXPECT_EQ(tc->port, 4);
    EXPECT_FALSE(tc->connectToTracker);
    EXPECT_EQ(tc->address, t.address);
    EXPECT_FALSE(tc->initializeTracker);

    NBStartParams n;
    n.usePCLana = 1;
    n.PCLana = 4;
    n.trackerLana = 6;
    n.connectToTracker = false;
    n.initializeTracker = true;
    // The values 1, 4 and 6 are all different, so swapped fields would be caught.
    NBStartParams na;
    EXPECT_TRUE(na.AssignFrom(n));
    EXPECT_EQ(na.usePCLana, 1);
    EXPECT_EQ(na.PCLana, 4);
    EXPECT_EQ(na.trackerLana, 6);
    EXPECT_FALSE(na.connectToTracker);
    EXPECT_TRUE(na.initializeTracker);
    std::unique_ptr<TkrStartParams> nm(n.MakeNewCopy());
    auto* nc = DYNAMIC_DOWNCAST(NBStartParams, nm.get());
    ASSERT_NE(nc, nullptr);
    EXPECT_TRUE(nc->connectToTracker); // not copied by MakeNewCopy
    EXPECT_EQ(nc->trackerLana, 6);

    TkrStartParams base;
    // The base kind reports false even for a source derived from it.
    EXPECT_FALSE(base.AssignFrom(n));
}

TEST(StartParamsCopyTest, DefaultsOfEveryKind) {
    IPStartParams ip;
    EXPECT_EQ(ip.address.GetAsString(), QStringLiteral("192.168.0.1"));
    EXPECT_TRUE(ip.connectToTracker);
    EXPECT_FALSE(ip.initializeTracker);
    EXPECT_EQ(RuvavTotalStationStartParams().port, 1212);
    NBStartParams nb;
    EXPECT_EQ(nb.trackerLana, 1);
    EXPECT_EQ(nb.PCLana, 0);
    EXPECT_EQ(nb.usePCLana, 0);
}

TEST(StartParamsEditTest, BaseKindOpensNothing) {
    int shown = 0;
    // The callback counts dialogs through a reference, so the counter is declared first and must
    // outlive the script.
    DialogScript any(0, [&](Dialog&) { ++shown; });
    TkrStartParams base;
    EXPECT_FALSE(base.EditWithDialog(QString()));
    EXPECT_EQ(shown, 0);
}

TEST(StartParamsEditTest, CaptionIsNameAndConnection) {
    IPStartParams p;
    p.name = QStringLiteral("Ruvav AT403");
    // The joining space comes from DialogCaption, as the name has none at its end.
    EXPECT_EQ(p.DialogCaption(), QStringLiteral("Ruvav AT403 Connection"));
}

} // namespace
