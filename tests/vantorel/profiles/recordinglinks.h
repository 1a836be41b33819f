/*
 * Stands in for the application around the store and the tracker service, so that tests can see
 * which calls reach the user interface. Constructing the application object installs it as the
 * process-wide link, and code under test then gets the box, store, dialog and instrument through
 * it. A fixture sets those pointers and keeps the objects alive. Calls that would change the
 * display are written as text into a list in the order they arrive, with their arguments, and the
 * name getters answer from plain fields.
 */
#pragma once
// Recording stand-ins for the application, the main dialog and the
// instrument, installed as the process-wide application link while alive.
#include "kestrane/core/tkruserbox.h"
#include "support/vantorel/recordingtracker.h"
#include "vantorel/app/vantorelapplink.h"

#include <QList>
#include <QStringList>

class RecordingDlg : public VantorelDlgLink {
public:
    void FillProfileCombo() override { calls.append(QStringLiteral("FillProfileCombo")); }
    void SelectProfileInCombo(int* index) override {
        calls.append(QStringLiteral("SelectProfileInCombo %1").arg(*index));
    }
    // Reports success without touching image or profile, so code that calls it carries on as if
    // the dialog had accepted the image.
    bool SetProfileImageIndex(int& image, int& profile) override {
        calls.append(QStringLiteral("SetProfileImageIndex %1 %2").arg(image).arg(profile));
        return true;
    }
    void ShowProfileQuickSelectState(int index) override {
        calls.append(QStringLiteral("ShowProfileQuickSelectState %1").arg(index));
    }
    void ShowTargetQuickSelectState(int index) override {
        calls.append(QStringLiteral("ShowTargetQuickSelectState %1").arg(index));
    }
    QString GetTargetName() override { return targetName; }
    QString GetCollectionName() override { return collectionName; }
    QString GetGroupName() override { return groupName; }
    void IncrementGroupName(int step) override {
        // A step of 1 is logged without its number, so a test looking for that call must use the
        // bare name. A step of 3 reads "IncrementGroupName 3".
        calls.append(step == 1 ? QStringLiteral("IncrementGroupName")
                               : QStringLiteral("IncrementGroupName %1").arg(step));
        // The name itself moves on too, so the next GetGroupName returns the new one, as a caller
        // that reads it back expects.
        StringHelper::IncrementName(groupName, step);
    }
    void IncrementTargetName(int step) override {
        calls.append(QStringLiteral("IncrementTargetName %1").arg(step));
        StringHelper::IncrementName(targetName, step);
    }
    void ShowRemoteName(const QString& name) override {
        calls.append(QStringLiteral("ShowRemoteName ") + name);
    }
    void ShowPowerLockState(bool on) override {
        // QString::arg turns the flag into a number, so the text ends in 1 or 0 and not in true or
        // false.
        calls.append(QStringLiteral("ShowPowerLockState %1").arg(on));
    }
    void ShowLevelCompState(bool on, bool enabled) override {
        calls.append(QStringLiteral("ShowLevelCompState %1 %2").arg(on).arg(enabled));
    }
    void OnProcessStarted() override { calls.append(QStringLiteral("OnProcessStarted")); }
    void OnProcessStopped() override { calls.append(QStringLiteral("OnProcessStopped")); }
    QStringList calls;
    QString targetName;
    QString collectionName = QStringLiteral("Part B");
    QString groupName = QStringLiteral("G7");
};

// The instrument of these tests records its reports, attribute sends and
// answers the interaction mode.
using RecordingInstrument = RecordingTracker;

// Holds plain pointers and deletes none of them; one left null is handed out as null.
class RecordingApp : public VantorelAppLink {
public:
    RecordingApp() { VantorelApp::SetLink(this); }
    // Clears the link whichever object set it last, so two of these should not be alive together.
    ~RecordingApp() { VantorelApp::SetLink(nullptr); }
    // A copy's destructor would clear the link while the first object is still in use.
    RecordingApp(const RecordingApp&) = delete;
    RecordingApp& operator=(const RecordingApp&) = delete;

    TkrUserBox* GetTrackerService() override { return box; }
    MeasProfileWrapper* GetProfileStore() override { return store; }
    VantorelDlgLink* GetMainDialog() override { return dialog; }
    VXTrackerLink* GetInstrument() override { return instrument; }
    GFitProfileWrapper* GetFitProfileStore() override { return fitProfiles; }
    void UpdateHomeButton(const QString& name) override {
        calls.append(QStringLiteral("UpdateHomeButton ") + name);
    }
    void UpdateMeasureButton() override { calls.append(QStringLiteral("UpdateMeasureButton")); }
    void EnsureActiveTarget() override { calls.append(QStringLiteral("EnsureActiveTarget")); }
    bool IsRunWithoutHardware() override { return runWithoutHardware; }
    Programmable4ButtonRemote* GetRemote(int kind) override {
        // Kinds 0 to 2 have a slot; any other, such as -1 or 3, gives null and not a read outside
        // the array.
        return kind >= 0 && kind < 3 ? remotes[kind] : nullptr;
    }
    WeaselWrapper* GetAudibleFeedback() override { return audibleFeedback; }
    ProgrammableKeys* GetFunctionKeys() override { return functionKeys; }
    // The service's own closure check, without a result processor.
    bool ClosureOpCheck() override {
        calls.append(QStringLiteral("ClosureOpCheck"));
        // Without a box the answer is false, but the call is logged either way.
        return box && box->ClosureOpCheck(nullptr);
    }

    TkrUserBox* box = nullptr;
    MeasProfileWrapper* store = nullptr;
    VantorelDlgLink* dialog = nullptr;
    VXTrackerLink* instrument = nullptr;
    GFitProfileWrapper* fitProfiles = nullptr;
    bool runWithoutHardware = false;
    Programmable4ButtonRemote* remotes[3] = {nullptr, nullptr, nullptr};
    WeaselWrapper* audibleFeedback = nullptr;
    ProgrammableKeys* functionKeys = nullptr;
    QStringList calls;
};
