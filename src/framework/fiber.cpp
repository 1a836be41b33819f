#include "framework/fiber.h"

#include "framework/log.h"
#include "framework/waits.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>
#include <QThread>
#include <algorithm>
#include <boost/context/detail/fcontext.hpp>
#include <exception>
#include <memory>
#include <sys/mman.h>
#include <unistd.h>
#include <utility>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#include <sanitizer/lsan_interface.h>
#define VEXLAR_FIBER_ASAN 1
#endif

namespace fcontext = boost::context::detail;

namespace {

// A handler runs dialogs, drivers and Qt's own code on its fiber. The address
// space is reserved at once; only the pages the fiber touches are ever used.
#if defined(VEXLAR_FIBER_ASAN)
constexpr std::size_t kStackBytes = std::size_t(32) << 20;
#else
constexpr std::size_t kStackBytes = std::size_t(8) << 20;
#endif

// EndAll's rounds: a fiber that opens one more dialog as it ends is ended
// again, a few times at most.
constexpr int kEndRounds = 16;

// Within one pass of the loop, works that another's going on may concern are
// resumed again, a few rounds at most; the next pass comes at once after.
constexpr int kRoundsPerPass = 8;

// Stacks of fibers that ended, kept for the next fibers (a resumed step of a
// process starts one each time): a kept stack needs no new mapping, and the
// pages its last work touched are there already.
constexpr std::size_t kKeptStacks = 4;

struct KeptStack {
    void* mapping;
    std::size_t mapped;
};

std::vector<KeptStack>& KeptStacks() {
    static std::vector<KeptStack> kept;
    return kept;
}

std::vector<std::unique_ptr<Fiber>>& Fibers() {
    static std::vector<std::unique_ptr<Fiber>> fibers;
    return fibers;
}

Fiber* g_current = nullptr;
std::uint64_t g_nextId = 1;
// The event loop's wakes, the events it handled (its own for the fibers not
// counted) and how often suspended work went on, so far.
std::uint64_t g_pass = 0;
std::uint64_t g_events = 0;
std::uint64_t g_progress = 0;
std::uint64_t g_switches = 0;
// The fiber whose run the loop's pass resuming it has marked.
std::uint64_t g_markedByPass = 0;

// The keeper's own events, each naming a fiber.
const QEvent::Type kResume = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kRunBegins = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kRunEnds = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kRunChanges = static_cast<QEvent::Type>(QEvent::registerEventType());
const QEvent::Type kDeleteHeld = static_cast<QEvent::Type>(QEvent::registerEventType());

class FiberEvent : public QEvent {
public:
    FiberEvent(QEvent::Type type, std::uint64_t fiber) : QEvent(type), id(fiber) {}
    std::uint64_t id;
    QList<QPointer<QObject>> held;
};

} // namespace

// Resumes fibers as the loop delivers an event, so that their work runs as a
// handler does, and keeps what their work gave deleteLater: posted events
// are delivered in the order they were posted, so a deferred delete that
// comes between the marks of a fiber's run was asked for by that run. It is
// kept while the fiber waits apart and deleted once the work has ended; in
// place it would have waited for the wait to return, and for the handler.
// A pass of the loop that resumes suspended work marks its runs together:
// one mark before the first, one where the work running changes, and one
// after the last, whose post also wakes the loop for its next pass. A switch
// into a fiber so posts nothing of its own: the pass's marks are its wake.
class Fiber::Keeper : public QObject {
public:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == this)
            return OwnEvent(event);
        if (event->type() == QEvent::DeferredDelete && !m_runs.isEmpty()) {
            Fiber* fiber = Find(m_runs.last());
            if (fiber && fiber->m_suspended && !fiber->m_ending) {
                fiber->m_heldDeletes.append(watched);
                return true;
            }
        }
        ++g_events;
        return false;
    }

    static Keeper* Instance() {
        static QPointer<Keeper> keeper;
        if (!keeper && QCoreApplication::instance()) {
            keeper = new Keeper;
            keeper->moveToThread(QCoreApplication::instance()->thread());
            QCoreApplication::instance()->installEventFilter(keeper);
        }
        return keeper;
    }

    // Posts a mark; false when there is no loop to post it to.
    static bool Mark(QEvent::Type type, std::uint64_t id) {
        Keeper* keeper = Instance();
        if (!keeper)
            return false;
        QCoreApplication::postEvent(keeper, new FiberEvent(type, id));
        return true;
    }

