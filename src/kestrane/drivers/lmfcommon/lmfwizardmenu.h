#pragma once
// The LMF families' check and compensation menus: one table of buttons per
// menu, each naming the wizard it starts, all of them run through the
// driver's one guarded wizard runner.
#include "kestrane/drivers/lmfcommon/lmftrackerpilot.h"
#include "kestrane/trackerdialogs/tkropchecksmenu.h"

#include <span>

struct LmfWizardButton {
    TkrOpChecksMenu::Button button;
    const LmfWizard* wizard = nullptr; // null: the button starts nothing
    bool hidden = false;               // hidden and disabled by the menu's template
};

class LmfWizardMenu : public TkrOpChecksMenu {
protected:
    using TkrOpChecksMenu::TkrOpChecksMenu;

    // Each button runs its wizard with quiet false, so that the runner shows
    // the result.
    template <class Driver>
    void AddWizardButtons(Driver* driver, std::span<const LmfWizardButton> buttons) {
        for (const LmfWizardButton& row : buttons) {
            if (driver && row.wizard)
                AddWizardButton(row.button, [driver, wizard = row.wizard] {
                    driver->RunWizard(*wizard, false);
                });
            else
                AddWizardButton(row.button);
            if (row.hidden) {
                ShowItem(row.button.id, false);
                EnableItem(row.button.id, false);
            }
        }
    }
};
