// Test support of the fleet window: the development service behind a proxy that can hold or
// fail list pages and records the list calls, a watcher that reads and answers the message
// box, and a fixture that signs in and shows the window.
#pragma once

#include <QApplication>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <algorithm>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "Korvane/AccountCalls.h"
#include "Korvane/Codec.h"
#include "Korvane/Deployment.h"
#include "Korvane/HttpClient.h"
#include "Korvane/Session.h"
#include "Korvane/VehicleCalls.h"
#include "shell/Forms.h"
#include "shell/TFormMsg.h"
#include "settings/IniFile.h"
#include "settings/SettingsFile.h"
#include "support/DevServiceProcess.h"
#include "support/LoopbackServer.h"
#include "support/SignedParameters.h"
#include "windows/editor/TFormCarType.h"
#include "windows/fleet/TFormMain.h"

namespace fleettest {

using testsupport::DecodedParameters;
using testsupport::Parameters;

inline std::string PathOf(const std::string& target) { return target.substr(0, target.find('?')); }

// The development service seen through a loopback proxy: every request goes on to the
// service unchanged, except list pages the test holds back or makes fail.
class ServiceProxy {
 public:
  explicit ServiceProxy(const testsupport::DevServiceProcess& service)
      : serviceUrl_(service.baseUrl()),
        server_([this](const testsupport::CapturedRequest& request) { return forward(request); }) {}
  ~ServiceProxy() { releaseHeldPages(); }

  std::string baseUrl() const { return server_.baseUrl(); }

  // Page `page` of the list waits until releaseHeldPages().
  void holdPage(int page) {
    std::lock_guard<std::mutex> lock(mutex_);
    held_.insert(page);
  }
  // Lets the requests of one held page go on.
  void releasePage(int page) {
    std::lock_guard<std::mutex> lock(mutex_);
    held_.erase(page);
    released_.notify_all();
  }
  // Every call of this path waits until releaseHeldPages().
  void holdPath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    heldPaths_.insert(path);
  }
  // Lets the held calls of one path go on; other held calls stay held.
  void releasePath(const std::string& path) {
    std::lock_guard<std::mutex> lock(mutex_);
    heldPaths_.erase(path);
    released_.notify_all();
  }
  void releaseHeldPages() {
    std::lock_guard<std::mutex> lock(mutex_);
    held_.clear();
    heldPaths_.clear();
    released_.notify_all();
  }
  // Requests held back right now.
  int heldRequests() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return waiting_;
  }
  // Page `page` of the list is answered with `reply` instead of the service's answer.
  void failPage(int page, testsupport::Reply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    failing_[page] = std::move(reply);
  }
  // Every call of this path (other than the list) is answered with `reply`.
  void failPath(const std::string& path, testsupport::Reply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    failingPaths_[path] = std::move(reply);
  }
  // The calls of this path from the `first`-th on (counting from 1) are answered with `reply`.
  void failPathFrom(const std::string& path, int first, testsupport::Reply reply) {
    std::lock_guard<std::mutex> lock(mutex_);
    failingFrom_[path] = {first, std::move(reply)};
  }
  void clearFailures() {
    std::lock_guard<std::mutex> lock(mutex_);
    failing_.clear();
    failingPaths_.clear();
    failingFrom_.clear();
  }
  // The most calls of this path the proxy had in hand at one time.
  int mostAtOnce(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const auto most = mostAtOnce_.find(path);
    return most == mostAtOnce_.end() ? 0 : most->second;
  }
  // The decoded parameters of every list call so far.
  std::vector<Parameters> listCalls() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return listCalls_;
  }
  // The decoded parameters of every call of `path` other than the list, as the service got them.
  std::vector<Parameters> callsOf(const std::string& path) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<Parameters> calls;
    for (const auto& [calledPath, parameters] : otherCalls_)
      if (calledPath == path) calls.push_back(parameters);
    return calls;
  }
  int firstPageCalls() const {
    int count = 0;
    for (const Parameters& call : listCalls())
      if (call.at("page_no") == "1") ++count;
    return count;
  }

 private:
  testsupport::Reply forward(const testsupport::CapturedRequest& request) {
    const std::string path = PathOf(request.target);
    if (path == "/car/list") {
      const Parameters parameters = DecodedParameters(request.target);
      const int page = std::stoi(parameters.at("page_no"));
      std::unique_lock<std::mutex> lock(mutex_);
      listCalls_.push_back(parameters);
      waitWhileHeld(lock, [&] { return held_.contains(page); });
      if (const auto failure = failing_.find(page); failure != failing_.end()) return failure->second;
    } else {
      std::unique_lock<std::mutex> lock(mutex_);
      otherCalls_.push_back({path, DecodedParameters(request.method == "POST" ? "?" + request.body : request.target)});
      const int number = ++callCounts_[path];
      mostAtOnce_[path] = std::max(mostAtOnce_[path], ++inHand_[path]);
      waitWhileHeld(lock, [&] { return heldPaths_.contains(path); });
      std::optional<testsupport::Reply> reply;
      if (const auto failure = failingPaths_.find(path); failure != failingPaths_.end())
        reply = failure->second;
      else if (const auto from = failingFrom_.find(path); from != failingFrom_.end() && number >= from->second.first)
        reply = from->second.second;
      lock.unlock();
      if (!reply) reply = forwardToService(request);
      lock.lock();
      --inHand_[path];
      return *reply;
    }
    return forwardToService(request);
  }

  testsupport::Reply forwardToService(const testsupport::CapturedRequest& request) {
    try {
      if (request.method == "POST")
        return testsupport::Reply::Json(Korvane::Http::PostForm(serviceUrl_ + request.target, request.body));
      return testsupport::Reply::Json(Korvane::Http::Get(serviceUrl_ + request.target));
    } catch (const std::exception&) {
      return testsupport::Reply::Status(502, "Bad Gateway");
    }
  }

  template <typename Held>
  void waitWhileHeld(std::unique_lock<std::mutex>& lock, Held held) {
    ++waiting_;
    released_.wait(lock, [&] { return !held(); });
    --waiting_;
  }

  std::string serviceUrl_;
  mutable std::mutex mutex_;
  std::condition_variable released_;
  std::set<int> held_;
  std::set<std::string> heldPaths_;
  std::map<std::string, testsupport::Reply> failingPaths_;
  std::map<std::string, std::pair<int, testsupport::Reply>> failingFrom_;
  std::map<std::string, int> callCounts_;
  std::map<std::string, int> inHand_;
  std::map<std::string, int> mostAtOnce_;
  int waiting_ = 0;
  std::map<int, testsupport::Reply> failing_;
  std::vector<Parameters> listCalls_;
  std::vector<std::pair<std::string, Parameters>> otherCalls_;
  testsupport::LoopbackServer server_;
};