private:
    bool OwnEvent(QEvent* event) {
        const QEvent::Type type = event->type();
        if (type != kResume && type != kRunBegins && type != kRunEnds && type != kRunChanges &&
            type != kDeleteHeld)
            return false;
        auto* own = static_cast<FiberEvent*>(event);
        if (type == kResume) {
            if (Fiber* fiber = Find(own->id))
                fiber->SwitchIn();
        } else if (type == kRunBegins) {
            m_runs.append(own->id);
        } else if (type == kRunEnds) {
            m_runs.removeOne(own->id);
        } else if (type == kRunChanges) {
            // The pass's next work runs where the one before it did: the
            // marks of whatever ran inside that one have come in pairs.
            if (!m_runs.isEmpty())
                m_runs.last() = own->id;
        } else {
            // Delivered by the loop as a deferred delete would be.
            for (const QPointer<QObject>& object : own->held)
                delete object.data();
        }
        return true;
    }

    // The fibers whose runs' marks came, innermost last.
    QList<std::uint64_t> m_runs;
};

struct Fiber::Context {
    fcontext::fcontext_t own = nullptr;
    fcontext::fcontext_t enteredFrom = nullptr;
    void* mapping = MAP_FAILED;
    std::size_t mapped = 0;
    void* stackLow = nullptr;
    std::size_t stackSize = 0;
    // The sanitizer's record of the stack the fiber was entered from.
    void* fakeStack = nullptr;
    const void* fromBottom = nullptr;
    std::size_t fromSize = 0;
};

