// Converts arbitrary bytes as a listing, through the whole run, and holds the
// result against the line rules: the bulletin holds exactly the lines the
// rules give, every one of them empty or after one of the codes that open a
// line, the screen shows one progress pass per line and the right ending,
// and the listing is never touched. Two modes cut the run short and check
// that the bulletin is a clean prefix of that one.
//
// The first byte of an input says how to run, and the listing follows the
// bytes of its mode:
//   bits 0-5: the listing's block size, 1 + their value (a longer listing
//             gets blocks larger by its size / 16, which keeps the reads few);
//   bits 6-7: the mode.
//     0, 1: the run as it is, the bulletin written behind the run (0), as
//           wherever the system allows io_uring, or in its own time (1), as
//           where it refuses it.
//     2:    a stop is requested as the run draws its progress for the Nth
//           time (N from the next two bytes; 0: before the run begins), as a
//           signal arriving then would. The bulletin must hold the lines
//           before that pass, or up to and including its line, and nothing
//           else; a stop before the run must leave the bulletin untouched.
//     3:    the bulletin's writes fail once it has taken N bytes (N from the
//           next three bytes, shifted right by one; the bit shifted out
//           chooses a full disk or a failing one). The bulletin must be the
//           first N bytes of the whole one, and the screen must tell why.
//           The failing writes are the C library's write(2), which only the
//           bulletin written in the run's own time goes through; a stopped
//           run writes it behind.

#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "console/console.h"
#include "console/plain_console.h"
#include "conversion/conversion_run.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "system/async_file_writer.h"
#include "system/stop_request.h"
#include "tests/conversion_model/expected_conversion.h"
#include "tests/conversion_model/expected_output.h"
#include "tests/support/memory_file.h"

namespace vorlant::fuzz {
namespace {

using testing::ExpectedConversion;
using testing::MemoryFile;

// While armed, writes to one file (told by its inode) take `bytesLeft` more
// bytes and then fail with `error`; every other write goes through.
struct WriteFault {
  bool armed = false;
  dev_t device = 0;
  ino_t inode = 0;
  std::size_t bytesLeft = 0;
  int error = 0;
};
WriteFault writeFault;

}  // namespace
}  // namespace vorlant::fuzz

// Takes the place of the C library's write(2) in this program only, below the
// code under test, as a failing device would.
extern "C" ssize_t write(int fd, const void* bytes, std::size_t count) {
  using vorlant::fuzz::writeFault;
  const auto realWrite = [&](std::size_t length) {
    return static_cast<ssize_t>(::syscall(SYS_write, fd, bytes, length));
  };
  struct stat status {};
  if (!writeFault.armed || ::fstat(fd, &status) != 0 || status.st_dev != writeFault.device ||
      status.st_ino != writeFault.inode) {
    return realWrite(count);
  }
  if (writeFault.bytesLeft == 0) {
    errno = writeFault.error;
    return -1;
  }
  const ssize_t written = realWrite(std::min(count, writeFault.bytesLeft));
  if (written > 0) writeFault.bytesLeft -= static_cast<std::size_t>(written);
  return written;
}

namespace vorlant::fuzz {
namespace {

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

// True when `screen` is that of a run cut short after `passes` passes: the
// usage text and then `reason`.
bool isCutShortScreen(std::string_view screen, std::size_t passes, std::string_view reason = {}) {
  return testing::plain::isScreen(screen, static_cast<int>(passes),
                                  testing::plain::usage() + std::string(reason));
}

// Plain output kept in memory, which asks for a stop when it draws the
// progress line for the `stopAtDraw`th time: the moment a signal came.
class StoppingConsole final : public Console {
 public:
  explicit StoppingConsole(std::size_t stopAtDraw) : stopAtDraw_(stopAtDraw) {}

  void clear() override {}
  void setColour(int) override {}
  void writeLine(std::string_view text) override { output_.append(text).append("\r\n"); }
  void flush() override {}
  bool isDisplay() const noexcept override { return false; }

