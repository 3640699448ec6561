/*
 * Reads a whole file into memory, telling a failed open or read with the path.
 */
#include "windows/fleet/import/SheetRows.h"

#include <fstream>
#include <iterator>

#include "settings/Utf8Path.h"

namespace fleetimport {

bool ReadWholeFile(const std::string& path, std::string& bytes, std::string& error) {
  std::ifstream file(PathFromUtf8(path), std::ios::binary);
  if (!file) {
    error = "无法读取文件(文件不存在或正被其他程序使用):" + path;
    return false;
  }
  bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  // Only badbit marks a read error; reaching the end sets eofbit, which is expected here.
  if (file.bad()) {
    error = "文件读取失败:" + path;
    return false;
  }
  return true;
}

}  // namespace fleetimport
