// The base URLs from the command line and the environment.
#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "Korvane/Deployment.h"
#include "shell/DeploymentOptions.h"

namespace {

using Environment = std::map<std::string, std::string>;

// Captures the map by value, so the lookup stays valid after its Case is gone. A name missing from
// the map gives nullopt. A name that is present gives its value even when that value is empty,
// which leaves the "empty variable is none" rule to ReadDeploymentOptions.
EnvironmentLookup LookupIn(const Environment& environment) {
  return [environment](const char* name) -> std::optional<std::string> {
    const auto found = environment.find(name);
    if (found == environment.end()) return std::nullopt;
    return found->second;
  };
}

// One row of the table: the arguments as argv, with the program name first, plus the environment
// and the three expected base URLs. nullopt means no URL was given.
struct Case {
  const char* label;
  std::vector<std::string> arguments;
  Environment environment;
  std::optional<std::string> api, portal, update;
};

TEST(DeploymentOptionsTest, CommandLineWinsOverTheEnvironment) {
  // The rows pin the precedence rules. An option beats its variable, and the last of repeated
  // options wins. "--api-url=" with nothing after it falls back to the variable, while a trailing
  // "--api-url" with no value gives nothing. "--api-urlx" is not taken as the option, and the
  // first argument is skipped as the program name even when it looks like an option.
  const Case cases[] = {
      {"nothing given", {"vandrel"}, {}, std::nullopt, std::nullopt, std::nullopt},
      {"options with a separate value",
       {"vandrel", "--api-url", "http://a:1", "--portal-url", "http://p:2", "--update-url", "http://u:3"},
       {},
       "http://a:1",
       "http://p:2",
       "http://u:3"},
      {"options with =", {"vandrel", "--api-url=http://a:1"}, {}, "http://a:1", std::nullopt, std::nullopt},
      {"environment only",
       {"vandrel"},
       {{"VANDREL_API_URL", "http://ea"}, {"VANDREL_UPDATE_URL", "http://eu"}},
       "http://ea",
       std::nullopt,
       "http://eu"},
      {"option over variable",
       {"vandrel", "--portal-url=http://cp"},
       {{"VANDREL_PORTAL_URL", "http://ep"}},
       std::nullopt,
       "http://cp",
       std::nullopt},
      {"the last option given",
       {"vandrel", "--api-url=http://1", "--api-url", "http://2"},
       {},
       "http://2",
       std::nullopt,
       std::nullopt},
      {"empty option falls back to the variable",
       {"vandrel", "--api-url="},
       {{"VANDREL_API_URL", "http://ea"}},
       "http://ea",
       std::nullopt,
       std::nullopt},
      {"empty variable is none", {"vandrel"}, {{"VANDREL_API_URL", ""}}, std::nullopt, std::nullopt, std::nullopt},
      {"option without its value", {"vandrel", "--api-url"}, {}, std::nullopt, std::nullopt, std::nullopt},
      {"other arguments left alone",
       {"vandrel", "-platform", "offscreen", "--api-urlx=1"},
       {},
       std::nullopt,
       std::nullopt,
       std::nullopt},
      {"the program name is no option", {"--api-url=http://self"}, {}, std::nullopt, std::nullopt, std::nullopt},
  };
  // Each expectation streams the label, so a failure names its row.
  for (const Case& c : cases) {
    const DeploymentOptions options = ReadDeploymentOptions(c.arguments, LookupIn(c.environment));
    EXPECT_EQ(options.apiUrl, c.api) << c.label;
    EXPECT_EQ(options.portalUrl, c.portal) << c.label;
    EXPECT_EQ(options.updateUrl, c.update) << c.label;
  }
}

TEST(DeploymentOptionsTest, OnlyTheGivenOptionsReachTheServiceUnit) {
  // Known earlier values make it possible to tell an untouched URL from one that was overwritten.
  Korvane::SetApiBaseUrl("http://before-api");
  Korvane::SetPortalBaseUrl("http://before-portal");
  Korvane::SetUpdateBaseUrl("http://before-update");
  ApplyDeploymentOptions(DeploymentOptions{"http://api.test", std::nullopt, "http://up.test"});
  EXPECT_EQ(Korvane::ApiBaseUrl(), "http://api.test");
  EXPECT_EQ(Korvane::PortalBaseUrl(), "http://before-portal");
  EXPECT_EQ(Korvane::UpdateBaseUrl(), "http://up.test");
}

}  // namespace