  const std::string& output() const noexcept { return output_; }

 private:
  std::string outputOf(std::span<const ScreenItem> items) const override {
    std::string output;
    for (const ScreenItem& item : items) output.append(item.text).append("\r\n");
    return output;
  }
  // Every drawing is made as it comes, so that each one is a pass of the run.
  std::size_t writePrepared(std::string_view output) override {
    output_.append(output);
    if (++draws_ == stopAtDraw_) requestStop(SIGTERM);
    return 0;
  }

  std::size_t stopAtDraw_;
  std::size_t draws_ = 0;
  std::string output_;
};

// The listing, the bulletin and the screen, each a file in memory that the
// run opens by name (or, for the screen, writes by its descriptor). They
// last as long as the fuzzer; each input refills them.
struct Files {
  MemoryFile listing{"listing"};
  MemoryFile bulletin{"bulletin"};
  MemoryFile screen{"screen"};
  // Every run ends by flushing its console, which leaves nothing behind for
  // the next: one console serves them all.
  PlainConsole console{screen.fd(), -1};
  const std::string commandText = listing.path() + " " + bulletin.path();
};

Files& files() {
  static Files files;
  return files;
}

enum class Mode { kAsItIs, kStop, kWriteFault };

struct Input {
  Mode mode = Mode::kAsItIs;
  bool writeBehind = true;
  RunSizes sizes;
  std::uint32_t parameter = 0;  // the mode's own bytes, least significant first
  std::string_view listing;
};

Input inputOf(const std::uint8_t* data, std::size_t size) {
  Input input;
  const unsigned how = data[0];
  const unsigned mode = how >> 6;
  input.mode = mode < 2 ? Mode::kAsItIs : mode == 2 ? Mode::kStop : Mode::kWriteFault;
  input.writeBehind = mode == 0 || input.mode == Mode::kStop;
  const std::size_t parameterBytes = input.mode == Mode::kStop         ? 2
                                     : input.mode == Mode::kWriteFault ? 3
                                                                       : 0;
  for (std::size_t i = 0; i < parameterBytes && 1 + i < size; ++i) {
    input.parameter |= std::uint32_t{data[1 + i]} << (8 * i);
  }
  input.listing = bytesAfter(data, size, 1 + parameterBytes);
  // A small bulletin buffer, which most lines of a long listing run past the
  // end of: setting up a large one costs more than a short run, and a tiny
  // one a write for every few bytes.
  input.sizes = {.listingBlock = blockSizeFor(how & 0x3Fu, input.listing.size()),
                 .bulletinBuffer = 4096};
  return input;
}

void checkCompleteRun(RunOutcome outcome, const ExpectedConversion& expected,
                      std::string_view bulletin, std::string_view screen) {
  check(outcome == expectedOutcome(expected.ending), "the run ends the way the listing says");
  check(bulletin == expected.bulletin, "the bulletin holds exactly the lines the rules give");
  check(testing::isExpectedPlainScreen(screen, expected),
        "the screen shows the banner, a pass per line and the ending");
}

void runAsItIs(const Input& input, const ExpectedConversion& expected) {
  Files& f = files();
  f.screen.rewind();
  // The bulletin of the previous input stays: a run must empty it first.
  ConversionRun run(f.console, input.sizes);
  const RunOutcome outcome = run.run(f.commandText);
  const std::string bulletin = f.bulletin.contents();
  checkBulletinShape(bulletin, input.listing);
  checkCompleteRun(outcome, expected, bulletin, f.screen.written());
}

void runStopped(const Input& input, const ExpectedConversion& expected) {
  Files& f = files();
  const std::size_t stopAtPass = input.parameter;
  const std::string before = stopAtPass == 0 ? f.bulletin.contents() : std::string();
  StoppingConsole console(stopAtPass);
  if (stopAtPass == 0) requestStop(SIGTERM);
  ConversionRun run(console, input.sizes);
  const RunOutcome outcome = run.run(f.commandText);
  withdrawStopRequest();
  const std::string bulletin = f.bulletin.contents();

  if (stopAtPass == 0) {
    check(outcome == RunOutcome::kFailed, "a run stopped before it begins fails");
    check(bulletin == before, "a run stopped before it begins leaves the bulletin as it was");
    check(isCutShortScreen(console.output(), 0), "a run stopped at once shows the usage text");
    return;
  }
  if (stopAtPass > expected.passes) {
    // The run ended before the stop came.
    checkCompleteRun(outcome, expected, bulletin, console.output());
    return;
  }
  if (outcome != RunOutcome::kFailed) {
    check(stopAtPass == expected.passes, "a stop before the last pass ends the run");
    checkCompleteRun(outcome, expected, bulletin, console.output());
    return;
  }
  // The stop is seen before the line of its pass is read (when a block has to
  // be read for it) or before the next line.
  const auto linesUpTo = [&](std::size_t lines) {
    lines = std::min(lines, expected.lineEnds.size());
    return std::string_view(expected.bulletin)
        .substr(0, lines == 0 ? 0 : expected.lineEnds[lines - 1]);
  };
  check(bulletin == linesUpTo(stopAtPass - 1) || bulletin == linesUpTo(stopAtPass),
        "a stopped run's bulletin holds the lines before the stop, whole, and nothing else");
  check(isCutShortScreen(console.output(), stopAtPass),
        "a stopped run shows the passes up to the stop and then the usage text");
}

void runWithFailingWrites(const Input& input, const ExpectedConversion& expected) {
  Files& f = files();
  const std::size_t failFrom = input.parameter >> 1;
  const int error = (input.parameter & 1) != 0 ? EIO : ENOSPC;
  struct stat status {};
  check(::fstat(f.bulletin.fd(), &status) == 0, "the bulletin can be told by its inode");
  writeFault = {true, status.st_dev, status.st_ino, failFrom, error};
  f.screen.rewind();
  ConversionRun run(f.console, input.sizes);
  const RunOutcome outcome = run.run(f.commandText);
  writeFault.armed = false;
  const std::string bulletin = f.bulletin.contents();
  const std::string screen = f.screen.written();

  if (failFrom >= expected.bulletin.size()) {
    checkCompleteRun(outcome, expected, bulletin, screen);
    return;
  }
  check(outcome == RunOutcome::kFailed, "a run whose bulletin cannot be written fails");
  check(bulletin == std::string_view(expected.bulletin).substr(0, failFrom),
        "the bulletin holds every byte written before the failure, and nothing else");
  const std::string reason =
      (error == ENOSPC ? std::string("Disk full") : std::generic_category().message(error)) +
      "\r\n";
  const std::size_t passBytes = testing::plain::passes(1).size();
  const std::size_t fixedBytes =
      testing::plain::banner().size() + testing::plain::usage().size() + reason.size();
  const std::size_t passes = (screen.size() - std::min(screen.size(), fixedBytes)) / passBytes;
  check(passes <= expected.passes && isCutShortScreen(screen, passes, reason),
        "the screen shows the passes up to the failure, the usage text and why");
}

}  // namespace
}  // namespace vorlant::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorlant::fuzz;
  if (size == 0) return 0;
  const Input input = inputOf(data, size);
  files().listing.replace(input.listing);
  const ExpectedConversion expected = vorlant::testing::expectConversion(input.listing);
  vorlant::refuseAsyncFileWritersForTesting(!input.writeBehind);
  switch (input.mode) {
    case Mode::kAsItIs:
      runAsItIs(input, expected);
      break;
    case Mode::kStop:
      runStopped(input, expected);
      break;
    case Mode::kWriteFault:
      runWithFailingWrites(input, expected);
      break;
  }
  check(files().listing.contents() == input.listing, "the listing is untouched");
  return 0;
}
