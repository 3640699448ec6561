// The vehicle import: 10 000 rows of a workbook and of a CSV file read, mapped to their columns
// and checked (the work of the import's background thread), and the longest slice the GUI
// thread spends away from its event loop while an import of 100 000 rows is read, checked off
// the GUI thread and shown in its preview (the picker tables and the fleet's plates copied
// before the check, the preview made, shown and painted, and the rows freed after "取消").
#include <benchmark/benchmark.h>

#include "BenchApplication.h"

#include <QElapsedTimer>
#include <QEvent>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>

#include "Korvane/FleetList.h"
#include "shell/Forms.h"
#include "shell/TFormMsg.h"
#include "windows/fleet/TFormMain.h"
#include "windows/fleet/export/FleetExport.h"
#include "windows/fleet/import/CsvReader.h"
#include "windows/fleet/import/ImportChecks.h"
#include "windows/fleet/import/ImportPreviewModel.h"
#include "windows/fleet/import/ImportTables.h"
#include "windows/fleet/import/TFormImportPreview.h"
#include "windows/fleet/import/TVehicleImport.h"
#include "windows/fleet/import/XlsxReader.h"

namespace {

using namespace fleetimport;

constexpr int kCheckedRows = 10'000;
constexpr int kPreviewRows = 100'000;
constexpr int kFleetVehicles = 100'000;

// A distinct plate and mobile for each number below 2 600 000; `fleet` numbers never meet the
// file's.
std::string Plate(int number, bool fleet) {
  const char letter = static_cast<char>('A' + number / 100'000 % 26);
  return std::string(fleet ? "苏" : "浙") + letter + std::to_string(100'000 + number % 100'000).substr(1);
}

std::string Mobile(int number, bool fleet) { return (fleet ? "138" : "139") + std::to_string(10'000'000 + number); }

// Vehicle row `number` of the file in the template's column order: every tenth row fails a
// check (a mobile too short), the others are ready.
std::vector<std::string> RowCells(int number) {
  const std::string mobile = number % 10 == 9 ? "1391234" : Mobile(number, false);
  return {mobile,
          Plate(number, false),
          "王师傅",
          "男",
          "330102199001011234",
          "杭州市,宁波市",
          "半挂一拖二,厢式",
          "4.2",
          "30",
          "2.5",
          "3",
          "40",
          number % 7 == 0 ? "夜间装货" : ""};
}

fleet::TExportTable VehicleTable(int rows) {
  fleet::TExportTable table;
  for (const char* heading : FieldHeadings()) table.headings.emplace_back(heading);
  table.widths.assign(table.headings.size(), 100);
  table.cells.reserve(static_cast<std::size_t>(rows) * table.headings.size());
  for (int number = 0; number < rows; ++number) {
    std::vector<std::string> cells = RowCells(number);
    table.cells.insert(table.cells.end(), cells.begin(), cells.end());
  }
  return table;
}

// A file of `rows` vehicles written by the export's writer ("csv" or "xlsx"), once a run.
std::string VehicleFile(int rows, const std::string& kind) {
  static std::set<std::string> written;
  const std::string path =
      (std::filesystem::temp_directory_path() / ("vandrel-bench-import-" + std::to_string(rows) + "." + kind)).string();
  if (!written.insert(path).second) return path;
  const fleet::TExportTable table = VehicleTable(rows);
  const std::string error = kind == "csv" ? fleet::WriteCsv(table, path) : fleet::WriteXlsx(table, path);
  if (!error.empty()) throw std::runtime_error("writing " + path + ": " + error);
  return path;
}

// A fleet list of `vehicles` vehicles, none sharing a plate or mobile with the files.
std::shared_ptr<Korvane::TCars> Fleet(int vehicles) {
  auto fleet = std::make_shared<Korvane::TCars>();
  Korvane::CarList cars;
  cars.reserve(static_cast<std::size_t>(vehicles));
  for (int number = 0; number < vehicles; ++number) {
    auto car = std::make_shared<Korvane::TCar>();
    car->plate_number = Plate(number, true);
    car->locate_number = Mobile(number, true);
    cars.push_back(std::move(car));
  }
  fleet->cars = std::move(cars);
  fleet->total_results = vehicles;
  return fleet;
}

// The application and the message box the import's windows use, made once.
void MakeApplication() {
  static TFormMsg* box = nullptr;
  if (box != nullptr) return;
  Application();
  box = new TFormMsg();
  FormMsg = box;
}

// What the import's background thread does with a file: reading it, mapping its columns, and
// checking every row against the tables with the fleet's plates and mobiles added.
void ReadAndCheck(benchmark::State& state, const std::string& kind) {
  MakeApplication();
  const std::string path = VehicleFile(kCheckedRows, kind);
  const TLookupTables copied = LookupTablesOf();
  const std::shared_ptr<Korvane::TCars> fleet = Fleet(kCheckedRows);
  const TFleetKeys keys = FleetKeysOf(fleet.get());
  std::size_t ready = 0;
  for (auto _ : state) {
    TLookupTables tables = copied;
    AddFleetKeys(tables, keys);
    const TSheetRows sheet = kind == "csv" ? ReadCsvFile(path) : ReadXlsxFile(path);
    std::string error = sheet.error;
    std::vector<TImportRow> rows;
    if (error.empty()) rows = ImportRowsOf(sheet, error);
    if (!error.empty()) {
      state.SkipWithError(error.c_str());
      return;
    }
    const std::vector<TCheckedRow> checked = CheckImportRows(std::move(rows), tables);
    ready = static_cast<std::size_t>(
        std::count_if(checked.begin(), checked.end(), [](const auto& row) { return row.ready(); }));
  }
  state.counters["rows"] = kCheckedRows;
  state.counters["ready_rows"] = static_cast<double>(ready);
  state.counters["fleet_vehicles"] = kCheckedRows;
}

void BM_ReadAndCheck_Xlsx(benchmark::State& state) { ReadAndCheck(state, "xlsx"); }
void BM_ReadAndCheck_Csv(benchmark::State& state) { ReadAndCheck(state, "csv"); }
BENCHMARK(BM_ReadAndCheck_Xlsx)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();
BENCHMARK(BM_ReadAndCheck_Csv)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The gaps between the ticks of a 2 ms timer on the GUI thread, the longest of each phase: a
// gap is charged to the phase in which it ends. Gaps read up to the interval high.
class StallProbe {
 public:
  enum Phase { kReading, kPreview, kAfterPreview, kPhases };

  StallProbe() {
    clock_.start();
    last_ = clock_.nsecsElapsed();
    QObject::connect(&tick_, &QTimer::timeout, [this] { record(); });
    tick_.setTimerType(Qt::PreciseTimer);
    tick_.start(2);
  }
  void enter(Phase phase) { phase_ = phase; }
  // Ends the probe with the gap still open.
  void stop() {
    tick_.stop();
    record();
  }
  double longest(Phase phase) const { return longest_[phase]; }

 private:
  void record() {
    const qint64 now = clock_.nsecsElapsed();
    longest_[phase_] = std::max(longest_[phase_], static_cast<double>(now - last_) / 1e6);
    last_ = now;
  }

  QElapsedTimer clock_;
  qint64 last_ = 0;
  QTimer tick_;
  Phase phase_ = kReading;
  double longest_[kPhases] = {};
};

// The import's own run of a file with its preview shown without a modal loop: shown, the event
// loop turned for 100 ms (its expose, layout and first paint), then closed with "取消".
class PreviewedImport : public TVehicleImport {
 public:
  PreviewedImport(TFormMain& window, StallProbe& probe) : TVehicleImport(window), probe_(probe) {}
  int previewRows = 0;

 protected:
  int showPreview(TFormImportPreview& preview) override {
    probe_.enter(StallProbe::kPreview);
    preview.show();
    QElapsedTimer shown;
    shown.start();
    while (shown.elapsed() < 100) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    previewRows = preview.grid->model()->rowCount();
    probe_.enter(StallProbe::kAfterPreview);
    return TFormBase::mrCancel;
  }

 private:
  StallProbe& probe_;
};

void BM_PreviewGuiSlice(benchmark::State& state) {
  MakeApplication();
  const std::string path = VehicleFile(kPreviewRows, "csv");
  Korvane::SetCurrentCars(Fleet(kFleetVehicles));
  TFormMain window;
  double longest[StallProbe::kPhases] = {};
  // The preview's slice in the process's first import (its fonts' glyphs drawn for the first
  // time) and in the imports after it.
  double firstPreview = 0;
  double laterPreviews = 0;
  int imports = 0;
  int rows = 0;
  for (auto _ : state) {
    StallProbe probe;
    PreviewedImport import(window, probe);
    import.importFile(QString::fromStdString(path));
    // The turn after the preview closed: the checked rows freed.
    QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 10);
    probe.stop();
    for (int phase = 0; phase < StallProbe::kPhases; ++phase)
      longest[phase] = std::max(longest[phase], probe.longest(static_cast<StallProbe::Phase>(phase)));
    double& preview = imports++ == 0 ? firstPreview : laterPreviews;
    preview = std::max(preview, probe.longest(StallProbe::kPreview));
    rows = import.previewRows;
  }
  if (rows != kPreviewRows) state.SkipWithError("the preview did not show every row");
  Korvane::SetCurrentCars(nullptr);
  state.counters["rows"] = rows;
  state.counters["fleet_vehicles"] = kFleetVehicles;
  state.counters["reading_slice_ms"] = longest[StallProbe::kReading];
  state.counters["preview_slice_ms"] = longest[StallProbe::kPreview];
  state.counters["after_preview_slice_ms"] = longest[StallProbe::kAfterPreview];
  state.counters["first_preview_slice_ms"] = firstPreview;
  state.counters["later_preview_slice_ms"] = laterPreviews;
  state.counters["longest_slice_ms"] =
      std::max({longest[StallProbe::kReading], longest[StallProbe::kPreview], longest[StallProbe::kAfterPreview]});
}
BENCHMARK(BM_PreviewGuiSlice)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// The parts of the slices above, each timed alone: the GUI thread's copies before the check
// (the picker tables and the plates and mobiles of 100 000 vehicles), the preview of 100 000
// checked rows made, shown and painted, and those rows freed.
std::shared_ptr<const std::vector<TCheckedRow>> CheckedPreviewRows() {
  static const auto rows = [] {
    MakeApplication();
    std::string error;
    std::vector<TImportRow> read = ImportRowsOf(ReadCsvFile(VehicleFile(kPreviewRows, "csv")), error);
    return std::make_shared<const std::vector<TCheckedRow>>(CheckImportRows(std::move(read), LookupTablesOf()));
  }();
  return rows;
}

void BM_CopyTablesOnGuiThread(benchmark::State& state) {
  MakeApplication();
  const std::shared_ptr<Korvane::TCars> fleet = Fleet(kFleetVehicles);
  double tablesMs = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    benchmark::DoNotOptimize(LookupTablesOf());
    tablesMs = std::max(tablesMs, clock.nsecsElapsed() / 1e6);
    benchmark::DoNotOptimize(FleetKeysOf(fleet.get()));
  }
  state.counters["tables_ms"] = tablesMs;
  state.counters["fleet_vehicles"] = kFleetVehicles;
}
BENCHMARK(BM_CopyTablesOnGuiThread)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

