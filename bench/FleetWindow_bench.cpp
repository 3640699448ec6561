// The fleet window with large fleets: the first page from its answer to painted rows, the
// whole fleet from sign-in to the last row in the grid, the longest stall of the GUI thread
// while the download runs, the memory a vehicle takes, a header click that sorts, and the
// GUI thread while 1 000 vehicles are located at once.
//
// Two services answer: the development service itself ("service"), and a replay of its pages
// from memory on a loopback port ("replay"), whose answers cost next to nothing, so that its
// figures are the client's own share.
#include <benchmark/benchmark.h>

#include "BenchApplication.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QHeaderView>
#include <QScrollBar>
#include <QTimer>

#include <cstdlib>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "FleetTestSupport.h"
#include "ProcessMemory.h"
#include "Korvane/CallLayer.h"
#include "shell/Fonts.h"
#include "shell/TApplication.h"

namespace {

using fleettest::DecodedParameters;

// Every list page of the demo company as the development service answers it, kept in memory
// and answered again on a loopback port for any token and signature, on connections kept
// alive as the development service keeps them.
class PageReplay {
 public:
  explicit PageReplay(const std::string& serviceUrl)
      : server_([this](const testsupport::CapturedRequest& request) { return answer(request); },
                testsupport::LoopbackServer::Connections::KeptAlive) {
    const auto company = Korvane::Company();
    const int sort = 1;
    for (int page = 1;; ++page) {
      const Korvane::ParamList list = {
          "token=" + company->token, "register_contact_number=" + company->register_contact_number,
          "sort_by=" + Korvane::SortByValue(sort), "page_no=" + std::to_string(page), "page_size=999"};
      Korvane::SetApiBaseUrl(serviceUrl);
      pages_[page] = Korvane::Http::Get(Korvane::BuildApiUrl("/car/list", list));
      Korvane::TCars cars;
      Korvane::ReadCarPage(pages_[page], page, cars);
      if (page > cars.total_results / Korvane::kPageSize) break;
    }
  }
  std::string baseUrl() const { return server_.baseUrl(); }
  const std::string& page(int number) const { return pages_.at(number); }

 private:
  testsupport::Reply answer(const testsupport::CapturedRequest& request) {
    if (fleettest::PathOf(request.target) != "/car/list") return testsupport::Reply::Status(404, "Not Found");
    const int page = std::stoi(DecodedParameters(request.target).at("page_no"));
    const auto it = pages_.find(page);
    return it == pages_.end() ? testsupport::Reply::Status(404, "Not Found") : testsupport::Reply::Json(it->second);
  }

  std::map<int, std::string> pages_;
  testsupport::LoopbackServer server_;
};

// A signed-in demo company with `vehicles` vehicles, its replayed pages, and the window set's
// windows the fleet window needs.
struct Fleet {
  explicit Fleet(int vehicles)
      : service({"--seed-fleet", std::to_string(vehicles - fleettest::FleetFixture::kDemoVehicles)}) {
    Korvane::SetApiBaseUrl(service.baseUrl());
    signIn();
    replay = std::make_unique<PageReplay>(service.baseUrl());
    FormMsg = &box;
    FormCarType = &types;
  }
  ~Fleet() {
    FormMsg = nullptr;
    FormCarType = nullptr;
    Korvane::SetCurrentCars(nullptr);
    Korvane::SetCompany(nullptr);
  }
  void signIn() {
    Korvane::Verify(Korvane::VerifyMode::User, testsupport::DevServiceProcess::kDemoLogin,
                    testsupport::DevServiceProcess::kDemoPassword);
  }

