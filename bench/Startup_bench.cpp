// The client's start: from spawning the real program until its login window is on the
// (offscreen) screen, warm (the program and its libraries already in the page cache).
//
// "On screen" is the first flush of the login window's pixels, which Qt's own widget
// painting log ("qt.widgets.painting") names; the client needs no hook for it. Each run has
// a fresh home folder, so no saved settings sign in by themselves.
//
// BM_EmptyProgram gives the platform's own cost of starting a program that does nothing; with
// VANDREL_BENCH_WINE (wine64) and VANDREL_BENCH_WINDOWS_EMPTY (the Windows build's empty
// program) set, scripts/bench --windows runs it under Wine, in the prefix of WINEPREFIX.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

extern char** environ;

namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kShownMarker = "Flushing QRegion";
constexpr const char* kLoginWindow = "name=\"FormLogin\"";
constexpr auto kGiveUpAfter = std::chrono::seconds(20);

// Where the client shows its windows: the offscreen platform, or the parent's X display with
// the parent's session bus, so that the accessibility bus (when the parent's session has one,
// and QT_LINUX_ACCESSIBILITY_ALWAYS_ON is set) takes part in the start as on a desktop.
enum class Screen { Offscreen, Display };

// Whether the parent's variable `variable` goes to the client.
bool Inherited(const std::string& variable, Screen screen) {
  if (screen == Screen::Display && variable.rfind("QT_LINUX_ACCESSIBILITY_ALWAYS_ON=", 0) == 0) return true;
  return variable.rfind("HOME=", 0) != 0 && variable.rfind("XDG_", 0) != 0 && variable.rfind("QT_", 0) != 0 &&
         variable.rfind("VANDREL_", 0) != 0;
}

// The empty program and how it is started: natively, or under Wine (wine64 before it).
struct EmptyProgram {
  std::string wine;  // empty: started natively
  std::string path;
};

EmptyProgram EmptyProgramOfThisRun() {
  const char* wine = std::getenv("VANDREL_BENCH_WINE");
  const char* empty = std::getenv("VANDREL_BENCH_WINDOWS_EMPTY");
  if (wine != nullptr && empty != nullptr) return {wine, empty};
  return {"", VANDREL_EMPTY_PROGRAM_PATH};
}

// The parent's environment with a fresh home, the platform of `screen`, the painting log and
// service addresses that refuse at once.
std::vector<std::string> ClientEnvironment(const std::string& home, Screen screen) {
  std::vector<std::string> variables;
  for (char** entry = environ; *entry != nullptr; ++entry)
    if (Inherited(*entry, screen)) variables.push_back(*entry);
  const std::string nowhere = "http://127.0.0.1:9";
  const std::string platform = screen == Screen::Display ? "xcb" : "offscreen";
  for (const std::string& variable :
       {"HOME=" + home, "XDG_RUNTIME_DIR=" + home, "QT_QPA_PLATFORM=" + platform,
        std::string("QT_LOGGING_RULES=qt.widgets.painting=true"), "VANDREL_API_URL=" + nowhere,
        "VANDREL_PORTAL_URL=" + nowhere, "VANDREL_UPDATE_URL=" + nowhere})
    variables.push_back(variable);
  return variables;
}

// Reads the child's log until the login window is flushed; false on end of output or when
// it takes too long.
bool WaitForLoginWindow(int fd, Clock::time_point started) {
  std::string pending;
  char buffer[4096];
  while (Clock::now() - started < kGiveUpAfter) {
    pollfd readable{fd, POLLIN, 0};
    if (poll(&readable, 1, 100) == 0) continue;
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got <= 0) return false;
    pending.append(buffer, static_cast<std::size_t>(got));
    std::size_t end;
    while ((end = pending.find('\n')) != std::string::npos) {
      const std::string line = pending.substr(0, end);
      pending.erase(0, end + 1);
      if (line.find(kShownMarker) != std::string::npos && line.find(kLoginWindow) != std::string::npos) return true;
    }
  }
  return false;
}

