// The vehicle search of the fleet window over a loaded fleet of 100 000 vehicles (offscreen):
// from the click on "执行搜索" to the filtered rows painted, for two-word searches over every
// column, one-word searches in one column and the empty search that shows every row again;
// a search with the rows' search texts still to be made, the time the event loop takes to make
// them, and the memory they take per vehicle.
#include <benchmark/benchmark.h>

#include "BenchApplication.h"
#include "ProcessMemory.h"

#include <QApplication>
#include <QElapsedTimer>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>

#include "Korvane/AccountCalls.h"
#include "Korvane/Deployment.h"
#include "Korvane/Session.h"
#include "shell/Fonts.h"
#include "shell/Forms.h"
#include "shell/TApplication.h"
#include "shell/TFormMsg.h"
#include "support/DevServiceProcess.h"
#include "windows/editor/TFormCarType.h"
#include "windows/fleet/TFormMain.h"

namespace {

constexpr int kVehicles = 100000;
constexpr int kDemoVehicles = 30;

// The signed-in demo company with 100 000 vehicles in the fleet window, the whole fleet
// loaded and the search panel open.
class LoadedFleet {
 public:
  static LoadedFleet& Get() {
    static LoadedFleet fleet;
    return fleet;
  }
  TFormMain& window() { return *window_; }

  // The search as the user runs it: field, radio button, words, then "执行搜索"; the grid is
  // painted with the rows that stay.
  void search(int field, bool allWords, const char* words) {
    prepare(field, allWords, words);
    run();
  }
  void prepare(int field, bool allWords, const char* words) {
    window_->cb_search->setCurrentIndex(field);
    (allWords ? window_->rb_search_and : window_->rb_search_or)->setChecked(true);
    window_->txt_search->setText(QString::fromUtf8(words));
  }
  void run() {
    window_->AdvGlowButton2->click();
    window_->grid->viewport()->repaint();
  }
  // The list loaded anew, as the refresh button does, until the download handed its rows over.
  void reload() {
    window_->txt_search->clear();
    window_->grid->cells()->removeFilter();
    window_->btn_refreshClick(window_->Timer3);
    while (window_->busy) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
  }
  // Every row filled again from the fleet list, as the service's order is restored: rows
  // filled from a record keep the search texts made from it.
  void refill() {
    window_->grid->cells()->removeFilter();
    window_->grid->cells()->refillRows(*Korvane::CurrentCars()->cars, true);
  }
  // Every row filled again with the other membership and back, as when the membership
  // changes: the search texts made from the records are kept.
  void changeMembership() {
    window_->grid->cells()->removeFilter();
    window_->grid->cells()->refillRows(*Korvane::CurrentCars()->cars, false);
    window_->grid->cells()->refillRows(*Korvane::CurrentCars()->cars, true);
  }
  // Every record of the fleet list replaced by a copy and every row filled again from the
  // copies: no search text holds any more, and none is left.
  void refillWithoutTexts() {
    window_->grid->cells()->removeFilter();
    Korvane::CarList& cars = *Korvane::CurrentCars()->cars;
    for (Korvane::CarPtr& car : cars) car = std::make_shared<Korvane::TCar>(*car);
    window_->grid->cells()->refillRows(cars, true);
  }

 private:
  LoadedFleet() : service_({"--seed-fleet", std::to_string(kVehicles - kDemoVehicles)}) {
    Korvane::SetApiBaseUrl(service_.baseUrl());
    Korvane::Verify(Korvane::VerifyMode::User, testsupport::DevServiceProcess::kDemoLogin,
                    testsupport::DevServiceProcess::kDemoPassword);
    FormMsg = &box_;
    FormCarType = &types_;
    window_ = std::make_unique<TFormMain>();
    FormMain = window_.get();
    window_->show();
    while (window_->busy) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
    // The panel opened: the rows' search texts are made in the idle time that follows.
    window_->btn_searchClick();
    while (!window_->grid->cells()->searchTextsReady()) QCoreApplication::processEvents();
  }

