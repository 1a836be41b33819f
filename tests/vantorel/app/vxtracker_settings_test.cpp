// The settings file: the program's own fields byte for byte after the
// parts of the other owners, older and newer versions, cut files (also
// under the running program), and the tracker types whose settings are not
// written.
#include "apptestkit.h"
#include "framework/log.h"
#include "hostrequesttestkit.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/model/msinglept.h"
#include "plimbar/gfitprofilewrapper.h"
#include "support/recordbytes.h"
#include "ulvo/hostlink/packets_link.h"
#include "vantorel/app/cvantorelapp.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/profiles/measprofilewrapper.h"
#include "vantorel/results/programmable4buttonremote.h"
#include "vantorel/results/programmablekeys.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <tuple>

using namespace apptest;

namespace {

// CArchive::Write adds no length or count, so the crafted fields lie directly behind one another,
// as the reader expects them.
void Raw(CArchive& ar, const QByteArray& bytes) {
    ar.Write(bytes.constData(), bytes.size());
}

// The tracker under test is the one the application owns. Loading it also fills the application's
// profile stores, function keys and remotes, so the tests look for results in both places.
class SettingsFileTest : public AppTest {
protected:
    SettingsFileTest() : tracker(*app.GetInstrumentObject()) {}

    // The parts before the program's fields, as their owners write them.
    void OwnersParts(CArchive& ar) {
        // The qualified call bypasses the override and writes the base class's part alone. A plain
        // tracker.Serialize would write the whole file, program fields included. The four calls
        // keep the order of the file, so moving one shifts everything after it.
        tracker.VXInstBase::Serialize(ar);
        app.GetTrackerService()->Serialize(ar);
        app.GetProfileStore()->Serialize(ar);
        app.GetFitProfileStore()->Serialize(ar);
    }

    // A file of the version with the fields up to that version: names
    // "Part A", "G7", "t9", the increment tick, the acquisition named
    // "Custom Request", spare "old spare", both import options, default
    // keys and remote buttons (remote 0 of the kind given), the hold flag
    // and quick selects 3 and 4.
    QByteArray Crafted(int version, const QByteArray& after = {}, int firstRemoteKind = 0) {
        // The acquisition, keys and remotes are local objects, so a crafted file can hold values
        // the application does not have yet. The parts of the other owners, in contrast, are taken
        // from the live objects at the time of the call.
        MSinglePt acquisition;
        acquisition.name = QStringLiteral("Custom Request");
        ProgrammableKeys keys;
        keys.SetDefaultKeys();
        // Only the first remote takes its kind from the caller. Its place in the file stays that
        // of remote 0, whatever kind it claims.
        Programmable4ButtonRemote remotes[] = {Programmable4ButtonRemote(firstRemoteKind),
                                               Programmable4ButtonRemote(1),
                                               Programmable4ButtonRemote(2)};
        for (auto& remote : remotes)
            remote.SetDefaultButtons();
        // The fields add up: each version has those of the versions before it plus its own.
        // Version 3 thus ends after the import options, and version 9 ends after remote 1. Version
        // 11 passes the same conditions as 10, so only its version byte differs.
        return StoreBytes([&](CArchive& ar) {
            OwnersParts(ar);
            Raw(ar, ByteBuilder()
                        .Byte(version)
                        .String(QStringLiteral("Part A"))
                        .String(QStringLiteral("G7"))
                        .String(QStringLiteral("t9"))
                        .Bool(true));
            if (version >= 1)
                acquisition.Serialize(ar);
            if (version >= 2)
                Raw(ar, RecordBytes::String(QStringLiteral("old spare")));
            if (version >= 3)
                Raw(ar, ByteBuilder().Bool(true).Bool(true));
            if (version >= 4)
                keys.Serialize(ar);
            if (version >= 5)
                remotes[0].Serialize(ar);
            if (version >= 6)
                Raw(ar, RecordBytes::Bool(true));
            if (version >= 7)
                Raw(ar, RecordBytes::Int32(3));
            if (version >= 8)
                Raw(ar, RecordBytes::Int32(4));
            if (version >= 9)
                remotes[1].Serialize(ar);
            if (version >= 10)
                remotes[2].Serialize(ar);
            // Extra bytes go behind the last field, where a later version would put fields of its
            // own.
            Raw(ar, after);
        });
    }

