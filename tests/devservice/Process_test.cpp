// The program as the client's end-to-end tests start it: a child process on a free port that
// prints the port first and stops cleanly on SIGTERM and SIGINT.
#include <gtest/gtest.h>

#include <httplib.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>

#include "ServiceHarness.h"
#include "devservice/CommandLine.h"
#include "devservice/Seed.h"

// environ is passed to posix_spawn so that the child inherits the test's environment.
extern char** environ;

namespace devtest {
namespace {

// A running vandrel-devservice with its standard output on a pipe.
class ChildService {
 public:
  // Spawns the program with the given arguments, with its standard output joined to a pipe that
  // the test reads line by line. It throws if the pipe or the spawn fails.
  explicit ChildService(std::vector<std::string> args) {
    // VANDREL_DEVSERVICE_PATH becomes argv[0], the program path that posix_spawn runs.
    args.insert(args.begin(), VANDREL_DEVSERVICE_PATH);
    int pipeFds[2];
    if (pipe(pipeFds) != 0) throw std::runtime_error("pipe failed");
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, the write end of the pipe becomes standard output and the read end is closed,
    // so only the parent holds the reader.
    posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, pipeFds[0]);
    std::vector<char*> argv;
    // The argv pointers point into args, which stays alive until posix_spawn has returned.
    for (std::string& arg : args) argv.push_back(arg.data());
    argv.push_back(nullptr);
    const int rc = posix_spawn(&pid_, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent closes its copy of the write end. Once the child exits, fgets then sees end of
    // file instead of blocking.
    close(pipeFds[1]);
    if (rc != 0) throw std::runtime_error("cannot start " + args[0]);
    out_ = fdopen(pipeFds[0], "r");
  }
  ~ChildService() {
    // pid_ is still positive only if no one has waited for the child, so a child left running is
    // killed and reaped here.
    if (pid_ > 0) {
      kill(pid_, SIGKILL);
      waitpid(pid_, nullptr, 0);
    }
    if (out_ != nullptr) fclose(out_);
  }
  std::string readLine() {
    char line[4096];
    // Returns one line, with its newline, of at most 4095 characters. It returns an empty string
    // at end of file.
    return fgets(line, sizeof line, out_) != nullptr ? std::string(line) : std::string();
  }
  // Sends the signal and returns the exit status (-1 when it did not exit normally).
  int stopWith(int signal) {
    kill(pid_, signal);
    return exitStatus();
  }
  // Waits for the child to end by itself.
  int exitStatus() {
    int status = 0;
    waitpid(pid_, &status, 0);
    // Setting pid_ to -1 after waitpid stops the destructor from killing a process that has
    // already been reaped.
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

 private:
  pid_t pid_ = -1;
  FILE* out_ = nullptr;
};

// The test is run once with SIGTERM and once with SIGINT, and exit status 0 is expected for both.
class Program : public ::testing::TestWithParam<int> {};

TEST_P(Program, PrintsItsPortFirstServesTheDemoAndStopsCleanly) {
  // Port 0 lets the system pick a free port, and ":memory:" keeps the child from writing any
  // database file.
  ChildService child({"--port", "0", "--db", ":memory:", "--seed", "demo"});
  const std::string first = child.readLine();
  ASSERT_FALSE(first.empty());
  ASSERT_EQ(first.back(), '\n');
  // std::stoi ignores the trailing newline, so the check that follows also ensures nothing else is
  // on the line.
  const int port = std::stoi(first);
  ASSERT_GT(port, 0);
  EXPECT_EQ(std::to_string(port) + "\n", first) << "the first line is the port alone";

  httplib::Client client("127.0.0.1", port);
  // URL encoding is turned off so the query is sent exactly as SignedQuery built it.
  client.set_url_encode(false);
  const Pairs pairs = {
      {"verify_for", "user"}, {"login_name", devservice::kDemoLoginName}, {"password", devservice::kDemoPassword}};
  // The child's clock is the computer's: sign with the local time now.
  const auto result = client.Get("/user/verify?" + SignedQuery(devservice::FormatLocalTime(std::time(nullptr)), pairs));
  ASSERT_TRUE(result);
  // The Reply is given an empty content type because only the status and body matter to Envelope
  // here.
  const Json answer = Envelope(Reply{result->status, result->body, ""}, false);
  EXPECT_TRUE(Succeeds(answer));
  EXPECT_EQ(answer["result"]["company_name"], devservice::kDemoCompanyName);

  // stopWith sends the signal and waits for the exit. A status of 0 means the child exited
  // normally.
  EXPECT_EQ(child.stopWith(GetParam()), 0);
}

INSTANTIATE_TEST_SUITE_P(OnSignal, Program, ::testing::Values(SIGTERM, SIGINT));

// Each bad command line must make the program exit with status 2. This includes "--db" with no
// value after it.
TEST(ProgramCommandLine, RefusesWrongOptionsWithExitCodeTwo) {
  const std::vector<std::vector<std::string>> cases = {
      {"--port", "70000"}, {"--seed", "everything"}, {"--seed-fleet", "-3"}, {"--bogus", "1"}, {"--db"}};
  for (const auto& args : cases) {
    ChildService child(args);
    // The first argument is added to the failure message, so a failing case is reported by its
    // option.
    EXPECT_EQ(child.exitStatus(), 2) << args[0];
  }
}

TEST(CommandLine, ReadsEveryOption) {
  const auto parsed =
      devservice::ParseCommandLine({"--port", "0", "--db", "/tmp/x.db", "--seed", "demo", "--seed-fleet", "10000",
                                    "--auto-authorise", "15", "--update-dir", "/srv/update", "--host", "0.0.0.0"});
  ASSERT_TRUE(std::holds_alternative<devservice::CommandLine>(parsed));
  const auto& line = std::get<devservice::CommandLine>(parsed);
  EXPECT_EQ(line.port, 0);
  EXPECT_EQ(line.service.database, "/tmp/x.db");
  EXPECT_TRUE(line.seed_demo);
  EXPECT_EQ(line.seed_fleet, 10000);
  EXPECT_EQ(line.service.auto_authorise_seconds, 15);
  EXPECT_EQ(line.service.update_dir, "/srv/update");
  EXPECT_EQ(line.service.host, "0.0.0.0");
}

TEST(CommandLine, DefaultsServeTheClientsCompiledInAddress) {
  // An empty argument list gives the defaults checked below, and auto_authorise_seconds is left
  // unset.
  const auto parsed = devservice::ParseCommandLine({});
  ASSERT_TRUE(std::holds_alternative<devservice::CommandLine>(parsed));
  const auto& line = std::get<devservice::CommandLine>(parsed);
  EXPECT_EQ(line.port, 8610);
  EXPECT_EQ(line.service.database, ":memory:");
  EXPECT_EQ(line.service.host, "127.0.0.1");
  EXPECT_FALSE(line.seed_demo);
  EXPECT_FALSE(line.service.auto_authorise_seconds.has_value());
  EXPECT_EQ(line.service.update_dir, "");
}

}  // namespace
}  // namespace devtest
