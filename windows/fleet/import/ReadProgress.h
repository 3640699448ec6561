// How far the reading and checking of an import's file has come, for the window that shows it
// while a worker reads, and the stop it sets when the user cancels. Shared between the GUI
// thread and the worker; every member is atomic.
#pragma once

#include <atomic>

namespace fleetimport {

struct TReadProgress {
  std::atomic<bool> stop{false};
  std::atomic<int> rowsRead{0};     // the file's rows read so far
  std::atomic<int> rowsToCheck{0};  // set once the file is read
  std::atomic<int> rowsChecked{0};
};

// The error a read stopped by the user ends with.
inline constexpr const char* kReadCancelled = "导入已取消";

}  // namespace fleetimport
