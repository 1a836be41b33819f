// The face offsets of a 6D probe with the program running on the simulator
// against the host emulator: which row may be set, the frame from the host
// and the one measured on the face, and what the host is told.
#include "framework/clock.h"
#include "framework/grid/gridtypes.h"
#include "framework/ui/dialogscript.h"
#include "kestrane/base/units.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/model/cgridctrl.h"
#include "support/virtualclock.h"
#include "ulvo/ulvolang.h"
#include "ulvo/ulvoprogress.h"
#include "vantorel/app/hostrequesttestkit.h"
#include "vantorel/profiles/dprobefaceoffset.h"
#include "vantorel/profiles/dreflectorsandtargets.h"
#include "vantorel/profiles/dsetprobefaceoffsetframe.h"

using namespace apptest;

namespace {

// One string serves the library entry, the target's reflector, the lookups by name and the
// expected captions and messages, so a change here reaches all of them together.
const QString kProbe = QStringLiteral("Probe A");

// The helpers touch two separate places: the tracker's reflector library behind Box() and the
// target store behind Store(). UseProbe must run before Lock, GiveFace2AnOffset and ProbeCopy,
// because these look the probe up by name in the library that UseProbe filled. ClickFace needs
// just an open face grid, and Answer just the host emulator.
class FaceOffsetTest : public HostRequestTest {
protected:
    // Probe A, a maker's 6D probe with faces 2 and 12, active on the tracker
    // and as the store's target, measured by the 6D discrete profile.
    void UseProbe() {
        UseRequestSim<StateSim>();
        Reflector probe;
        probe.name = kProbe;
        probe.is6D = true;
        // Just the ids are set, so both faces begin with the default name and no offset. The order
        // matters for the grid: face 2 lands in row 1 and face 12 in row 2, below the heading row.
        for (const int face : {2, 12}) {
            FaceOffset offset;
            offset.id = face;
            probe.faceOffsets->AddOffset(offset);
        }
        // The library has to hold the probe before SetActiveReflectorByName further down can find
        // it by name.
        Box().GetCurrentReflectors()->AddReflector(probe);
        MTarget target;
        target.name = QStringLiteral("Probe A Target");
        *target.reflector = probe;
        Store().AddTarget(target);
        // A fatal assertion in a helper leaves the helper alone; the calling test goes on, with
        // the failure recorded.
        ASSERT_TRUE(Store().SetActiveTarget(target.name, false));
        ASSERT_TRUE(Box().SetActiveReflectorByName(kProbe));
        // The 6D profiles must be in the store first, since the selection below finds its profile
        // by the translated name. The reply text explains a refusal.
        Store().Add6DProfiles();
        QString reply;
        ASSERT_TRUE(Tracker().SetMeasProfileByName(Tr("6D Discrete Measurement"), reply))
            << reply.toStdString();
    }
    // The tracker is locked onto the probe's face.
    static void Lock(int face) {
        // Writes the face id straight into the library entry, without any lock event from the
        // tracker. A copy of the probe taken earlier keeps its former face id, so tests lock first
        // and copy afterwards.
        ReflectorWrapper& library = *Box().GetCurrentReflectors();
        for (int i = 0; i < library.GetCount(); ++i)
            if (library.GetAt(i)->name == kProbe)
                library.GetAt(i)->currentFaceId = face;
    }
    // The tracker's probe has the offset "Old" on face 2.
    static void GiveFace2AnOffset() {
        // Reads the probe, changes the copy and stores it back under the same name. Whatever was
        // set before, such as the locked face, is carried along in the copy.
        Reflector stored = ProbeCopy();
        FaceOffset old;
        old.id = 2;
        old.name = QStringLiteral("Old");
        old.isDefined = true;
        old.transform = Transform(0.0, 0.0, 90.0, 1.0, 2.0, 3.0);
        // The entry is addressed by face id, not by position: face 2 is the first entry, at index
        // 0. UseProbe must already have added it.
        stored.faceOffsets->SetUsingID(2, old);
        ASSERT_TRUE(Box().GetCurrentReflectors()->SetReflector(stored));
    }
    static Reflector ProbeCopy() {
        Reflector copy;
        // A fatal assertion cannot be used in a function that returns a value, so a missing probe
        // is recorded here and the caller goes on with a default Reflector.
        EXPECT_TRUE(Box().GetReflector(kProbe, copy));
        return copy;
    }
    // The operator clicks the face's row.
    static void ClickFace(DProbeFaceOffset& dialog, const QString& label) {
        // Starts at row 1 to pass the heading and compares column 0, where the face labels stand.
        // The click is a notification to the grid's parent, and callers read the grid right after
        // it, so the face's modal dialog has to be over when this returns.
        CGridCtrl& grid = dialog.Grid();
        for (int row = 1; row < grid.GetRowCount(); ++row)
            if (grid.GetItemText(row, 0) == label)
                return grid.PubSendMessageToParent(row, 0, NM_CLICK);
        ADD_FAILURE() << "no row " << label.toStdString();
    }
    // An answer the emulator cannot accept fails here with its own error text, instead of turning
    // up later as a wrong or absent frame.
    void Answer(const QString& request, const QString& answer) {
        QString error;
        ASSERT_TRUE(host->sim->SetAnswer(request, answer, &error)) << error.toStdString();
    }
};

} // namespace