    // Returns the number of bytes left unread, so 0 means the file was used up exactly. A file
    // that ends too early comes out as a CArchiveException instead.
    qint64 Load(const QByteArray& bytes) {
        return LoadBytes(bytes, [&](CArchive& ar) { tracker.Serialize(ar); });
    }

    // A count of 0 means that the remote was neither read from a file nor given its default
    // buttons.
    int RemoteButtons(int kind) { return app.GetRemote(kind)->GetButtons().GetSize(); }

    // Must stay declared before the tracker reference. Members are initialised in order of
    // declaration, and the reference is bound to an object obtained from the application.
    CVantorelApp app;
    VXTracker& tracker;
};

// Adds nothing to its base and only gives the tests that run the whole program a suite name of
// their own.
class SettingsFileProgramTest : public HostRequestTest {};

} // namespace

TEST_F(SettingsFileTest, TheProgramsFieldsFollowTheOwnersPartsByteForByte) {
    // Three different names make a swapped order show up in the bytes.
    tracker.TakeNames(QStringLiteral("Part A"), QStringLiteral("G7"), QStringLiteral("t9"), true,
                      false);
    const QByteArray written = StoreRecord(tracker);
    // The nested objects are written by their own Serialize, so this pins the order of the parts
    // and the plain fields between them, not the inner layout of keys, remotes or acquisition.
    const QByteArray expected = StoreBytes([&](CArchive& ar) {
        OwnersParts(ar);
        Raw(ar, ByteBuilder()
                    .Byte(10)
                    .String(QStringLiteral("Part A"))
                    .String(QStringLiteral("G7"))
                    .String(QStringLiteral("t9"))
                    .Bool(true));
        tracker.GetAutoMeasAcquisition().Serialize(ar);
        // The spare text and both import options were never set here, so they are stored as an
        // empty string and two false values.
        Raw(ar, ByteBuilder().String(QString()).Bool(false).Bool(false));
        app.GetFunctionKeys()->Serialize(ar);
        app.GetRemote(0)->Serialize(ar);
        // Hold-position-off flag, profile and target quick selects.
        Raw(ar, ByteBuilder().Bool(false).Int32(1).Int32(1));
        app.GetRemote(1)->Serialize(ar);
        app.GetRemote(2)->Serialize(ar);
    });
    // Compared as hex so that a failure prints readable text on both sides.
    EXPECT_EQ(written.toHex(), expected.toHex());
}

TEST_F(SettingsFileTest, AVersion3FileRestoresNamesAcquisitionSpareAndImportOptions) {
    // The 0 matters as much as the values below: a reader that stopped early would leave bytes
    // over, and one that went on to the version 4 keys would run off the end and throw.
    EXPECT_EQ(Load(Crafted(3)), 0);
    EXPECT_EQ(tracker.GetCollectionName(), QStringLiteral("Part A"));
    EXPECT_EQ(tracker.GetGroupName(), QStringLiteral("G7"));
    EXPECT_EQ(tracker.GetTargetName(), QStringLiteral("t9"));
    EXPECT_TRUE(tracker.IsAutoIncrementGroup());
    EXPECT_EQ(tracker.GetAutoMeasAcquisition().name, QStringLiteral("Custom Request"));
    EXPECT_EQ(tracker.GetSpareText(), QStringLiteral("old spare"));
    EXPECT_TRUE(tracker.GetImportOption(0));
    EXPECT_TRUE(tracker.GetImportOption(1));
    // The keys and remotes keep their empty defaults; start-up fills them.
    EXPECT_EQ(app.GetFunctionKeys()->GetKeys().GetSize(), 0);
    for (int kind = 0; kind < 3; ++kind)
        EXPECT_EQ(RemoteButtons(kind), 0) << kind;
    EXPECT_FALSE(tracker.GetHoldPositionOff());
    // The quick select only comes with version 7, so it keeps its default of 1 instead of the 3
    // that Crafted writes for newer files.
    EXPECT_EQ(tracker.GetProfileQuickSelect(), 1);
}