  QApplication& application = Application();  // before any window
  testsupport::DevServiceProcess service;
  std::unique_ptr<PageReplay> replay;
  TFormMsg box;
  TFormCarType types;
};

// The longest times the GUI thread spent without coming back to its event loop while the
// window's download ran, in milliseconds: the first turn of the loop after the show (the
// window's first paint, its styles laid out) and every turn after it.
struct Stalls {
  double firstTurn = 0;
  double later = 0;
};

Stalls WaitForDownload(TFormMain& window) {
  QElapsedTimer clock;
  clock.start();
  qint64 last = clock.elapsed();
  Stalls stalls;
  bool first = true;
  QTimer tick;
  QObject::connect(&tick, &QTimer::timeout, [&] {
    const qint64 now = clock.elapsed();
    double& longest = first ? stalls.firstTurn : stalls.later;
    longest = std::max(longest, static_cast<double>(now - last));
    first = false;
    last = now;
  });
  // A short tick, not a zero one: a zero-interval timer would keep the GUI thread spinning and
  // take a core from the download and the service it measures. Gaps count from tick to tick,
  // so they read up to the interval high.
  tick.setTimerType(Qt::PreciseTimer);
  tick.start(2);
  // One pass of the loop at a time, so that the wait ends at the turn that hands over the last
  // row: given a time, processEvents goes on while events keep coming, and the idle turns that
  // prepare the sort orders after the download would count up to it.
  while (window.busy) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
  return stalls;
}

// Sign-in, the window shown (first page on the GUI thread), the rest in the background, and
// the grid painted with the whole fleet.
void WholeFleet(benchmark::State& state, bool replayed) {
  const int vehicles = static_cast<int>(state.range(0));
  Fleet fleet(vehicles);
  const std::string url = replayed ? fleet.replay->baseUrl() : fleet.service.baseUrl();
  Stalls stall;
  double rssPerVehicle = 0;
  double heapPerVehicle = 0;
  int rows = 0;
  for (auto _ : state) {
    state.PauseTiming();
    Korvane::SetCurrentCars(nullptr);
    ReturnFreeHeap();
    const std::size_t rssBefore = ResidentBytes();
    const std::size_t heapBefore = HeapBytesInUse();
    state.ResumeTiming();
    Korvane::SetApiBaseUrl(fleet.service.baseUrl());
    fleet.signIn();
    Korvane::SetApiBaseUrl(url);
    auto window = std::make_unique<TFormMain>();
    FormMain = window.get();
    window->show();
    const Stalls stalls = WaitForDownload(*window);
    stall.firstTurn = std::max(stall.firstTurn, stalls.firstTurn);
    stall.later = std::max(stall.later, stalls.later);
    window->grid->viewport()->repaint();
    state.PauseTiming();
    rows = window->grid->dataRows();
    // The memory counts the sort orders the idle time prepares after the download.
    while (!window->grid->cells()->sortOrdersReady()) QCoreApplication::processEvents();
    ReturnFreeHeap();
    rssPerVehicle = (static_cast<double>(ResidentBytes()) - static_cast<double>(rssBefore)) / rows;
    heapPerVehicle = (static_cast<double>(HeapBytesInUse()) - static_cast<double>(heapBefore)) / rows;
    window.reset();
    FormMain = nullptr;
    state.ResumeTiming();
  }
  state.counters["rows"] = rows;
  state.counters["first_turn_ms"] = stall.firstTurn;
  state.counters["gui_stall_ms"] = stall.later;
  state.counters["rss_bytes_per_vehicle"] = rssPerVehicle;
  state.counters["heap_bytes_per_vehicle"] = heapPerVehicle;
}

void BM_WholeFleet_Service(benchmark::State& state) { WholeFleet(state, false); }
void BM_WholeFleet_Replay(benchmark::State& state) { WholeFleet(state, true); }
BENCHMARK(BM_WholeFleet_Service)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();
BENCHMARK(BM_WholeFleet_Replay)
    ->Arg(1000)
    ->Arg(10000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3)
    ->UseRealTime();

// The first page: its answer read, its 999 rows in the grid and painted. Timed from the
// moment the answer's body is at hand: reading it, filling the grid and painting.
void BM_FirstPageAnswerToPainted(benchmark::State& state) {
  Fleet fleet(999);
  Korvane::SetApiBaseUrl(fleet.replay->baseUrl());
  TFormMain window;
  FormMain = &window;
  window.show();
  window.grid->viewport()->repaint();
  const std::string body = fleet.replay->page(1);
  double fetchTotal = 0;
  for (auto _ : state) {
    // The reload asks the replay for the page; its fetch alone is measured below and taken
    // out, so that what is left is the client's work after the answer.
    QElapsedTimer fetch;
    fetch.start();
    const std::string fetched = Korvane::Http::Get(fleet.replay->baseUrl() +
                                                   "/car/list?parameters=" + Korvane::EncodeParameters({"page_no=1"}));
    const double fetchSeconds = fetch.nsecsElapsed() / 1e9;
    fetchTotal += fetchSeconds;
    QElapsedTimer all;
    all.start();
    window.btn_refreshClick(window.Timer3);
    window.grid->viewport()->repaint();
    state.SetIterationTime(all.nsecsElapsed() / 1e9 - fetchSeconds);
    benchmark::DoNotOptimize(fetched);
  }
  state.counters["rows"] = window.grid->dataRows();
  state.counters["body_bytes"] = static_cast<double>(body.size());
  state.counters["fetch_ms_taken_out"] = fetchTotal * 1000 / static_cast<double>(state.iterations());
  FormMain = nullptr;
}
BENCHMARK(BM_FirstPageAnswerToPainted)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(20);

// A header click on a loaded fleet of 100 000 vehicles, timed until the rows are painted: the
// first click sorts ascending, the second reverses that order.
class SortedFleet {
 public:
  static SortedFleet& Get() {
    static SortedFleet fleet;
    return fleet;
  }
  TFormMain& window() { return *window_; }
  void click(int column) {
    QHeaderView* header = window_->grid->horizontalHeader();
    window_->gridMouseUp(Qt::LeftButton, QPoint(header->sectionViewportPosition(column) + 5, header->height() / 2));
  }
  // Clicks until the column shows the service's order again.
  void unsort(int column) {
    while (window_->sortStates[column] != 0) click(column);
  }
  // Paints what the clicks before left to paint: the user sees each click's rows before the
  // next click, so a timed click is not charged with painting an earlier one.
  void paint() { window_->grid->viewport()->repaint(); }
  // Lets the event loop prepare every column's sort order.
  void waitForSortOrders() {
    while (!window_->grid->cells()->sortOrdersReady()) QCoreApplication::processEvents();
  }

