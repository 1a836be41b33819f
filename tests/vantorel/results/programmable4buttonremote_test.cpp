/*
 * Checks how a programmable remote picks its default buttons, copies itself and passes through its
 * binary record. A button is a label with a code, and the code is an index into the action names
 * of the remote's kind, so kind and codes have to travel together. Expected records are built by
 * hand and compared with what the remote stores, or are fed to it for loading. Option lists stay
 * out of the record, and copying a remote brings them back. A record that is refused must leave
 * the remote unchanged.
 */
#include "vantorel/results/programmable4buttonremote.h"

#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "support/recordbytes.h"
#include "vantorel/app/applinkstub.h"

#include <gtest/gtest.h>

namespace {

struct Button {
    QString label;
    int code;
    bool operator==(const Button&) const = default;
};

// Takes label and code and leaves the options out, so a freshly loaded button equals one that has
// its options.
QList<Button> ButtonsOf(const Programmable4ButtonRemote& remote) {
    QList<Button> buttons;
    for (int i = 0; i < remote.GetButtons().GetSize(); ++i)
        buttons.append({remote.GetButtons()[i]->GetName(), remote.GetButtons()[i]->GetValue()});
    return buttons;
}

std::ostream& operator<<(std::ostream& out, const Button& button) {
    return out << button.label.toStdString() << '=' << button.code;
}

// One combo cell's own record: name, selected index, tag 0.
QByteArray ComboRecord(const QString& label, int code) {
    return ByteBuilder().Byte(0).String(label).Byte(0).Int32(code).Int32(0);
}

// A remote's record: version, kind, then the buttons as archived objects.
QByteArray RemoteRecord(int version, int kind, const QList<Button>& buttons) {
    ByteBuilder bytes;
    bytes.Byte(version);
    // Version 0 has no kind field, so the kind argument is ignored for it. In version 1 the kind
    // fills bytes 1 to 4 and the count starts at offset 5, which the tests with altered counts
    // rely on.
    if (version != 0)
        bytes.Int32(kind);
    bytes.Word(quint16(buttons.size()));
    for (qsizetype i = 0; i < buttons.size(); ++i) {
        // An archive names a class once and later refers to it by number. The class takes number 1
        // and the first button number 2, so the further buttons point back to 1.
        if (i == 0)
            bytes.NewClass("MParamCombo");
        else
            bytes.ClassRef(1);
        bytes.Raw(ComboRecord(buttons[i].label, buttons[i].code));
    }
    return bytes;
}

const QList<Button> kLettered = {{"A", 1}, {"B", 3}, {"C", 9}, {"D", 8}};

} // namespace

TEST(Programmable4ButtonRemote, KindsStartEmptyWithTheirTranslatedActionNames) {
    const Programmable4ButtonRemote byDefault;
    EXPECT_EQ(byDefault.GetKind(), 0);
    for (const int kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        const Programmable4ButtonRemote remote(kind);
        EXPECT_EQ(remote.GetKind(), kind);
        EXPECT_TRUE(remote.GetButtons().IsEmpty());
        const QStringList& names = remote.GetActionNames();
        // Kind 2 has two names fewer, which shifts the numbering: Increment Group is code 2 here
        // but code 4 for kind 1. A code therefore means nothing without its kind.
        ASSERT_EQ(names.size(), kind == 2 ? 11 : 13);
        EXPECT_EQ(names.first(), QStringLiteral("none"));
        EXPECT_EQ(names[1], QStringLiteral("Start/Stop Meas"));
        EXPECT_EQ(names[2], kind == 2 ? QStringLiteral("Increment Group")
                                      : QStringLiteral("Start/Meas Watch Update"));
        EXPECT_EQ(names.last(), QStringLiteral("Remove Last Point"));
    }
}

