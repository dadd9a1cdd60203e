#include "conversion/conversion_run.h"

#include <unistd.h>

#include <cassert>
#include <cerrno>
#include <exception>
#include <iterator>

#include "console/console.h"
#include "console/redraw_request.h"
#include "conversion/command_text.h"
#include "conversion/diagnostics.h"
#include "conversion/screen_layout.h"
#include "system/stop_request.h"
#include "system/system_error.h"

namespace vorlant {
namespace {

using bulletin::LineForm;

// Writes what a line before the closing block puts in the bulletin, through
// `bulletin` (the writer or a batch of its lines), and moves `history` on;
// false, writing nothing, for the line that opens the closing block.
// Inlined into both loops that convert lines, where it is most of the work.
template <typename Bulletin>
[[gnu::always_inline]] inline bool convertLine(std::string_view line, LineHistory& history,
                                               Bulletin& bulletin) {
  const LineForm form = bulletin::decideForm(line, history);
  if (form == LineForm::TrailerBlock) return false;
  bulletin.writeLine(bulletin::longestRendering(line.size()), [form, line](std::span<char> out) {
    return bulletin::render(form, line, out);
  });
  history.shift(line);
  return true;
}

}  // namespace

ConversionRun::ConversionRun(Console& console, RunSizes sizes)
    : console_(console), sizes_(sizes), progress_(console) {}

RunOutcome ConversionRun::run(std::string_view commandText) {
  try {
    console_.clear();
    showBanner();
    const FileNames names = cutFileNames(commandText);
    listingName_ = names.listing;
    // The screen's text goes to standard output and the diagnostics to
    // standard error: a listing there would be read back as it grows, a
    // bulletin there would hold both.
    const TextLineWriter::OwnOutputs own{FileIdentity::ofDescriptor(STDOUT_FILENO),
                                         FileIdentity::ofDescriptor(STDERR_FILENO)};
    listing_.emplace(TextLineReader::open(names.listing, sizes_.listingBlock, own.standardOutput));
    bulletin_.emplace(
        TextLineWriter::create(names.bulletin, listing_->identity(), own, sizes_.bulletinBuffer,
                               bulletin::longestRendering(TextLineReader::kMaxLineLength)));
    const bool closingBlockCopied = convertListing();
    if (!closingBlockCopied) diagnostics_.push_back(diagnostics::noClosingBlock(listingName_));
    // A bulletin that could not be written out is tried once more, and the
    // failure told, by the usage exit.
    if (closeFiles().failed) return usageExit(RunOutcome::kFailed);
    if (!closingBlockCopied) return usageExit(RunOutcome::kListingEnded);
    redrawIfRequested();
    progress_.settle();
    showCompletion();
    console_.flush();
    return RunOutcome::kCompleted;
  } catch (const std::exception& failure) {
    // Which failure it was is never shown: every one ends the same way.
    noteFailure(failure);
    return usageExit(RunOutcome::kFailed);
  }
}

bool ConversionRun::convertListing() {
  do {
    // One line read the usual way: the first, which the listing must have,
    // and each that is not an ordinary line in memory, which mostly means
    // one that has to be read first.
    throwIfStopRequested();
    // Once per block read at most, which is soon enough for a person, and
    // before a wait for more.
    redrawIfRequested();
    progress_.advanceBeforeWaiting();
    const std::string_view line = listing_->readLine();
    checkForLineFeeds(line);
    if (!convertLine(line, history_, *bulletin_)) {
      copyClosingBlock(line);
      return true;
    }
    // Then the ordinary lines in memory after it, which are most of them.
    if (const std::optional<std::string_view> starLine = convertFoundLines()) {
      copyClosingBlock(*starLine);
      return true;
    }
  } while (!listing_->atEnd());
  return false;
}

std::optional<std::string_view> ConversionRun::convertFoundLines() {
  // The hot loop: most of a run's time is spent here. Its state is kept in
  // locals while it lasts, here and in the reader's loop: the stores of the
  // rendered lines could change any member, as far as the compiler can tell,
  // and would have it load each of them again for every line. Measure before
  // you change this (bench/run_benchmark.sh).
  TextLineWriter::LineBatch bulletin(*bulletin_);
  LineHistory history = history_;
  std::optional<std::string_view> starLine;
  listing_->readFoundLines([&](std::string_view line) {
    throwIfStopRequested();
    // A line handed over is in memory: nothing to wait for.
    progress_.advance();
    if (convertLine(line, history, bulletin)) return true;
    starLine = line;
    return false;
  });
  // A run that threw leaves the history behind: nothing converts after it.
  history_ = history;
  return starLine;
}

void ConversionRun::copyClosingBlock(std::string_view starLine) {
  writeRendered(LineForm::TrailerBlock, starLine);
  closingBlockFrom_ = listing_->linesRead();
  for (int copied = 0; copied < bulletin::kClosingBlockLines; ++copied) {
    throwIfStopRequested();
    const std::string_view line = listing_->readLine();
    checkForLineFeeds(line);
    writeRendered(LineForm::TrailerBlock, line);
  }
  closingBlockFrom_.reset();
}

void ConversionRun::checkForLineFeeds(std::string_view line) {
  if (lineFeedsFound_ || line.find('\n') == std::string_view::npos) return;
  lineFeedsFound_ = true;
  diagnostics_.push_back(diagnostics::lineFeedsInListing(listingName_, listing_->linesRead()));
}

void ConversionRun::writeRendered(LineForm form, std::string_view line) {
  bulletin_->writeLine(bulletin::longestRendering(line.size()), [form, line](std::span<char> out) {
    return bulletin::render(form, line, out);
  });
}

ConversionRun::Closing ConversionRun::closeFiles() noexcept {
  Closing closing;
  if (listing_) {
    try {
      listing_->close();
    } catch (const std::exception& failure) {
      // The listing was only read: nothing of the bulletin is lost with it.
      noteFailure(failure);
      closing.failed = true;
    }
    listing_.reset();
  }
  if (bulletin_) {
    try {
      bulletin_->close();
      bulletin_.reset();
    } catch (const std::system_error& error) {
      noteFailure(error);
      closing.failed = true;
      closing.bulletinFailure = error.code();
    } catch (const std::exception& failure) {
      noteFailure(failure);
      closing.failed = true;
    }
  }
  return closing;
}

RunOutcome ConversionRun::usageExit(RunOutcome outcome) noexcept {
  try {
    redrawIfRequested();
    progress_.settle();
    showUsage();
    // On the screen before the bulletin's last lines, which may take long.
    console_.flush();
  } catch (const std::exception& failure) {
    // The screen itself is failing; the files still have to be closed.
    noteFailure(failure);
    outcome = RunOutcome::kFailed;
  }
  const Closing closing = closeFiles();
  // What a failed close left open goes before anyone is asked for a key.
  bulletin_.reset();
  if (closing.failed) outcome = RunOutcome::kFailed;
  if (!closing.bulletinFailure) return outcome;
  try {
    reportCloseFailure(*closing.bulletinFailure);
  } catch (const std::exception& failure) {
    // Neither the bulletin nor the screen can be written: nothing is left to
    // tell it with but the exit status.
    noteFailure(failure);
    outcome = RunOutcome::kFailed;
  }
  return outcome;
}

void ConversionRun::noteFailure(const std::exception& failure) noexcept {
  if (failureNoted_) return;
  failureNoted_ = true;
  try {
    std::optional<int> closingBlockLinesCopied;
    if (closingBlockFrom_ && listing_) {
      closingBlockLinesCopied = static_cast<int>(listing_->linesRead() - *closingBlockFrom_);
    }
    diagnostics_.push_back(diagnostics::describeFailure(
        failure, {.stopSignal = stopSignal(), .closingBlockLinesCopied = closingBlockLinesCopied}));
  } catch (const std::exception&) {
    // No memory even for the line: the exit status still tells.
  }
}

void ConversionRun::reportCloseFailure(const std::error_code& error) {
  console_.writeLine(isDiskFull(error) ? "Disk full" : error.message());
  console_.flush();
  // A stop request must end the program, not leave it waiting at the keyboard.
  if (!stopRequested()) console_.waitForKey(screen::kKeyPrompt);
}

void ConversionRun::redrawIfRequested() {
  if (!takeRedrawRequest() || !console_.isDisplay()) return;
  console_.clear();
  showBanner();
  progress_.redraw();
  console_.flush();
}

void ConversionRun::showBanner() {
  for (std::size_t line = 0; line < std::size(screen::kBanner); ++line) {
    console_.setColour(screen::kBannerColours[line]);
    console_.writeLine(screen::kBanner[line]);
  }
}

void ConversionRun::showCompletion() {
  const ScreenItem completion{screen::kProgressRow, screen::kSpinnerColumn,
                              screen::kCompletionColour, screen::kCompletion};
  console_.draw(console_.prepare({&completion, 1}));
}

void ConversionRun::showUsage() {
  // The first line keeps whatever colour is current.
  console_.writeLine("");
  console_.setColour(screen::kUsageColour);
  for (const std::string_view line : screen::kUsage) console_.writeLine(line);
}

}  // namespace vorlant
