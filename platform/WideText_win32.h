// UTF-8 to and from the UTF-16 of the Windows interfaces, for every Windows-only file.
#pragma once

#include <string>
#include <string_view>

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

inline std::wstring WideFromUtf8(const std::string& utf8) {
  // Empty input returns at once, because the conversion call fails when it is given a length of
  // zero.
  if (utf8.empty()) return {};
  // Two passes: with a null buffer the call only counts the UTF-16 units needed, for example 1 for
  // the two bytes of "é"; the second call then fills a string of exactly that size.
  const int size = MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

inline std::string Utf8FromWide(std::wstring_view wide) {
  if (wide.empty()) return {};
  // Same two passes: a null buffer counts the UTF-8 bytes first, for example 3 bytes for the
  // single unit of "中".
  const int size =
      WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), nullptr, 0, nullptr, nullptr);
  std::string utf8(static_cast<std::size_t>(size), '\0');
  WideCharToMultiByte(CP_UTF8, 0, wide.data(), static_cast<int>(wide.size()), utf8.data(), size, nullptr, nullptr);
  return utf8;
}