// Each case picks the reflector active in the library and the locked face, then clicks one row.
// The first case has the right face locked but another reflector active and expects "Wrong
// Reflector", so the reflector is judged before the face. A refusal shows one stop box and leaves
// the face's dialog closed; a match opens that dialog without checking for boxes.
TEST_F(FaceOffsetTest, OnlyTheLockedFaceOfTheLockedProbeOpensItsOffset) {
    const struct {
        const char* what;
        bool probeActive;
        int locked;
        const char* row;
        const char* title; // empty: the face's dialog opens
        QString text;
    } cases[] = {
        {"another reflector", false, 2, "Offset Frame 2", "Wrong Reflector",
         Tr("You are locked onto ") + QStringLiteral("1.5\" Tkr Nest.\n") +
             Tr("You must lock onto the selected Reflector, ") + kProbe +
             Tr(", before setting face offsets.")},
        {"face 12 locked", true, 12, "Offset Frame 2", "Wrong Face",
         Tr("You are locked onto Face ") + QStringLiteral("12.\n") +
             Tr("You must lock onto the selected Face ") + QStringLiteral("2") +
             Tr(", before setting its offset.")},
        {"face 2 locked", true, 2, "Offset Frame 12", "Wrong Face",
         Tr("You are locked onto Face ") + QStringLiteral("2.\n") +
             Tr("You must lock onto the selected Face ") + QStringLiteral("12") +
             Tr(", before setting its offset.")},
        {"face 12", true, 12, "Offset Frame 12", "", {}},
        {"face 2", true, 2, "Offset Frame 2", "", {}},
    };
    RunProgram({}, [&](CVantorelDlg&) {
        UseProbe();
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            ASSERT_TRUE(Box().GetCurrentReflectors()->SetActiveReflectorInUI(
                c.probeActive ? kProbe : QStringLiteral("1.5\" Tkr Nest")));
            // The lock is written before the copy is made, so the copy handed to the dialog
            // carries the same face id as the library.
            Lock(c.locked);
            Reflector copy = ProbeCopy();
            DProbeFaceOffset dialog(copy);
            QString caption;
            // Registered before the grid dialog opens, because the face's dialog comes up inside
            // the click. Its run count tells a refused click, 0, from an accepted one, 1.
            DialogScript face(DSetProbeFaceOffsetFrame::IDD, [&](Dialog& d) {
                caption = d.windowTitle();
                d.ClickButton(IDCANCEL);
            });
            // The record of boxes runs on through all the cases, so each case counts from where
            // the one before it ended.
            const qsizetype asked = boxes.Boxes().size();
            DialogScript script(DProbeFaceOffset::IDD, [&](Dialog& d) {
                EXPECT_EQ(d.windowTitle(), kProbe + Tr(" Face Offsets"));
                ClickFace(static_cast<DProbeFaceOffset&>(d), QString::fromUtf8(c.row));
                d.ClickButton(IDOK);
            });
            // A refused click must leave the grid dialog open, or the OK pressed after it could
            // not end the dialog with IDOK.
            EXPECT_EQ(dialog.DoModal(), IDOK);
            if (*c.title) {
                ASSERT_EQ(boxes.Boxes().size(), asked + 1);
                EXPECT_EQ(boxes.Boxes().last().caption, Tr(c.title));
                EXPECT_EQ(boxes.Boxes().last().text, c.text);
                EXPECT_EQ(boxes.Boxes().last().icon, MB_ICONSTOP);
                EXPECT_EQ(face.Runs(), 0);
            } else {
                EXPECT_EQ(face.Runs(), 1);
                // "Offset Frame " is 13 characters long, so mid(13) leaves the face number:
                // "Offset Frame 12" gives "12" and the caption "Face 12 Offset".
                EXPECT_EQ(caption, Tr("Face ") + QString::fromUtf8(c.row).mid(13) + Tr(" Offset"));
            }
        }
    });
}

