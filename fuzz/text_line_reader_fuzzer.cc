// Reads arbitrary bytes as a listing and holds every line against the reading
// rules: no NUL, no CR but one directly after an LF of the same line, nothing
// from a Ctrl-Z on, no line over 32,767 bytes, exactly the lines a plain
// byte-by-byte reading gives, and the same lines whether or not the caller
// asks atEnd() between reads.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "fuzz/fuzz_check.h"
#include "fuzz/listing_model.h"
#include "fuzz/stretched_input.h"
#include "textfile/text_file_error.h"
#include "textfile/text_line_reader.h"

namespace vorlant::fuzz {
namespace {

// One file in memory, rewritten for every input and opened by name.
class MemoryFile {
 public:
  MemoryFile() : fd_(::memfd_create("listing", MFD_CLOEXEC)) {
    check(fd_ >= 0, "a memory file can be created");
    name_ = "/proc/self/fd/" + std::to_string(fd_);
  }
  MemoryFile(const MemoryFile&) = delete;
  MemoryFile& operator=(const MemoryFile&) = delete;
  ~MemoryFile() { ::close(fd_); }

  void replace(const std::string& bytes) {
    check(::ftruncate(fd_, 0) == 0, "the memory file can be emptied");
    std::size_t written = 0;
    while (written < bytes.size()) {
      const ssize_t got = ::pwrite(fd_, bytes.data() + written, bytes.size() - written,
                                   static_cast<off_t>(written));
      check(got > 0, "the memory file can be written");
      written += static_cast<std::size_t>(got);
    }
  }

  const std::string& name() const noexcept { return name_; }

 private:
  int fd_;
  std::string name_;
};

ListingModel::Failure failureOf(const std::system_error& error) {
  if (error.code() == TextFileError::kReadPastEnd) return ListingModel::Failure::kReadPastEnd;
  if (error.code() == TextFileError::kLineTooLong) return ListingModel::Failure::kLineTooLong;
  check(false, "a listing in memory fails only by its end or a line too long");
  return ListingModel::Failure::kNone;
}

// A line, or the failure that came instead of it.
struct ReadResult {
  std::string_view line;
  ListingModel::Failure failure = ListingModel::Failure::kNone;
};

ReadResult readOneLine(TextLineReader& reader) {
  try {
    return {reader.readLine()};
  } catch (const std::system_error& error) {
    return {{}, failureOf(error)};
  }
}

void checkLineKeepsTheRules(std::string_view line, std::size_t& bytesBefore,
                            std::size_t firstCtrlZ) {
  check(line.size() <= TextLineReader::kMaxLineLength, "no line is over 32,767 bytes");
  check(line.find('\0') == std::string_view::npos, "no line holds a NUL");
  check(line.find('\x1a') == std::string_view::npos, "no line holds a Ctrl-Z");
  for (std::size_t i = line.find('\r'); i != std::string_view::npos; i = line.find('\r', i + 1)) {
    check(i > 0 && line[i - 1] == '\n', "a CR in a line comes directly after an LF");
  }
  bytesBefore += line.size();
  check(bytesBefore <= firstCtrlZ, "nothing is read from a Ctrl-Z on");
}

// Two readers over the same file, side by side: one asks atEnd() (twice,
// since asking must consume nothing) before every line, as the conversion
// does; the other never asks and reads on until a read fails. Both must give
// the lines of the reading rules, and fail where and why the rules fail.
void readSideBySide(const std::string& name, const std::string& listing) {
  ListingModel model(listing);
  TextLineReader careful = TextLineReader::open(name);
  TextLineReader blind = TextLineReader::open(name);
  const std::size_t firstCtrlZ = listing.find('\x1a');
  std::size_t bytesRead = 0;
  for (;;) {
    const bool atEnd = careful.atEnd();
    check(careful.atEnd() == atEnd, "atEnd() gives the same answer when asked again");
    check(atEnd == model.atEnd(), "atEnd() is true exactly at the end of the data or a Ctrl-Z");
    const ReadResult fromCareful = readOneLine(careful);
    const ReadResult fromBlind = readOneLine(blind);
    const std::optional<std::string_view> expected = model.readLine();
    check(fromCareful.failure == model.failure(),
          "readLine() fails where the rules say it does, for their reason");
    check(fromBlind.failure == model.failure(),
          "a reader never asked atEnd() fails at the same line, for the same reason");
    if (!expected) break;
    check(fromCareful.line == *expected, "readLine() gives the line the rules give");
    check(fromBlind.line == *expected, "a reader never asked atEnd() gives the same lines");
    checkLineKeepsTheRules(fromCareful.line, bytesRead, firstCtrlZ);
  }
  careful.close();
  blind.close();
}

}  // namespace
}  // namespace vorlant::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorlant::fuzz;
  static MemoryFile file;
  const std::string listing = stretchedListing(data, size);
  file.replace(listing);

  readSideBySide(file.name(), listing);
  return 0;
}
