#pragma once

#include <cstddef>
#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "conversion/bulletin_formatter.h"
#include "conversion/line_history.h"
#include "conversion/progress_line.h"
#include "textfile/text_line_reader.h"
#include "textfile/text_line_writer.h"

namespace vorlant {

class Console;

enum class RunOutcome {
  kCompleted,     // the closing block was copied and " Done!" shown
  kListingEnded,  // every line converted, no closing block: the usage text shown
  kFailed,        // something failed: the usage text shown
};

// How much a run reads of the listing and writes of the bulletin at a time.
// Nothing it does depends on them; tests choose small ones, so that short
// listings reach the ends of blocks and a run sets up little.
struct RunSizes {
  std::size_t listingBlock = TextLineReader::kDefaultBlockSize;
  // Any size: a rendered line may run past the buffer's end; the default
  // leaves it to the writer (see TextLineWriter).
  std::size_t bulletinBuffer = TextLineWriter::kDefaultBufferSize;
};

// One run of the program: banner, names, conversion loop, closing block, and
// either the completion line or the usage text. Every failure is caught here
// and ends in the usage text; run() itself does not throw. What failed is
// never drawn on the screen: it is kept, with warnings about the listing, for
// standard error.
class ConversionRun {
 public:
  // A stop request (system/stop_request.h) ends the run through the usage
  // exit, at the next line or block of the listing at the latest.
  explicit ConversionRun(Console& console, RunSizes sizes = {});

  // `commandText` is the command line after the program name. A run is made
  // once per object.
  RunOutcome run(std::string_view commandText);

  // The lines for standard error, in the order they arose: warnings about
  // the listing, then what failed when anything did (see diagnostics.h).
  const std::vector<std::string>& diagnostics() const noexcept { return diagnostics_; }
  // The same lines, handed over for good: for a caller that writes them
  // once the console is gone.
  std::vector<std::string> takeDiagnostics() noexcept { return std::move(diagnostics_); }

 private:
  // True when the listing held a closing block, false when it simply ended.
  bool convertListing();
  // Converts the ordinary lines the listing has in memory, in a row, up
  // to the first that needs a closer look; returns the line that opens the
  // closing block if one of them does.
  std::optional<std::string_view> convertFoundLines();
  void copyClosingBlock(std::string_view starLine);
  // Renders `line` in `form` straight into the bulletin's buffer.
  void writeRendered(bulletin::LineForm form, std::string_view line);
  // What closing the files left to tell.
  struct Closing {
    bool failed = false;
    // Why the bulletin's last lines could not be written out, when they
    // could not: the one failure the usage exit reports on the screen.
    std::optional<std::error_code> bulletinFailure;
  };
  // Closes the files that are open, the bulletin writing out its last lines,
  // and notes what failed. A bulletin that cannot be written out stays open
  // with those lines, so that a later call tries once more.
  Closing closeFiles() noexcept;
  RunOutcome usageExit(RunOutcome outcome) noexcept;
  void reportCloseFailure(const std::error_code& error);
  // Draws the screen afresh when that was asked for (console/redraw_request.h)
  // and the console is a display: cleared, banner, and the progress line as
  // it stands.
  void redrawIfRequested();
  void showBanner();
  void showCompletion();
  void showUsage();
  // Keeps the line for the first failure of the run; later ones are its
  // consequences.
  void noteFailure(const std::exception& failure) noexcept;
  void checkForLineFeeds(std::string_view line);

  Console& console_;
  const RunSizes sizes_;
  ProgressLine progress_;
  LineHistory history_;
  std::optional<TextLineReader> listing_;
  std::optional<TextLineWriter> bulletin_;
  std::string listingName_;
  // While the closing block is copied: the lines read up to its "*" line.
  std::optional<std::uint64_t> closingBlockFrom_;
  bool lineFeedsFound_ = false;
  bool failureNoted_ = false;
  std::vector<std::string> diagnostics_;
};

}  // namespace vorlant
