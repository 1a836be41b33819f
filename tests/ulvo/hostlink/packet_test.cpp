/*
 * Checks that a packet keeps its values in two forms, the binary record made by StoreObject and
 * read by LoadObject, and the one-line text that PacketText parses and prints. Two tests fix the
 * record bytes of single packets. The others start from text lines or from the registry and push
 * packets through both forms, comparing printed text because that shows the class name and the
 * fields together. The tests share no state beyond the registry of packet classes.
 */
#include "framework/archive.h"
#include "support/recordbytes.h"
#include "ulvo/hostlink/packet.h"
#include "ulvo/hostlink/packets_link.h"
#include "ulvo/hostlink/packets_requests.h"
#include "ulvo/hostlink/packettext.h"
#include "ulvo/vxipgeom.h"

#include <gtest/gtest.h>
#include <memory>

namespace {

// Spaces only group the digits and are removed before decoding. Adjacent literals join first, so a
// byte may be split between two of them: "4" and "6" below become 46, the F of VXIPFlags.
QByteArray Hex(const char* text) {
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// A failed parse is reported here with its error text but does not stop the test. The result can
// then be null, so callers assert on it before dereferencing.
std::unique_ptr<CObject> ParseOk(const QString& line) {
    QString error;
    std::unique_ptr<CObject> packet = PacketText::Parse(line, &error);
    EXPECT_TRUE(packet) << line.toStdString() << ": " << error.toStdString();
    return packet;
}

TEST(PacketRecord, FlagsBodyIsRequestNumberThenFieldsInTableOrder) {
    VXIPFlags flags;
    flags.flag1 = 5;
    flags.flag2 = 1;
    // FFFF announces a new class, 0100 is schema 1 and 0900 the name length 9, both low byte
    // first, then come the nine letters. The request number was left unset and is stored as four
    // zero bytes ahead of the two flags.
    EXPECT_EQ(StoreObject(flags), Hex("FFFF 0100 0900 565849504"
                                      "6 6C616773 00000000 05000000 01000000"));
}

TEST(PacketRecord, SignOnAcknowledgementCarriesSixteenBitCodeAndNumber) {
    VXIPSignOnAcknowledged ack;
    ack.requestNumber = 0;
    ack.code = 214;
    ack.number = 3;
    ack.text1 = QStringLiteral("A");
    const QByteArray bytes = StoreObject(ack);
    const QByteArray header = Hex("FFFF 0100 1600") + QByteArray("VXIPSignOnAcknowledged");
    // The slice below starts at header.size(), so a wrong header must end the test here. 1600 is
    // 22, the length of the class name.
    ASSERT_TRUE(bytes.startsWith(header));
    // Fourteen bytes are four of request number, two each for 214 (D600) and 3 (0300), then the
    // UTF-16 string marker FFFEFF, length 1 and 4100 for "A". The remaining fields follow and are
    // not compared.
    EXPECT_EQ(bytes.mid(header.size(), 14).toHex().toStdString(),
              Hex("00000000 D600 0300 FFFEFF01 4100").toHex().toStdString());
}

// Each line is parsed, written, read back and printed again: the field table
// drives all four, so any drift between them shows here.
TEST(PacketText, LinesSurviveParseWriteReadAndPrint) {
    // Each line must already be spelled as Readable prints it, with fields in table order and
    // numbers in their printed form, because the comparison is on exact text.
    const QStringList lines = {
        QStringLiteral("VXIPFlags flag1=5 flag2=1"),
        QStringLiteral("VXIPSignOnAcknowledged code=214 number=7 text1=\"ok\" "
                       "text2=\"Signed on\" collection=\"Part A\" arrayIndex=2 "
                       "fullName=\"Tracker 1\""),
        QStringLiteral("VXIPMPConfigureAndMeasure #12 collection=\"C\" group=\"G 1\" "
                       "target=\"p1\" profileName=\"\" replyText=\"\" result=false "
                       "measure=true wait=true measuringTime=2.5"),
        QStringLiteral("VXIPGetMeasProfileList #3 targetNames=[\"a\",\"b c\"] profileNames=[]"),
        QStringLiteral("VXIPMeasureBatchOfPoints #4 groupSuffix=\"_s\" targetSuffix=\"\" "
                       "tolerance=0.01 tolerance2=0 points=[{\"group\":\"G\",\"position\":[1,2,3],"
                       "\"target\":\"t1\"}]"),
        QStringLiteral(
            "VXIPInstBaseAndWorking base=[1,0,0,0,0,1,0,0,0,0,1,0,0,0,0,1] "
            "working=[0,-1,0,10,1,0,0,20,0,0,1,30,0,0,0,1] unitFactor=0.03937007874015748 "
            "scaleFactor=1"),
        QStringLiteral("VXIPGeomSphere name=\"S1\" collection=\"C\" notes=[\"n\"] "
                       "centre=[1.5,2,-3] radius=0.25"),
    };
    for (const QString& line : lines) {
        SCOPED_TRACE(line.toStdString());
        std::unique_ptr<CObject> packet = ParseOk(line);
        ASSERT_TRUE(packet);
        EXPECT_EQ(PacketText::Readable(*packet).toStdString(), line.toStdString());
        // The copy is rebuilt from the record bytes alone, so a field lost in writing or reading
        // shows up as a changed line.
        std::unique_ptr<CObject> back = LoadObject(StoreObject(*packet));
        ASSERT_TRUE(back);
        EXPECT_EQ(PacketText::Readable(*back).toStdString(), line.toStdString());
        EXPECT_EQ(PacketText::Json(*back), PacketText::Json(*packet));
    }
}

TEST(PacketText, JsonKeepsTableOrder) {
    std::unique_ptr<CObject> packet =
        ParseOk(QStringLiteral("VXIPMeasurementInitiated #2 collection=\"C\" group=\"G\" "
                               "target=\"t\" profile=\"P\""));
    ASSERT_TRUE(packet);
    // The exact string matters: a JSON object with sorted keys, such as QJsonObject, would put
    // profile before target and fields before request.
    EXPECT_EQ(PacketText::Json(*packet),
              QStringLiteral("{\"class\":\"VXIPMeasurementInitiated\",\"request\":2,\"fields\":{"
                             "\"collection\":\"C\",\"group\":\"G\",\"target\":\"t\","
                             "\"profile\":\"P\"}}"));
}

TEST(PacketText, ParseRefusesWhatDoesNotFit) {
    // Each reason is a fragment to be found in the error text. The code cases bracket an unsigned
    // 16-bit range, 70000 being above 65535 and -1 below 0. An unknown key inside a list element,
    // such as grp, is reported as a value that does not fit, not as a missing field. VXIPGeomFrame
    // refuses even the well-formed number #3.
    const struct {
        const char* line;
        const char* reason;
    } cases[] = {
        {"VXIPNoSuchPacket a=1", "no packet class"},
        {"CObArray", "no packet class"},
        {"", "no packet class"},
        {"VXIPFlags flag3=1", "has no field flag3"},
        {"VXIPFlags flag1=\"5\"", "does not fit"},
        {"VXIPFlags flag1=1.5", "does not fit"},
        {"VXIPFlags flag1=[1", "does not fit"},
        {"VXIPFlags flag1", "expected field=value"},
        {"VXIPSignOnAcknowledged code=70000", "does not fit"},
        {"VXIPSignOnAcknowledged code=-1", "does not fit"},
        {"VXIPInterfaceBusy busy=1", "does not fit"},
        {"VXIPPointAt distance=[1,2]", "does not fit"},
        {"VXIPMeasureBatchOfPoints points=[{\"grp\":\"G\"}]", "does not fit"},
        {"VXIPMeasureBatchOfPoints points=[{\"position\":[1,2]}]", "does not fit"},
        {"VXIPGeomFrame #3", "bad request number"},
        {"VXIPFlags #x", "bad request number"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        QString error;
        EXPECT_FALSE(PacketText::Parse(QString::fromUtf8(c.line), &error));
        EXPECT_TRUE(error.contains(QString::fromUtf8(c.reason))) << error.toStdString();
    }
}

TEST(PacketRegistry, HoldsPacketsAndGeometryItemsOnly) {
    EXPECT_TRUE(PacketRegistry::Find(QStringLiteral("VXIPFlags")));
    EXPECT_TRUE(PacketRegistry::Find(QStringLiteral("VXIPGeomFrame")));
    EXPECT_FALSE(PacketRegistry::Find(QStringLiteral("CObArray")));
    EXPECT_FALSE(PacketRegistry::Find(QStringLiteral("VXIPPacket")));
    for (const PacketClassInfo* info : PacketRegistry::All()) {
        SCOPED_TRACE(info->ClassName().toStdString());
        // Records carry the class name, so looking that name up must lead back to the same runtime
        // class that the registry entry holds.
        EXPECT_TRUE(CRuntimeClass::FromName(info->ClassName()) == info->runtimeClass);
        // CreateObject returns a raw pointer that the caller owns, hence the unique_ptr. Walking
        // the whole registry covers newly registered classes without a change here.
        std::unique_ptr<CObject> fresh(info->runtimeClass->CreateObject());
        ASSERT_TRUE(fresh);
        // A default packet survives the wire and prints the same afterwards.
        std::unique_ptr<CObject> back = LoadObject(StoreObject(*fresh));
        ASSERT_TRUE(back);
        EXPECT_EQ(PacketText::Json(*back), PacketText::Json(*fresh));
    }
}

} // namespace
