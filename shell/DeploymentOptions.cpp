/*
 * Each of the three settings is read through kSettings, whose member pointer names the
 * DeploymentOptions field to fill: the command-line value first, then the environment lookup, with
 * empty values dropped at both steps. ApplyDeploymentOptions then hands only the fields that are
 * set to Korvane.
 */
#include "shell/DeploymentOptions.h"

#include <cstdlib>

#include "Korvane/Deployment.h"

namespace {

struct Setting {
  const char* option;    // "--api-url"
  const char* variable;  // "VANDREL_API_URL"
  // Selects the optional of DeploymentOptions that this setting fills; it is applied with .* when
  // the options are read.
  std::optional<std::string> DeploymentOptions::*field;
};

const Setting kSettings[] = {
    {"--api-url", "VANDREL_API_URL", &DeploymentOptions::apiUrl},
    {"--portal-url", "VANDREL_PORTAL_URL", &DeploymentOptions::portalUrl},
    {"--update-url", "VANDREL_UPDATE_URL", &DeploymentOptions::updateUrl},
};

// The value of `option` in the arguments, the last one given winning.
std::optional<std::string> OptionValue(const std::vector<std::string>& arguments, const std::string& option) {
  std::optional<std::string> value;
  // Starts at 1 to skip the program name. A bare option as the last argument has no value after it
  // and is ignored. "--api-url a --api-url=b" gives "b".
  for (std::size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (argument == option && i + 1 < arguments.size())
      value = arguments[++i];
    else if (argument.rfind(option + "=", 0) == 0)
      value = argument.substr(option.size() + 1);
  }
  return value;
}

}  // namespace

std::optional<std::string> ProcessEnvironment(const char* name) {
  const char* value = std::getenv(name);
  // A variable set to an empty string counts as unset.
  if (value == nullptr || *value == '\0') return std::nullopt;
  return std::string(value);
}

DeploymentOptions ReadDeploymentOptions(const std::vector<std::string>& arguments,
                                        const EnvironmentLookup& environment) {
  DeploymentOptions options;
  for (const Setting& setting : kSettings) {
    std::optional<std::string> value = OptionValue(arguments, setting.option);
    // An empty command-line value such as "--api-url=" falls back to the environment variable.
    if (!value || value->empty()) value = environment(setting.variable);
    // An empty value returned by a custom lookup is dropped too, so the field stays unset.
    if (value && value->empty()) value.reset();
    options.*setting.field = value;
  }
  return options;
}

void ApplyDeploymentOptions(const DeploymentOptions& options) {
  if (options.apiUrl) Korvane::SetApiBaseUrl(*options.apiUrl);
  if (options.portalUrl) Korvane::SetPortalBaseUrl(*options.portalUrl);
  if (options.updateUrl) Korvane::SetUpdateBaseUrl(*options.updateUrl);
}
