#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace vorlant::testing {

// A fresh directory under the system's temporary folder, removed with
// everything in it when the object goes.
class TempDirectory {
 public:
  TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;
  ~TempDirectory();

  const std::filesystem::path& path() const noexcept { return path_; }
  // The path of `name` inside the directory.
  std::string operator/(std::string_view name) const;

 private:
  std::filesystem::path path_;
};

// Writes `bytes` to `path` exactly, replacing what was there.
void writeFile(const std::string& path, std::string_view bytes);

// Every byte of the file at `path`; throws std::runtime_error when it cannot
// be read.
std::string readFile(const std::string& path);

}  // namespace vorlant::testing
