/*
 * Checks imported vehicle rows one by one, in file order, and rewrites their texts into the form a
 * save needs. Each row goes through the editor's own input checks, then gender, ID number, vehicle
 * types, destination areas, menu values and duplicates within the file; the first failing check
 * records its field and message and the rest are skipped. Rows that pass are remembered by plate
 * and mobile number, so a later row repeating one is refused with the earlier row's line.
 */
#include "windows/fleet/import/ImportChecks.h"

#include <algorithm>

#include "windows/editor/TFormInput.h"
#include "windows/editor/TFormInputChecks.h"
#include "windows/editor/TPlateValidator.h"

namespace fleetimport {
namespace {

constexpr std::size_t kRowsBetweenStopChecks = 1000;

QString Q(const std::string& text) { return QString::fromStdString(text); }

TImportField FieldOf(TInputField field) {
  switch (field) {
    case TInputField::kMobile: return kMobile;
    case TInputField::kPlate: return kPlate;
    case TInputField::kDriver: return kDriver;
    case TInputField::kFlow: return kFlow;
    case TInputField::kModel: return kModel;
    case TInputField::kLength: return kLength;
    case TInputField::kTonnage: return kTonnage;
    case TInputField::kWidth: return kWidth;
    case TInputField::kHeight: return kHeight;
    case TInputField::kVolume: return kVolume;
    case TInputField::kMemo: return kMemo;
  }
  // Reached only for a value outside the enumeration, which is then charged to the mobile field.
  return kMobile;
}

// The items of a list text: split at "," (also the full-width "，" and "、"), blanks left out.
std::vector<std::string> ListItems(std::string text) {
  // The search resumes where the replacement was made; the single comma written there cannot match
  // the multi-byte separator again.
  for (const std::string_view other : {std::string_view("\xEF\xBC\x8C"), std::string_view("\xE3\x80\x81")})
    for (std::size_t at = text.find(other); at != std::string::npos; at = text.find(other, at))
      text.replace(at, other.size(), ",");
  std::vector<std::string> items;
  std::size_t start = 0;
  // The <= lets a trailing empty item be seen and skipped; spaces go from inside items too, so "a,
  // b,,c " gives a, b and c.
  while (start <= text.size()) {
    std::size_t end = text.find(',', start);
    if (end == std::string::npos) end = text.size();
    std::string item = text.substr(start, end - start);
    item.erase(std::remove(item.begin(), item.end(), ' '), item.end());
    if (!item.empty()) items.push_back(std::move(item));
    start = end + 1;
  }
  return items;
}

std::string Joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ",") + item;
  return text;
}

std::string WithoutUnit(const std::string& text, std::string_view unit) {
  // Only a text longer than the unit loses it: the unit alone, or an empty text, stays as it is.
  return text.size() > unit.size() && text.compare(text.size() - unit.size(), unit.size(), unit) == 0
             ? text.substr(0, text.size() - unit.size())
             : text;
}

class TRowChecker {
 public:
  explicit TRowChecker(const TLookupTables& tables) : tables_(tables) {}

  void check(TCheckedRow& checked) {
    TImportRow& row = checked.row;
    // The plate as the editor's box would hold it, before any check compares it.
    row.fields[kPlate] = TPlateValidator::Normalised(Q(row[kPlate])).toStdString();
    row.fields[kLength] = WithoutUnit(row.fields[kLength], "米");
    row.fields[kTonnage] = WithoutUnit(row.fields[kTonnage], "吨");
    // The editor's checks run on the normalised plate and unit-free numbers, and the duplicate
    // checks come last, so only otherwise valid rows are compared.
    if (!editorChecks(checked) || !gender(checked) || !idNumber(checked) || !types(checked) || !areas(checked) ||
        !inMenu(checked, kLength, tables_.lengths, "车长") || !inMenu(checked, kTonnage, tables_.tonnages, "吨位") ||
        !firstInFile(checked, kPlate, plates_, "车牌号码") || !firstInFile(checked, kMobile, mobiles_, "随车手机"))
      return;
    // Only rows with no fault are recorded, so a row repeating a refused row's plate is not
    // reported as its duplicate.
    plates_.emplace(row[kPlate], row.line);
    mobiles_.emplace(row[kMobile], row.line);
  }