Fiber::Fiber(std::function<void()> work, const void* owner, void* data)
    : m_work(std::move(work)), m_owner(owner), m_data(data), m_id(g_nextId++),
      m_context(new Context) {
    static const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    if (!KeptStacks().empty()) {
        m_context->mapping = KeptStacks().back().mapping;
        m_context->mapped = KeptStacks().back().mapped;
        KeptStacks().pop_back();
    } else {
        m_context->mapped = kStackBytes + page;
        m_context->mapping = mmap(nullptr, m_context->mapped, PROT_READ | PROT_WRITE,
                                  MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (m_context->mapping == MAP_FAILED)
            return;
        // The lowest page stays out of reach: a stack that overflows faults
        // at once instead of writing over whatever lies below.
        mprotect(m_context->mapping, page, PROT_NONE);
    }
    m_context->stackLow = static_cast<char*>(m_context->mapping) + page;
    m_context->stackSize = kStackBytes;
#if defined(VEXLAR_FIBER_ASAN)
    ASAN_UNPOISON_MEMORY_REGION(m_context->stackLow, m_context->stackSize);
#endif
}

Fiber::~Fiber() {
    // What an abandoned fiber's stack refers to stays referred to. Only a
    // fiber that ended has left its stack.
    if (m_context->mapping != MAP_FAILED && !m_abandoned) {
        if (m_ended && KeptStacks().size() < kKeptStacks)
            KeptStacks().push_back({m_context->mapping, m_context->mapped});
        else
            munmap(m_context->mapping, m_context->mapped);
    }
    delete m_context;
}

void Fiber::Start(std::function<void()> work, const void* owner, void* data) {
    WatchLoopPasses();
    std::unique_ptr<Fiber> made(new Fiber(std::move(work), owner, data));
    if (made->m_context->mapping == MAP_FAILED) {
        AppLog::Warning(QStringLiteral("Fiber: no stack of its own; the work runs in place"));
        made->m_work();
        return;
    }
    Fiber* fiber = made.get();
    Fibers().push_back(std::move(made));
    // The stack grows down from its top.
    fiber->m_context->own = fcontext::make_fcontext(
        static_cast<char*>(fiber->m_context->stackLow) + fiber->m_context->stackSize,
        fiber->m_context->stackSize,
        [](fcontext::transfer_t from) { Entry(from.fctx, static_cast<Fiber*>(from.data)); });
    fiber->SwitchIn();
}

void Fiber::Entry(void* from, Fiber* self) {
    self->m_context->enteredFrom = from;
#if defined(VEXLAR_FIBER_ASAN)
    __sanitizer_finish_switch_fiber(nullptr, &self->m_context->fromBottom,
                                    &self->m_context->fromSize);
#endif
    try {
        self->m_work();
    } catch (...) {
        // Nothing beneath a fiber could take the exception: it ends here as
        // it would on the thread's own stack.
        AppLog::Warning(QStringLiteral("Fiber: the work ended by an exception"));
        std::terminate();
    }
    self->m_work = nullptr;
    self->m_ended = true;
    ++g_progress;
    // Never returns: the fiber is released once it is left.
    self->SwitchOut(true);
}

void Fiber::SwitchIn() {
    m_enteredFrom = g_current;
    g_current = this;
    m_baseLoopLevel = QThread::currentThread()->loopLevel();
    m_baseWaits = WaitsOnThisStack();
    m_suspended = false;
    m_resume = Resume::Never;
    m_ready = nullptr;
    ++g_switches;
    // A loop's pass marks the runs it resumes itself.
    const bool marked = std::exchange(g_markedByPass, 0) != m_id && Keeper::Mark(kRunBegins, m_id);
#if defined(VEXLAR_FIBER_ASAN)
    void* fake = nullptr;
    __sanitizer_start_switch_fiber(&fake, m_context->stackLow, m_context->stackSize);
#endif
    const fcontext::transfer_t back = fcontext::jump_fcontext(m_context->own, this);
    m_context->own = back.fctx;
#if defined(VEXLAR_FIBER_ASAN)
    __sanitizer_finish_switch_fiber(fake, nullptr, nullptr);
#endif
    g_current = m_enteredFrom;
    m_enteredFrom = nullptr;
    if (marked)
        Keeper::Mark(kRunEnds, m_id);
    if (m_ended)
        Release(this);
}

void Fiber::SwitchOut(bool ending) {
#if defined(VEXLAR_FIBER_ASAN)
    __sanitizer_start_switch_fiber(ending ? nullptr : &m_context->fakeStack, m_context->fromBottom,
                                   m_context->fromSize);
#else
    (void)ending;
#endif
    const fcontext::transfer_t back = fcontext::jump_fcontext(m_context->enteredFrom, nullptr);
    m_context->enteredFrom = back.fctx;
#if defined(VEXLAR_FIBER_ASAN)
    __sanitizer_finish_switch_fiber(m_context->fakeStack, &m_context->fromBottom,
                                    &m_context->fromSize);
#endif
}

Fiber* Fiber::Current() {
    return g_current;
}

bool Fiber::CanSuspend() {
    return g_current && QThread::currentThread()->loopLevel() == g_current->m_baseLoopLevel &&
           WaitsOnThisStack() == g_current->m_baseWaits;
}

bool Fiber::DialogsWaitApart() {
    return CanSuspend();
}

bool Fiber::WaitsApart() {
    return CanSuspend() && !g_current->m_ending;
}

void Fiber::Suspend(std::function<void()> end) {
    if (!CanSuspend())
        return;
    g_current->SuspendHere(std::move(end), Resume::WhenAsked);
}

void Fiber::SuspendForEvents(std::uint64_t wait, std::function<void()> end, bool passAtOnce) {
    if (!CanSuspend())
        return;
    Fiber* self = g_current;
    self->m_wait = wait;
    self->m_passOnly = passAtOnce;
    self->m_suspendedInPass = g_pass;
    self->m_eventsSeen = g_events;
    self->m_progressSeen = g_progress;
    // The mark that follows the run it suspends is posted, and so wakes the
    // loop; without a loop to post to, the wake is the loop's own.
    if (passAtOnce && !Keeper::Instance())
        WakeLoop();
    self->SuspendHere(std::move(end), Resume::NextPass);
}

void Fiber::SuspendHere(std::function<void()> end, Resume resume) {
    m_end = std::move(end);
    m_resume = resume;
    m_suspended = true;
    ++m_suspensions;
    SwitchOut(false);
    m_end = nullptr;
}

void Fiber::ResumeLater(std::function<bool()> ready) {
    if (!m_suspended || m_abandoned || (m_resume != Resume::WhenAsked && m_resume != Resume::Asked))
        return;
    m_resume = Resume::Asked;
    m_ready = std::move(ready);
    WakeLoop();
}

bool Fiber::Due() const {
    switch (m_resume) {
    case Resume::Asked:
        return !m_ready || m_ready();
    case Resume::NextPass:
        if (m_passOnly)
            return m_suspendedInPass < g_pass;
        return m_eventsSeen < g_events || m_progressSeen < g_progress;
    case Resume::Never:
    case Resume::WhenAsked:
        break;
    }
    return false;
}

void Fiber::OnLoopPass() {
    // The loop has handled what came since it last woke and is about to
    // sleep: work whose wait that may concern looks again now, wherever this
    // loop runs (a box's own loop included), so nothing opened meanwhile
    // holds it. Work that goes on may concern the others, which look again.
    bool progressed = false;
    // The work this pass resumed last, whose run its marks began.
    std::uint64_t marking = 0;
    for (int round = 0; round < kRoundsPerPass; ++round) {
        std::vector<std::uint64_t> due;
        for (const std::unique_ptr<Fiber>& fiber : Fibers())
            if (fiber->m_suspended && fiber->Due())
                due.push_back(fiber->m_id);
        bool wentOn = false;
        for (const std::uint64_t id : due) {
            Fiber* fiber = Find(id);
            if (!fiber || !fiber->m_suspended || !fiber->Due())
                continue;
            const std::uint64_t wait = fiber->m_resume == Resume::NextPass ? fiber->m_wait : 0;
            if (marking != id && Keeper::Mark(marking ? kRunChanges : kRunBegins, id))
                marking = id;
            g_markedByPass = marking == id ? id : 0;
            fiber->ResumeAsHandler();
            g_markedByPass = 0;
            fiber = Find(id);
            if (fiber && fiber->m_suspended && fiber->m_resume == Resume::NextPass && wait &&
                fiber->m_wait == wait)
                continue;
            ++g_progress;
            if (fiber)
                fiber->m_progressSeen = g_progress;
            wentOn = true;
        }
        progressed = progressed || wentOn;
        if (!wentOn)
            break;
    }
    // Waits in place beneath look again too, and what is left goes on at the
    // next pass: the last mark's post wakes the loop for it.
    if (marking)
        Keeper::Mark(kRunEnds, marking);
    else if (progressed)
        WakeLoop();
}

void Fiber::ResumeAsHandler() {
    Keeper* keeper = Keeper::Instance();
    if (!keeper) {
        SwitchIn();
        return;
    }
    FiberEvent resume(kResume, m_id);
    QCoreApplication::sendEvent(keeper, &resume);
}

void Fiber::WatchLoopPasses() {
    Keeper::Instance();
    static QPointer<QAbstractEventDispatcher> watched;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    if (!dispatcher || watched == dispatcher)
        return;
    watched = dispatcher;
    // Each wake of the loop begins a pass: what it handles may concern a wait.
    QObject::connect(
        dispatcher, &QAbstractEventDispatcher::awake, dispatcher, [] { ++g_pass; },
        Qt::DirectConnection);
    QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, dispatcher,
                     &Fiber::OnLoopPass, Qt::DirectConnection);
}

