#include "app/Startup.h"

#include <algorithm>
#include <cstdio>
#include <exception>
#include <string>
#include <vector>

#include "shell/ApplicationTitle.h"
#include "shell/ClientArguments.h"
#include "shell/DeploymentOptions.h"
#include "shell/ErrorReport.h"
#include "shell/Fonts.h"
#include "app/QuitRequests.h"
#include "app/SessionClient.h"
#include "shell/TApplication.h"
#include "shell/TFormMsg.h"
#include "shell/ToolkitTranslation.h"
#include "app/WindowSet.h"
#include "platform/platform.h"
#include "settings/OlderSettings.h"
#include "settings/SettingsError.h"
#include "uLogger/uLogger.h"
#include "windows/auxiliary/UpdateSignature.h"
#include "windows/auxiliary/UpdateTrial.h"
#include "windows/auxiliary/UpdateWayBack.h"

namespace {

std::vector<std::string> Arguments(const TApplication& application) {
  std::vector<std::string> arguments;
  for (const QString& argument : application.arguments()) arguments.push_back(argument.toStdString());
  return arguments;
}

bool AskedForStartCheck(const std::vector<std::string>& arguments) {
  return std::find(arguments.begin() + (arguments.empty() ? 0 : 1), arguments.end(), kStartCheckOption) !=
         arguments.end();
}

// What a start needs beyond the application object: the frame's pictures and their image
// format (a window is built, never shown) and the code-page-936 conversion of the core.
// Returns what failed, empty when nothing did.
std::string StartCheckFailure() {
  const TFormMsg box;
  if (box.Imgc_normal->pixmap().isNull() || box.Img_normal->pixmap().isNull())
    return "the frame's pictures cannot be read";
  const std::string cp936 = platform::Utf8ToCp936("车队");
  if (cp936.size() != 4 || platform::Cp936ToUtf8(cp936) != "车队") return "the code page 936 conversion does not work";
  return {};
}

int RunStartCheck() {
  const std::string failure = StartCheckFailure();
  if (failure.empty()) return 0;
  std::fprintf(stderr, "vandrel: start check failed: %s\n", failure.c_str());
  return 1;
}

// Before the login window reads its settings: the first start without a settings file of its
// own copies an older client's. A copy that cannot be written leaves the defaults.
void TakeOverSettingsOfAnOlderClient() {
  try {
    TakeOverOlderSettings();
  } catch (const ESettingsWrite& failure) {
    LogError(std::string("设置文件 - ") + failure.what());
  }
}

}  // namespace

int RunClient(int& argc, char** argv) {
  // Before anything uses libcrypto: no configuration file is ever read.
  InitialiseCryptoWithoutConfiguration();
  TApplication application(argc, argv);
  application.setTitle(QString::fromUtf8(kApplicationTitle));
  InstallFontSubstitutions();
  InstallToolkitTranslation(application);
  const std::vector<std::string> arguments = Arguments(application);
  ApplyDeploymentOptions(ReadDeploymentOptions(arguments, ProcessEnvironment));
  if (AskedForStartCheck(arguments)) return RunStartCheck();
  // A second start brings the running client to the front and ends, before it counts as a
  // start of a new client's trial.
  if (!TakeTheSession()) return 0;
  // A new client that failed its starts since its update may give way to the previous one.
  if (OfferWayBackAtStart(platform::ExecutablePath(), application.arguments().mid(1))) return 0;
  TakeOverSettingsOfAnOlderClient();
  try {
    CreateWindowSet(application);
  } catch (const std::exception& failure) {
    // Without its window set the client cannot run.
    ShowErrorReport(QString::fromUtf8(failure.what()));
    return 1;
  }
  CloseWhenTheInstallerAsks(&application);
  ComeToTheFrontWhenAsked(&application);
  // Entering the message loop shows the main window, the login window.
  const int exitCode = application.Run();
  // A start that ends here ended normally, signed in or not: a new client's trial counts it
  // as no failure.
  EndStartNormally(platform::ExecutablePath());
  return exitCode;
}