TEST_F(SettingsFileTest, AVersion9FileRestoresRemotes0And1ButNot2) {
    // Version 9 is the last one without remote 2, which makes it the boundary case for the fields
    // added one at a time.
    EXPECT_EQ(Load(Crafted(9)), 0);
    EXPECT_GT(app.GetFunctionKeys()->GetKeys().GetSize(), 0);
    EXPECT_GT(RemoteButtons(0), 0);
    EXPECT_GT(RemoteButtons(1), 0);
    EXPECT_EQ(RemoteButtons(2), 0);
    EXPECT_TRUE(tracker.GetHoldPositionOff());
    // The values 3 and 4 differ from each other and from the default 1, so neither a swap nor a
    // skipped field can pass unnoticed.
    EXPECT_EQ(tracker.GetProfileQuickSelect(), 3);
    EXPECT_EQ(tracker.GetTargetQuickSelect(), 4);
}

TEST_F(SettingsFileTest, ANewerVersionIsReadAsTheLatestAndNothingMore) {
    const QByteArray more = QByteArray::fromHex("A5A5A5");
    // The version byte says 11, the reader takes the fields up to version 10 and leaves the three
    // added bytes alone, so Load returns 3.
    EXPECT_EQ(Load(Crafted(11, more)), more.size());
    EXPECT_GT(RemoteButtons(2), 0);
    EXPECT_EQ(tracker.GetTargetQuickSelect(), 4);
    // Written back it is the latest version again, with every field.
    EXPECT_EQ(Load(StoreRecord(tracker)), 0);
}

TEST_F(SettingsFileTest, ACutFileNeverCrashesAndTheCutPartKeepsItsValue) {
    tracker.TakeNames(QStringLiteral("Part A"), QStringLiteral("G7"), QStringLiteral("t9"), true,
                      false);
    const QByteArray full = StoreRecord(tracker);
    // The size of the other owners' parts is also the offset of the program's version byte. The
    // names are not in those parts, so the result holds for whatever names are set.
    const qsizetype ownParts = StoreBytes([&](CArchive& ar) { OwnersParts(ar); }).size();
    // The lengths run 0, 16, 32 and so on, and stop short of the full size, because the complete
    // file would load without an exception.
    for (qsizetype length = 0; length < full.size(); length += 16) {
        // Set anew before each load, so that a value let in by one cut cannot be mistaken for the
        // result of the next.
        tracker.TakeNames(QString(), QStringLiteral("Main"), QStringLiteral("p1"), false, true);
        EXPECT_THROW(Load(full.left(length)), CArchiveException) << length;
        const QString group = tracker.GetGroupName();
        // At a length equal to ownParts the file ends just before the version byte, so not one of
        // the program's fields is in it and the names must be untouched.
        if (length <= ownParts) {
            EXPECT_EQ(group, QStringLiteral("Main")) << length;
            EXPECT_EQ(tracker.GetTargetName(), QStringLiteral("p1")) << length;
        } else {
            // Past that point the group name may or may not be in the file, so this test accepts
            // the old and the stored value. The next test is the strict one.
            EXPECT_TRUE(group == QStringLiteral("Main") || group == QStringLiteral("G7")) << length;
        }
    }
    // After the run of refused loads the same tracker must still take the complete file.
    EXPECT_EQ(Load(full), 0);
    EXPECT_EQ(tracker.GetGroupName(), QStringLiteral("G7"));
}

// Cut anywhere, in a part of another owner or in the program's own fields,
// a file changes nothing: not the parts read before the cut either.
TEST_F(SettingsFileTest, ARefusedFileLeavesEveryPartAsItWas) {
    // Changes one value in each of three places: the tracker's host address, the profile store and
    // the program's own names. A load that lets only one part through then still shows.
    const auto hold = [&](const char* host, const char* profiles, const QString& group) {
        tracker.m_hostAddress = QString::fromLatin1(host);
        app.GetProfileStore()->profileFileName = QString::fromLatin1(profiles);
        tracker.TakeNames(QStringLiteral("Part A"), group, QStringLiteral("t9"), true, false);
    };
    // The keys start out empty. Filling them before both snapshots gives the file a key part for
    // the cuts to land in.
    app.GetFunctionKeys()->SetDefaultKeys();
    hold("10.0.0.1", "file.msp", QStringLiteral("G7"));
    const QByteArray file = StoreRecord(tracker);
    hold("10.0.0.9", "held.msp", QStringLiteral("Main"));
    const QByteArray before = StoreRecord(tracker);
    // If both states stored the same bytes, the comparison in the loop would hold even when a
    // refused file had overwritten everything.
    ASSERT_NE(before, file);
    // Cuts a prime step apart land in every part.
    for (qsizetype length = 0; length < file.size(); length += 97) {
        EXPECT_THROW(Load(file.left(length)), CArchiveException) << length;
        // An assertion that stops the test, because after a first change every later length would
        // be compared with a state that is already spoilt.
        ASSERT_EQ(StoreRecord(tracker).toHex(), before.toHex()) << length;
    }
    EXPECT_EQ(Load(file), 0);
    EXPECT_EQ(StoreRecord(tracker), file);
}