// A message box that showed: its caption, its text exactly as composed, whether it asked a
// question, and the caption of its OK button.
struct Shown {
  QString caption;
  QString text;
  bool question = false;
  QString button;
};

// Reads every message box that comes up and answers it: OK unless an answer was queued.
class MessageWatcher {
 public:
  explicit MessageWatcher(TFormMsg& box) : box_(box) {
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start(5);
  }

  // The next box is answered with 1 (OK) or 2 (cancel).
  void answerNext(int result) { answers_.push_back(result); }
  // Runs while each box shows, before it is answered.
  std::function<void(const Shown&)> whileShown;
  const std::vector<Shown>& shown() const { return shown_; }
  void clear() { shown_.clear(); }

 private:
  void poll() {
    if (!box_.isVisible() || answering_) return;
    answering_ = true;
    shown_.push_back({box_.Label_title->text(), box_.text(), box_.btn_cancel->isVisible(), box_.btn_ok->text()});
    if (whileShown) whileShown(shown_.back());
    int result = 1;
    if (!answers_.empty()) {
      result = answers_.front();
      answers_.erase(answers_.begin());
    }
    QTest::mouseClick(result == 1 ? static_cast<QWidget*>(box_.btn_ok) : box_.btn_cancel, Qt::LeftButton);
    answering_ = false;
  }

  TFormMsg& box_;
  QTimer timer_;
  std::vector<int> answers_;
  std::vector<Shown> shown_;
  bool answering_ = false;
};

// Reads and closes every system message box that comes up (the open-locate outcomes): their
// caption must be 提示 with a single button.
class SystemBoxWatcher {
 public:
  SystemBoxWatcher() {
    QObject::connect(&timer_, &QTimer::timeout, [this] { poll(); });
    timer_.start(5);
  }
  std::vector<QString> texts;
  std::function<void()> whileShown;

 private:
  void poll() {
    for (QWidget* widget : QApplication::topLevelWidgets()) {
      auto* box = qobject_cast<QMessageBox*>(widget);
      if (box == nullptr || !box->isVisible() || answering_) continue;
      answering_ = true;
      QVERIFY(box->windowTitle() == QStringLiteral("提示"));
      QVERIFY(box->buttons().size() == 1);
      texts.push_back(box->text());
      if (whileShown) whileShown();
      box->button(QMessageBox::Ok)->click();
      answering_ = false;
    }
  }
  QTimer timer_;
  bool answering_ = false;
};

// The fleet window with the editor hand-over recorded instead of opening an editor.
class TRecordingFormMain : public TFormMain {
 public:
  struct Opening {
    QString title;
    int mode;
    Korvane::CarPtr car;
  };
  std::vector<Opening> openings;
  bool realEditor = false;  // open the editor itself, as the client does
  QString exportPath;       // what the save dialog answers; empty: cancelled

 protected:
  void openCar(const QString& title, int mode, Korvane::CarPtr car) override {
    openings.push_back({title, mode, car});
    if (realEditor) TFormMain::openCar(title, mode, std::move(car));
  }
  QString chooseExportFile() override { return exportPath; }
};

