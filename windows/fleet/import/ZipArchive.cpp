/*
 * Reads the members of a zip archive held in memory, by giving minizip file functions that work on
 * a string instead of a disk file. The constructor moves the bytes into Impl, points the
 * MemoryFile at them and opens the archive. Each read finds a member by name, unpacks it in 64 KiB
 * chunks and adds every byte to a total shared by all reads of the archive. A read is refused once
 * that total would pass the limit.
 */
#include "windows/fleet/import/ZipArchive.h"

#include <minizip/unzip.h>

#include <algorithm>
#include <cstring>

namespace fleetimport {
namespace {

// The archive's bytes and the read position of minizip's one open stream over them.
struct MemoryFile {
  const std::string* bytes = nullptr;
  ZPOS64_T position = 0;
};

// The name and mode are ignored. The stream handed to the other functions is the MemoryFile
// itself, rewound to the start.
voidpf OpenMemory(voidpf opaque, const void*, int) {
  auto* file = static_cast<MemoryFile*>(opaque);
  file->position = 0;
  return file;
}

uLong ReadMemory(voidpf, voidpf stream, void* buffer, uLong size) {
  auto* file = static_cast<MemoryFile*>(stream);
  // The position is clamped to the size, so the subtraction cannot wrap and a read at the end
  // copies nothing.
  const ZPOS64_T left = file->bytes->size() - std::min<ZPOS64_T>(file->position, file->bytes->size());
  const uLong count = static_cast<uLong>(std::min<ZPOS64_T>(left, size));
  std::memcpy(buffer, file->bytes->data() + file->position, count);
  file->position += count;
  return count;
}

uLong WriteNothing(voidpf, voidpf, const void*, uLong) { return 0; }

ZPOS64_T TellMemory(voidpf, voidpf stream) { return static_cast<MemoryFile*>(stream)->position; }

long SeekMemory(voidpf, voidpf stream, ZPOS64_T offset, int origin) {
  auto* file = static_cast<MemoryFile*>(stream);
  ZPOS64_T base = 0;
  if (origin == ZLIB_FILEFUNC_SEEK_CUR) base = file->position;
  if (origin == ZLIB_FILEFUNC_SEEK_END) base = file->bytes->size();
  // A target past the end is refused with -1, and the position is kept.
  if (base + offset > file->bytes->size()) return -1;
  file->position = base + offset;
  return 0;
}

int CloseMemory(voidpf, voidpf) { return 0; }
int NoError(voidpf, voidpf) { return 0; }

constexpr std::size_t kChunk = 64 * 1024;

}  // namespace

struct TZipArchive::Impl {
  std::string bytes;
  MemoryFile file;
  unzFile zip = nullptr;
  std::size_t limit = 0;
  std::size_t unpacked = 0;  // by all members read so far
};

TZipArchive::TZipArchive(std::string bytes, std::size_t unpackLimit) : impl_(std::make_unique<Impl>()) {
  impl_->bytes = std::move(bytes);
  // Impl keeps one heap address for the archive's life, so this pointer and the opaque below stay
  // valid.
  impl_->file.bytes = &impl_->bytes;
  impl_->limit = unpackLimit;
  zlib_filefunc64_def functions{};
  functions.zopen64_file = OpenMemory;
  functions.zread_file = ReadMemory;
  functions.zwrite_file = WriteNothing;
  functions.ztell64_file = TellMemory;
  functions.zseek64_file = SeekMemory;
  functions.zclose_file = CloseMemory;
  functions.zerror_file = NoError;
  functions.opaque = &impl_->file;
  // Bytes that are not an archive leave zip null, which isOpen reports and every read then
  // refuses.
  impl_->zip = unzOpen2_64("", &functions);
}

TZipArchive::~TZipArchive() {
  if (impl_->zip != nullptr) unzClose(impl_->zip);
}

bool TZipArchive::isOpen() const { return impl_->zip != nullptr; }

bool TZipArchive::contains(const std::string& name) const {
  return isOpen() && unzLocateFile(impl_->zip, name.c_str(), 2) == UNZ_OK;
}

bool TZipArchive::read(const std::string& name, std::string& content, std::string& error) {
  content.clear();
  // contains also makes the member the current one, which the info and open calls below act on.
  if (!contains(name)) {
    error = "文件中缺少 " + name;
    return false;
  }
  const std::string tooLarge = "文件解压后超过 " + std::to_string(impl_->limit / (1024 * 1024)) + " MB";
  unz_file_info64 info{};
  if (unzGetCurrentFileInfo64(impl_->zip, &info, nullptr, 0, nullptr, 0, nullptr, 0) != UNZ_OK ||
      unzOpenCurrentFile(impl_->zip) != UNZ_OK) {
    error = "文件已损坏:" + name;
    return false;
  }
  // The stated size is checked first, the bytes really unpacked as they come: the header may lie.
  if (info.uncompressed_size > impl_->limit - impl_->unpacked) {
    unzCloseCurrentFile(impl_->zip);
    error = tooLarge;
    return false;
  }
  char buffer[kChunk];
  int count = 0;
  while ((count = unzReadCurrentFile(impl_->zip, buffer, sizeof buffer)) > 0) {
    const auto got = static_cast<std::size_t>(count);
    if (got > impl_->limit - impl_->unpacked) {
      unzCloseCurrentFile(impl_->zip);
      // A refused member leaves no partial content behind.
      content.clear();
      error = tooLarge;
      return false;
    }
    impl_->unpacked += got;
    content.append(buffer, got);
  }
  // The member is closed before the error is judged, so it is closed on every path. A negative
  // count means the unpacking failed midway.
  const bool damaged = unzCloseCurrentFile(impl_->zip) != UNZ_OK || count < 0;
  if (damaged) {
    error = "文件已损坏:" + name;
    return false;
  }
  return true;
}

}  // namespace fleetimport
