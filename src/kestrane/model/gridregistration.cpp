// Dialogs create their grids through the factory the framework offers;
// Kestrane registers its CGridCtrl there when the library loads.
#include "framework/ui/dialog.h"
#include "kestrane/model/cgridctrl.h"

namespace {

const bool gridFactoryRegistered = [] {
    Dialog::SetGridFactory([](QWidget* parent) -> QWidget* { return new CGridCtrl(parent); });
    return true;
}();

} // namespace