 private:
  static bool refuse(TCheckedRow& checked, TImportField field, std::string text) {
    checked.faultField = field;
    checked.fault = std::move(text);
    return false;
  }

  bool editorChecks(TCheckedRow& checked) const {
    const TImportRow& row = checked.row;
    const TVehicleInput input{Q(row[kMobile]), Q(row[kPlate]),  QString(),       Q(row[kDriver]),  Q(row[kFlow]),
                              Q(row[kModel]),  QString(),       Q(row[kLength]), Q(row[kTonnage]), Q(row[kWidth]),
                              Q(row[kHeight]), Q(row[kVolume]), Q(row[kMemo])};
    // Mode 1 asks the plate set, any other mode the mobile set; the middle argument is not used.
    const auto taken = [this](int mode, const std::string&, const std::string& value) {
      return mode == 1 ? tables_.fleetPlates.count(value) > 0 : tables_.fleetMobiles.count(value) > 0;
    };
    const std::optional<TInputFault> fault = CheckVehicleInput(input, TFormInput::kNew, taken);
    return !fault || refuse(checked, FieldOf(fault->field), fault->message.toStdString());
  }

  static bool gender(TCheckedRow& checked) {
    const std::string& text = checked.row[kGender];
    if (text.empty() || text == "男" || text == "女") return true;
    return refuse(checked, kGender, "性别只能是\"男\"或\"女\"!");
  }

  // An 18-digit ID number kept in a number cell has lost its last digits (a spreadsheet keeps
  // 15): the reader gives it as "3.30102198001011e+17", which is refused rather than sent.
  static bool idNumber(TCheckedRow& checked) {
    const std::string& text = checked.row[kIdNumber];
    const std::size_t exponent = text.find_first_of("eE");
    // Trace: in "3.30102198001011e+17" the exponent is at index 16, everything before it is a
    // digit or point and "+17" holds only sign and digits, so it is refused; a plain digit string
    // has no exponent and passes.
    const bool digitsLost = exponent != std::string::npos && exponent > 0 &&
                            text.find_first_not_of("0123456789.") == exponent &&
                            text.find_first_not_of("+-0123456789", exponent + 1) == std::string::npos;
    if (!digitsLost) return true;
    return refuse(checked, kIdNumber, "身份证号码存成了数字,末几位已经丢失!请把该列设为文本格式,重新输入后再导入");
  }

  // Each caption in the first group, after the group of the caption before it, that has it.
  bool types(TCheckedRow& checked) const {
    const std::vector<std::string> captions = ListItems(checked.row[kModel]);
    if (captions.empty()) return true;
    std::array<std::string, 4> codes;
    std::size_t group = 0;
    for (const std::string& caption : captions) {
      bool found = false;
      // The group index moves past the group where a caption is found, so captions must follow
      // group order and each group gives at most one code: after a caption found in group 1, the
      // next is looked for in groups 2 and 3 only.
      for (; group < codes.size() && !found; ++group)
        for (const auto& [boxCaption, code] : tables_.typeGroups[group])
          if (boxCaption == caption) {
            codes[group] = code;
            found = true;
            break;
          }
      if (!found) return refuse(checked, kModel, "车型\"" + caption + "\"不存在或重复!");
    }
    checked.row.fields[kModel] = Joined(captions);
    // Four comma-joined items, empty for groups not chosen, which TypeCodes splits back when the
    // record is built.
    checked.modelCodes = codes[0] + "," + codes[1] + "," + codes[2] + "," + codes[3];
    return true;
  }

