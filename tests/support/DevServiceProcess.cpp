/*
 * Starts the development service for one test and learns its port, in one of two ways. When
 * VANDREL_DEVSERVICE_LAUNCHER is unset, it runs a child process with an in-memory database and the
 * demo seed. When it is set, it asks that launcher over HTTP to start the service. Stop and the
 * destructor end the service along the same path that started it. dev() sends GETs to the
 * service's /dev/ endpoints and unwraps their result.
 */
#include "DevServiceProcess.h"

#include <cstdlib>
#include <stdexcept>

#include "Korvane/Codec.h"
#include "Korvane/HttpClient.h"

namespace testsupport {
namespace {

// The launcher's address when one starts the services, else empty.
std::string LauncherAddress() {
  const char* launcher = std::getenv("VANDREL_DEVSERVICE_LAUNCHER");
  return launcher != nullptr ? launcher : "";
}

}  // namespace

DevServiceProcess::DevServiceProcess(const std::vector<std::string>& extra) {
  // Scans neighbouring pairs, so a trailing "--host" with no value is ignored and a later "--host"
  // wins: {"--host","a","--host","b"} leaves host_ = "b".
  for (std::size_t i = 0; i + 1 < extra.size(); ++i)
    if (extra[i] == "--host") host_ = extra[i + 1];
  launcher_ = LauncherAddress();
  if (launcher_.empty()) {
    std::vector<std::string> args = {"--port", "0", "--db", ":memory:", "--seed", "demo"};
    args.insert(args.end(), extra.begin(), extra.end());
    StartChild(std::move(args));
    return;
  }
  std::string query;
  for (const std::string& argument : extra) query += (query.empty() ? "?arg=" : "&arg=") + Korvane::UrlEncode(argument);
  const std::string answer = Korvane::Http::Get(launcher_ + "/start" + query);
  try {
    port_ = std::stoi(answer);
  } catch (...) {
    throw std::runtime_error("the launcher did not give the development service's port: '" + answer + "'");
  }
}

void DevServiceProcess::Stop() {
  if (launcher_.empty()) {
    StopChild();
  } else if (port_ > 0) {
    Korvane::Http::Get(launcher_ + "/stop?port=" + std::to_string(port_));
    // Once cleared, a later Stop (the destructor's too) takes the child branch instead, where no
    // child was started and nothing runs.
    launcher_.clear();
  }
}

DevServiceProcess::~DevServiceProcess() {
  try {
    Stop();
  } catch (...) {
    // A launcher gone already has taken its services with it.
  }
}

nlohmann::json DevServiceProcess::dev(const std::string& endpoint, const std::string& query) const {
  const std::string body = Korvane::Http::Get(baseUrl() + "/dev/" + endpoint + (query.empty() ? "" : "?" + query));
  nlohmann::json answer = nlohmann::json::parse(body);
  if (!answer.value("success", false)) throw std::runtime_error("/dev/" + endpoint + " refused: " + body);
  return answer["result"];
}

}  // namespace testsupport
