/*
 * Joins recording sinks to a source's connection points, raises events there and checks who
 * receives what, and when. Raising only queues an event; Deliver then drains Qt's posted events,
 * so a case can look at the state before delivery or change it. Each case builds its own source
 * and sinks, and shares with the others just the application's event queue and the log. The cases
 * cover cookies, ownership of the sink, order, refusals and a sink that throws.
 */
#include "vendor/lmf/connectionpoints.h"

#include "framework/log.h"
#include "support/lmf/recordingsink.h"

#include <QCoreApplication>
#include <gtest/gtest.h>

using namespace lmf;
using lmf::test::RecordingSink;

namespace {

const IID kEvents{"{11111111-2222-3333-4444-555555555555}"};
// Offered by the source but answered by few of the sinks, which gives the refusal case a point
// that exists and a sink that does not fit it.
const IID kOtherEvents{"{66666666-7777-8888-9999-000000000000}"};

class Source : public ConnectionPointContainer {
public:
    // Both points are offered on construction, so a source can be advised as soon as it is made.
    Source() {
        OfferEvents(kEvents);
        OfferEvents(kOtherEvents);
    }
    void Raise(int dispid, EventArgs args = {}) { Fire(kEvents, dispid, std::move(args)); }
    bool refuse = false;

protected:
    // Read anew at each advise, so a case can switch refusal on part way. The interface is
    // ignored: both points refuse together.
    bool AcceptAdvise(const IID&) override { return !refuse; }
};

class ThrowingSink : public RecordingSink {
public:
    ThrowingSink() : RecordingSink({kEvents}) {}
    void Invoke(const IID& iid, int dispid, const EventArgs& args) override {
        // Recorded before the throw, so that the case can tell a sink that was reached and failed
        // from one that was passed over.
        RecordingSink::Invoke(iid, dispid, args);
        throw LmfComError(E_FAIL, QStringLiteral("sink"), QStringLiteral("thrown"));
    }
};

void Deliver() {
    // Called without arguments, this delivers everything posted so far at once, with no event loop
    // running.
    QCoreApplication::sendPostedEvents();
}

// The cast shares ownership with the case's own pointer, so the temporary passed to each call
// neither copies the source nor ends it.
LmfPtr<LmfUnknown> AsUnknown(const std::shared_ptr<Source>& source) {
    return LmfPtr<LmfUnknown>(std::static_pointer_cast<LmfUnknown>(source));
}

// Each case joins sinks, raises events and checks what each sink received.
struct AdviseCase {
    const char* name;
    std::function<void()> run;
};

} // namespace