  // The areas as the area picker could have chosen them: "全国" alone, each area once, and
  // a province without any of its own cities (choosing all of a province's cities gives the
  // province).
  bool areas(TCheckedRow& checked) const {
    const std::vector<std::string> items = ListItems(checked.row[kFlow]);
    std::vector<std::string> names, codes;
    std::unordered_map<std::string, std::string> provinces;   // code prefix -> name
    std::vector<std::pair<std::string, std::string>> cities;  // name, code prefix
    for (const std::string& item : items) {
      const auto found = tables_.areas.find(item);
      if (found == tables_.areas.end()) return refuse(checked, kFlow, "期望流向中的地区\"" + item + "\"不存在!");
      const std::string& name = found->second.name;
      // Duplicates are compared by the table's name, so two items the table maps to one name are
      // refused too.
      if (std::find(names.begin(), names.end(), name) != names.end())
        return refuse(checked, kFlow, "期望流向中的地区\"" + name + "\"重复!");
      // An area without codes must stand alone; on its own it passes and adds no code, leaving the
      // flow codes empty.
      if (found->second.codes.empty() && items.size() > 1)
        return refuse(checked, kFlow, "期望流向选择了\"全国\",不能再选择其他地区!");
      const std::string& code = found->second.codes;
      // A province's codes are its cities' codes, or its own "xx0000" where it has none.
      if (code.size() >= 6) {
        // Example: "330000", or a list of city codes, counts as a province under prefix "33",
        // while "330100" counts as a city of that prefix.
        if (code.find(',') != std::string::npos || code.compare(2, 4, "0000") == 0)
          provinces.emplace(code.substr(0, 2), name);
        else
          cities.emplace_back(name, code.substr(0, 2));
      }
      names.push_back(name);
      if (!code.empty()) codes.push_back(code);
    }
    // Runs after every item is read, so a city is refused whichever side of its province it was
    // listed on.
    for (const auto& [city, prefix] : cities) {
      const auto province = provinces.find(prefix);
      if (province != provinces.end())
        return refuse(checked, kFlow, "期望流向中的\"" + city + "\"已包含在\"" + province->second + "\"中!");
    }
    checked.row.fields[kFlow] = Joined(names);
    checked.flowCodes = Joined(codes);
    return true;
  }

  static bool inMenu(TCheckedRow& checked, TImportField field, const std::vector<std::string>& menu,
                     const char* caption) {
    const std::string& text = checked.row[field];
    if (text.empty() || std::find(menu.begin(), menu.end(), text) != menu.end()) return true;
    return refuse(checked, field, std::string(caption) + "\"" + text + "\"不在可选的" + caption + "中!");
  }

  static bool firstInFile(TCheckedRow& checked, TImportField field, const std::unordered_map<std::string, int>& seen,
                          const char* caption) {
    const auto earlier = seen.find(checked.row[field]);
    if (earlier == seen.end()) return true;
    return refuse(checked, field, std::string(caption) + "与第 " + std::to_string(earlier->second) + " 行重复!");
  }

  const TLookupTables& tables_;
  std::unordered_map<std::string, int> plates_, mobiles_;  // of the ready rows, with their line
};

}  // namespace

std::vector<TCheckedRow> CheckImportRows(std::vector<TImportRow> rows, const TLookupTables& tables,
                                         const std::atomic<bool>* stop, std::atomic<int>* checkedCount) {
  std::vector<TCheckedRow> checked;
  checked.reserve(rows.size());
  TRowChecker checker(tables);
  for (std::size_t i = 0; i < rows.size(); ++i) {
    // Every thousand rows the stop flag is polled and the count of rows finished before this one
    // is published, relaxed since it only reports progress; a stop returns just the rows checked
    // so far.
    if (i % kRowsBetweenStopChecks == 0) {
      if (stop != nullptr && stop->load()) break;
      if (checkedCount != nullptr) checkedCount->store(static_cast<int>(i), std::memory_order_relaxed);
    }
    checked.push_back(TCheckedRow{std::move(rows[i]), {}, {}, -1, {}});
    checker.check(checked.back());
  }
  return checked;
}

}  // namespace fleetimport
