#include "programmer/StopRequest.h"

#include <atomic>

namespace {
std::atomic<bool> g_stop{false};
static_assert(std::atomic<bool>::is_always_lock_free, "raised from a signal handler");
}

void RequestTransferStop() { g_stop.store(true, std::memory_order_relaxed); }
bool TransferStopRequested() { return g_stop.load(std::memory_order_relaxed); }
void ClearTransferStop() { g_stop.store(false, std::memory_order_relaxed); }
