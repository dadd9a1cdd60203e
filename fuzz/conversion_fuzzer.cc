// Converts arbitrary bytes as a listing, through the whole run with its plain
// console, and holds the result against the line rules: the bulletin holds
// exactly the lines the rules give, every one of them empty or after one of
// the codes that open a line, the screen shows one progress pass per line and
// the right ending, and the listing is never touched.
//
// The first byte of an input says how to run; the listing follows it:
//   bits 0-5: the listing's block size, 1 + their value (a longer listing
//             gets blocks larger by its size / 16, which keeps the reads few).

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "console/plain_console.h"
#include "conversion/conversion_run.h"
#include "fuzz/fuzz_check.h"
#include "fuzz/fuzz_input.h"
#include "tests/conversion_model/expected_conversion.h"
#include "tests/support/memory_file.h"

namespace vorlant::fuzz {
namespace {

using testing::ExpectedConversion;
using testing::MemoryFile;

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

}  // namespace
}  // namespace vorlant::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vorlant;
  using namespace vorlant::fuzz;
  if (size == 0) return 0;
  static Files files;
  const std::uint8_t how = data[0];
  const std::string_view listing = bytesAfter(data, size, 1);
  files.listing.replace(listing);
  files.screen.replace("");
  // The bulletin of the previous input stays: a run must empty it first.
  RunOutcome outcome;
  {
    ConversionRun run(files.console, blockSizeFor(how & 0x3Fu, listing.size()));
    outcome = run.run(files.commandText);
  }

  const ExpectedConversion expected = testing::expectConversion(listing);
  check(outcome == expectedOutcome(expected.ending), "the run ends the way the listing says");
  check(files.listing.contents() == listing, "the listing is untouched");
  const std::string bulletin = files.bulletin.contents();
  checkBulletinShape(bulletin, listing);
  check(bulletin == expected.bulletin, "the bulletin holds exactly the lines the rules give");
  check(files.screen.contents() == testing::expectedPlainScreen(expected),
        "the screen shows the banner, a pass per line and the ending");
  return 0;
}
