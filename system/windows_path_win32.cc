/*
 * Converts names between UTF-8 and UTF-16 and prepares long ones for the wide Win32 file calls.
 * Each conversion asks the system for the size first, then fills a string of exactly that size.
 */
#include "system/windows_path.h"

#include <windows.h>

#include "system/windows_error.h"

namespace vorlant {

std::wstring toUtf16(std::string_view utf8) {
  // The system call reports a length of zero as an error, so an empty name is answered here.
  if (utf8.empty()) return {};
  const int size =
      ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  if (size <= 0) throwLastWindowsError("MultiByteToWideChar");
  std::wstring utf16(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), utf16.data(), size);
  return utf16;
}

std::string toUtf8(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()),
                                         nullptr, 0, nullptr, nullptr);
  if (size <= 0) throwLastWindowsError("WideCharToMultiByte");
  std::string utf8(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), utf8.data(), size,
                        nullptr, nullptr);
  return utf8;
}

std::wstring systemPath(std::string_view utf8) {
  std::wstring path = toUtf16(utf8);
  // MAX_PATH counts the terminating null, so a name of 259 characters still passes unchanged and
  // one of 260 is expanded.
  if (path.size() < MAX_PATH || path.starts_with(LR"(\\?\)")) return path;
  // With no buffer the call returns the size including the terminating null; with one that is
  // large enough it returns the length without it, hence the resize below. The path must be made
  // full because the prefix turns off the handling of relative names and "..".
  const DWORD size = ::GetFullPathNameW(path.c_str(), 0, nullptr, nullptr);
  if (size == 0) throwLastWindowsError("GetFullPathNameW");
  std::wstring full(size, L'\0');
  const DWORD length = ::GetFullPathNameW(path.c_str(), size, full.data(), nullptr);
  if (length == 0 || length >= size) throwLastWindowsError("GetFullPathNameW");
  full.resize(length);
  if (full.starts_with(LR"(\\.\)")) return full;  // a device
  // The share's own two backslashes give way to the prefix: \\host\share\f becomes
  // \\?\UNC\host\share\f.
  if (full.starts_with(LR"(\\)")) return LR"(\\?\UNC\)" + full.substr(2);
  return LR"(\\?\)" + full;
}

}  // namespace vorlant
