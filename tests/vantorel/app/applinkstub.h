#pragma once
// An application link with a tracker service and the audible feedback and
// nothing else, installed as the process-wide link while alive.
#include "vantorel/app/vantorelapplink.h"

class AppLinkStub : public VantorelAppLink {
public:
    AppLinkStub() { VantorelApp::SetLink(this); }
    ~AppLinkStub() { VantorelApp::SetLink(nullptr); }
    AppLinkStub(const AppLinkStub&) = delete;
    AppLinkStub& operator=(const AppLinkStub&) = delete;

    TkrUserBox* GetTrackerService() override { return box; }
    MeasProfileWrapper* GetProfileStore() override { return nullptr; }
    VantorelDlgLink* GetMainDialog() override { return nullptr; }
    VXTrackerLink* GetInstrument() override { return nullptr; }
    void UpdateHomeButton(const QString&) override {}
    void UpdateMeasureButton() override {}
    void EnsureActiveTarget() override {}
    WeaselWrapper* GetAudibleFeedback() override { return feedback; }

    TkrUserBox* box = nullptr;
    WeaselWrapper* feedback = nullptr;
};
