// The memory figures of the benchmarks. Linux: the heap in use from glibc's statistics and the
// resident set from /proc. Windows: the process's private bytes and its working set (its heap
// has no statistics to compare; the private bytes hold the heap and little else).
#pragma once

#include <cstddef>

#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
// psapi.h after windows.h.
#include <malloc.h>
#include <psapi.h>
#else
#include <malloc.h>
#include <unistd.h>

#include <fstream>
#endif

#if defined(_WIN32)
inline PROCESS_MEMORY_COUNTERS_EX ProcessCounters() {
  PROCESS_MEMORY_COUNTERS_EX counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters), sizeof counters);
  return counters;
}
#endif

// Gives the heap's free memory back where the allocator can, so that a difference of two
// figures holds what was allocated between them.
inline void ReturnFreeHeap() {
#if defined(_WIN32)
  _heapmin();
#else
  malloc_trim(0);
#endif
}

// The bytes of heap in use.
inline std::size_t HeapBytesInUse() {
#if defined(_WIN32)
  return ProcessCounters().PrivateUsage;
#else
  return mallinfo2().uordblks;
#endif
}

// The bytes of the process held in memory.
inline std::size_t ResidentBytes() {
#if defined(_WIN32)
  return ProcessCounters().WorkingSetSize;
#else
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  std::size_t resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
}