// Three modal dialogs are nested. Selecting the probe in the maker's grid opens the face grid, the
// click there opens the face's dialog, and each is closed by its own script before the outer one
// goes on. The outermost dialog is cancelled, yet the host still gets the report of the cleared
// frame.
TEST_F(FaceOffsetTest, AClearedFrameIsReportedWithTheClocksTimeAndShowsNotSet) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseProbe();
        Lock(2);
        // Face 2 has an offset the operator clears.
        GiveFace2AnOffset();
        const QDateTime fixed(QDate(2026, 5, 1), QTime(10, 0));
        Clock::SetLocalTimeSource([fixed] { return fixed; });
        // Reports sent so far; the wait at the end looks for one more than these, so an older
        // report is not taken for the new one.
        const qsizetype reports = host->Sent(QStringLiteral("VXIPInstReportItem")).size();
        DialogScript clear(DSetProbeFaceOffsetFrame::IDD, [](Dialog& d) {
            EXPECT_EQ(d.GetDlgItemText(DSetProbeFaceOffsetFrame::IDC_FRAME_NAME),
                      QStringLiteral("Old"));
            // Clearing shows in the name field at once, before OK is pressed.
            d.ClickButton(DSetProbeFaceOffsetFrame::IDC_CLEAR_FRAME);
            EXPECT_EQ(d.GetDlgItemText(DSetProbeFaceOffsetFrame::IDC_FRAME_NAME),
                      QStringLiteral("Not Set"));
            d.ClickButton(IDOK);
        });
        QString shown;
        DialogScript faces(DProbeFaceOffset::IDD, [&](Dialog& d) {
            auto& dialog = static_cast<DProbeFaceOffset&>(d);
            ClickFace(dialog, QStringLiteral("Offset Frame 2"));
            // Row 1 is face 2 and column 1 its offset name, read after the face's dialog has
            // closed.
            shown = dialog.Grid().GetItemText(1, 1);
            d.ClickButton(IDOK);
        });
        // Opened from the maker's grid, the edited copy goes back on OK.
        using Dlg = DReflectorsAndTargets_TwoRefGrids;
        Dlg reflectors(&Box());
        DialogScript select(Dlg::IDD, [&](Dialog& d) {
            auto& dialog = static_cast<Dlg&>(d);
            CGridCtrl& grid = dialog.MfcrGrid();
            for (int row = 1; row < grid.GetRowCount(); ++row)
                if (grid.GetItemText(row, 1) == kProbe)
                    grid.PubSendMessageToParent(row, 1, GVN_SELCHANGED);
            Reflector edited;
            // The edit is looked for in the dialog's working library while the dialog is still
            // open, since the Cancel that follows drops that library.
            ASSERT_TRUE(dialog.WorkingLibrary()->GetReflector(kProbe, edited));
            FaceOffset face;
            ASSERT_TRUE(edited.faceOffsets->GetUsingID(2, face));
            EXPECT_FALSE(face.isDefined);
            EXPECT_EQ(face.name, QStringLiteral("Not Set"));
            d.ClickButton(IDCANCEL);
        });
        reflectors.DoModal();
        // The time source is set on the class and would outlast this test, so the fixed time is
        // taken back as soon as the dialogs are done.
        Clock::SetLocalTimeSource({});
        EXPECT_EQ(faces.Runs(), 1);
        EXPECT_EQ(clear.Runs(), 1);
        EXPECT_EQ(shown, QStringLiteral("Not Set"));
        // The report reaches the emulator through the event loop, so the test pumps events until
        // the count has grown.
        ASSERT_TRUE(PumpUntil(
            [&] { return host->Sent(QStringLiteral("VXIPInstReportItem")).size() > reports; }));
        const QJsonObject report = host->Sent(QStringLiteral("VXIPInstReportItem")).last();
        EXPECT_TRUE(report.value(QStringLiteral("title"))
                        .toString()
                        .startsWith(kProbe + QStringLiteral(" Offset Frame Defined")));
        // The day is padded to two places, hence the two blanks before the 1 in the expected text.
        EXPECT_EQ(LastReport(), (QStringList{QStringLiteral("Cleared (Fri May  1 10:00:00 2026)"),
                                             QStringLiteral("Offset Name: Not Set")}));
    });
}

