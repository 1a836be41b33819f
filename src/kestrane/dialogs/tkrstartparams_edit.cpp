// The kinds' dialogs: each fills its dialog, opens it and keeps the values on OK.
#include "kestrane/base/tkrstartparams.h"

#include "kestrane/dialogs/dsetipandportstartparameters.h"
#include "kestrane/dialogs/dsetipstartparameters.h"
#include "kestrane/dialogs/dsetnbstartparameters.h"
#include "kestrane/dialogs/dsetsnoripstartparameters.h"
#include "ulvo/dlgfontcode.h"

// The dialog works on copies of the values, so anything but IDOK returns false with the members
// untouched. OnEdited comes after the last copy back, so it finds the new values in place. The
// other kinds below keep the same order.
bool IPStartParams::EditWithDialog(QString) {
    DSetIPStartParameters dialog(DialogCaption(), false, true, false);
    dialog.address = address;
    dialog.connect = connectToTracker;
    dialog.initialize = initializeTracker;
    DlgFontCode::PreModalWithFont(&dialog);
    if (dialog.DoModal() != IDOK)
        return false;
    address = dialog.address;
    connectToTracker = dialog.connect;
    initializeTracker = dialog.initialize;
    OnEdited();
    return true;
}

// Also exchanges inclinationOn. offerIPDiscovery only shapes the dialog through its constructor
// and is not read back.
bool Ruvav4xxStartParams::EditWithDialog(QString) {
    DSetIPStartParameters dialog(DialogCaption(), true, true, offerIPDiscovery);
    dialog.address = address;
    dialog.connect = connectToTracker;
    dialog.initialize = initializeTracker;
    dialog.inclinationOn = inclinationOn;
    DlgFontCode::PreModalWithFont(&dialog);
    if (dialog.DoModal() != IDOK)
        return false;
    address = dialog.address;
    connectToTracker = dialog.connect;
    initializeTracker = dialog.initialize;
    inclinationOn = dialog.inclinationOn;
    OnEdited();
    return true;
}

// The one kind here that uses the filter, which it hands to the dialog. discoveredTrackers goes in
// as well but is not assigned back.
bool RuvavLMF1StartParams::EditWithDialog(QString filter) {
    DSetSNorIPStartParameters dialog(DialogCaption(), true);
    dialog.serialNumber = serialNumber;
    // The serial number is preselected only when there is one: an empty serialNumber gives 0 even
    // with useSerialNumber set.
    dialog.useSerialNumber = !serialNumber.isEmpty() && useSerialNumber ? 1 : 0;
    dialog.address = address;
    dialog.connect = connectToTracker;
    dialog.initialize = initializeTracker;
    dialog.discoveredTrackers = discoveredTrackers;
    dialog.filter = filter;
    DlgFontCode::PreModalWithFont(&dialog);
    if (dialog.DoModal() != IDOK)
        return false;
    // Any choice other than 1 empties the stored serial number, even if the dialog still holds a
    // text.
    serialNumber = dialog.useSerialNumber == 1 ? dialog.serialNumber : QString();
    // Has to follow the line above, as it tests the new serial number: choice 1 with an empty text
    // is stored as 0.
    useSerialNumber = serialNumber.isEmpty() ? 0 : dialog.useSerialNumber;
    address = dialog.address;
    connectToTracker = dialog.connect;
    initializeTracker = dialog.initialize;
    OnEdited();
    return true;
}

// Has no initialize switch to exchange. offerTCPIP goes in only, while the port comes back from
// selectedPort.
bool RuvavTotalStationStartParams::EditWithDialog(QString) {
    DSetIPAndPortStartParameters dialog(DialogCaption());
    dialog.address = address;
    dialog.connect = connectToTracker;
    dialog.selectedPort = port;
    dialog.offerTCPIP = offerTCPIP;
    DlgFontCode::PreModalWithFont(&dialog);
    if (dialog.DoModal() != IDOK)
        return false;
    address = dialog.address;
    connectToTracker = dialog.connect;
    port = dialog.selectedPort;
    OnEdited();
    return true;
}

// PCLana is copied back whether or not usePCLana is set, so its value survives switching the
// option off.
bool NBStartParams::EditWithDialog(QString) {
    DSetNBStartParameters dialog(DialogCaption());
    dialog.trackerLana = trackerLana;
    dialog.PCLana = PCLana;
    dialog.usePCLana = usePCLana;
    dialog.connect = connectToTracker;
    dialog.initialize = initializeTracker;
    DlgFontCode::PreModalWithFont(&dialog);
    if (dialog.DoModal() != IDOK)
        return false;
    trackerLana = dialog.trackerLana;
    usePCLana = dialog.usePCLana;
    PCLana = dialog.PCLana;
    connectToTracker = dialog.connect;
    initializeTracker = dialog.initialize;
    OnEdited();
    return true;
}