TEST(Programmable4ButtonRemote, DefaultsFollowTrackerTypeThenKind) {
    AppLinkStub app;
    TkrUserBox box;
    const QList<Button> trigger = kLettered;
    const QList<Button> scanner = {{"A", 4}, {"B", 5}, {"C", 9}, {"D", 10}};
    const QList<Button> probe = {{"Click", 1}, {"Double Click", 6}, {"Hold", 2}};
    const QList<Button> numbered = {{"1", 1}, {"2", 3}, {"3", 9}, {"4", 8}};
    // The AT401, AT402 and ActiveSeek types fix the buttons whatever the kind; the remaining rows,
    // among them those without a tracker service, go by kind. ActiveSeek differs from the lettered
    // set in its labels alone, as both have the codes 1, 3, 9 and 8.
    const struct {
        int type; // -1: no tracker service
        int kind;
        QList<Button> buttons;
    } cases[] = {
        {kTypeEmSconAT401, 0, kLettered},
        {kTypeEmSconAT401, 1, kLettered},
        {kTypeEmSconAT401, 2, kLettered},
        {kTypeActiveSeek, 0, numbered},
        {kTypeActiveSeek, 1, numbered},
        {kTypeActiveSeek, 2, numbered},
        {kTypeEmSconAT402, 0, kLettered},
        {kTypeEmSconAT402, 1, kLettered},
        {kTypeEmSconAT402, 2, kLettered},
        {kTypeSimulator, 0, trigger},
        {kTypeSimulator, 1, scanner},
        {kTypeSimulator, 2, probe},
        {kTypeLmfAT9x0, 2, probe},
        {-1, 0, trigger},
        {-1, 1, scanner},
        {-1, 2, probe},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " kind " << c.kind);
        if (c.type >= 0) {
            ASSERT_TRUE(box.SetTrackerType(c.type));
        }
        // The box still has the type of an earlier case, so the rows with -1 hide it behind a null
        // pointer.
        app.box = c.type >= 0 ? &box : nullptr;
        Programmable4ButtonRemote remote(c.kind);
        remote.SetDefaultButtons();
        // Replaced, not added to.
        remote.SetDefaultButtons();
        EXPECT_EQ(ButtonsOf(remote), c.buttons);
        for (int i = 0; i < remote.GetButtons().GetSize(); ++i)
            EXPECT_EQ(remote.GetButtons()[i]->GetOptions(), remote.GetActionNames());
    }
}

TEST(Programmable4ButtonRemote, RecordMatchesHandBuiltBytes) {
    Programmable4ButtonRemote scanner(1);
    scanner.SetDefaultButtons();
    EXPECT_EQ(StoreRecord(scanner), RemoteRecord(1, 1, {{"A", 4}, {"B", 5}, {"C", 9}, {"D", 10}}));
    // An empty remote of kind 2 takes seven bytes: version 01, kind 02000000 with the low byte
    // first, and count 0000.
    EXPECT_EQ(StoreRecord(Programmable4ButtonRemote(2)), QByteArray::fromHex("01020000000000"));
}

TEST(Programmable4ButtonRemote, RoundTripKeepsKindAndButtonsWithoutOptions) {
    for (const int kind : {0, 1, 2}) {
        SCOPED_TRACE(kind);
        Programmable4ButtonRemote sample(kind);
        sample.SetDefaultButtons();
        const QByteArray bytes = StoreRecord(sample);
        // Starts as kind 0, so for kinds 1 and 2 the kind checked below must come from the record.
        Programmable4ButtonRemote loaded;
        EXPECT_EQ(LoadRecord(bytes, loaded), 0);
        EXPECT_EQ(StoreRecord(loaded), bytes);
        EXPECT_EQ(loaded.GetKind(), kind);
        EXPECT_EQ(loaded.GetActionNames(), sample.GetActionNames());
        EXPECT_EQ(ButtonsOf(loaded), ButtonsOf(sample));
        for (int i = 0; i < loaded.GetButtons().GetSize(); ++i)
            EXPECT_TRUE(loaded.GetButtons()[i]->GetOptions().isEmpty());
    }
}

TEST(Programmable4ButtonRemote, LoadingReplacesButtonsAndTakesTheRecordsKind) {
    // Starts with four buttons and 13 action names. The record brings two buttons and kind 2, so
    // leftovers of either would show.
    Programmable4ButtonRemote remote(0);
    remote.SetDefaultButtons();
    const QList<Button> probe = {{"Click", 4}, {"Hold", 10}};
    EXPECT_EQ(LoadRecord(RemoteRecord(1, 2, probe), remote), 0);
    EXPECT_EQ(remote.GetKind(), 2);
    EXPECT_EQ(remote.GetActionNames(), Programmable4ButtonRemote(2).GetActionNames());
    EXPECT_EQ(ButtonsOf(remote), probe);
}

TEST(Programmable4ButtonRemote, VersionZeroKeepsTheConstructorsKind) {
    // Kind 2 differs from the default 0, and the 0 passed to RemoteRecord is not written for
    // version 0, so the 2 found afterwards is the constructor's.
    Programmable4ButtonRemote remote(2);
    EXPECT_EQ(LoadRecord(RemoteRecord(0, 0, {{"Click", 3}}), remote), 0);
    EXPECT_EQ(remote.GetKind(), 2);
    EXPECT_EQ(ButtonsOf(remote), (QList<Button>{{"Click", 3}}));
    // Written back as the current version with the kind.
    EXPECT_EQ(StoreRecord(remote), RemoteRecord(1, 2, {{"Click", 3}}));
}

