/*
 * Keeps four constant tables of vehicle types, views them through one catalogue indexed by group
 * minus one, and answers lookups by group, by code and by caption. A code is found by its digits
 * straight in its table where the entry at that place carries it; any other code goes through a
 * hash map built on the first miss. Qualified captions append the group header in brackets only
 * when a caption occurs in more than one group, which is found by scanning every table.
 */
#include "Korvane/VehicleTypes.h"

#include <algorithm>
#include <array>
#include <unordered_map>

namespace Korvane {
namespace {

// Except the last entry of each table, an entry's two-digit number is its place plus one, which is
// what lets TypeCaption index it directly: "CM1_07" is entry 6 of this table.
constexpr TTypeEntry kGroup1[] = {
    {"CM1_01", "半挂一拖二"},   {"CM1_02", "半挂一拖三"}, {"CM1_03", "半挂二拖二"}, {"CM1_04", "半挂二拖三"},
    {"CM1_05", "前四后四半挂"}, {"CM1_06", "前四后四"},   {"CM1_07", "前四后六"},   {"CM1_08", "前四后八"},
    {"CM1_09", "前四后十"},     {"CM1_10", "后八轮"},     {"CM1_11", "五轮车"},     {"CM1_12", "单桥"},
    {"CM1_13", "双桥"},         {"CM1_14", "四桥"},       {"CM1_15", "五桥"},       {"CM1_16", "六桥"},
    {"CM1_17", "七桥"},         {"CM1_18", "八桥"},       {"CM1_19", "九桥"},       {"CM1_20", "全挂"},
    {"CM1_99", "其他"},
};
constexpr TTypeEntry kGroup2[] = {
    {"CM2_01", "普通"},   {"CM2_02", "平板"},   {"CM2_03", "高低平板"}, {"CM2_04", "厢式"},     {"CM2_05", "封闭"},
    {"CM2_06", "开顶厢"}, {"CM2_07", "灌式"},   {"CM2_08", "集装箱"},   {"CM2_09", "自卸"},     {"CM2_10", "高栏"},
    {"CM2_11", "轴线板"}, {"CM2_12", "满轮车"}, {"CM2_13", "框架板"},   {"CM2_14", "高低高板"}, {"CM2_15", "抽拉板"},
    {"CM2_16", "簸箕板"}, {"CM2_17", "超低板"}, {"CM2_18", "笼子车"},   {"CM2_19", "叶片车"},   {"CM2_99", "其他"},
};
constexpr TTypeEntry kGroup3[] = {
    {"CM3_01", "冷藏车"},     {"CM3_02", "危险品车"}, {"CM3_03", "邮政车"}, {"CM3_04", "棉被车"}, {"CM3_05", "起重车"},
    {"CM3_06", "搅拌机"},     {"CM3_07", "推土机"},   {"CM3_08", "装载机"}, {"CM3_09", "挖掘机"}, {"CM3_10", "平地机"},
    {"CM3_11", "压路机"},     {"CM3_12", "爬梯车"},   {"CM3_13", "随车吊"}, {"CM3_14", "汽车吊"}, {"CM3_15", "大件车"},
    {"CM3_16", "罐体专用车"}, {"CM3_99", "其他"},
};
constexpr TTypeEntry kGroup4[] = {
    {"CM4_01", "中国重汽"},     {"CM4_02", "一汽解放"},   {"CM4_03", "东风商用车"}, {"CM4_04", "东风柳汽"},
    {"CM4_05", "东风日产(柴)"}, {"CM4_06", "陕西重汽"},   {"CM4_07", "北汽福田"},   {"CM4_08", "依维柯"},
    {"CM4_09", "重庆重汽"},     {"CM4_10", "北方奔驰"},   {"CM4_11", "江淮格尔发"}, {"CM4_12", "安徽华菱"},
    {"CM4_13", "湖北三环"},     {"CM4_14", "福建新龙马"}, {"CM4_15", "精功镇江"},   {"CM4_16", "春兰卡车"},
    {"CM4_17", "上海汇众"},     {"CM4_18", "金华青年曼"}, {"CM4_19", "洛阳福德"},   {"CM4_20", "南汽凌野"},
    {"CM4_21", "瑞典沃尔沃"},   {"CM4_22", "法国雷诺"},   {"CM4_23", "德国曼"},     {"CM4_24", "德国奔驰"},
    {"CM4_25", "瑞典斯堪尼亚"}, {"CM4_26", "日本五十铃"}, {"CM4_27", "日本日野"},   {"CM4_99", "其他品牌"},
};

// Index is group minus one, in the same order as kGroupHeaders; the spans view the static tables,
// so every string_view handed out stays valid for the whole process.
const std::array<std::span<const TTypeEntry>, kTypeGroups> kCatalogue = {
    std::span<const TTypeEntry>(kGroup1), std::span<const TTypeEntry>(kGroup2), std::span<const TTypeEntry>(kGroup3),
    std::span<const TTypeEntry>(kGroup4)};

constexpr std::string_view kGroupHeaders[kTypeGroups] = {"拖挂及轮轴", "货厢结构", "特殊功能", "厂商品牌"};

}  // namespace

// An out-of-range group gives an empty span, so a caller's loop over it runs zero times.
std::span<const TTypeEntry> TypeGroup(int group) {
  return group >= 1 && group <= kTypeGroups ? kCatalogue[static_cast<std::size_t>(group - 1)]
                                            : std::span<const TTypeEntry>();
}

std::string_view TypeGroupHeader(int group) {
  return group >= 1 && group <= kTypeGroups ? kGroupHeaders[group - 1] : std::string_view();
}

std::string_view TypeCaption(std::string_view code) {
  // Codes are "CM", the group, "_" and two digits: most are found by their place at once.
  if (code.size() == 6 && code.substr(0, 2) == "CM" && code[3] == '_' && code[2] >= '1' && code[2] <= '4' &&
      code[4] >= '0' && code[4] <= '9' && code[5] >= '0' && code[5] <= '9') {
    // The check above limits code[2] to '1'..'4', so this index is always 0 to 3.
    const std::span<const TTypeEntry> group = kCatalogue[static_cast<std::size_t>(code[2] - '1')];
    const std::size_t number = static_cast<std::size_t>((code[4] - '0') * 10 + (code[5] - '0'));
    // Comparing the whole code keeps a table whose numbering skips from returning the wrong
    // caption; "CM1_99" gives 99, larger than the table's 21 entries, and goes on to the map.
    if (number >= 1 && number <= group.size() && code == group[number - 1].code) return group[number - 1].caption;
  }
  // A function-local static, so the map is built once, on the first code the direct path misses,
  // and its initialisation is thread-safe; keys and values view the static tables.
  static const std::unordered_map<std::string_view, std::string_view> captions = [] {
    std::unordered_map<std::string_view, std::string_view> all;
    for (const std::span<const TTypeEntry> group : kCatalogue)
      for (const TTypeEntry& entry : group) all.emplace(entry.code, entry.caption);
    return all;
  }();
  const auto it = captions.find(code);
  return it == captions.end() ? std::string_view() : it->second;
}

// Counts groups, not entries: a caption listed twice within one group still counts once. "其他" is
// in groups 1, 2 and 3, so it gives 3 and the answer is true.
bool CaptionInSeveralGroups(std::string_view caption) {
  int groups = 0;
  for (const std::span<const TTypeEntry> group : kCatalogue)
    groups +=
        std::any_of(group.begin(), group.end(), [caption](const TTypeEntry& entry) { return entry.caption == caption; })
            ? 1
            : 0;
  return groups > 1;
}

std::string QualifiedTypeCaption(std::string_view caption, int group) {
  std::string text(caption);
  // A group outside 1 to 4 leaves even a shared caption bare.
  if (CaptionInSeveralGroups(caption) && group >= 1 && group <= kTypeGroups)
    text += "(" + std::string(kGroupHeaders[group - 1]) + ")";
  return text;
}

std::string QualifiedTypeCaptionOfCode(std::string_view code) {
  // The group is the third character's digit; "CM2_99" gives group 2 and "其他(货厢结构)". An unknown
  // code has an empty caption, which no group holds, so the result is empty.
  const int group = code.size() > 2 && code.substr(0, 2) == "CM" ? code[2] - '0' : 0;
  return QualifiedTypeCaption(TypeCaption(code), group);
}

}  // namespace Korvane
