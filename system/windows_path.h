#pragma once

#include <string>
#include <string_view>

// Windows only: names travel through the program in UTF-8, as the command
// line gave them (app/main_win32.cc), and reach the system as UTF-16.
namespace vorlant {

std::wstring toUtf16(std::string_view utf8);
std::string toUtf8(std::wstring_view utf16);

// The name for CreateFileW: as it is, or, when it is longer than the old
// limit of MAX_PATH characters, its full path after the prefix that lifts
// the limit ("\\?\", "\\?\UNC\" for a share), so that long paths work
// wherever the file system takes them.
std::wstring systemPath(std::string_view utf8);

}  // namespace vorlant
