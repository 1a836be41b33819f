#pragma once
// The base of every LMF family's event sinks: a sink answers its event
// interfaces and hands each event to its handler, which works on the
// driver. Nothing a handler raises leaves the sink, and a detached sink
// drops every event, so that none reaches a driver that is gone.
#include "kestrane/drivers/lmfcommon/lmffailurereport.h"
#include "vendor/lmf/connectionpoints.h"

#include <QList>

template <class Driver> class LmfDriverSink : public lmf::EventSink {
public:
    LmfDriverSink(Driver* driver, QList<lmf::IID> interfaces, const char* name)
        : m_pDriver(driver), m_interfaces(std::move(interfaces)), m_name(name) {}

    bool AnswersInterface(const lmf::IID& iid) const override { return m_interfaces.contains(iid); }
    void Invoke(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) final {
        if (!m_pDriver)
            return;
        AtHandlerBoundary(
            QStringLiteral("%1 event %2").arg(QString::fromLatin1(m_name)).arg(dispid),
            [&] { Handle(iid, dispid, args); });
    }
    void Detach() { m_pDriver = nullptr; }

protected:
    virtual void Handle(const lmf::IID& iid, int dispid, const lmf::EventArgs& args) = 0;

    Driver* m_pDriver;

private:
    QList<lmf::IID> m_interfaces;
    const char* m_name;
};
