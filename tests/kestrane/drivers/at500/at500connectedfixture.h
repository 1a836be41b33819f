#pragma once
// A plain AT500 driver holding the simulated AT500 on a virtual clock, its
// sinks advised, reporting to a recording callback whose host may run
// without hardware and may have a process running.
#include "framework/ui/messagebox.h"
#include "kestrane/core/reflectorwrapper.h"
#include "kestrane/drivers/at500/ruvavlmfat500lowlevel.h"
#include "support/kestrane/keepingcallback.h"
#include "support/lmf/simfixture.h"

#include <QCoreApplication>
#include <ostream>

// Texts in failure messages as text.
inline void PrintTo(const QString& text, std::ostream* out) {
    *out << '"' << text.toStdString() << '"';
}

using At500CallBack = LmfHostCallBack;

class At500ConnectedTest : public lmf::test::LmfSimFixture {
public:
    void SetUp() override {
        LmfSimFixture::SetUp();
        Connect();
    }
    void TearDown() override {
        driver.reset();
        LmfSimFixture::TearDown();
    }
    // A new driver on fresh trackers, for the next case of a table.
    void Fresh() {
        driver.reset();
        lmf::SimTracker::ResetAll();
        lmf::DeliverQueuedEvents();
        callback.calls.clear();
        callback.userInteractionMode = 0;
        callback.withoutHardware = false;
        callback.processRunning = false;
        Connect();
    }
    // Delivers the LMF events and the messages posted so far.
    static void Deliver() {
        lmf::DeliverQueuedEvents();
        QCoreApplication::sendPostedEvents();
    }
    // Each report to the host, its lines joined by "|".
    QStringList Reports() const { return ArgsOf("OnReportDataAvailable"); }
    QStringList ArgsOf(const QString& name) const {
        QStringList found;
        for (const auto& call : callback.CallsOf(name))
            found.append(call.args.join(QLatin1Char(',')));
        return found;
    }
    ReflectorWrapper& Library() { return *driver->reflectors; }
    QStringList LibraryNames() {
        QStringList names;
        for (int i = 0; i < Library().GetCount(); ++i)
            names.append(Library().GetAt(i)->name);
        return names;
    }
    // Adds a definition as the operator or an earlier reload left it.
    void AddDefinition(const QString& name, bool maker, bool withFaceOffsets = false,
                       bool is6D = false) {
        Reflector definition;
        definition.name = name;
        definition.isMfcr = maker;
        definition.is6D = is6D;
        if (withFaceOffsets) {
            FaceOffset offset;
            definition.faceOffsets->AddOffset(offset);
        }
        Library().AddReflector(definition);
    }

    At500CallBack callback;
    std::unique_ptr<RuvavLMFAT500LowLevel> driver;
    std::shared_ptr<lmf::SimTracker> sim;

private:
    void Connect() {
        sim = lmf::SimTracker::Find(QStringLiteral("at500simulator"));
        driver = std::make_unique<RuvavLMFAT500LowLevel>(&callback);
        driver->m_pTracker = ConnectInDriverUnits(QStringLiteral("at500simulator"));
        driver->AdviseLmfEventSinks(RuvavLMFBase::kModelAT500);
        Deliver();
        Library().Clear();
        callback.calls.clear();
        sim->ClearLog();
    }
};
