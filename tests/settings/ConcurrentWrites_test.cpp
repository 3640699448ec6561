// Writers of config.ini at the same moment, in several threads and in two processes: each
// write reads the file, changes one key and replaces the file, and none may lose another's key.
// The lock that orders them dies with its process.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "settings/FileLock.h"
#include "settings/IniFile.h"
#include "settings/SettingsError.h"
#include "settings/SettingsFile.h"
#include "TempHome.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testsupport::TempHome;

namespace {

constexpr int kKeysPerThread = 200;
constexpr int kThreads = 3;
constexpr const char* kSection = "KEYS";

std::string KeyName(const std::string& writer, int thread, int i) {
  return writer + std::to_string(thread) + "_" + std::to_string(i);
}

std::string ValueOf(const std::string& key) { return "v" + key; }

// Writes kKeysPerThread keys from each of kThreads threads, all started together. False when a
// write failed.
bool WriteKeysFromThreads(const std::string& writer) {
  std::atomic<bool> go{false};
  std::atomic<int> failures{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&, t] {
      while (!go) std::this_thread::yield();
      TIniFile ini(SettingsFilePath());
      for (int i = 0; i < kKeysPerThread; ++i) {
        const std::string key = KeyName(writer, t, i);
        try {
          ini.WriteString(kSection, key, ValueOf(key));
        } catch (const ESettingsWrite&) {
          ++failures;
        }
      }
    });
  }
  go = true;
  for (std::thread& thread : threads) thread.join();
  return failures == 0;
}

// The keys of `writer` that config.ini lacks or holds with another value.
int MissingKeys(const std::string& writer) {
  const TIniFile ini(SettingsFilePath());
  int missing = 0;
  for (int t = 0; t < kThreads; ++t)
    for (int i = 0; i < kKeysPerThread; ++i) {
      const std::string key = KeyName(writer, t, i);
      if (ini.ReadString(kSection, key, "") != ValueOf(key)) ++missing;
    }
  return missing;
}

// Runs `work` in a child process (forked while this process has one thread), which ends with
// exit code 0 when `work` returned true.
pid_t RunInChild(const std::function<bool()>& work) {
  const pid_t pid = fork();
  if (pid == 0) {
    bool ok = false;
    try {
      ok = work();
    } catch (...) {
    }
    _exit(ok ? 0 : 1);
  }
  return pid;
}

int ExitCodeOf(pid_t pid) {
  int status = 0;
  if (waitpid(pid, &status, 0) != pid) return -1;
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// A write of one key on a thread of its own, which the test can wait for with a limit.
class BackgroundWrite {
 public:
  BackgroundWrite(const char* key, const char* value) {
    auto done = std::make_shared<std::promise<void>>();
    finished_ = done->get_future();
    thread_ = std::thread([done, key, value] {
      try {
        TIniFile(SettingsFilePath()).WriteString("KORVANE", key, value);
        done->set_value();
      } catch (...) {
        done->set_exception(std::current_exception());
      }
    });
  }
  // A write still waiting at the end is left to the process's end rather than joined.
  ~BackgroundWrite() {
    if (!finished_.valid() || finished_.wait_for(0s) == std::future_status::ready)
      thread_.join();
    else
      thread_.detach();
  }
  BackgroundWrite(const BackgroundWrite&) = delete;
  BackgroundWrite& operator=(const BackgroundWrite&) = delete;

  // True when the write ended within `limit`; a write that failed throws here.
  bool FinishedWithin(std::chrono::milliseconds limit) {
    if (finished_.wait_for(limit) != std::future_status::ready) return false;
    finished_.get();
    return true;
  }

 private:
  std::future<void> finished_;
  std::thread thread_;
};

class ConcurrentWritesTest : public testing::Test {
 protected:
  std::string LockFile() const { return home.settingsFile() + kLockSuffix; }

  TempHome home;
};

TEST_F(ConcurrentWritesTest, ThreadsOfOneProcessKeepEveryKey) {
  ASSERT_TRUE(WriteKeysFromThreads("t"));
  EXPECT_EQ(MissingKeys("t"), 0) << "of " << kThreads * kKeysPerThread;
}

TEST_F(ConcurrentWritesTest, TwoProcessesWithThreadsEachKeepEveryKey) {
  TIniFile(SettingsFilePath()).WriteString("KORVANE", "user", "before");
  const pid_t child = RunInChild([] { return WriteKeysFromThreads("c"); });
  ASSERT_GT(child, 0);
  const bool parentWrote = WriteKeysFromThreads("p");
  EXPECT_EQ(ExitCodeOf(child), 0) << "a write of the child failed";
  EXPECT_TRUE(parentWrote);
  EXPECT_EQ(MissingKeys("c"), 0) << "of the child's " << kThreads * kKeysPerThread;
  EXPECT_EQ(MissingKeys("p"), 0) << "of the parent's " << kThreads * kKeysPerThread;
  EXPECT_EQ(TIniFile(SettingsFilePath()).ReadString("KORVANE", "user", ""), "before");
}

// Another process holds the lock: a write waits for it, and goes ahead once that process is
// killed without releasing it, its lock file left behind.
TEST_F(ConcurrentWritesTest, AWriteWaitsForAnotherProcessAndNotForADeadOne) {
  TIniFile(SettingsFilePath()).WriteString("KORVANE", "user", "a");
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t holder = RunInChild([&] {
    const TFileLock lock(LockFile(), home.settingsFile());
    const char signal = 'x';
    if (write(ready[1], &signal, 1) != 1) return false;
    pause();
    return true;
  });
  ASSERT_GT(holder, 0);
  char signal = 0;
  ASSERT_EQ(read(ready[0], &signal, 1), 1);
  close(ready[0]);
  close(ready[1]);

  BackgroundWrite write("user", "b");
  EXPECT_FALSE(write.FinishedWithin(300ms)) << "wrote while another process held the lock";
  kill(holder, SIGKILL);
  EXPECT_EQ(ExitCodeOf(holder), 128 + SIGKILL);
  ASSERT_TRUE(write.FinishedWithin(60s)) << "the lock of a killed process still blocks";
  EXPECT_TRUE(fs::exists(LockFile()));
  EXPECT_EQ(TIniFile(SettingsFilePath()).ReadString("KORVANE", "user", ""), "b");
}

// A lock that cannot be taken fails the write as any other failure to write does.
TEST_F(ConcurrentWritesTest, ALockFileThatCannotBeMadeFailsTheWrite) {
  TempHome::WriteBytes(home.settingsFile(), "[KORVANE]\r\nuser=a\r\n");
  fs::create_directory(LockFile());
  try {
    TIniFile(SettingsFilePath()).WriteString("KORVANE", "user", "b");
    FAIL() << "wrote without the lock";
  } catch (const ESettingsWrite& error) {
    EXPECT_EQ(error.target(), home.settingsFile());
    EXPECT_NE(std::string(error.what()).find(LockFile()), std::string::npos) << error.what();
  }
  EXPECT_EQ(TempHome::ReadBytes(home.settingsFile()), "[KORVANE]\r\nuser=a\r\n");
}

}  // namespace
