// The memory figures of the benchmarks. Linux: the heap in use from glibc's statistics and the
// resident set from /proc. Windows: the C runtime's heap walked block by block, and the
// process's working set.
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

// Gives the heap's free memory back where the allocator can, so that a difference of two
// figures holds what was allocated between them.
inline void ReturnFreeHeap() {
#if defined(_WIN32)
  _heapmin();
#else
  malloc_trim(0);
#endif
}

// The bytes of heap in use (on Windows the C runtime's heap walked: its blocks in use).
inline std::size_t HeapBytesInUse() {
#if defined(_WIN32)
  std::size_t used = 0;
  _HEAPINFO entry{};
  while (_heapwalk(&entry) == _HEAPOK)
    if (entry._useflag == _USEDENTRY) used += entry._size;
  return used;
#else
  return mallinfo2().uordblks;
#endif
}

// The bytes of the process held in memory.
inline std::size_t ResidentBytes() {
#if defined(_WIN32)
  PROCESS_MEMORY_COUNTERS counters{};
  counters.cb = sizeof counters;
  GetProcessMemoryInfo(GetCurrentProcess(), &counters, sizeof counters);
  return counters.WorkingSetSize;
#else
  std::ifstream statm("/proc/self/statm");
  std::size_t pages = 0;
  std::size_t resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
#endif
}
