#pragma once
// What every LMF family's event sinks share: the event interfaces a sink
// answers, its driver, detached when the driver goes (a detached sink drops
// every event), and the run of one event's handler, from which nothing
// leaves. A family says how a failure inside a handler ends.
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "vendor/lmf/connectionpoints.h"

#include <QList>
#include <QString>
#include <functional>

// A sink that can be cut from its driver.
class LmfDetachableSink : public lmf::EventSink {
public:
    virtual void Detach() = 0;
};

template <class Driver> class LmfDriverSink : public LmfDetachableSink {
public:
    LmfDriverSink(Driver* driver, QList<lmf::IID> interfaces, const char* name)
        : m_pDriver(driver), m_interfaces(std::move(interfaces)), m_name(name) {}

    bool AnswersInterface(const lmf::IID& iid) const override { return m_interfaces.contains(iid); }
    void Invoke(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) final {
        if (!m_pDriver)
            return;
        RunHandler(QStringLiteral("%1 event %2").arg(QString::fromLatin1(m_name)).arg(dispid),
                   [&] { Handle(iid, dispid, args); });
    }
    void Detach() override { m_pDriver = nullptr; }

protected:
    virtual void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) = 0;
    // A failure the handler lets go is logged where the handler ends.
    virtual void RunHandler(const QString& where, const std::function<void()>& handler) {
        AtHandlerBoundary(where, handler);
    }

    Driver* m_pDriver;

private:
    QList<lmf::IID> m_interfaces;
    const char* m_name;
};
