// Starts vandrel-devservice on a free loopback port for one test, and talks to its unsigned
// /dev/ endpoints. On Linux the service is a child process; a program that cannot start it
// (the Windows build under Wine) asks the launcher that VANDREL_DEVSERVICE_LAUNCHER names
// (tests/support/devservice_launcher.py) to start and stop it.
#pragma once

#include <optional>
#include <string>
#include <sys/types.h>
#include <thread>
#include <vector>

#include <nlohmann/json.hpp>

namespace testsupport {

class DevServiceProcess {
 public:
  // `extra` is appended to "--port 0 --db :memory: --seed demo"; "--host ADDR" in it moves
  // the service (and baseUrl) off 127.0.0.1.
  explicit DevServiceProcess(const std::vector<std::string>& extra = {});
  ~DevServiceProcess();
  DevServiceProcess(const DevServiceProcess&) = delete;
  DevServiceProcess& operator=(const DevServiceProcess&) = delete;

  int port() const { return port_; }
  std::string baseUrl() const { return "http://" + host_ + ":" + std::to_string(port_); }

  // GET of a /dev/ endpoint with a query such as "plate_number=..."; the `result` object.
  nlohmann::json dev(const std::string& endpoint, const std::string& query = "") const;

  // The demo account of the seeded service.
  static constexpr const char* kDemoLogin = "demo";
  static constexpr const char* kDemoPassword = "demo1234";
  static constexpr const char* kDemoContact = "13800138000";

  // Ends the service and waits for it (the destructor does too); a second call does nothing.
  void Stop();

 private:
  // The child process's side: started with these arguments, and its end (DevServiceProcess_posix.cpp).
  void StartChild(std::vector<std::string> args);
  void StopChild();

  std::string launcher_;  // the launcher's address, when it started the service
  pid_t pid_ = -1;
  int port_ = 0;
  std::string host_ = "127.0.0.1";
  std::thread drain_;
};

// An IPv4 address of this machine that is not loopback (for a service reached from outside
// 127.0.0.0/8); nullopt when the machine has none.
std::optional<std::string> NonLoopbackAddress();

}  // namespace testsupport