// The frames are put straight into the dialog's members, so neither a measurement nor a host
// request is involved. A frame left alone stays the identity, which stands for one not yet given.
// OK closes the dialog in all three cases but writes the offset just in the first.
TEST_F(FaceOffsetTest, OkSetsTheOffsetOnlyWithBothFrames) {
    const Transform reference(10.0, 20.0, 30.0, 1.0, 2.0, 3.0);
    const Transform hostFrame(0.0, 0.0, 90.0, 4.0, 5.0, 6.0);
    const struct {
        const char* what;
        bool reference;
        bool host;
        bool set;
    } cases[] = {
        {"both", true, true, true},
        {"no reference", false, true, false},
        {"no host frame", true, false, false},
    };
    RunProgram({}, [&](CVantorelDlg&) {
        for (const auto& c : cases) {
            SCOPED_TRACE(c.what);
            FaceOffset offset;
            offset.id = 2;
            DSetProbeFaceOffsetFrame dialog(offset);
            if (c.reference)
                dialog.referenceFrame = reference;
            if (c.host)
                dialog.hostFrame.transform = hostFrame;
            // The name is given in every case, so the refused ones also show that a name alone
            // defines nothing.
            dialog.hostFrame.name = QStringLiteral("Host F");
            DialogScript ok(DSetProbeFaceOffsetFrame::IDD, [](Dialog& d) { d.ClickButton(IDOK); });
            EXPECT_EQ(dialog.DoModal(), IDOK);
            EXPECT_EQ(offset.isDefined, c.set);
            if (!c.set) {
                EXPECT_TRUE(offset.transform.IsIdentity());
                EXPECT_EQ(offset.name, QStringLiteral("Not Set"));
                continue;
            }
            EXPECT_EQ(offset.name, QStringLiteral("Host F"));
            // reference x offset = host frame.
            EXPECT_TRUE((reference * offset.transform).IsEqual(hostFrame, 1e-9));
            // The operator ! gives the inverse: from reference x offset = host frame follows
            // offset = inverse of reference x host frame. The order of the factors matters, as
            // transforms do not commute.
            EXPECT_TRUE(offset.transform.IsEqual((!reference) * hostFrame, 1e-12));
        }
    });
}

// The host sends its frame in inches and the dialog keeps metres. After the first frame is taken,
// a second request is stopped from the progress window, and the first name and position must still
// be there.
TEST_F(FaceOffsetTest, TheHostFrameIsScaledOnceAndKeptWhenASecondSelectionIsAborted) {
    RunProgram({}, [&](CVantorelDlg&) {
        VirtualClock clock(50);
        // The host is heard from on every tick of the virtual time, so it does not fall silent
        // while the dialog waits for an answer.
        clock.onTick = [this](quint32) { host->sim->SendHeartbeat(); };
        // The matrix is written row by row, so the translation is the fourth number of each of the
        // first three rows: 10, 20 and 30.
        Answer(QStringLiteral("VXIPRequestObject"),
               QStringLiteral("VXIPGeomFrame name=\"Host F\" "
                              "transform=[1,0,0,10,0,1,0,20,0,0,1,30,0,0,0,1]"));
        FaceOffset offset;
        offset.id = 2;
        DSetProbeFaceOffsetFrame dialog(offset);
        DialogScript select(DSetProbeFaceOffsetFrame::IDD, [&](Dialog& d) {
            d.ClickButton(DSetProbeFaceOffsetFrame::IDC_SELECT_FRAME);
            EXPECT_EQ(d.GetDlgItemText(DSetProbeFaceOffsetFrame::IDC_FRAME_NAME),
                      QStringLiteral("Host F"));
            const Vector chosen = dialog.hostFrame.transform.GetTranslation();
            // 10 inches x 0.0254 is 0.254 m; scaling a second time would give about 0.00645.
            EXPECT_NEAR(chosen.x, 0.254, 1e-12);
            EXPECT_NEAR(chosen.y, 0.508, 1e-12);
            EXPECT_NEAR(chosen.z, 0.762, 1e-12);
            // The new answer differs in both name and position, so a frame taken in spite of the
            // stop would show in either check.
            Answer(QStringLiteral("VXIPRequestObject"),
                   QStringLiteral("VXIPGeomFrame name=\"Other\" "
                                  "transform=[1,0,0,1,0,1,0,1,0,0,1,1,0,0,0,1]"));
            // Registered after the first selection, so that one ran undisturbed and just the
            // second is stopped.
            DialogScript stop(UlvoProgress::IDD,
                              [](Dialog& window) { window.ClickButton(UlvoProgress::IDC_STOP); });
            d.ClickButton(DSetProbeFaceOffsetFrame::IDC_SELECT_FRAME);
            EXPECT_EQ(stop.Runs(), 1);
            EXPECT_EQ(dialog.hostFrame.name, QStringLiteral("Host F"));
            EXPECT_NEAR(dialog.hostFrame.transform.GetTranslation().x, 0.254, 1e-12);
            d.ClickButton(IDCANCEL);
        });
        EXPECT_EQ(dialog.DoModal(), IDCANCEL);
        EXPECT_FALSE(offset.isDefined);
    });
}