 private:
  SortedFleet() : fleet_(100000) {
    Korvane::SetApiBaseUrl(fleet_.replay->baseUrl());
    window_ = std::make_unique<TFormMain>();
    FormMain = window_.get();
    window_->show();
    WaitForDownload(*window_);
  }
  Fleet fleet_;
  std::unique_ptr<TFormMain> window_;
};

// The first click on a column after the service's order was shown again (which refills every
// row): `prepared`, once the idle time has prepared every column's order again (waited for,
// untimed); otherwise at once, the click making the column's order itself.
void FirstClick(benchmark::State& state, bool prepared) {
  SortedFleet& fleet = SortedFleet::Get();
  const int column = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    fleet.unsort(column);
    fleet.paint();
    if (prepared) fleet.waitForSortOrders();
    state.ResumeTiming();
    fleet.click(column);
    fleet.window().grid->viewport()->repaint();
  }
  state.counters["rows"] = fleet.window().grid->dataRows();
}

void BM_SortFirstClick(benchmark::State& state) { FirstClick(state, true); }
void BM_SortClickUnprepared(benchmark::State& state) { FirstClick(state, false); }

// The longest turn of the event loop while the idle time prepares every column's order after
// every row was filled again.
void BM_PrepareSortOrders(benchmark::State& state) {
  SortedFleet& fleet = SortedFleet::Get();
  double longestTurn = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fleet.click(0);
    fleet.unsort(0);
    QCoreApplication::sendPostedEvents();
    fleet.paint();
    state.ResumeTiming();
    while (!fleet.window().grid->cells()->sortOrdersReady()) {
      QElapsedTimer turn;
      turn.start();
      QCoreApplication::processEvents();
      longestTurn = std::max(longestTurn, turn.nsecsElapsed() / 1e6);
    }
  }
  state.counters["longest_turn_ms"] = longestTurn;
}
BENCHMARK(BM_PrepareSortOrders)->Unit(benchmark::kMillisecond)->Iterations(2)->UseRealTime();

void BM_SortSecondClick(benchmark::State& state) {
  SortedFleet& fleet = SortedFleet::Get();
  const int column = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    fleet.unsort(column);
    fleet.click(column);
    fleet.paint();
    state.ResumeTiming();
    fleet.click(column);
    fleet.window().grid->viewport()->repaint();
  }
  state.counters["rows"] = fleet.window().grid->dataRows();
}
// Columns: every one; plate numbers are all different, vehicle information is made from the
// types, positions from the areas.
BENCHMARK(BM_SortFirstClick)->DenseRange(0, 8)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SortClickUnprepared)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();
BENCHMARK(BM_SortSecondClick)->Arg(0)->Arg(1)->Arg(4)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

}  // namespace

