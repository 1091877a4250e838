// Mutex and thread handles over the C++ thread library.
// std::recursive_mutex cannot be used as it stands: unlocking it from a thread that does not
// own it is undefined, while ReleaseMutex must simply fail. The mutex here keeps its owner and
// count itself over a timed mutex.
#include "ZvWinThread.h"

#include "ZvWinLog.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>

namespace zvwin {

namespace {

// Keeps mutexes and threads as shared objects in one locked table and hands out their table
// numbers as handles. A call looks its handle up, casts the object to the kind it needs and works
// through its own shared_ptr, so closing the handle meanwhile drops only the table's reference.
// The table lock covers just the lookup, not the wait that may follow, so a blocked waiter does
// not hold up other handles. A started thread shares its ThreadObject and reports its exit code
// and end through it.
struct HandleObject {
    virtual ~HandleObject() = default;
};

struct MutexObject : HandleObject {
    std::timed_mutex lock;
    // Atomic because threads that do not own the mutex compare it with their own id while the
    // owner may be changing it.
    std::atomic<std::thread::id> owner{};
    unsigned count = 0; // touched only by the owner

    bool take(DWORD ms) {
        const std::thread::id self = std::this_thread::get_id();
        // Only this thread can have stored its own id, so the test is reliable without the lock.
        // It must come first: locking a std::timed_mutex again from its owner is undefined.
        if (owner.load() == self) {
            ++count;
            return true;
        }
        bool got;
        if (ms == INFINITE) {
            lock.lock();
            got = true;
        } else {
            got = lock.try_lock_for(std::chrono::milliseconds(ms));
        }
        if (!got) return false;
        owner.store(self);
        count = 1;
        return true;
    }

    bool release() {
        if (owner.load() != std::this_thread::get_id()) return false;
        // Three takes need three releases; the first two only lower the count.
        if (--count == 0) {
            // Cleared before unlocking, or this store could wipe out the id of a thread that took
            // the mutex in between.
            owner.store(std::thread::id());
            lock.unlock();
        }
        return true;
    }
};

struct ThreadObject : HandleObject {
    std::mutex lock;
    std::condition_variable ended;
    bool done = false;
    // A start routine that itself returns 259 looks still running to GetExitCodeThread; waits go
    // by done instead.
    DWORD exitCode = STILL_ACTIVE;
};

struct HandleTable {
    std::mutex lock;
    // Starting at 1 keeps the first handle from being null, and counting on means a closed
    // handle's number is not given out again.
    std::uintptr_t next = 1;
    std::map<std::uintptr_t, std::shared_ptr<HandleObject>> objects;

    HANDLE add(std::shared_ptr<HandleObject> object) {
        std::lock_guard<std::mutex> g(lock);
        const std::uintptr_t id = next++;
        objects[id] = std::move(object);
        return reinterpret_cast<HANDLE>(id);
    }
    std::shared_ptr<HandleObject> find(HANDLE h) {
        std::lock_guard<std::mutex> g(lock);
        auto it = objects.find(reinterpret_cast<std::uintptr_t>(h));
        return it == objects.end() ? nullptr : it->second;
    }
    bool remove(HANDLE h) {
        std::lock_guard<std::mutex> g(lock);
        return objects.erase(reinterpret_cast<std::uintptr_t>(h)) != 0;
    }
};

HandleTable& handles() {
    static HandleTable* table = new HandleTable; // outlives detached threads at exit
    return *table;
}

std::atomic<DWORD> nextThreadId{1};
thread_local DWORD currentThreadId = 0;

} // namespace

HANDLE CreateMutexW(void*, BOOL initialOwner, LPCWSTR) {
    auto mutex = std::make_shared<MutexObject>();
    // Taken before the handle enters the table, so no other thread can get hold of it first.
    if (initialOwner) mutex->take(INFINITE);
    return handles().add(mutex);
}

BOOL ReleaseMutex(HANDLE h) {
    // An unknown handle and a thread's handle both cast to null here, so both give FALSE.
    auto mutex = std::dynamic_pointer_cast<MutexObject>(handles().find(h));
    return mutex && mutex->release() ? 1 : 0;
}

HANDLE CreateThread(void*, std::size_t, LPTHREAD_START_ROUTINE start, void* parameter, DWORD,
                    DWORD* threadId) {
    if (!start) {
        Log("CreateThread: no start routine\n");
        return nullptr;
    }
    auto object = std::make_shared<ThreadObject>();
    // Drawn before the thread starts so that both sides know it; a start that fails still uses up
    // the number.
    const DWORD id = nextThreadId++;
    try {
        // Detached on purpose: a joinable std::thread destroyed unjoined ends the process.
        std::thread([object, start, parameter, id] {
            // Set before start runs, so GetCurrentThreadId inside it does not draw a second
            // number.
            currentThreadId = id;
            const DWORD code = start(parameter);
            // Without this lock, done could change between a waiter's check and its sleep, and the
            // wake-up would be lost.
            std::lock_guard<std::mutex> g(object->lock);
            object->exitCode = code;
            object->done = true;
            object->ended.notify_all();
        }).detach();
    } catch (const std::system_error& e) {
        Log("CreateThread: %s\n", e.what());
        return nullptr;
    }
    if (threadId) *threadId = id;
    return handles().add(object);
}

BOOL GetExitCodeThread(HANDLE h, DWORD* exitCode) {
    auto thread = std::dynamic_pointer_cast<ThreadObject>(handles().find(h));
    if (!thread || !exitCode) return 0;
    std::lock_guard<std::mutex> g(thread->lock);
    *exitCode = thread->exitCode;
    return 1;
}

DWORD GetCurrentThreadId() {
    // Threads not started by CreateThread, such as the main one, get a number the first time they
    // ask; 0 means none yet.
    if (currentThreadId == 0) currentThreadId = nextThreadId++;
    return currentThreadId;
}

DWORD WaitForSingleObject(HANDLE h, DWORD ms) {
    std::shared_ptr<HandleObject> object = handles().find(h);
    if (auto mutex = std::dynamic_pointer_cast<MutexObject>(object)) {
        // A successful wait adds one hold, even for a thread that already owns the mutex, and
        // needs its own ReleaseMutex.
        return mutex->take(ms) ? WAIT_OBJECT_0 : WAIT_TIMEOUT;
    }
    if (auto thread = std::dynamic_pointer_cast<ThreadObject>(object)) {
        std::unique_lock<std::mutex> g(thread->lock);
        if (ms == INFINITE) {
            // The condition returns at once for a thread that has already ended and ignores
            // spurious wake-ups.
            thread->ended.wait(g, [&] { return thread->done; });
            return WAIT_OBJECT_0;
        }
        return thread->ended.wait_for(g, std::chrono::milliseconds(ms),
                                      [&] { return thread->done; })
                   ? WAIT_OBJECT_0
                   : WAIT_TIMEOUT;
    }
    return WAIT_FAILED;
}

BOOL CloseHandle(HANDLE h) { return handles().remove(h) ? 1 : 0; }

} // namespace zvwin
