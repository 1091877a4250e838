// Socket start-up that always succeeds unless a test asks it to fail.
#include "ZvWinSock.h"

#include <atomic>

namespace zvwin {

namespace {
std::atomic<int> startupResult{0};
}

int WSAStartup(WORD versionRequested, WSADATA* data) {
    const int result = startupResult.load();
    if (result != 0) return result;
    if (data) {
        const WORD highest = MAKEWORD(2, 2);
        // Versions compare major (low byte) first.
        const bool above = LOBYTE(versionRequested) > 2 ||
                           (LOBYTE(versionRequested) == 2 && HIBYTE(versionRequested) > 2);
        data->wVersion = above ? highest : versionRequested;
        data->wHighVersion = highest;
    }
    return 0;
}

int WSACleanup() { return 0; }

namespace test {
void SetSocketStartupResult(int result) { startupResult.store(result); }
} // namespace test

} // namespace zvwin