namespace {

// An answer about one vehicle reaching its row in a loaded fleet of 100 000 (the vehicle in the
// middle of the grid), as the window applies it: 0 a locate answer (position and time written
// into the row), 1 a status refresh that found locating opened (the record and the status
// cell), 2 an open-locate "206" (the record replaced in the fleet list, its row filled again).
void BM_AnswerReachesRow(benchmark::State& state) {
  SortedFleet& fleet = SortedFleet::Get();
  TFormMain& window = fleet.window();
  fleet::TFleetGridModel* cells = window.grid->cells();
  const int kind = static_cast<int>(state.range(0));
  for (auto _ : state) {
    state.PauseTiming();
    const QString plate = cells->storeCell(cells->storeRows() / 2, fleet::kPlateColumn);
    const std::string plateText = plate.toStdString();
    state.ResumeTiming();
    if (kind == 0) {
      const int store = cells->lastStoreRowWithPlate(plate);
      cells->setStoreCell(store, fleet::kPositionColumn, QStringLiteral("浙江省杭州市"));
      cells->setStoreCell(store, fleet::kTimeColumn, QStringLiteral("26-12-13 15:30"));
    } else if (kind == 1) {
      if (const Korvane::CarPtr car = Korvane::FindCar(plateText)) car->locate_status = "1";
      const int store = cells->lastStoreRowWithPlate(plate);
      cells->setStoreCell(store, fleet::kStatusColumn, QString::fromUtf8(fleet::kRegistered));
    } else {
      const Korvane::CarPtr car = Korvane::FindCar(plateText);
      car->locate_status = "1";
      if (Korvane::FindCar(car->plate_number) != nullptr) {
        Korvane::ReplaceCar(car->plate_number, car);
        window.refreshData(plate, car);
      }
    }
  }
  state.counters["rows"] = cells->storeRows();
}
BENCHMARK(BM_AnswerReachesRow)->DenseRange(0, 2)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// A vehicle the service deleted leaving the fleet list, the count and the grid (a row in the
// middle), until the grid is painted again.
void BM_DeleteOneVehicle(benchmark::State& state) {
  SortedFleet& fleet = SortedFleet::Get();
  TFormMain& window = fleet.window();
  for (auto _ : state) {
    state.PauseTiming();
    const int row = window.grid->dataRows() / 2;
    window.grid->selectDataRow(row);
    fleet.paint();
    const QString plate = window.grid->cell(fleet::kPlateColumn, row);
    state.ResumeTiming();
    window.removeDeletedVehicle(row, plate);
    fleet.paint();
  }
  state.counters["rows"] = window.grid->dataRows();
}
BENCHMARK(BM_DeleteOneVehicle)->Unit(benchmark::kMillisecond)->Iterations(10)->UseRealTime();

// Scrolling the grid down by a page of rows, until they are painted.
void BM_ScrollOnePage(benchmark::State& state) {
  SortedFleet& fleet = SortedFleet::Get();
  QScrollBar* bar = fleet.window().grid->verticalScrollBar();
  fleet.paint();
  for (auto _ : state) {
    const int next = bar->value() + bar->pageStep();
    bar->setValue(next > bar->maximum() ? 0 : next);
    fleet.paint();
  }
  state.counters["rows"] = fleet.window().grid->dataRows();
}
BENCHMARK(BM_ScrollOnePage)->Unit(benchmark::kMillisecond)->Iterations(50)->UseRealTime();

}  // namespace

namespace {

// Locating 1 000 vehicles of a loaded fleet of 100 000 at once against the development service:
// the time until the last answer, and the longest time the GUI thread spent away from its event
// loop meanwhile (the answers reaching their rows and the balance, the progress line).
void BM_LocateMany(benchmark::State& state) {
  constexpr std::size_t kVehicles = 1000;
  Fleet fleet(100000);
  Korvane::SetApiBaseUrl(fleet.service.baseUrl());
  TFormMain window;
  FormMain = &window;
  window.show();
  WaitForDownload(window);
  TFleetSession& session = window.fleetSession();
  // The summary's box would wait for a user: the benchmark reads the summary itself.
  QObject::disconnect(&session, &TFleetSession::locatingFinished, &window, nullptr);
  std::optional<fleet::TLocateSummary> summary;
  QObject::connect(&session, &TFleetSession::locatingFinished,
                   [&summary](const fleet::TLocateSummary& ended) { summary = ended; });
  std::vector<QString> plates;
  for (int row = 1; row <= window.grid->dataRows() && plates.size() < kVehicles; ++row)
    if (window.grid->cells()->cellIs(row - 1, fleet::kStatusColumn, fleet::kRegistered))
      plates.push_back(window.grid->cell(fleet::kPlateColumn, row));
  double longestTurn = 0;
  for (auto _ : state) {
    summary.reset();
    QElapsedTimer clock;
    clock.start();
    qint64 last = clock.elapsed();
    QTimer tick;
    QObject::connect(&tick, &QTimer::timeout, [&] {
      const qint64 now = clock.elapsed();
      longestTurn = std::max(longestTurn, static_cast<double>(now - last));
      last = now;
    });
    tick.setTimerType(Qt::PreciseTimer);
    tick.start(2);
    session.locateVehicles(plates);
    while (!summary) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);  // waits as exec() does
  }
  state.counters["vehicles"] = static_cast<double>(plates.size());
  state.counters["located"] = summary ? static_cast<double>(summary->located.size()) : 0;
  state.counters["longest_gui_turn_ms"] = longestTurn;
  FormMain = nullptr;
}
// Once: every locate is charged, and the demo company's balance pays for 1 000 of them.
BENCHMARK(BM_LocateMany)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
