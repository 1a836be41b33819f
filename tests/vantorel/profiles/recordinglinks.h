#pragma once
// Recording stand-ins for the application, the main dialog and the
// instrument, installed as the process-wide application link while alive.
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
    QStringList calls;
    QString targetName;
};

// The instrument of these tests records its reports, attribute sends and
// answers the interaction mode.
using RecordingInstrument = RecordingTracker;

class RecordingApp : public VantorelAppLink {
public:
    RecordingApp() { VantorelApp::SetLink(this); }
    ~RecordingApp() { VantorelApp::SetLink(nullptr); }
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

    TkrUserBox* box = nullptr;
    MeasProfileWrapper* store = nullptr;
    VantorelDlgLink* dialog = nullptr;
    VXTrackerLink* instrument = nullptr;
    GFitProfileWrapper* fitProfiles = nullptr;
    QStringList calls;
};