TEST(ConnectionPointsTest, Cases) {
    const AdviseCase cases[] = {
        {"cookies are distinct and never reused on their source",
         [] {
             auto source = std::make_shared<Source>();
             auto sink = std::make_shared<RecordingSink>(QList<IID>{kEvents, kOtherEvents});
             quint32 a = 0, b = 0, c = 0;
             ASSERT_TRUE(AfxConnectionAdvise(AsUnknown(source), kEvents, sink, true, a));
             ASSERT_TRUE(AfxConnectionAdvise(AsUnknown(source), kOtherEvents, sink, true, b));
             // The two cookies come from different points of one source, so they must be distinct
             // across the whole source and not just within a point.
             EXPECT_NE(a, b);
             ASSERT_TRUE(AfxConnectionUnadvise(AsUnknown(source), kEvents, sink, true, a));
             ASSERT_TRUE(AfxConnectionAdvise(AsUnknown(source), kEvents, sink, true, c));
             // The first cookie has been given back by now. Handing it out again would let a
             // holder of the old number end the new connection.
             EXPECT_NE(c, a);
             EXPECT_NE(c, b);
         }},
        {"an unheld sink is kept weakly and skipped once gone",
         [] {
             auto source = std::make_shared<Source>();
             auto weak = std::make_shared<RecordingSink>(QList<IID>{kEvents});
             std::weak_ptr<RecordingSink> watch = weak;
             auto held = std::make_shared<RecordingSink>(QList<IID>{kEvents});
             std::weak_ptr<RecordingSink> heldWatch = held;
             quint32 cookie = 0;
             // The fourth argument decides ownership: false leaves the sink's lifetime to the
             // caller, true makes the connection keep it alive.
             ASSERT_TRUE(AfxConnectionAdvise(AsUnknown(source), kEvents, weak, false, cookie));
             ASSERT_TRUE(AfxConnectionAdvise(AsUnknown(source), kEvents, held, true, cookie));
             weak.reset();
             // With the case's own pointers dropped, whatever is still alive is alive because the
             // connection holds it.
             held.reset();
             EXPECT_TRUE(watch.expired());
             // Asserted because the pointer locked below is used without a further check.
             ASSERT_FALSE(heldWatch.expired());
             // The expired sink was advised first, so delivery has to step over its entry to reach
             // the held one.
             source->Raise(1);
             Deliver();
             EXPECT_EQ(heldWatch.lock()->events.size(), 1);
         }},
        {"events reach sinks in advise order, in raising order",
         [] {
             auto source = std::make_shared<Source>();
             QStringList order;
             auto first = std::make_shared<RecordingSink>(QList<IID>{kEvents});
             auto second = std::make_shared<RecordingSink>(QList<IID>{kEvents});
             first->onEvent = [&](const auto& e) { order << QStringLiteral("1:%1").arg(e.dispid); };
             second->onEvent = [&](const auto& e) {
                 order << QStringLiteral("2:%1").arg(e.dispid);
             };
             quint32 cookie = 0;
             AfxConnectionAdvise(AsUnknown(source), kEvents, first, true, cookie);
             AfxConnectionAdvise(AsUnknown(source), kEvents, second, true, cookie);
             source->Raise(1);
             source->Raise(2);
             Deliver();
             // Event 1 goes to both sinks before event 2 goes to either. Finishing one sink first
             // would give 1:1, 1:2, 2:1, 2:2 instead.
             EXPECT_EQ(order, QStringList({"1:1", "2:1", "1:2", "2:2"}));
         }},
        {"a sink unadvised before delivery receives nothing",
         [] {
             auto source = std::make_shared<Source>();
             auto sink = std::make_shared<RecordingSink>(QList<IID>{kEvents});
             quint32 cookie = 0;
             ASSERT_TRUE(AfxConnectionAdvise(AsUnknown(source), kEvents, sink, true, cookie));
             source->Raise(1);
             // The event is already queued when the sink leaves, so the connection must still be
             // in place at delivery and not just at raising.
             ASSERT_TRUE(AfxConnectionUnadvise(AsUnknown(source), kEvents, sink, true, cookie));
             Deliver();
             EXPECT_TRUE(sink->events.isEmpty());
         }},
        {"refusals: no such point, a sink not answering, unknown cookie, scripted",
         [] {
             auto source = std::make_shared<Source>();
             auto sink = std::make_shared<RecordingSink>(QList<IID>{kEvents});
             quint32 cookie = 0;
             const IID missing{"{12345678-0000-0000-0000-000000000000}"};
             EXPECT_FALSE(AfxConnectionAdvise(AsUnknown(source), missing, sink, true, cookie));
             // The source does offer this point; the refusal comes from the sink, which was built
             // to answer kEvents alone.
             EXPECT_FALSE(AfxConnectionAdvise(AsUnknown(source), kOtherEvents, sink, true, cookie));
             EXPECT_FALSE(AfxConnectionAdvise(nullptr, kEvents, sink, true, cookie));
             // No advise has succeeded in this case, so 77, like any other number, belongs to no
             // connection.
             EXPECT_FALSE(AfxConnectionUnadvise(AsUnknown(source), kEvents, sink, true, 77));
             source->refuse = true;
             EXPECT_FALSE(AfxConnectionAdvise(AsUnknown(source), kEvents, sink, true, cookie));
             // Counts after all the refusals, so that one which reported false but still left the
             // sink joined would show.
             EXPECT_EQ(source->ConnectionCount(kEvents), 0);
         }},
        {"an event arrives after the raising call, never inside it",
         [] {
             auto source = std::make_shared<Source>();
             auto sink = std::make_shared<RecordingSink>(QList<IID>{kEvents});
             quint32 cookie = 0;
             AfxConnectionAdvise(AsUnknown(source), kEvents, sink, true, cookie);
             source->Raise(3, {EventArg(short(7)), EventArg(QStringLiteral("text"))});
             // Checked before Deliver: a direct call from Raise would already have left an event
             // here.
             EXPECT_TRUE(sink->events.isEmpty());
             Deliver();
             ASSERT_EQ(sink->events.size(), 1);
             EXPECT_EQ(sink->events[0].Arg<short>(0), 7);
             EXPECT_EQ(sink->events[0].Arg<QString>(1), QStringLiteral("text"));
         }},
        {"an exception leaving a sink is logged and the next sink served",
         [] {
             auto source = std::make_shared<Source>();
             auto thrower = std::make_shared<ThrowingSink>();
             auto next = std::make_shared<RecordingSink>(QList<IID>{kEvents});
             quint32 cookie = 0;
             // The thrower must be joined first. Sinks are served in advise order, so the other
             // way round the next sink would have its event before anything was thrown.
             AfxConnectionAdvise(AsUnknown(source), kEvents, thrower, true, cookie);
             AfxConnectionAdvise(AsUnknown(source), kEvents, next, true, cookie);
             // Empties the log of earlier lines, so that the text found below comes from this
             // delivery.
             AppLog::TakeRecentLines();
             source->Raise(1);
             Deliver();
             EXPECT_EQ(thrower->events.size(), 1);
             EXPECT_EQ(next->events.size(), 1);
             EXPECT_TRUE(AppLog::TakeRecentLines().join('\n').contains("thrown"));
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // A failed ASSERT returns from the case's own lambda, so the remaining cases still run.
        c.run();
    }
}