void Fiber::WakeLoop() {
    if (QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance())
        dispatcher->wakeUp();
}

int Fiber::EndAll(const void* owner) {
    const auto waiting = [owner] {
        std::vector<std::uint64_t> ids;
        for (const std::unique_ptr<Fiber>& fiber : Fibers())
            if (fiber->m_owner == owner && fiber->m_suspended && !fiber->m_abandoned)
                ids.push_back(fiber->m_id);
        return ids;
    };
    for (int round = 0; round < kEndRounds; ++round) {
        const std::vector<std::uint64_t> ids = waiting();
        if (ids.empty())
            return 0;
        for (const std::uint64_t id : ids) {
            Fiber* fiber = Find(id);
            if (!fiber || !fiber->m_suspended)
                continue;
            fiber->m_ending = true;
            if (const std::function<void()> end = fiber->m_end)
                end();
            fiber = Find(id);
            if (fiber && fiber->m_suspended)
                fiber->SwitchIn();
        }
    }
    const auto left = static_cast<int>(waiting().size());
    if (left)
        AppLog::Warning(
            QStringLiteral("Fiber: %1 suspended work could not be ended with its owner").arg(left));
    return left;
}

void Fiber::HandOver(const void* from, const void* to) {
    for (const std::unique_ptr<Fiber>& fiber : Fibers())
        if (fiber->m_owner == from && !fiber->m_ended)
            fiber->m_owner = to;
}