// `strings` as the null-ended array of a process's arguments or environment.
std::vector<char*> NullEnded(std::vector<std::string>& strings) {
  std::vector<char*> pointers;
  for (std::string& text : strings) pointers.push_back(text.data());
  pointers.push_back(nullptr);
  return pointers;
}

// One start of the client: the seconds until its login window is on screen.
std::optional<double> TimeOneStart(const std::string& home, Screen screen) {
  std::vector<std::string> variables = ClientEnvironment(home, screen);
  const std::vector<char*> envp = NullEnded(variables);
  std::vector<std::string> command = {VANDREL_CLIENT_PATH};
  const std::vector<char*> argv = NullEnded(command);

  int log[2];
  if (pipe2(log, O_CLOEXEC) != 0) return std::nullopt;
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, log[1], STDERR_FILENO);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  const Clock::time_point started = Clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, command[0].c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  close(log[1]);
  std::optional<double> seconds;
  if (spawned == 0 && WaitForLoginWindow(log[0], started))
    seconds = std::chrono::duration<double>(Clock::now() - started).count();
  close(log[0]);
  if (spawned == 0) {
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
  }
  return seconds;
}

void MeasureStarts(benchmark::State& state, Screen screen) {
  const std::filesystem::path home =
      std::filesystem::temp_directory_path() / ("vandrel-start-" + std::to_string(getpid()));
  std::filesystem::create_directories(home);
  // One start first, so that every measured one is warm.
  if (!TimeOneStart(home.string(), screen)) state.SkipWithError("the login window never appeared");
  for (auto _ : state) {
    state.PauseTiming();
    std::filesystem::remove_all(home);
    std::filesystem::create_directories(home);
    state.ResumeTiming();
    const std::optional<double> seconds = TimeOneStart(home.string(), screen);
    if (!seconds) {
      state.SkipWithError("the login window never appeared");
      break;
    }
    state.SetIterationTime(*seconds);
  }
  std::filesystem::remove_all(home);
}

// One start of the empty program until it has ended: the seconds.
std::optional<double> TimeEmptyProgram(const std::string& home) {
  std::vector<std::string> variables = ClientEnvironment(home, Screen::Offscreen);
  const std::vector<char*> envp = NullEnded(variables);
  const EmptyProgram empty = EmptyProgramOfThisRun();
  std::vector<std::string> command = {empty.path};
  if (!empty.wine.empty()) command.insert(command.begin(), empty.wine);
  const std::vector<char*> argv = NullEnded(command);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const Clock::time_point started = Clock::now();
  pid_t child = 0;
  const int spawned = posix_spawn(&child, command[0].c_str(), &actions, nullptr, argv.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) return std::nullopt;
  int status = 0;
  waitpid(child, &status, 0);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
  return std::chrono::duration<double>(Clock::now() - started).count();
}

void BM_StartToLoginWindow(benchmark::State& state) { MeasureStarts(state, Screen::Offscreen); }
BENCHMARK(BM_StartToLoginWindow)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// A program that does nothing, started and ended: what the platform (or Wine) takes of every
// start before the client's own work begins.
void BM_EmptyProgram(benchmark::State& state) {
  const std::string home = std::filesystem::temp_directory_path() / ("vandrel-empty-" + std::to_string(getpid()));
  std::filesystem::create_directories(home);
  if (!TimeEmptyProgram(home)) state.SkipWithError("the empty program did not run");
  for (auto _ : state) {
    const std::optional<double> seconds = TimeEmptyProgram(home);
    if (!seconds) {
      state.SkipWithError("the empty program did not run");
      break;
    }
    state.SetIterationTime(*seconds);
  }
  std::filesystem::remove_all(home);
}
BENCHMARK(BM_EmptyProgram)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

// The same start on the X display of DISPLAY; scripts/bench runs it under Xvfb without a
// session bus, with the accessibility bus, and with a session bus that is gone.
void BM_StartToLoginWindowOnDisplay(benchmark::State& state) {
  if (std::getenv("DISPLAY") == nullptr) {
    state.SkipWithError("no X display (DISPLAY is not set)");
    return;
  }
  MeasureStarts(state, Screen::Display);
}
BENCHMARK(BM_StartToLoginWindowOnDisplay)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(10);

}  // namespace
