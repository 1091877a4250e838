// Mutexes and threads behind Win32-shaped handles.
// A mutex is recursive (its owner may take it again) and only its owner can release it.
// A thread runs detached: dropping or closing its handle never ends or joins anything.
#pragma once

#include "ZvWinTypes.h"

namespace zvwin {

using LPTHREAD_START_ROUTINE = DWORD (*)(void* parameter);

// A new mutex, owned by the caller when initialOwner is set. Security and name are ignored
// (named mutexes are not shared between processes here). Never null.
HANDLE CreateMutexW(void* security, BOOL initialOwner, LPCWSTR name);
// Releases one hold of the mutex; FALSE (nothing changes) when the caller does not own it.
BOOL ReleaseMutex(HANDLE mutex);

// Starts start(parameter) on a new thread. Security, stack size and flags are ignored; *threadId
// (when given) receives the id GetCurrentThreadId reports on that thread. The thread is
// detached: it runs to its end whatever happens to the handle. Null (logged) when the system
// refuses a thread.
HANDLE CreateThread(void* security, std::size_t stackSize, LPTHREAD_START_ROUTINE start,
                    void* parameter, DWORD flags, DWORD* threadId);
// STILL_ACTIVE while the thread runs, then the value start returned.
BOOL GetExitCodeThread(HANDLE thread, DWORD* exitCode);
DWORD GetCurrentThreadId();

// A mutex: waits to own it (WAIT_OBJECT_0) or gives up after ms (WAIT_TIMEOUT); INFINITE waits
// without limit. A thread: waits for its end. WAIT_FAILED for an unknown handle.
DWORD WaitForSingleObject(HANDLE object, DWORD ms);
// Forgets the handle; FALSE for an unknown one. A running thread goes on; a mutex other
// handles wait on stays valid for them until they return.
BOOL CloseHandle(HANDLE object);

} // namespace zvwin
