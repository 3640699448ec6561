// The export of a 100 000-row fleet grid: the copy of the shown texts (on the GUI thread), and
// the writing of the CSV file and of the workbook (on the export's own thread).
#include <benchmark/benchmark.h>

#include "BenchApplication.h"

#include <QApplication>

#include <cstdlib>
#include <filesystem>
#include <memory>

#include "shell/TApplication.h"
#include "windows/fleet/export/FleetExport.h"
#include "windows/fleet/grid/TFleetGrid.h"

namespace {

// Builds one grid of 100 000 made-up vehicles once, then times four export steps: copying every
// shown row's texts into an export table, copying one 5 000-row slice onto a table that holds only
// the headings, and writing a whole table as a CSV file and as a workbook in the temp directory.
// The write benchmarks build their table before the timed loop, so only the writing is timed. A
// non-empty result from a write ends the run with an error, and each write benchmark records the
// file's size before removing it.
constexpr int kVehicles = 100'000;

// Plates repeat every 90 000 vehicles (0 and 90 000 both give "浙A10000"); every third vehicle has
// status "0", and every tenth has a description holding a comma and quotes.
Korvane::CarPtr Vehicle(int number) {
  auto car = std::make_shared<Korvane::TCar>();
  car->plate_number = "浙A" + std::to_string(10000 + number % 90000);
  car->model_1 = "CM1_08";
  car->model_2 = "CM2_04";
  car->length = "9.6";
  car->tonnage = "30";
  car->location = "浙江省,杭州市,西湖区";
  car->located_time = "2026-12-11 08:30:00";
  car->driver_name = "王师傅";
  car->locate_number = "139" + std::to_string(10000000 + number);
  car->expected_flow = "杭州市,宁波市,广州市";
  car->locate_status = number % 3 == 0 ? "0" : "1";
  car->description = number % 10 == 0 ? "夜间装货, 需\"提前\"联系" : "";
  return car;
}

// A grid of the window's kind holding the fleet.
TFleetGrid& Grid() {
  // Made once and never deleted; Application() runs first because the grid is a widget. Row 0 is
  // filled from the first vehicle before the whole list is appended.
  static TFleetGrid* grid = [] {
    Application();
    auto* made = new TFleetGrid();
    Korvane::CarList cars;
    cars.reserve(kVehicles);
    for (int i = 0; i < kVehicles; ++i) cars.push_back(Vehicle(i));
    made->cells()->resetToBlank();
    made->cells()->fillRow(0, cars.front(), true);
    made->cells()->appendCars(cars, 1, true);
    return made;
  }();
  return *grid;
}

std::string Target(const char* suffix) {
  return (std::filesystem::temp_directory_path() / (std::string("vandrel-bench-export.") + suffix)).string();
}

void BM_CopyShownTexts(benchmark::State& state) {
  TFleetGrid& grid = Grid();
  for (auto _ : state) benchmark::DoNotOptimize(fleet::ExportTableOf(grid));
  state.counters["rows"] = kVehicles;
}
BENCHMARK(BM_CopyShownTexts)->Unit(benchmark::kMillisecond);

// What the GUI thread does between two turns of its event loop during an export.
void BM_CopyOneSlice(benchmark::State& state) {
  TFleetGrid& grid = Grid();
  // The store rows are listed once, outside the loop, so each iteration times only the headings
  // and the slice's row texts.
  const std::vector<int> stores = fleet::ShownStoreRows(grid);
  for (auto _ : state) {
    fleet::TExportTable table = fleet::ExportHeadingsOf(grid);
    // Rows 50 000 up to 55 000, the 5 000 the counter below reports.
    fleet::AppendRowTexts(grid, stores, 50'000, 55'000, table);
    benchmark::DoNotOptimize(table);
  }
  state.counters["rows"] = 5'000;
}
BENCHMARK(BM_CopyOneSlice)->Unit(benchmark::kMillisecond);

void BM_WriteCsv(benchmark::State& state) {
  const fleet::TExportTable table = fleet::ExportTableOf(Grid());
  const std::string path = Target("csv");
  for (auto _ : state) {
    if (!fleet::WriteCsv(table, path).empty()) state.SkipWithError("the CSV file was not written");
  }
  // The size is that of the file the last iteration wrote.
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}
BENCHMARK(BM_WriteCsv)->Unit(benchmark::kMillisecond);

void BM_WriteXlsx(benchmark::State& state) {
  const fleet::TExportTable table = fleet::ExportTableOf(Grid());
  const std::string path = Target("xlsx");
  for (auto _ : state) {
    if (!fleet::WriteXlsx(table, path).empty()) state.SkipWithError("the workbook was not written");
  }
  state.counters["bytes"] = static_cast<double>(std::filesystem::file_size(path));
  std::filesystem::remove(path);
}
BENCHMARK(BM_WriteXlsx)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
