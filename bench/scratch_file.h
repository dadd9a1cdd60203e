#pragma once

#include <string>
#include <string_view>

namespace vorlant::bench {

// A file of benchmark input in memory-backed storage where there is some
// (/dev/shm, else $TMPDIR or /tmp), so that timings measure the code rather
// than the disk. Removed when the object goes.
class ScratchFile {
 public:
  // An empty file; fill it through path().
  ScratchFile();
  // A file holding exactly `bytes`. Throws std::system_error.
  explicit ScratchFile(std::string_view bytes);
  ScratchFile(const ScratchFile&) = delete;
  ScratchFile& operator=(const ScratchFile&) = delete;
  ~ScratchFile();

  const std::string& path() const noexcept { return path_; }

 private:
  std::string path_;
};

}  // namespace vorlant::bench
