#pragma once
// An event sink that answers the interfaces it is given and records every
// event it receives, in order.
#include "vendor/lmf/connectionpoints.h"

#include <QList>
#include <functional>

namespace lmf::test {

struct ReceivedEvent {
    IID iid;
    int dispid;
    EventArgs args;

    template <class T> T Arg(int position) const { return std::get<T>(args.at(position)); }
};

class RecordingSink : public EventSink {
public:
    explicit RecordingSink(QList<IID> answers) : m_answers(std::move(answers)) {}

    bool AnswersInterface(const IID& iid) const override { return m_answers.contains(iid); }
    void Invoke(const IID& iid, int dispid, const EventArgs& args) override {
        events.append({iid, dispid, args});
        if (onEvent)
            onEvent(events.last());
    }

    // Events of one dispatch number of one interface.
    QList<ReceivedEvent> Of(const IID& iid, int dispid) const {
        QList<ReceivedEvent> found;
        for (const auto& event : events)
            if (event.iid == iid && event.dispid == dispid)
                found.append(event);
        return found;
    }

    QList<ReceivedEvent> events;
    std::function<void(const ReceivedEvent&)> onEvent;

private:
    QList<IID> m_answers;
};

} // namespace lmf::test
