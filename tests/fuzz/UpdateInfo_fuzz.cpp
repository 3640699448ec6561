// The update information file: any text is read or refused without a crash; what is read names
// only plain file names and a valid version, and written out again reads back the same.
// Version numbers compare as an order.
#include <algorithm>

#include "FuzzCheck.h"
#include "windows/auxiliary/UpdateInfo.h"

namespace {

bool IsPlainFileName(const std::string& name) {
  if (name.empty() || name == "." || name == "..") return false;
  return std::none_of(name.begin(), name.end(),
                      [](char c) { return c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20; });
}

bool SameInfo(const TUpdateInfo& a, const TUpdateInfo& b) {
  if (a.version != b.version || a.notes != b.notes || a.files.size() != b.files.size()) return false;
  return std::equal(a.files.begin(), a.files.end(), b.files.begin(), [](const auto& x, const auto& y) {
    return x.first == y.first && x.second.size == y.second.size && x.second.sha256 == y.second.sha256;
  });
}

void ReadsOrRefuses(std::string_view text) {
  const std::optional<TUpdateInfo> info = ParseUpdateInfo(text);
  if (!info) return;
  FUZZ_CHECK(ParseVersion(info->version).has_value());
  for (const auto& [name, file] : info->files) {
    FUZZ_CHECK(IsPlainFileName(name));
    FUZZ_CHECK(file.sha256.size() == 64);
  }
  const std::optional<TUpdateInfo> again = ParseUpdateInfo(FormatUpdateInfo(*info));
  FUZZ_CHECK(again && SameInfo(*again, *info));
}

void VersionsCompareAsAnOrder(const std::string& a, const std::string& b) {
  const bool newer = IsNewerVersion(a, b);
  const bool older = IsNewerVersion(b, a);
  FUZZ_CHECK(!(newer && older));
  FUZZ_CHECK(!IsNewerVersion(a, a));
  if (newer || older) FUZZ_CHECK(ParseVersion(a) && ParseVersion(b));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = fuzz::AsText(data, size);
  ReadsOrRefuses(input);
  const std::vector<std::string> versions = fuzz::SplitParts(input, 2);
  VersionsCompareAsAnOrder(versions[0], versions[1]);
  return 0;
}
