#pragma once
// Work that runs on a stack of its own, on the user-interface thread. A
// request handler started on a fiber may wait for a dialog without holding
// the code beneath it: while the fiber waits, whatever started or last
// resumed it goes on, and the dialog's end resumes the fiber from whatever
// loop then runs. A dialog the operator opens meanwhile therefore never keeps
// the handler from going on once its own dialog ends. A process's step
// started on a fiber for its waits suspends in each wait instead (a sample's
// time, the tracker's answer), so a box opened meanwhile never holds the
// process's end either.
#include <cstdint>
#include <functional>

class Fiber {
public:
    // What suspends the work: a dialog it waits for (a request handler's),
    // or a wait for time or a reply (a process's step, whose dialogs run
    // their loops in place).
    enum class Waits { Dialogs, Apart };

    // Runs `work` on a new fiber until it ends or first suspends. `owner`
    // names who started it (EndAll ends only an owner's fibers); `data` is
    // the owner's own record for the work, read back through Data().
    static void Start(std::function<void()> work, const void* owner, void* data,
                      Waits waits = Waits::Dialogs);

    // The fiber running now, or null on the thread's own stack.
    static Fiber* Current();

    // True when the code running now may suspend: it runs on a fiber and has
    // entered no event loop and no wait since the fiber was last entered, so
    // nothing beneath it on its own stack expects to be returned to first.
    static bool CanSuspend();

    // Whether a dialog opened now may wait apart: CanSuspend() on a fiber
    // started for its dialogs.
    static bool DialogsWaitApart();

    // Whether a wait started now may suspend rather than run a loop:
    // CanSuspend() on a fiber started for its waits, while its owner is not
    // ending it (its waits then run in place).
    static bool WaitsApart();

    // Suspends the running fiber until it is resumed. `end` ends what the
    // fiber waits for, should its owner go first (EndAll). Only where
    // CanSuspend() holds. A resume meant for an earlier wait may come, so the
    // caller looks again at what it waits for and suspends once more.
    static void Suspend(std::function<void()> end);

    // Resumes the fiber, for the wait it is suspended in now, from a later
    // pass of the event loop on the thread's own stack (never inside another
    // fiber), once `ready` (when given) holds: code still running beneath
    // that pass (a handler of the fiber's dialog, a step of its process) may
    // use what the fiber releases as it goes on. Nothing once the fiber has
    // ended or waits for something else.
    void ResumeLater(std::function<bool()> ready = {});

    // Ends what the owner's suspended fibers wait for and runs them on until
    // they end; returns how many could not be ended so.
    static int EndAll(const void* owner);

    // How many fibers are suspended now.
    static int SuspendedCount();

    const void* Owner() const { return m_owner; }
    void* Data() const { return m_data; }

    ~Fiber();
    Fiber(const Fiber&) = delete;
    Fiber& operator=(const Fiber&) = delete;

private:
    struct Context;

    Fiber(std::function<void()> work, const void* owner, void* data, Waits waits);
    static void Entry();
    // Switches from the code running now onto this fiber, and back once it
    // suspends or ends; an ended fiber is then released.
    void SwitchIn();
    // Switches from this fiber back to the code that entered it.
    void SwitchOut(bool ending);
    static Fiber* Find(std::uint64_t id);
    static void TryResume(std::uint64_t id, std::uint64_t suspension,
                          const std::function<bool()>& ready);
    static void Release(Fiber* fiber);

    std::function<void()> m_work;
    std::function<void()> m_end;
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
    bool m_suspended = false;
    bool m_ended = false;
    bool m_waitsApart = false;
    // EndAll has ended what it waited for: its waits now run in place.
    bool m_ending = false;
};
