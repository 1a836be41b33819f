#pragma once
// A lock object and its scoped holder. Like the critical sections they
// stand for, the lock may be taken again by the thread that holds it.
#include <QRecursiveMutex>

class CriticalSectionWrapper {
public:
    CriticalSectionWrapper() = default;
    CriticalSectionWrapper(const CriticalSectionWrapper&) = delete;
    CriticalSectionWrapper& operator=(const CriticalSectionWrapper&) = delete;

    void Lock() { m_mutex.lock(); }
    bool TryLock() { return m_mutex.tryLock(); }
    void Unlock() { m_mutex.unlock(); }

private:
    QRecursiveMutex m_mutex;
};

// Holds the lock from construction to destruction.
class CriticalSectionLock {
public:
    explicit CriticalSectionLock(CriticalSectionWrapper& section) : m_section(section) {
        m_section.Lock();
    }
    explicit CriticalSectionLock(CriticalSectionWrapper* section) : CriticalSectionLock(*section) {}
    ~CriticalSectionLock() { m_section.Unlock(); }
    CriticalSectionLock(const CriticalSectionLock&) = delete;
    CriticalSectionLock& operator=(const CriticalSectionLock&) = delete;

private:
    CriticalSectionWrapper& m_section;
};
