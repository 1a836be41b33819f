#include "framework/fiber.h"

#include "framework/log.h"
#include "framework/waits.h"

#include <QCoreApplication>
#include <QThread>
#include <QTimer>
#include <algorithm>
#include <exception>
#include <memory>
#include <sys/mman.h>
#include <ucontext.h>
#include <unistd.h>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
#define VEXLAR_FIBER_ASAN 1
#endif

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

// How soon a fiber that could not be resumed yet looks again.
constexpr int kRetryMs = 5;

std::vector<std::unique_ptr<Fiber>>& Fibers() {
    static std::vector<std::unique_ptr<Fiber>> fibers;
    return fibers;
}

Fiber* g_current = nullptr;
Fiber* g_starting = nullptr;
std::uint64_t g_nextId = 1;

} // namespace

struct Fiber::Context {
    ucontext_t own{};
    ucontext_t enteredFrom{};
    void* mapping = MAP_FAILED;
    std::size_t mapped = 0;
    void* stackLow = nullptr;
    std::size_t stackSize = 0;
    // The sanitizer's record of the stack the fiber was entered from.
    void* fakeStack = nullptr;
    const void* fromBottom = nullptr;
    std::size_t fromSize = 0;
};

Fiber::Fiber(std::function<void()> work, const void* owner, void* data, Waits waits)
    : m_work(std::move(work)), m_owner(owner), m_data(data), m_id(g_nextId++),
      m_context(new Context), m_waitsApart(waits == Waits::Apart) {
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    m_context->mapped = kStackBytes + page;
    m_context->mapping = mmap(nullptr, m_context->mapped, PROT_READ | PROT_WRITE,
                              MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
    if (m_context->mapping == MAP_FAILED)
        return;
    // The lowest page stays out of reach: a stack that overflows faults at
    // once instead of writing over whatever lies below.
    mprotect(m_context->mapping, page, PROT_NONE);
    m_context->stackLow = static_cast<char*>(m_context->mapping) + page;
    m_context->stackSize = kStackBytes;
#if defined(VEXLAR_FIBER_ASAN)
    ASAN_UNPOISON_MEMORY_REGION(m_context->stackLow, m_context->stackSize);
#endif
}

Fiber::~Fiber() {
    if (m_context->mapping != MAP_FAILED)
        munmap(m_context->mapping, m_context->mapped);
    delete m_context;
}

void Fiber::Start(std::function<void()> work, const void* owner, void* data, Waits waits) {
    std::unique_ptr<Fiber> made(new Fiber(std::move(work), owner, data, waits));
    if (made->m_context->mapping == MAP_FAILED || getcontext(&made->m_context->own) != 0) {
        AppLog::Warning(QStringLiteral("Fiber: no stack of its own; the work runs in place"));
        made->m_work();
        return;
    }
    Fiber* fiber = made.get();
    Fibers().push_back(std::move(made));
    fiber->m_context->own.uc_stack.ss_sp = fiber->m_context->stackLow;
    fiber->m_context->own.uc_stack.ss_size = fiber->m_context->stackSize;
    fiber->m_context->own.uc_link = nullptr;
    makecontext(&fiber->m_context->own, &Fiber::Entry, 0);
    g_starting = fiber;
    fiber->SwitchIn();
}

void Fiber::Entry() {
    Fiber* self = g_starting;
    g_starting = nullptr;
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
    self->SwitchOut(true);
}

void Fiber::SwitchIn() {
    m_enteredFrom = g_current;
    g_current = this;
    m_baseLoopLevel = QThread::currentThread()->loopLevel();
    m_baseWaits = WaitsOnThisStack();
    m_suspended = false;
#if defined(VEXLAR_FIBER_ASAN)
    void* fake = nullptr;
    __sanitizer_start_switch_fiber(&fake, m_context->stackLow, m_context->stackSize);
#endif
    swapcontext(&m_context->enteredFrom, &m_context->own);
#if defined(VEXLAR_FIBER_ASAN)
    __sanitizer_finish_switch_fiber(fake, nullptr, nullptr);
#endif
    g_current = m_enteredFrom;
    m_enteredFrom = nullptr;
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
    swapcontext(&m_context->own, &m_context->enteredFrom);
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
    return CanSuspend() && !g_current->m_waitsApart;
}

bool Fiber::WaitsApart() {
    return CanSuspend() && g_current->m_waitsApart && !g_current->m_ending;
}

void Fiber::Suspend(std::function<void()> end) {
    Fiber* self = g_current;
    if (!self || !CanSuspend())
        return;
    self->m_end = std::move(end);
    self->m_suspended = true;
    ++self->m_suspensions;
    self->SwitchOut(false);
    self->m_end = nullptr;
}

void Fiber::ResumeLater(std::function<bool()> ready) {
    if (!m_suspended)
        return;
    const std::uint64_t id = m_id;
    const std::uint64_t suspension = m_suspensions;
    QMetaObject::invokeMethod(
        QCoreApplication::instance(),
        [id, suspension, ready = std::move(ready)] { TryResume(id, suspension, ready); },
        Qt::QueuedConnection);
}

void Fiber::TryResume(std::uint64_t id, std::uint64_t suspension,
                      const std::function<bool()>& ready) {
    Fiber* fiber = Find(id);
    if (!fiber || !fiber->m_suspended || fiber->m_suspensions != suspension)
        return;
    // A wait apart resumes inside another fiber's loop too: that fiber's
    // work may itself wait on the process the waiting step belongs to.
    if ((!g_current || fiber->m_waitsApart) && (!ready || ready())) {
        fiber->SwitchIn();
        return;
    }
    // What holds it returns soon (another fiber's wait, a step of the work's
    // process); the fiber looks again a little later.
    QTimer::singleShot(kRetryMs, QCoreApplication::instance(),
                       [id, suspension, ready] { TryResume(id, suspension, ready); });
}

int Fiber::EndAll(const void* owner) {
    const auto waiting = [owner] {
        std::vector<std::uint64_t> ids;
        for (const std::unique_ptr<Fiber>& fiber : Fibers())
            if (fiber->m_owner == owner && fiber->m_suspended)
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

int Fiber::SuspendedCount() {
    return static_cast<int>(
        std::count_if(Fibers().begin(), Fibers().end(),
                      [](const std::unique_ptr<Fiber>& fiber) { return fiber->m_suspended; }));
}

Fiber* Fiber::Find(std::uint64_t id) {
    for (const std::unique_ptr<Fiber>& fiber : Fibers())
        if (fiber->m_id == id)
            return fiber.get();
    return nullptr;
}

void Fiber::Release(Fiber* fiber) {
    std::vector<std::unique_ptr<Fiber>>& fibers = Fibers();
    fibers.erase(
        std::remove_if(fibers.begin(), fibers.end(),
                       [fiber](const std::unique_ptr<Fiber>& held) { return held.get() == fiber; }),
        fibers.end());
}
