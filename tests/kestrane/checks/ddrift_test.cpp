#include "kestrane/checks/ddrift.h"

#include "framework/ui/dialogscript.h"
#include "kestrane/checks/drift.h"
#include "support/kestrane/checkdialogsupport.h"

#include <functional>

namespace {

using Dlg = DDrift;

class DDriftTest : public CheckDialogTest {
protected:
    bool Run(const std::function<void(Dlg&)>& script) {
        DialogScript hook(Dlg::IDD, [&](Dialog& shown) { script(static_cast<Dlg&>(shown)); });
        return box.DriftOpCheck(&processor);
    }
    // Adds a point through the add dialog with the name given.
    static void Add(Dlg& dlg, const QString& name) {
        DialogScript add(DDriftAddRef::IDD, [&](Dialog& shown) {
            shown.SetDlgItemText(DDriftAddRef::IDC_NAME, name);
            shown.ClickButton(IDOK);
        });
        dlg.ClickButton(Dlg::IDC_ADD);
    }
    static void Select(Dlg& dlg, int row) { dlg.GetList()->selectRow(row); }
};

TEST_F(DDriftTest, MeasuringRefusesWithoutPointsOrSelection) {
    const int buttons[] = {Dlg::IDC_MEASURE, Dlg::IDC_ADM_MEASURE, Dlg::IDC_POINT_AT};
    Run([&](Dlg& dlg) {
        for (int button : buttons) {
            dlg.ClickButton(button);
            EXPECT_EQ(BoxTexts().last(), "Must add some drift pts. first.");
        }
        Add(dlg, "P1");
        dlg.GetList()->clearSelection();
        for (int button : buttons) {
            dlg.ClickButton(button);
            EXPECT_EQ(BoxTexts().last(), "Must make valid selection first.");
        }
        dlg.ClickButton(IDOK);
    });
}

TEST_F(DDriftTest, AnUnmeasuredPointShowsItsNameOnlyAndIsNotCounted) {
    Units::distunit = 4;
    Run([&](Dlg& dlg) {
        Add(dlg, "P1");
        EXPECT_EQ(dlg.GetList()->GetItemText(0, 0), "P1");
        EXPECT_EQ(dlg.GetList()->GetItemText(0, 1), "");
        EXPECT_EQ(dlg.GetReport(),
                  (QStringList{"Drift Point Check   0 Stations", "Maximum Mag. = 0.000000 mm",
                               "Average Mag. = 0.000000 mm",
                               "         Name         Dx               Dy               Dz      "
                               "         Mag.             Ref Dist Set   Meas Dist Set",
                               "             P1 -- No recent valid Measurement."}));
        dlg.ClickButton(IDOK);
    });
    ASSERT_EQ(processor.reports.size(), 1);
}

TEST_F(DDriftTest, PointAtDrivesToTheSelectedPoint) {
    Run([&](Dlg& dlg) {
        Add(dlg, "P1");
        sim->commands.clear();
        Select(dlg, 0);
        dlg.ClickButton(Dlg::IDC_POINT_AT);
        EXPECT_EQ(sim->CommandNames(), QStringList{"PointAt"});
        dlg.ClickButton(IDOK);
    });
}

} // namespace