inline std::string Setting(const char* section, const std::string& key) {
  return TIniFile(SettingsFilePath()).ReadString(section, key, "<missing>");
}

inline void WriteSetting(const char* section, const std::string& key, const std::string& value) {
  TIniFile(SettingsFilePath()).WriteString(section, key, value);
}

// A signed-in demo company (with `extraVehicles` more than its own 30) and the fleet window,
// talking to the service through the proxy. Settings start empty.
class FleetFixture {
 public:
  static constexpr int kDemoVehicles = 30;

  // `serviceOptions` are more options of the development service.
  explicit FleetFixture(int extraVehicles = 0, std::vector<std::string> serviceOptions = {})
      : service(ServiceArguments(extraVehicles, std::move(serviceOptions))), proxy(service), watcher(box) {
    std::filesystem::remove(SettingsFilePath());
    Korvane::SetApiBaseUrl(proxy.baseUrl());
    Korvane::SetPortalBaseUrl("http://portal.test");
    FormMsg = &box;
    FormCarType = &types;
    const Korvane::TMYResult signedIn =
        Korvane::Verify(Korvane::VerifyMode::User, testsupport::DevServiceProcess::kDemoLogin,
                        testsupport::DevServiceProcess::kDemoPassword);
    if (!signedIn.success) throw std::runtime_error("sign-in failed: " + signedIn.message);
  }
  ~FleetFixture() {
    proxy.releaseHeldPages();
    window.reset();
    FormMain = nullptr;
    FormMsg = nullptr;
    FormCarType = nullptr;
    Korvane::SetCurrentCars(nullptr);
    Korvane::SetCompany(nullptr);
  }

  static std::vector<std::string> ServiceArguments(int extraVehicles, std::vector<std::string> options) {
    options.insert(options.begin(), {"--seed-fleet", std::to_string(extraVehicles)});
    return options;
  }

  Korvane::TCompany& company() { return *Korvane::Company(); }
  std::string number() { return company().register_contact_number; }

  // The window, created and shown; the first page is in the grid when this returns.
  TRecordingFormMain& show() {
    window = std::make_unique<TRecordingFormMain>();
    FormMain = window.get();
    window->versionText = QStringLiteral("5.2.1.12");
    window->show();
    return *window;
  }
  // Waits until the background download has ended.
  bool waitUntilIdle(int timeoutMs = 20000) {
    return QTest::qWaitFor([this] { return !window->busy; }, timeoutMs);
  }

  // The fixture's own calls go to the service directly, so that the proxy sees the window's
  // calls only.
  class Direct {
   public:
    explicit Direct(const FleetFixture& fixture) : proxy_(fixture.proxy.baseUrl()) {
      Korvane::SetApiBaseUrl(fixture.service.baseUrl());
    }
    ~Direct() { Korvane::SetApiBaseUrl(proxy_); }

   private:
    std::string proxy_;
  };

  // A page of the company's vehicles as the service lists them now.
  Korvane::CarList servicePage(int pageNo, int sortIndex = 1) {
    const Direct direct(*this);
    Korvane::TCars page;
    Korvane::GetCarPage(number(), pageNo, sortIndex, page);
    return page.cars ? *page.cars : Korvane::CarList();
  }
  // The vehicles of the company as the service lists them now (the first page).
  Korvane::CarList serviceList(int sortIndex = 1) { return servicePage(1, sortIndex); }
  // Deletes vehicles at the service until `keep` are left.
  void keepVehicles(std::size_t keep) {
    const Korvane::CarList cars = serviceList();
    const Direct direct(*this);
    for (std::size_t i = keep; i < cars.size(); ++i)
      if (!Korvane::DeleteCar(number(), cars[i]->plate_number).success) throw std::runtime_error("delete failed");
  }
  // Adds a vehicle at the service; `change` fills in fields after the defaults.
  template <typename Change>
  Korvane::TCar addVehicle(const std::string& plate, const std::string& mobile, Change change) {
    Korvane::TCar car;
    car.register_contact_number = number();
    car.plate_number = plate;
    car.locate_number = mobile;
    car.driver_name = "测试司机";
    car.driver_gender = "男";
    car.model_1 = "CM1_08";
    car.model_2 = "CM2_04";
    car.length = "9.6";
    car.tonnage = "30";
    change(car);
    const Direct direct(*this);
    const Korvane::TMYResult saved = Korvane::SaveCar(car, 1);
    if (!saved.success) throw std::runtime_error("add failed: " + saved.message + " " + saved.detail);
    return car;
  }

  testsupport::DevServiceProcess service;
  ServiceProxy proxy;
  TFormMsg box;
  TFormCarType types;
  MessageWatcher watcher;
  std::unique_ptr<TRecordingFormMain> window;
};

// A text as a box shows it, composed exactly so (CR LF stays CR LF).
inline QString Shows(const char* text) { return QString::fromUtf8(text); }

}  // namespace fleettest
