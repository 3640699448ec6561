// vandrel-devservice: the local development service of the Vandrel client.
#include <csignal>
#include <iostream>

#include "devservice/CommandLine.h"
#include "devservice/Seed.h"
#include "devservice/Server.h"

namespace {

// SIGINT and SIGTERM are taken by sigwait() in main, so no thread is interrupted by them.
sigset_t StopSignals() {
  sigset_t signals;
  sigemptyset(&signals);
  sigaddset(&signals, SIGINT);
  sigaddset(&signals, SIGTERM);
  return signals;
}

void AnnounceDemo(devservice::DevService& service) {
  using namespace devservice;
  service.console().line(std::string("demo account: ") + kDemoLoginName + " / " + kDemoPassword + " (mobile " +
                         kDemoContactNumber + ", " + kDemoCompanyName + ")");
}

int Serve(const devservice::CommandLine& line) {
  using namespace devservice;
  const sigset_t signals = StopSignals();
  // Blocking happens before DevService is built, so the threads it starts inherit the mask and the
  // signals stay pending for sigwait.
  pthread_sigmask(SIG_BLOCK, &signals, nullptr);

  DevService service(line.service, &std::cout);
  // A fleet seed also seeds the demo first, and both use the service clock's current time.
  if (line.seed_demo || line.seed_fleet > 0) {
    SeedDemo(service.storage(), service.clock().now());
    if (line.seed_fleet > 0) SeedFleet(service.storage(), line.seed_fleet, service.clock().now());
  }
  const int port = service.start(line.port);
  // The port is printed alone on stdout before any console line.
  std::cout << port << std::endl;
  service.console().line("vandrel-devservice listening on http://" + line.service.host + ":" + std::to_string(port) +
                         " (database " + line.service.database + ")");
  if (line.seed_demo || line.seed_fleet > 0) AnnounceDemo(service);
  if (!line.service.update_dir.empty()) {
    service.console().line("update files from " + line.service.update_dir);
  }

  int received = 0;
  // Blocks until SIGINT or SIGTERM arrives; received tells which.
  sigwait(&signals, &received);
  service.console().line("stopping on signal " + std::to_string(received));
  service.stop();
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  // argv + 1 skips the program name.
  const auto parsed = devservice::ParseCommandLine({argv + 1, argv + argc});
  if (const auto* error = std::get_if<std::string>(&parsed)) {
    std::cerr << "vandrel-devservice: " << *error << "\n" << devservice::Usage();
    // Exit code 2 marks a bad command line, 1 a failure while serving, and 0 help or a normal
    // stop.
    return 2;
  }
  const auto& line = std::get<devservice::CommandLine>(parsed);
  if (line.help) {
    std::cout << devservice::Usage();
    return 0;
  }
  try {
    // Errors thrown while seeding, starting or stopping end here with a message and exit code 1.
    return Serve(line);
  } catch (const std::exception& failure) {
    std::cerr << "vandrel-devservice: " << failure.what() << "\n";
    return 1;
  }
}