  QApplication& application_ = Application();  // before any window
  testsupport::DevServiceProcess service_;
  TFormMsg box_;
  TFormCarType types_;
  std::unique_ptr<TFormMain> window_;
};

struct SearchCase {
  int field;
  bool allWords;
  const char* words;
};

// 0: every column, both of two words; 1: every column, either of two words; 2: the position
// column, one word; 3: the plate column, one word with a Latin letter (the case of the letter
// counts there).
constexpr SearchCase kCases[] = {
    {0, true, "杭州 9.6"},
    {0, false, "冷链 带尾板"},
    {5, true, "杭州"},
    {1, true, "浙A"},
};

void SetCounters(benchmark::State& state, LoadedFleet& fleet) {
  state.counters["rows"] = fleet.window().grid->cells()->storeRows();
  state.counters["rows_shown"] = fleet.window().grid->dataRows();
}

// Searches with the rows' search texts made by an earlier search.
void BM_Search(benchmark::State& state) {
  LoadedFleet& fleet = LoadedFleet::Get();
  const SearchCase& search = kCases[state.range(0)];
  fleet.search(search.field, search.allWords, search.words);
  for (auto _ : state) fleet.search(search.field, search.allWords, search.words);
  SetCounters(state, fleet);
}
BENCHMARK(BM_Search)->DenseRange(0, 3)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// The empty search after a search: every row shows again.
void BM_EmptySearch(benchmark::State& state) {
  LoadedFleet& fleet = LoadedFleet::Get();
  for (auto _ : state) {
    state.PauseTiming();
    fleet.search(0, true, "杭州 9.6");
    fleet.prepare(0, true, "");
    state.ResumeTiming();
    fleet.run();
  }
  SetCounters(state, fleet);
}
BENCHMARK(BM_EmptySearch)->Unit(benchmark::kMillisecond)->Iterations(20)->UseRealTime();

// A search run at once after `change` (untimed), with no idle time between.
void SearchRightAfter(benchmark::State& state, void (LoadedFleet::*change)()) {
  LoadedFleet& fleet = LoadedFleet::Get();
  const SearchCase& search = kCases[state.range(0)];
  for (auto _ : state) {
    state.PauseTiming();
    (fleet.*change)();
    fleet.prepare(search.field, search.allWords, search.words);
    state.ResumeTiming();
    fleet.run();
  }
  SetCounters(state, fleet);
}

// After every row was filled again from the fleet list (the service's order restored), whose
// records' search texts are kept.
void BM_SearchRightAfterFill(benchmark::State& state) { SearchRightAfter(state, &LoadedFleet::refill); }
BENCHMARK(BM_SearchRightAfterFill)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// After the membership changed (every row filled again), whose records' search texts are kept.
void BM_SearchRightAfterMembershipChanged(benchmark::State& state) {
  SearchRightAfter(state, &LoadedFleet::changeMembership);
}
BENCHMARK(BM_SearchRightAfterMembershipChanged)
    ->Arg(0)
    ->Arg(2)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5)
    ->UseRealTime();

// After every row lost its search texts (every row filled from other records): all are made on
// the way, the slowest case.
void BM_SearchRightAfterTextsDropped(benchmark::State& state) {
  SearchRightAfter(state, &LoadedFleet::refillWithoutTexts);
}
BENCHMARK(BM_SearchRightAfterTextsDropped)->Arg(0)->Arg(2)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// After a reload, the moment the download handed its rows over, with the search panel open
// (the download made their search texts; the first page's are made on the way).
void BM_SearchRightAfterReload(benchmark::State& state) { SearchRightAfter(state, &LoadedFleet::reload); }
BENCHMARK(BM_SearchRightAfterReload)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5)->UseRealTime();

// Making every row's search texts in the event loop's idle time after they were all dropped:
// the whole time taken and the longest turn of the loop meanwhile.
void BM_PrepareSearchTexts(benchmark::State& state) {
  LoadedFleet& fleet = LoadedFleet::Get();
  fleet::TFleetGridModel* cells = fleet.window().grid->cells();
  double longestTurn = 0;
  for (auto _ : state) {
    state.PauseTiming();
    fleet.refillWithoutTexts();
    // The views' own work after the fill (layout, paint) is not the search's.
    QCoreApplication::sendPostedEvents();
    fleet.window().grid->viewport()->repaint();
    state.ResumeTiming();
    while (!cells->searchTextsReady()) {
      QElapsedTimer turn;
      turn.start();
      QCoreApplication::processEvents();
      longestTurn = std::max(longestTurn, turn.nsecsElapsed() / 1e6);
    }
  }
  state.counters["longest_turn_ms"] = longestTurn;
  SetCounters(state, fleet);
}
BENCHMARK(BM_PrepareSearchTexts)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The heap the rows' search texts take, per vehicle: the difference between every row
// without them and every row with them.
void BM_SearchTextMemory(benchmark::State& state) {
  LoadedFleet& fleet = LoadedFleet::Get();
  fleet::TFleetGridModel* cells = fleet.window().grid->cells();
  double perVehicle = 0;
  for (auto _ : state) {
    // The sort orders, prepared in the same idle time after a refill, would take and free
    // memory of their own meanwhile: they are made before and held while the texts are made.
    while (!cells->sortOrdersReady()) QCoreApplication::processEvents();
    fleet.refillWithoutTexts();
    cells->setRowsArriving(true);
    ReturnFreeHeap();
    const std::size_t before = HeapBytesInUse();
    while (!cells->searchTextsReady()) QCoreApplication::processEvents();
    perVehicle = (static_cast<double>(HeapBytesInUse()) - static_cast<double>(before)) / cells->storeRows();
    cells->setRowsArriving(false);
  }
  state.counters["heap_bytes_per_vehicle"] = perVehicle;
  SetCounters(state, fleet);
}
BENCHMARK(BM_SearchTextMemory)->Unit(benchmark::kMillisecond)->Iterations(1)->UseRealTime();

}  // namespace
