// The vehicle import's readers in the Windows build: a workbook written by the client's own
// export and CSV files in UTF-8 (with its BOM) and code page 936, with CR LF, all in a folder
// with a Chinese name, as an import from C:\Users\张伟\Documents reads them.
#include <gtest/gtest.h>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/platform.h"
#include "windows/fleet/export/FleetExport.h"
#include "windows/fleet/import/CsvReader.h"
#include "windows/fleet/import/XlsxReader.h"

namespace {

using Rows = std::vector<std::vector<std::string>>;

const Rows kVehicles = {
    {"随车手机", "车牌号码", "随车司机", "期望流向", "备注"},
    {"13900000001", "浙A12345", "张伟", "杭州市,宁波市", "冷链, \"优先\""},
    {"13900000002", "沪B6789E", "李娜", "全国", ""},
};

// A folder of the prefix's temporary folder named in Chinese, made anew for each test.
class WindowsImport : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / std::filesystem::path(u8"张伟的车辆");
    std::filesystem::remove_all(folder_);
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  // The UTF-8 path of a file in the folder, as the import receives it from the file dialog.
  std::string path(const char8_t* name) const {
    const std::u8string text = (folder_ / std::filesystem::path(name)).u8string();
    return std::string(text.begin(), text.end());
  }
  void write(const std::string& utf8Path, const std::string& bytes) const {
    std::ofstream(std::filesystem::path(std::u8string(utf8Path.begin(), utf8Path.end())), std::ios::binary) << bytes;
  }

  std::filesystem::path folder_;
};

Rows CellsOf(const fleetimport::TSheetRows& read) {
  Rows rows;
  for (const fleetimport::TSheetRow& row : read.rows) rows.push_back(row.cells);
  return rows;
}

// The vehicles as a CSV text with CR LF line ends, quoting the cells that need it.
std::string CsvText() {
  std::string text;
  for (const std::vector<std::string>& row : kVehicles) {
    for (std::size_t i = 0; i < row.size(); ++i) {
      if (i > 0) text += ',';
      const std::string& cell = row[i];
      if (cell.find_first_of(",\"") == std::string::npos) {
        text += cell;
        continue;
      }
      text += '"';
      for (const char c : cell) text += c == '"' ? std::string("\"\"") : std::string(1, c);
      text += '"';
    }
    text += "\r\n";
  }
  return text;
}

TEST_F(WindowsImport, ReadsAWorkbookOfTheClientsExport) {
  fleet::TExportTable table;
  table.headings = kVehicles[0];
  table.widths.assign(table.headings.size(), 12);
  for (std::size_t row = 1; row < kVehicles.size(); ++row)
    table.cells.insert(table.cells.end(), kVehicles[row].begin(), kVehicles[row].end());
  const std::string workbook = path(u8"车辆列表.xlsx");
  ASSERT_EQ(fleet::WriteXlsx(table, workbook), "");
  const fleetimport::TSheetRows read = fleetimport::ReadXlsxFile(workbook);
  ASSERT_EQ(read.error, "");
  Rows expected = kVehicles;
  expected[2].pop_back();  // an empty last cell is no cell of the sheet
  EXPECT_EQ(CellsOf(read), expected);
}

TEST_F(WindowsImport, ReadsCsvFilesInUtf8AndCodePage936) {
  const struct {
    const char8_t* name;
    std::string bytes;
  } files[] = {
      {u8"车辆 UTF-8.csv", "\xEF\xBB\xBF" + CsvText()},
      {u8"车辆 GBK.csv", platform::Utf8ToCp936(CsvText())},
  };
  for (const auto& file : files) {
    const std::string csv = path(file.name);
    write(csv, file.bytes);
    const fleetimport::TSheetRows read = fleetimport::ReadCsvFile(csv);
    ASSERT_EQ(read.error, "") << csv;
    EXPECT_EQ(CellsOf(read), kVehicles) << csv;
  }
}

// A name outside GBK in a GB18030 file (U+20000, four bytes): read through code page 54936
// where the system has it; Wine's table may not, which the test says instead of passing.
TEST_F(WindowsImport, ReadsAGb18030NameOutsideGbk) {
  const std::string csv = path(u8"车辆 GB18030.csv");
  write(csv,
        "\xB3\xB5\xC5\xC6\xBA\xC5\xC2\xEB\r\n\xD5\xE3"
        "A12345,\xC1\xF5\x95\x32\x82\x36\r\n");
  const fleetimport::TSheetRows read = fleetimport::ReadCsvFile(csv);
  if (!read.error.empty() && !IsValidCodePage(54936)) GTEST_SKIP() << "no code page 54936 here";
  ASSERT_EQ(read.error, "");
  ASSERT_EQ(read.rows.size(), 2u);
  EXPECT_EQ(read.rows[1].cells[1], "\xE5\x88\x98\xF0\xA0\x80\x80");  // 刘 U+20000
}

TEST_F(WindowsImport, ReportsAFileThatIsNotThere) {
  for (const char8_t* name : {u8"不存在.csv", u8"不存在.xlsx"}) {
    const std::string missing = path(name);
    const fleetimport::TSheetRows read =
        missing.ends_with(".csv") ? fleetimport::ReadCsvFile(missing) : fleetimport::ReadXlsxFile(missing);
    EXPECT_NE(read.error, "") << missing;
    EXPECT_TRUE(read.rows.empty());
  }
}

}  // namespace