int Fiber::Abandon(const void* owner) {
    int left = 0;
    for (const std::unique_ptr<Fiber>& fiber : Fibers()) {
        if (fiber->m_owner != owner || !fiber->m_suspended || fiber->m_abandoned)
            continue;
        fiber->m_abandoned = true;
        // Suspended for events it is inside a wait apart, which now never ends.
        if (fiber->m_resume == Resume::NextPass)
            ForgetAbandonedWaitApart();
        fiber->m_resume = Resume::Never;
        fiber->m_ready = nullptr;
#if defined(VEXLAR_FIBER_ASAN)
        __lsan_register_root_region(fiber->m_context->stackLow, fiber->m_context->stackSize);
#endif
        ++left;
    }
    if (left)
        AppLog::Warning(QStringLiteral("Fiber: %1 suspended work that could not be ended is left "
                                       "where it waits")
                            .arg(left));
    return left;
}

int Fiber::SuspendedCount() {
    return static_cast<int>(
        std::count_if(Fibers().begin(), Fibers().end(),
                      [](const std::unique_ptr<Fiber>& fiber) { return fiber->m_suspended; }));
}

std::uint64_t Fiber::Switches() {
    return g_switches;
}

Fiber* Fiber::Find(std::uint64_t id) {
    for (const std::unique_ptr<Fiber>& fiber : Fibers())
        if (fiber->m_id == id)
            return fiber.get();
    return nullptr;
}

void Fiber::Release(Fiber* fiber) {
    if (!fiber->m_heldDeletes.isEmpty()) {
        if (Keeper* keeper = Keeper::Instance()) {
            auto* release = new FiberEvent(kDeleteHeld, fiber->m_id);
            release->held = std::move(fiber->m_heldDeletes);
            QCoreApplication::postEvent(keeper, release);
        }
    }
    std::vector<std::unique_ptr<Fiber>>& fibers = Fibers();
    fibers.erase(
        std::remove_if(fibers.begin(), fibers.end(),
                       [fiber](const std::unique_ptr<Fiber>& held) { return held.get() == fiber; }),
        fibers.end());
}
