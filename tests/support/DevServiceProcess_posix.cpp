// The development service as a child process (POSIX).
#include <arpa/inet.h>
#include <fcntl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>

#include "DevServiceProcess.h"

extern char** environ;

namespace testsupport {
namespace {

// Reads one byte at a time so nothing past the first newline is taken from the pipe; the drain
// thread gets the rest. End of file or an error also ends the line, so an empty or partial line
// can come back.
std::string ReadFirstLine(int fd) {
  std::string line;
  char c;
  while (::read(fd, &c, 1) == 1 && c != '\n') line += c;
  return line;
}

}  // namespace

void DevServiceProcess::StartChild(std::vector<std::string> args) {
  // The program path becomes argv[0] and the file posix_spawn runs; argv points into args, so args
  // must outlive the spawn.
  args.insert(args.begin(), VANDREL_DEVSERVICE_PATH);
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);

  int out[2];
  if (::pipe(out) != 0) throw std::runtime_error("pipe failed");
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // In the child, stdout goes into the pipe, its copy of the read end is closed, and stderr goes
  // to /dev/null.
  posix_spawn_file_actions_adddup2(&actions, out[1], STDOUT_FILENO);
  posix_spawn_file_actions_addclose(&actions, out[0]);
  posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
  const int spawned = posix_spawn(&pid_, args[0].c_str(), &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  ::close(out[1]);
  if (spawned != 0) {
    ::close(out[0]);
    throw std::runtime_error("cannot start " + args[0]);
  }
  // The child's first stdout line must be the port number. The parent's write end is already
  // closed, so this read ends at end of file if the child exits without printing one.
  const std::string first = ReadFirstLine(out[0]);
  // The service goes on writing its console; keep reading it so that it never blocks on a
  // full pipe.
  drain_ = std::thread([fd = out[0]] {
    char sink[4096];
    while (::read(fd, sink, sizeof sink) > 0) {
    }
    ::close(fd);
  });
  try {
    port_ = std::stoi(first);
  } catch (...) {
    // Kills and reaps the child and joins the drain thread before the error leaves, so nothing
    // outlives the failed constructor.
    StopChild();
    throw std::runtime_error("the development service did not print its port: '" + first + "'");
  }
}

void DevServiceProcess::StopChild() {
  if (pid_ > 0) {
    ::kill(pid_, SIGTERM);
    int status = 0;
    ::waitpid(pid_, &status, 0);
    pid_ = -1;
  }
  if (drain_.joinable()) drain_.join();
}

std::optional<std::string> NonLoopbackAddress() {
  ifaddrs* interfaces = nullptr;
  if (getifaddrs(&interfaces) != 0) return std::nullopt;
  std::optional<std::string> found;
  // Stops at the first interface that is up, IPv4 and not loopback, in the order getifaddrs lists
  // them.
  for (const ifaddrs* entry = interfaces; entry != nullptr && !found; entry = entry->ifa_next) {
    if (entry->ifa_addr == nullptr || entry->ifa_addr->sa_family != AF_INET) continue;
    if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
    char text[INET_ADDRSTRLEN] = {};
    const auto* address = reinterpret_cast<const sockaddr_in*>(entry->ifa_addr);
    if (inet_ntop(AF_INET, &address->sin_addr, text, sizeof text) != nullptr) found = text;
  }
  freeifaddrs(interfaces);
  return found;
}

}  // namespace testsupport
