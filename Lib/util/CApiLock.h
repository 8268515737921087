#pragma once

#include <mutex>

// A lock that the same thread may take again while it holds it, as the library's callers rely on.
class CApiLock {
public:
    virtual ~CApiLock() = default;
    virtual void Lock() { m_mutex.lock(); }
    virtual void UnLock() { m_mutex.unlock(); }
    // Takes the lock only when no other thread holds it; true when taken, and then UnLock releases it.
    virtual bool TryLock() { return m_mutex.try_lock(); }

private:
    std::recursive_mutex m_mutex;
};

// Holds a lock for the life of a scope.
class CApiAutoLock {
public:
    explicit CApiAutoLock(CApiLock& lock) : m_lock(lock) { m_lock.Lock(); }
    ~CApiAutoLock() { m_lock.UnLock(); }
    CApiAutoLock(const CApiAutoLock&) = delete;
    CApiAutoLock& operator=(const CApiAutoLock&) = delete;

private:
    CApiLock& m_lock;
};
