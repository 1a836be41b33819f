// The main dialog's picture buttons, clicked by control id and with the
// right mouse button while the program runs in-process against the host
// emulator: the names stepped, the host's last point deleted, the
// inspection navigation, and the quick-select buttons with their popup
// menus, chosen through the popup-menu hook.
#include "framework/ui/dialog.h"
#include "framework/ui/popupmenu.h"
#include "kestrane/core/tkruserbox.h"
#include "kestrane/core/trackertypes.h"
#include "kestrane/model/macquisition.h"
#include "kestrane/model/mprofile.h"
#include "kestrane/model/mtarget.h"
#include "simulatedprogramkit.h"
#include "ulvo/picturebutton.h"
#include "vantorel/app/cvantorelapp.h"
#include "vantorel/app/cvantoreldlg.h"
#include "vantorel/app/picturebuttons.h"
#include "vantorel/app/vxtracker.h"
#include "vantorel/profiles/measprofilewrapper.h"

#include <QUdpSocket>

#include <QTest>

using namespace apptest;

namespace {

class PictureButtonTest : public SimulatedProgramTest {
protected:
    static PictureButton* Button(CVantorelDlg& dialog, int id) {
        auto* button = dynamic_cast<PictureButton*>(dialog.GetDlgItem(id));
        EXPECT_NE(button, nullptr) << id;
        return button;
    }
    static void RightClick(QWidget* button) {
        QTest::mousePress(button, Qt::RightButton);
        QTest::mouseRelease(button, Qt::RightButton);
    }
};

TEST_F(PictureButtonTest, EachButtonIsItsClassAtItsControl) {
    RunProgram([&](CVantorelDlg& dialog) {
        const struct {
            int id;
            const CRuntimeClass* kind;
        } buttons[] = {
            {CVantorelDlg::IDC_DELETE_LAST, RUNTIME_CLASS(DeleteLastPtButton)},
            {CVantorelDlg::IDC_GROUP_STEP, RUNTIME_CLASS(GroupInc)},
            {CVantorelDlg::IDC_TARGET_STEP, RUNTIME_CLASS(TargInc)},
            {CVantorelDlg::IDC_INSPECT_PREVIOUS, RUNTIME_CLASS(InspectLastButton)},
            {CVantorelDlg::IDC_INSPECT_STOP, RUNTIME_CLASS(InspectStopButton)},
            {CVantorelDlg::IDC_INSPECT_NEXT, RUNTIME_CLASS(InspectNextButton)},
            {CVantorelDlg::IDC_POWER_SEARCH, RUNTIME_CLASS(PowerSearchButton)},
            {1031, RUNTIME_CLASS(MPQuickSelectPictureButton)},
            {1034, RUNTIME_CLASS(MPQuickSelectPictureButton)},
            {1035, RUNTIME_CLASS(TargetQuickSelectPictureButton)},
            {1037, RUNTIME_CLASS(TargetQuickSelectPictureButton)},
            {1039, RUNTIME_CLASS(TargetQuickSelectPictureButton)},
        };
        for (const auto& entry : buttons) {
            SCOPED_TRACE(entry.id);
            PictureButton* button = Button(dialog, entry.id);
            ASSERT_NE(button, nullptr);
            EXPECT_EQ(button->GetRuntimeClass(), entry.kind);
            // Registered for dynamic creation.
            std::unique_ptr<CObject> made(entry.kind->CreateObject());
            EXPECT_NE(made, nullptr);
        }
        for (int slot = 1; slot <= 4; ++slot) {
            auto* profile = dynamic_cast<MPQuickSelectPictureButton*>(
                dialog.GetDlgItem(CVantorelDlg::ProfileQuickSelectId(slot)));
            auto* target = dynamic_cast<TargetQuickSelectPictureButton*>(
                dialog.GetDlgItem(CVantorelDlg::TargetQuickSelectId(slot)));
            ASSERT_NE(profile, nullptr);
            ASSERT_NE(target, nullptr);
            EXPECT_EQ(profile->GetSlot(), slot);
            EXPECT_EQ(target->GetSlot(), slot);
        }
    });
}

TEST_F(PictureButtonTest, TheStepButtonsAdvanceOnTheLeftAndStepBackOnTheRight) {
    RunProgram([&](CVantorelDlg& dialog) {
        dialog.SetGroupName(QStringLiteral("G4"));
        dialog.SetTargetName(QStringLiteral("p9"));
        struct Case {
            int id;
            bool right;
            QString group;
            QString target;
        };
        const Case cases[] = {
            {CVantorelDlg::IDC_GROUP_STEP, false, "G5", "p9"},
            {CVantorelDlg::IDC_GROUP_STEP, true, "G4", "p9"},
            {CVantorelDlg::IDC_TARGET_STEP, false, "G4", "p10"},
            {CVantorelDlg::IDC_TARGET_STEP, true, "G4", "p9"},
            {CVantorelDlg::IDC_TARGET_STEP, true, "G4", "p8"},
        };
        for (const Case& c : cases) {
            SCOPED_TRACE(c.id);
            if (c.right)
                RightClick(Button(dialog, c.id));
            else
                EXPECT_TRUE(dialog.ClickButton(c.id));
            EXPECT_EQ(dialog.GetGroupName(), c.group);
            EXPECT_EQ(dialog.GetTargetName(), c.target);
        }
        // The host hears the names as they change.
        ASSERT_TRUE(PumpUntil([&] {
            const QList<QJsonObject> told = host.Sent(QStringLiteral("VXIPCGTargetNameChanged"));
            return !told.isEmpty() &&
                   told.last().value(QStringLiteral("target")).toString() == QStringLiteral("p8");
        }));
    });
}

TEST_F(PictureButtonTest, DeleteLastPointAsksTheOperatorThenTheHost) {
    QString error;
    ASSERT_TRUE(host.sim->SetAnswer(QStringLiteral("VXIPRemoveLastMeasurement"),
                                    QStringLiteral("VXIPRemoveLastMeasurement removed=true"),
                                    &error))
        << error.toStdString();
    RunProgram([&](CVantorelDlg& dialog) {
        dialog.SetTargetName(QStringLiteral("p5"));
        boxes.Plan(IDNO);
        EXPECT_TRUE(dialog.ClickButton(CVantorelDlg::IDC_DELETE_LAST));
        EXPECT_EQ(dialog.GetTargetName(), QStringLiteral("p5"));
        boxes.Plan(IDYES);
        EXPECT_TRUE(dialog.ClickButton(CVantorelDlg::IDC_DELETE_LAST));
        EXPECT_EQ(dialog.GetTargetName(), QStringLiteral("p4"));
        ASSERT_EQ(boxes.Boxes().size(), 2);
        EXPECT_EQ(boxes.Boxes()[0].text,
                  QStringLiteral("Delete Last Point from VX.\n\nAre you sure?"));
        EXPECT_EQ(host.Sent(QStringLiteral("VXIPRemoveLastMeasurement")).size(), 1);
        // A right click does nothing.
        RightClick(Button(dialog, CVantorelDlg::IDC_DELETE_LAST));
        EXPECT_EQ(boxes.Boxes().size(), 2);
    });
}

TEST_F(PictureButtonTest, TheInspectionButtonsNavigateTheHost) {
    RunProgram([&](CVantorelDlg& dialog) {
        const int ids[] = {CVantorelDlg::IDC_INSPECT_PREVIOUS, CVantorelDlg::IDC_INSPECT_STOP,
                           CVantorelDlg::IDC_INSPECT_NEXT};
        for (const int id : ids) {
            EXPECT_TRUE(dialog.ClickButton(id));
            RightClick(Button(dialog, id));
        }
        ASSERT_TRUE(PumpUntil(
            [&] { return host.Sent(QStringLiteral("VXIPInspectionNavigation")).size() >= 3; }));
        QList<int> codes;
        for (const QJsonObject& sent : host.Sent(QStringLiteral("VXIPInspectionNavigation")))
            codes << sent.value(QStringLiteral("code")).toInt();
        EXPECT_EQ(codes, (QList<int>{1, 0, 2}));
    });
}

TEST_F(PictureButtonTest, ProfileQuickSelectClickAndPopup) {
    RunProgram([&](CVantorelDlg& dialog) {
        MeasProfileWrapper& store = Store();
        ASSERT_GE(store.profiles.GetSize(), 3);
        for (int i = 0; i < store.profiles.GetSize(); ++i) {
            store.profiles.GetAt(i)->SetImageIndex(0);
            store.profiles.GetAt(i)->show = true;
        }
        store.profiles.GetAt(2)->show = false;
        const int first = store.currentProfileIndex == 0 ? 1 : 0;
        store.profiles.GetAt(first)->SetImageIndex(2);
        dialog.FillProfileCombo();

        // Left: the profile of the slot becomes current.
        const int id = CVantorelDlg::ProfileQuickSelectId(2);
        EXPECT_TRUE(dialog.ClickButton(id));
        EXPECT_EQ(store.currentProfileIndex, first);
        EXPECT_EQ(Tracker().GetProfileQuickSelect(), 2);

        // Right: the popup lists the visible profiles, the slot's ticked;
        // the choice becomes current and takes the slot.
        const int chosen = first == 0 ? 1 : 0;
        const QString chosenName = store.profiles.GetAt(chosen)->name;
        PopupMenuScript menus([&](const PopupMenuRecord& menu) {
            for (const PopupMenuItem& item : menu.items)
                if (item.text == chosenName)
                    return item.id;
            return 0;
        });
        PictureButton* button = Button(dialog, id);
        RightClick(button);
        ASSERT_EQ(menus.Menus().size(), 1);
        const PopupMenuRecord& menu = menus.Menus()[0];
        EXPECT_EQ(menu.title, QStringLiteral("Measure Profile Quick Select 2"));
        EXPECT_EQ(menu.position, button->mapToGlobal(QPoint(10, 10)));
        QStringList names;
        QStringList ticked;
        for (const PopupMenuItem& item : menu.items) {
            names << item.text;
            if (item.checked)
                ticked << item.text;
        }
        EXPECT_FALSE(names.contains(store.profiles.GetAt(2)->name));
        EXPECT_EQ(names.size(), store.profiles.GetSize() - 1);
        EXPECT_EQ(ticked, QStringList{store.profiles.GetAt(first)->name});
        EXPECT_EQ(store.currentProfileIndex, chosen);
        EXPECT_EQ(store.profiles.GetAt(chosen)->GetImageIndex(), 2);
        EXPECT_EQ(store.profiles.GetAt(first)->GetImageIndex(), 0);
        EXPECT_EQ(dialog.ComboGetLBText(CVantorelDlg::IDC_PROFILE_LIST,
                                        dialog.ComboGetCurSel(CVantorelDlg::IDC_PROFILE_LIST)),
                  chosenName);
        // The slot's button and pictures show the chosen profile.
        EXPECT_EQ(button->toolTip(), chosenName);
        const MProfile* shown = store.profiles.GetAt(chosen);
        EXPECT_EQ(dialog.GetControlIcon(CVantorelDlg::IDC_PROFILE_QS_ACQUISITION1 + 1),
                  shown->GetPartCount() == 3 ? shown->GetAc()->GetImageIndex() : -1);
    });
}

TEST_F(PictureButtonTest, TargetQuickSelectClickAndPopup) {
    RunProgram([&](CVantorelDlg& dialog) {
        MeasProfileWrapper& store = Store();
        ASSERT_GE(store.targets.GetSize(), 2);
        for (int i = 0; i < store.targets.GetSize(); ++i)
            store.targets.GetAt(i)->SetQSIndex(0);
        store.targets.GetAt(0)->SetQSIndex(3);
        MTarget probe;
        probe.name = QStringLiteral("Probe Target");
        probe.reflector->is6D = true;
        store.AddTarget(probe);

        const int id = CVantorelDlg::TargetQuickSelectId(3);
        EXPECT_TRUE(dialog.ClickButton(id));
        EXPECT_EQ(store.GetActiveTargetName(), store.targets.GetAt(0)->name);
        EXPECT_EQ(Tracker().GetTargetQuickSelect(), 3);
        EXPECT_TRUE(dialog.GetDlgItem(CVantorelDlg::IDC_MEASURE)->isEnabled());

        // The popup leaves the probe's target out on this tracker; the
        // choice becomes active and takes the slot.
        const QString second = store.targets.GetAt(1)->name;
        PopupMenuScript menus([&](const PopupMenuRecord& menu) {
            for (const PopupMenuItem& item : menu.items)
                if (item.text == second)
                    return item.id;
            return 0;
        });
        ASSERT_FALSE(TrackerTraits(VantorelApp::TrackerService()->GetTrackerType())
                         .probeTargetsInQuickSelects);
        RightClick(Button(dialog, id));
        ASSERT_EQ(menus.Menus().size(), 1);
        const PopupMenuRecord& menu = menus.Menus()[0];
        EXPECT_EQ(menu.title, QStringLiteral("QS 3"));
        QStringList names;
        for (const PopupMenuItem& item : menu.items) {
            names << item.text;
            EXPECT_EQ(item.checked, item.text == store.targets.GetAt(0)->name)
                << item.text.toStdString();
        }
        QStringList offered;
        for (int i = 0; i < store.targets.GetSize(); ++i)
            if (!store.targets.GetAt(i)->reflector->is6D)
                offered << store.targets.GetAt(i)->name;
        EXPECT_FALSE(names.contains(QStringLiteral("Probe Target")));
        EXPECT_EQ(names, offered);
        EXPECT_EQ(store.GetActiveTargetName(), second);
        EXPECT_EQ(store.targets.GetAt(1)->GetQSIndex(), 3);
        EXPECT_EQ(store.targets.GetAt(0)->GetQSIndex(), 0);
        // The slot's button and label show the chosen target.
        EXPECT_EQ(Button(dialog, id)->toolTip(), second);
        EXPECT_EQ(dialog.GetDlgItemText(CVantorelDlg::IDC_TARGET_QS_LABEL1 + 2),
                  store.targets.GetAt(1)->GetProbeDiameterText());
    });
}

TEST_F(PictureButtonTest, ATargetPopupWithoutTargetsShowsOnlyItsTitle) {
    RunProgram([&](CVantorelDlg& dialog) {
        MeasProfileWrapper& store = Store();
        const QString active = store.GetActiveTargetName();
        store.RemoveAllTargets();
        PopupMenuScript menus([](const PopupMenuRecord&) { return 1; });
        RightClick(Button(dialog, CVantorelDlg::TargetQuickSelectId(1)));
        ASSERT_EQ(menus.Menus().size(), 1);
        EXPECT_EQ(menus.Menus()[0].title, QStringLiteral("QS 1"));
        EXPECT_TRUE(menus.Menus()[0].items.isEmpty());
        EXPECT_EQ(menus.Menus()[0].chosen, 0);
        // Without targets a left click finds none to activate.
        EXPECT_TRUE(dialog.ClickButton(CVantorelDlg::TargetQuickSelectId(1)));
        EXPECT_EQ(store.targets.GetSize(), 0);
    });
}

} // namespace
