// Converts arbitrary bytes as a listing, through the whole run with its plain
// console, and holds the result against the line rules: the bulletin holds
// exactly the lines the rules give, every one of them empty or after one of
// the codes that open a line, the screen shows one progress pass per line and
// the right ending, and the listing is never touched.

#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "console/plain_console.h"
#include "conversion/conversion_run.h"
#include "conversion/screen_layout.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/listing_model.h"
#include "fuzz/stretched_input.h"

namespace vorlant::fuzz {
namespace {

// A folder for the listing and the bulletin, removed when the fuzzer ends.
class Workspace {
 public:
  Workspace() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vorlant-fuzz-XXXXXX").string();
    check(::mkdtemp(pattern.data()) != nullptr, "a temporary folder can be made");
    folder_ = pattern;
    check(folder_.find(' ') == std::string::npos, "the temporary folder's path has no blank");
  }
  Workspace(const Workspace&) = delete;
  Workspace& operator=(const Workspace&) = delete;
  ~Workspace() {
    std::error_code ignored;
    std::filesystem::remove_all(folder_, ignored);
  }

  std::string listing() const { return folder_ + "/QUERNAL.TXT"; }
  std::string bulletin() const { return folder_ + "/BULLETIN"; }

 private:
  std::string folder_;
};

void writeFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  check(out.good(), "the listing can be written");
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  check(in.good(), "the file can be opened to read back");
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Where the screen goes: a file in memory, emptied for every run.
class ScreenFile {
 public:
  ScreenFile() : fd_(::memfd_create("screen", MFD_CLOEXEC)) {
    check(fd_ >= 0, "a memory file can be created");
  }
  ScreenFile(const ScreenFile&) = delete;
  ScreenFile& operator=(const ScreenFile&) = delete;
  ~ScreenFile() { ::close(fd_); }

  int fd() const noexcept { return fd_; }

  void empty() {
    check(::ftruncate(fd_, 0) == 0 && ::lseek(fd_, 0, SEEK_SET) == 0,
          "the screen file can be emptied");
  }

  std::string contents() const {
    struct stat status {};
    check(::fstat(fd_, &status) == 0, "the screen file can be measured");
    std::string bytes(static_cast<std::size_t>(status.st_size), '\0');
    check(::pread(fd_, bytes.data(), bytes.size(), 0) == status.st_size,
          "the screen file can be read back");
    return bytes;
  }

 private:
  int fd_;
};

std::string expectedScreen(const ExpectedConversion& expected) {
  std::string screen;
  const auto line = [&screen](std::string_view text) { screen.append(text).append("\r\n"); };
  for (const std::string_view banner : screen::kBanner) line(banner);
  static constexpr std::string_view kSpinner = "|/-\\";
  for (std::size_t pass = 0; pass < expected.passes; ++pass) {
    line(kSpinner.substr(pass % 4, 1));
    line(screen::kProgressMessage);
  }
  if (expected.ending == ExpectedConversion::Ending::kClosingBlock) {
    line(screen::kCompletion);
  } else {
    line("");
    for (const std::string_view usage : screen::kUsage) line(usage);
  }
  return screen;
}

RunOutcome expectedOutcome(ExpectedConversion::Ending ending) {
  switch (ending) {
    case ExpectedConversion::Ending::kClosingBlock:
      return RunOutcome::kCompleted;
    case ExpectedConversion::Ending::kListingEnded:
      return RunOutcome::kListingEnded;
    case ExpectedConversion::Ending::kFailed:
      break;
  }
  return RunOutcome::kFailed;
}

bool opensALine(std::string_view text) {
  for (const std::string_view code : {"@X0A", "@X0E", "@X0B", "@X0F"}) {
    if (text.substr(0, code.size()) == code) return true;
  }
  return false;
}

// Holds without knowing the rules in detail. Unless the listing has a CR
// directly after an LF (an ordinary byte of its line, which the bulletin
// keeps), every CR in the bulletin ends a line, so its lines can be told.
void checkBulletinShape(std::string_view bulletin, std::string_view listing) {
  check(bulletin.empty() || bulletin.substr(bulletin.size() - 2) == "\r\n",
        "the bulletin ends with a whole line");
  if (listing.find("\n\r") != std::string_view::npos) return;
  while (!bulletin.empty()) {
    const std::size_t end = bulletin.find("\r\n");
    const std::string_view line = bulletin.substr(0, end);
    check(line.empty() || opensALine(line), "every bulletin line is empty or opens with a code");
    bulletin.remove_prefix(end + 2);
  }
}

}  // namespace
}  // namespace vorlant::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorlant;
  using namespace vorlant::fuzz;
  static const Workspace workspace;
  static ScreenFile screenFile;

  const std::string listing = stretchedListing(data, size);
  writeFile(workspace.listing(), listing);
  screenFile.empty();
  // The bulletin of the previous input stays: a run must empty it first.
  RunOutcome outcome;
  {
    PlainConsole console(screenFile.fd(), -1);
    ConversionRun run(console);
    outcome = run.run(workspace.listing() + " " + workspace.bulletin());
  }

  const ExpectedConversion expected = expectConversion(listing);
  check(outcome == expectedOutcome(expected.ending), "the run ends the way the listing says");
  check(readFile(workspace.listing()) == listing, "the listing is untouched");
  const std::string bulletin = readFile(workspace.bulletin());
  checkBulletinShape(bulletin, listing);
  check(bulletin == expected.bulletin, "the bulletin holds exactly the lines the rules give");
  check(screenFile.contents() == expectedScreen(expected),
        "the screen shows the banner, a pass per line and the ending");
  return 0;
}