// Notes when the watched widget has been painted.
class PaintWatch : public QObject {
 public:
  explicit PaintWatch(QWidget& widget) { widget.installEventFilter(this); }
  bool painted = false;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (event->type() == QEvent::Paint) painted = true;
    return QObject::eventFilter(watched, event);
  }
};

void BM_PreviewMadeShownPainted(benchmark::State& state) {
  const auto rows = CheckedPreviewRows();
  double madeMs = 0;
  double paintedMs = 0;
  for (auto _ : state) {
    QElapsedTimer clock;
    clock.start();
    TFormImportPreview preview(rows);
    madeMs = std::max(madeMs, clock.nsecsElapsed() / 1e6);
    clock.restart();
    PaintWatch watch(*preview.grid->viewport());
    preview.show();
    while (!watch.painted) QCoreApplication::processEvents();
    paintedMs = std::max(paintedMs, clock.nsecsElapsed() / 1e6);
    state.PauseTiming();
    preview.hide();
    QCoreApplication::processEvents();
    state.ResumeTiming();
  }
  state.counters["made_ms"] = madeMs;
  state.counters["shown_to_painted_ms"] = paintedMs;
  state.counters["rows"] = static_cast<double>(rows->size());
}
BENCHMARK(BM_PreviewMadeShownPainted)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

void BM_FreeCheckedRows(benchmark::State& state) {
  const auto rows = CheckedPreviewRows();
  for (auto _ : state) {
    state.PauseTiming();
    auto copy = std::make_unique<std::vector<TCheckedRow>>(*rows);
    state.ResumeTiming();
    copy.reset();
  }
  state.counters["rows"] = static_cast<double>(rows->size());
}
BENCHMARK(BM_FreeCheckedRows)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
