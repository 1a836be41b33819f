#pragma once
// Work that runs on a stack of its own, on the user-interface thread. Work
// started on a fiber (a host request's handler, a process's start) suspends
// in its waits and dialogs instead of running their loops: while it waits,
// whatever started or last resumed it goes on, and the loop that then runs
// resumes it once what it waits for can have changed. A box the operator
// opens meanwhile therefore never holds the work, and nothing the work opens
// ever runs a loop above another request's wait.
#include <QList>
#include <QPointer>
#include <cstdint>
#include <functional>

class Fiber {
public:
    // Runs `work` on a new fiber until it ends or first suspends. `owner`
    // names who started it (EndAll ends only an owner's fibers); `data` is
    // the owner's own record for the work, read back through Data().
    static void Start(std::function<void()> work, const void* owner, void* data);

    // The fiber running now, or null on the thread's own stack.
    static Fiber* Current();

    // True when the code running now may suspend: it runs on a fiber and has
    // entered no event loop and no wait since the fiber was last entered, so
    // nothing beneath it on its own stack expects to be returned to first.
    static bool CanSuspend();

    // Whether a dialog or box opened now may suspend the fiber rather than
    // run its loop: CanSuspend(). Its owner's end (EndAll) ends it.
    static bool DialogsWaitApart();

    // Whether a wait started now may suspend rather than run a loop:
    // CanSuspend() while the fiber's owner is not ending it (its waits then
    // run in place).
    static bool WaitsApart();

    // Suspends the running fiber until ResumeLater resumes it. `end` ends
    // what the fiber waits for, should its owner go first (EndAll). Only
    // where CanSuspend() holds. A resume meant for an earlier wait may come,
    // so the caller looks again at what it waits for and suspends once more.
    static void Suspend(std::function<void()> end);

    // Suspends the running fiber until a later pass of the event loop: one
    // that handled events after this call (a reply, a timer, input), or in
    // which other suspended work went on. A loop with nothing to do sleeps
    // meanwhile. With `passAtOnce` the next pass comes without waiting for
    // an event, and only a pass resumes the fiber. `wait` names the wait
    // (a number no other wait has): work suspended again in the same wait has
    // not gone on, and has changed nothing the others wait for. Only where
    // CanSuspend() holds.
    static void SuspendForEvents(std::uint64_t wait, std::function<void()> end,
                                 bool passAtOnce = false);

    // Resumes the fiber, for the wait it is suspended in now (Suspend), from
    // a later pass of the event loop once `ready` (when given) holds: code
    // still running beneath (a handler of the fiber's dialog, a step of its
    // process) may use what the fiber releases as it goes on. Nothing once
    // the fiber has ended or waits for something else.
    void ResumeLater(std::function<bool()> ready = {});

    // Ends what the owner's suspended fibers wait for and runs them on until
    // they end; returns how many could not be ended so.
    static int EndAll(const void* owner);

    // Hands the owner's unended fibers to another owner, whose EndAll or
    // Abandon then concerns them: work that outlives the one who started it.
    static void HandOver(const void* from, const void* to);

    // Leaves the owner's suspended fibers where they wait, never to be
    // resumed, their stacks kept: for work that could not be ended and whose
    // objects are about to go. Returns how many were left so.
    static int Abandon(const void* owner);

    // How many fibers are suspended now.
    static int SuspendedCount();

    // How often any fiber was entered, for measurements.
    static std::uint64_t Switches();

    const void* Owner() const { return m_owner; }
    void* Data() const { return m_data; }

    ~Fiber();
    Fiber(const Fiber&) = delete;
    Fiber& operator=(const Fiber&) = delete;

private:
    struct Context;
    class Keeper;
    friend class Keeper;
    // What a suspended fiber waits for before a loop's pass resumes it.
    enum class Resume { Never, WhenAsked, Asked, NextPass };

    Fiber(std::function<void()> work, const void* owner, void* data);
    static void Entry(void* from, Fiber* self);
    // Switches from the code running now onto this fiber, and back once it
    // suspends or ends; an ended fiber is then released.
    void SwitchIn();
    // Switches from this fiber back to the code that entered it.
    void SwitchOut(bool ending);
    void SuspendHere(std::function<void()> end, Resume resume);
    // Whether a pass of the loop now may resume the fiber.
    bool Due() const;
    // Runs at every pass of the thread's event loop, before it sleeps.
    static void OnLoopPass();
    static void WatchLoopPasses();
    static void WakeLoop();
    static Fiber* Find(std::uint64_t id);
    static void Release(Fiber* fiber);
    // Enters the fiber as the loop delivers an event, as a handler runs.
    void ResumeAsHandler();

    std::function<void()> m_work;
    std::function<void()> m_end;
    std::function<bool()> m_ready;
    const void* m_owner;
    void* m_data;
    std::uint64_t m_id;
    Context* m_context;
    Fiber* m_enteredFrom = nullptr;
    // What ran when the fiber was last entered: it may suspend only while
    // these stand as they were.
    int m_baseLoopLevel = 0;
    int m_baseWaits = 0;
    // Counts the fiber's suspensions, so a resume meant for one never ends
    // a later one.
    std::uint64_t m_suspensions = 0;
    Resume m_resume = Resume::Never;
    // The loop's wakes, the events handled and the count of works that went
    // on, when it suspended for events.
    std::uint64_t m_suspendedInPass = 0;
    std::uint64_t m_eventsSeen = 0;
    std::uint64_t m_progressSeen = 0;
    // What its work gave deleteLater before a wait apart: deleted once the
    // work has ended, as it would once a wait in place had returned.
    QList<QPointer<QObject>> m_heldDeletes;
    std::uint64_t m_wait = 0;
    bool m_passOnly = false;
    bool m_suspended = false;
    bool m_ended = false;
    // EndAll has ended what it waited for: its waits now run in place.
    bool m_ending = false;
    // Never resumed again (Abandon).
    bool m_abandoned = false;
};