TEST_F(SettingsFileTest, ACutFileOnDiskLetsStartUpGoOn) {
    tracker.LocateHostFolders();
    tracker.m_settingsFileName = QStringLiteral("VX_Simulation_TkrSettings.bin");
    const QByteArray full = StoreRecord(tracker);
    QFile file(tracker.SettingsFilePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(full.left(full.size() / 2));
    // Closed before start-up so that the bytes are on disk when the tracker opens the file by its
    // path.
    file.close();
    // The false result reports that the settings were not loaded. It is no exception, so the
    // caller can go on with the defaults.
    EXPECT_FALSE(tracker.DoInitInstanceStuff(false));
    EXPECT_EQ(tracker.GetGroupName(), QStringLiteral("Main"));
}

TEST_F(SettingsFileTest, AnUnreadableFileIsKeptUnderAFreeNameAndTheOperatorTold) {
    tracker.LocateHostFolders();
    tracker.m_settingsFileName = QStringLiteral("VX_Simulation_TkrSettings.bin");
    tracker.TakeNames(QStringLiteral("Part A"), QStringLiteral("G7"), QStringLiteral("t9"), true,
                      false);
    const QByteArray full = StoreRecord(tracker);
    // The file holds "G7" while the tracker goes back to "Main", so the group name tells later
    // whether anything from the refused file got in.
    tracker.TakeNames(QString(), QStringLiteral("Main"), QStringLiteral("p1"), false, false);
    const QString path = tracker.SettingsFilePath();
    const QString firstKept =
        data.Persistence() + QStringLiteral("VX_Simulation_TkrSettings_1.bin");
    const QString secondKept =
        data.Persistence() + QStringLiteral("VX_Simulation_TkrSettings_2.bin");
    // The order of the cases counts: the first takes the name ending in _1, which is still there
    // when the second runs, so that one must move on to _2.
    const struct {
        const char* what;
        QByteArray bytes;
        QString kept;
    } cases[] = {
        {"cut in half", full.left(full.size() / 2), firstKept},
        {"a garbled version byte", QByteArray(full).replace(0, 1, "\xFF"), secondKept},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        QFile file(path);
        // WriteOnly replaces the content. In the second round the path holds the good file that
        // SaveSettings wrote in the first.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(c.bytes);
        file.close();
        // A new script for each round, so that exactly one box can be expected every time.
        MessageBoxScript boxes;
        EXPECT_FALSE(tracker.DoInitInstanceStuff(false));
        // Kept as it was under the next free name, and the operator told so.
        EXPECT_FALSE(QFile::exists(path));
        QFile kept(c.kept);
        ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
        EXPECT_EQ(kept.readAll(), c.bytes);
        ASSERT_EQ(boxes.Boxes().size(), 1);
        EXPECT_TRUE(boxes.Boxes()[0].text.contains(c.kept));
        EXPECT_TRUE(boxes.Boxes()[0].text.contains(QStringLiteral("default settings")));
        EXPECT_EQ(boxes.Boxes()[0].icon, UINT(MB_ICONERROR));
        // The program goes on with its defaults and writes them at close;
        // the kept copy stays as it was.
        EXPECT_EQ(tracker.GetGroupName(), QStringLiteral("Main"));
        EXPECT_TRUE(tracker.SaveSettings());
        QFile written(path);
        ASSERT_TRUE(written.open(QIODevice::ReadOnly));
        // A return of 0 shows that the file saved after the refusal is complete and readable
        // again.
        EXPECT_EQ(Load(written.readAll()), 0);
        // The first readAll left the position at the end, so without the seek the second would
        // return nothing.
        kept.seek(0);
        EXPECT_EQ(kept.readAll(), c.bytes);
    }
}

TEST_F(SettingsFileTest, AStoredRemoteOfAnUnknownKindLetsEverythingAfterItBeRead) {
    // Remote 0 is stored with kind 3, while the application's remotes have kinds 0 to 2. The
    // return of 0 shows that its data were still read to their full length.
    EXPECT_EQ(Load(Crafted(10, {}, 3)), 0);
    // The stored kind is kept apart from the kind in use: the remote goes on working as kind 0 and
    // remembers the 3 for writing back.
    EXPECT_EQ(app.GetRemote(0)->GetStoredKind(), 3);
    EXPECT_EQ(app.GetRemote(0)->GetKind(), 0);
    // What follows it was read.
    EXPECT_TRUE(tracker.GetHoldPositionOff());
    EXPECT_EQ(tracker.GetProfileQuickSelect(), 3);
    EXPECT_EQ(tracker.GetTargetQuickSelect(), 4);
    EXPECT_GT(RemoteButtons(1), 0);
    EXPECT_GT(RemoteButtons(2), 0);
    // Written back as read.
    Programmable4ButtonRemote odd(3);
    odd.SetDefaultButtons();
    EXPECT_EQ(StoreRecord(*app.GetRemote(0)), StoreRecord(odd));
    // The kind is the 32-bit number directly after the record's first byte. This confirms that the
    // comparison above really covers a record of kind 3.
    EXPECT_EQ(StoreRecord(odd).mid(1, 4), RecordBytes::Int32(3));
}

TEST_F(SettingsFileTest, AProfileWithoutItsPartsIsLeftOutAndEverythingElseRead) {
    MeasProfileWrapper& store = *app.GetProfileStore();
    // Counted before the extra profile goes in, because this is the number that must be left after
    // the load.
    const int whole = store.profiles.GetSize();
    auto partless = std::make_unique<MProfile>();
    partless->name = QStringLiteral("Partless");
    // The release hands ownership to the store's array, so nothing here may delete the profile.
    store.profiles.Add(partless.release());
    // Must come after the Add, since the file takes its profile part from the live store and would
    // otherwise lack the partless profile.
    const QByteArray bytes = Crafted(10);
    // Empties the log collected so far. Placed between crafting and loading, it makes sure that
    // the lines taken below come from the load.
    AppLog::TakeRecentLines();
    EXPECT_EQ(Load(bytes), 0);
    const QString logged = AppLog::TakeRecentLines().join(QLatin1Char('\n'));
    EXPECT_TRUE(logged.contains(QStringLiteral("Profile \"Partless\" left out")))
        << logged.toStdString();
    EXPECT_EQ(store.profiles.GetSize(), whole);
    // When the store began with profiles, this one must still be found. When it began empty, the
    // search must fail, so both sides are compared as truth values.
    EXPECT_EQ(store.FindProfile(QStringLiteral("Fast Pt. To VX")) >= 0, whole > 0);
    // The program's fields after the store were read.
    EXPECT_EQ(tracker.GetProfileQuickSelect(), 3);
    EXPECT_EQ(tracker.GetTargetQuickSelect(), 4);
    EXPECT_GT(RemoteButtons(2), 0);
}

// The program signs on once a run: each LMF family's file is written by a run
// of its own.
class LmfSettingsFileTest
    : public SettingsFileTest,
      public ::testing::WithParamInterface<std::tuple<int, int, const char*>> {};

TEST_P(LmfSettingsFileTest, TheDriversSettingsAreWrittenAfterItsSignOn) {
    const auto [code, type, file] = GetParam();
    VXIPSignOnAcknowledged ack;
    ack.code = code;
    tracker.OnSignOnAcknowledged(&ack);
    // The type worked out from the sign-on code has to reach the service before SetupTrackerType,
    // and is read back below to check it.
    app.GetTrackerService()->SetTrackerType(tracker.GetSignedOnTrackerType());
    ASSERT_TRUE(app.SetupTrackerType(true));
    ASSERT_EQ(app.GetTrackerService()->GetTrackerType(), type);
    tracker.LocateHostFolders();
    tracker.m_settingsFileName = QString::fromLatin1(file);
    EXPECT_TRUE(tracker.SaveSettings());
    EXPECT_TRUE(QFile::exists(tracker.SettingsFilePath()));
}

// Each tuple holds the sign-on code, the tracker type expected from it and the settings file name.
// Code 154 must lead to type 14, and code 182 to type 16.
INSTANTIATE_TEST_SUITE_P(Families, LmfSettingsFileTest,
                         ::testing::Values(std::make_tuple(154, 14, "VX_AT9x0_TkrSettings.bin"),
                                           std::make_tuple(182, 16, "VX_ATS_TkrSettings.bin")));

TEST_F(SettingsFileTest, TheSimulatorsSettingsAreWrittenUnderItsOwnName) {
    tracker.LocateHostFolders();
    tracker.m_settingsFileName = QStringLiteral("VX_Simulation_TkrSettings.bin");
    EXPECT_TRUE(tracker.SaveSettings());
    // The path is put together from the test's own folder instead of SettingsFilePath, so the
    // folder and the name are checked too.
    EXPECT_TRUE(
        QFile::exists(data.Persistence() + QStringLiteral("VX_Simulation_TkrSettings.bin")));
}

TEST_F(SettingsFileProgramTest, ACutFileIsKeptAndTheProgramRunsAndMeasuresOnDefaults) {
    QString path;
    QString defaultGroup;
    // The first run exists to leave a real settings file behind. The default group is noted before
    // TakeNames, since afterwards it would read "G7".
    RunProgram({}, [&](CVantorelDlg&) {
        path = Tracker().SettingsFilePath();
        defaultGroup = Tracker().GetGroupName();
        Tracker().TakeNames(QStringLiteral("Part A"), QStringLiteral("G7"), QStringLiteral("t9"),
                            true, false);
    });
    QByteArray cut;
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::ReadWrite));
        // The bytes are cut in memory and the file to the same length on disk, so this copy is
        // what the kept file must match. With 1001 bytes, both would end at 500.
        cut = file.readAll();
        cut.truncate(cut.size() / 2);
        ASSERT_TRUE(file.resize(cut.size()));
    }
    const QString kept = QFileInfo(path).path() + QLatin1Char('/') +
                         QFileInfo(path).completeBaseName() + QStringLiteral("_1.bin");
    // The box list covers both runs, so the boxes of the first are counted here and skipped when
    // the second is checked.
    const qsizetype boxesBefore = boxes.Boxes().size();
    RunProgram({}, [&](CVantorelDlg&) {
        const QList<MessageBoxRecord> shown = boxes.Boxes().mid(boxesBefore);
        // Stops here on a wrong count, because the lines below use the first element.
        ASSERT_EQ(shown.size(), 1);
        EXPECT_TRUE(shown[0].text.contains(kept)) << shown[0].text.toStdString();
        EXPECT_TRUE(shown[0].text.contains(QStringLiteral("default settings")));
        EXPECT_EQ(Tracker().GetGroupName(), defaultGroup);
        // The profiles are there with one current, and the host measures.
        MeasProfileWrapper& store = Store();
        ASSERT_GT(store.profiles.GetSize(), 0);
        ASSERT_GE(store.currentProfileIndex, 0);
        ASSERT_LT(store.currentProfileIndex, store.profiles.GetSize());
        UseRequestSim();
        // Set before the request, because the progress dialog opens while the request is running
        // and would otherwise have nobody to answer it.
        OnProcessDialog([](DProg& progress) { progress.ClickButton(IDCANCEL); });
        const Outcome outcome = Request(QStringLiteral("VXIPInstrumentAction actionCode=0"), true);
        EXPECT_TRUE(outcome.completion.startsWith(QStringLiteral("MeasurementDone ")))
            << outcome.completion.toStdString();
    });
    QFile keptFile(kept);
    ASSERT_TRUE(keptFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(keptFile.readAll(), cut);
    // The program wrote its settings at close over the cut file's name.
    EXPECT_GT(QFileInfo(path).size(), cut.size());
}