// An offset in force on the face would be part of the measured frame, so it has to be out of the
// way while measuring and back afterwards. The test sees the end of this: a reference that is no
// longer the identity, and "Old" defined again in the tracker's library.
TEST_F(FaceOffsetTest, TheReferenceIsMeasuredWithoutTheFacesOffsetWhichComesBack) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseProbe();
        Lock(2);
        GiveFace2AnOffset();
        // The dialog edits this separate offset, so "Old" in the library can come back through the
        // measurement alone and not through the dialog's result.
        FaceOffset offset;
        offset.id = 2;
        DSetProbeFaceOffsetFrame dialog(offset);
        DialogScript measure(DSetProbeFaceOffsetFrame::IDD, [&](Dialog& d) {
            d.ClickButton(DSetProbeFaceOffsetFrame::IDC_MEASURE_REFERENCE);
            d.ClickButton(IDCANCEL);
        });
        dialog.DoModal();
        EXPECT_FALSE(dialog.referenceFrame.IsIdentity());
        FaceOffset back;
        ASSERT_TRUE(ProbeCopy().faceOffsets->GetUsingID(2, back));
        EXPECT_EQ(back.name, QStringLiteral("Old"));
        EXPECT_TRUE(back.isDefined);
    });
}

// Clearing resets the offsets but keeps the faces: the grid still has three rows, the heading and
// faces 2 and 12. After OK the reset is found in the copy that was handed in.
TEST_F(FaceOffsetTest, ClearAllLeavesEveryFaceNotSet) {
    RunProgram({}, [&](CVantorelDlg&) {
        UseProbe();
        GiveFace2AnOffset();
        Reflector copy = ProbeCopy();
        DProbeFaceOffset dialog(copy);
        DialogScript clear(DProbeFaceOffset::IDD, [](Dialog& d) {
            CGridCtrl& grid = static_cast<DProbeFaceOffset&>(d).Grid();
            EXPECT_EQ(grid.GetItemText(1, 1), QStringLiteral("Old"));
            d.ClickButton(DProbeFaceOffset::IDC_CLEAR_ALL);
            ASSERT_EQ(grid.GetRowCount(), 3);
            for (int row = 1; row < grid.GetRowCount(); ++row)
                EXPECT_EQ(grid.GetItemText(row, 1), QStringLiteral("Not Set")) << row;
            d.ClickButton(IDOK);
        });
        EXPECT_EQ(dialog.DoModal(), IDOK);
        // Here the faces are read by position, 0 and 1, not by their ids 2 and 12.
        for (int i = 0; i < copy.faceOffsets->GetCount(); ++i) {
            FaceOffset face;
            ASSERT_TRUE(copy.faceOffsets->Get(i, face));
            EXPECT_FALSE(face.isDefined) << i;
            EXPECT_EQ(face.name, QStringLiteral("Not Set")) << i;
        }
    });
}