TEST(Programmable4ButtonRemote, AnUnknownKindIsKeptAsReadAndWorksAsTheTriggerRemote) {
    for (const int kind : {3, -1, 1000}) {
        SCOPED_TRACE(kind);
        const QByteArray bytes = RemoteRecord(1, kind, {{"A", 1}, {"B", 12}});
        // Built as kind 1, so that the 0 from GetKind shows the fallback for an unknown kind and
        // not the old value. The number read stays in GetStoredKind and goes back into the record,
        // so loading and saving does not alter it. Code 12 is the last index of the 13 names of
        // kind 0.
        Programmable4ButtonRemote remote(1);
        EXPECT_EQ(LoadRecord(bytes, remote), 0);
        EXPECT_EQ(remote.GetKind(), 0);
        EXPECT_EQ(remote.GetStoredKind(), kind);
        EXPECT_EQ(remote.GetActionNames(), Programmable4ButtonRemote(0).GetActionNames());
        EXPECT_EQ(ButtonsOf(remote), (QList<Button>{{"A", 1}, {"B", 12}}));
        EXPECT_EQ(StoreRecord(remote), bytes);
        // A copy, as the remote dialog makes, keeps it too.
        EXPECT_EQ(StoreRecord(Programmable4ButtonRemote(remote)), bytes);
    }
}

TEST(Programmable4ButtonRemote, CopyHasTheKindAndEachButtonWithTheActionNames) {
    Programmable4ButtonRemote loaded(1);
    ASSERT_EQ(LoadRecord(RemoteRecord(1, 1, kLettered), loaded), 0);
    const Programmable4ButtonRemote copy(loaded);
    EXPECT_EQ(copy.GetKind(), 1);
    EXPECT_EQ(ButtonsOf(copy), kLettered);
    for (int i = 0; i < copy.GetButtons().GetSize(); ++i)
        EXPECT_EQ(copy.GetButtons()[i]->GetOptions(), copy.GetActionNames());
    // Different pointers: the copy has button objects of its own, so a change to a button of one
    // remote does not reach the other.
    EXPECT_NE(copy.GetButtons()[0], loaded.GetButtons()[0]);
}

TEST(Programmable4ButtonRemote, BadRecordsAreRefusedAndLeaveTheRemoteAsItWas) {
    // Laid out like a record with one button, but the object's class is not the combo class.
    const QByteArray foreignClass = ByteBuilder()
                                        .Byte(1)
                                        .Int32(0)
                                        .Word(1)
                                        .NewClass("MParamInt")
                                        .Byte(0)
                                        .String(QStringLiteral("A"))
                                        .Byte(0)
                                        .Int32(1);
    // Announces 40 buttons where the data holds four.
    const QByteArray countBeyondData =
        RemoteRecord(1, 0, kLettered).replace(5, 2, RecordBytes::Word(40));
    // A count word of 0xFFFF says that a 32-bit count follows, so six bytes take the place of two
    // and the record claims 1000000 buttons while holding four.
    const QByteArray largeCountBeyondData =
        RemoteRecord(1, 0, kLettered)
            .replace(5, 2, RecordBytes::Word(0xFFFF) + RecordBytes::Dword(1000000));
    // Two buttons are announced, and the second is a reference to object 2, which is the first
    // button. Accepting it would put one object into the list twice.
    const QByteArray twice =
        ByteBuilder()
            .Raw(RemoteRecord(1, 0, {{"A", 1}}).replace(5, 2, RecordBytes::Word(2)))
            .ObjectRef(2);
    // A zero word is the archive's null object, here in place of the second button.
    const QByteArray nullButton =
        ByteBuilder()
            .Raw(RemoteRecord(1, 0, {{"A", 1}}).replace(5, 2, RecordBytes::Word(2)))
            .Word(0);
    const struct {
        const char* what;
        QByteArray bytes;
    } cases[] = {{"foreign class", foreignClass},
                 {"count beyond the data", countBeyondData},
                 {"large count beyond the data", largeCountBeyondData},
                 {"one button twice", twice},
                 {"null button", nullButton}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Kind 1 with its scanner buttons differs from the kind 0 in these records, so a kind or
        // button taken over before the error would change the stored bytes.
        Programmable4ButtonRemote remote(1);
        remote.SetDefaultButtons();
        const QByteArray before = StoreRecord(remote);
        EXPECT_TRUE(LoadError(c.bytes, [&](CArchive& ar) { remote.Serialize(ar); }).has_value());
        EXPECT_EQ(StoreRecord(remote), before);
        EXPECT_EQ(remote.GetActionNames().size(), 13);
    }

    Programmable4ButtonRemote live(0);
    // Record and remote differ in kind and in buttons, so a partly applied load would show in
    // live.
    ExpectEveryCutRefused(RemoteRecord(1, 2, {{"Click", 1}, {"Hold", 2}}), live);
}
