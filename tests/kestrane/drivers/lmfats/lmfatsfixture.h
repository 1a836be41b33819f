#pragma once
// The drivers on the base the ATS-L and ATS share, one row each: every test
// of the base runs for every row, reporting to a recording callback, with
// the row's simulated tracker attached on a virtual clock.
#include "framework/log.h"
#include "kestrane/drivers/ats/ruvavlmfatslowlevel.h"
#include "kestrane/drivers/atsl/ruvavlmfatsllowlevel.h"
#include "kestrane/drivers/lmfats/lmfatswindowsmessenger.h"
#include "support/kestrane/recordingcallback.h"
#include "support/lmf/simfixture.h"

#include <QCoreApplication>
#include <functional>
#include <memory>

struct LmfAtsDriverRow {
    const char* name;
    // The simulator the row's tracker is, and its model for trackers at an
    // address.
    const char* simulator;
    lmf::SimModel model;
    const char* messengerName;
    // Whether the Tracker Pilot checks are part of this build.
    bool trackerPilotChecks;
    std::function<std::unique_ptr<LmfAtsDriverBase>(TrackerLLCallBack*)> make;
};

inline const LmfAtsDriverRow kLmfAtsDriverRows[] = {
    {"ATSL", "ats800simulator", lmf::SimModel::AtsL, "LMFATSLWindowsMessengerWnd", true,
     [](TrackerLLCallBack* callback) -> std::unique_ptr<LmfAtsDriverBase> {
         return std::make_unique<RuvavLMFATSLLowLevel>(callback);
     }},
    {"ATS", "ats600simulator", lmf::SimModel::Ats600, "LMFATSWindowsMessengerWnd", false,
     [](TrackerLLCallBack* callback) -> std::unique_ptr<LmfAtsDriverBase> {
         return std::make_unique<RuvavLMFATSLowLevel>(callback);
     }},
};

class LmfAtsDriverTest : public lmf::test::LmfSimFixture,
                         public ::testing::WithParamInterface<LmfAtsDriverRow> {
public:
    void SetUp() override {
        LmfSimFixture::SetUp();
        LmfAtsDriverBase::s_bSwitchingLmfLas = false;
        driver = GetParam().make(&callback);
        AppLog::TakeRecentLines();
    }
    void TearDown() override {
        driver.reset();
        LmfAtsDriverBase::s_bSwitchingLmfLas = false;
        LmfSimFixture::TearDown();
    }

    // Hands the driver the row's simulated tracker, as its connect does.
    void Attach() {
        sim = lmf::SimTracker::Find(QString::fromLatin1(GetParam().simulator));
        driver->m_pLmfTracker = ConnectInDriverUnits(QString::fromLatin1(GetParam().simulator));
        sim->ClearLog();
    }
    // The host's report lines, one entry per call.
    QStringList ReportLines() const {
        QStringList lines;
        for (const auto& call : callback.CallsOf(QStringLiteral("OnReportDataAvailable")))
            lines.append(call.args.join(QString()));
        return lines;
    }
    QStringList ArgsOf(const char* name) const {
        QStringList args;
        for (const auto& call : callback.CallsOf(QString::fromLatin1(name)))
            args.append(call.args.first());
        return args;
    }

    RecordingCallBack callback;
    std::unique_ptr<LmfAtsDriverBase> driver;
    std::shared_ptr<lmf::SimTracker> sim;
};

inline std::string LmfAtsRowName(const ::testing::TestParamInfo<LmfAtsDriverRow>& info) {
    return info.param.name;
}
