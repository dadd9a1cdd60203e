#include "conversion/progress_line.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstddef>
#include <string>

#include "console/plain_console.h"
#include "conversion/screen_layout.h"
#include "system/file_access.h"
#include "system/file_descriptor.h"
#include "system/output_buffer.h"
#include "tests/support/temp_directory.h"

namespace vorlant {
namespace {

using testing::readFile;
using testing::TempDirectory;

std::string passLines(std::size_t pass) {
  return std::string(1, screen::kSpinner[pass % screen::kSpinner.size()]) + "\r\n" +
         std::string(screen::kProgressMessage) + "\r\n";
}

// What a plain console has delivered after `written` bytes, had each been
// drawn at once: it writes out a full buffer when more is to go into it.
std::size_t deliveredAfter(std::size_t written) {
  const std::size_t capacity = OutputBuffer::kDefaultCapacity;
  return written == 0 ? 0 : (written - 1) / capacity * capacity;
}

std::size_t sizeOf(const FileDescriptor& file) {
  struct stat status {};
  EXPECT_EQ(::fstat(file.get(), &status), 0);
  return static_cast<std::size_t>(status.st_size);
}

// A plain output gets every redraw, in order, each delivered at the moment
// it would be if every redraw were drawn at once: redraws put off and made
// in one go change nothing there, whether the passes are made one by one or
// in runs of any length, with a wait before each run.
TEST(ProgressLinePlainTest, DeliversEveryRedrawWhenItWouldBeDrawnAtOnce) {
  constexpr std::size_t kPasses = 20000;
  // 0: every pass by advance(), a wait now and then; otherwise runs of that
  // many passes, each after a wait.
  for (const std::size_t runLength : {0, 1, 7, 1000, 6000, 20000}) {
    SCOPED_TRACE("runs of " + std::to_string(runLength) + " passes");
    const TempDirectory dir;
    const std::string path = dir / "screen";
    FileDescriptor file = openForWriting(path);
    ASSERT_TRUE(file.isOpen());
    PlainConsole console(file.get(), -1);
    // Text before the passes puts their lines across the buffer's ends.
    console.writeLine("banner");
    std::string expected = "banner\r\n";
    ProgressLine progress(console);
    for (std::size_t pass = 0; pass < kPasses;) {
      if (runLength == 0) {
        if (pass % 1000 == 999) {
          progress.advanceBeforeWaiting();
        } else {
          progress.advance();
        }
        expected += passLines(pass++);
        ASSERT_EQ(sizeOf(file), deliveredAfter(expected.size())) << "after pass " << pass;
        continue;
      }
      progress.advanceBeforeWaiting();
      expected += passLines(pass++);
      for (std::size_t inRun = 1; inRun < runLength && pass < kPasses; ++inRun) {
        progress.advance();
        expected += passLines(pass++);
        ASSERT_EQ(sizeOf(file), deliveredAfter(expected.size())) << "after pass " << pass;
      }
    }
    progress.settle();
    console.writeLine("after");
    expected += "after\r\n";
    console.flush();
    EXPECT_EQ(readFile(path), expected);
  }
}

// Settling twice, or with nothing put off, adds nothing.
TEST(ProgressLinePlainTest, SettleMakesOnlyWhatWasPutOff) {
  const TempDirectory dir;
  const std::string path = dir / "screen";
  FileDescriptor file = openForWriting(path);
  ASSERT_TRUE(file.isOpen());
  PlainConsole console(file.get(), -1);
  ProgressLine progress(console);
  progress.settle();
  std::string expected;
  for (std::size_t pass = 0; pass < 7; ++pass) {
    progress.advance();
    expected += passLines(pass);
  }
  progress.settle();
  progress.settle();
  console.flush();
  EXPECT_EQ(readFile(path), expected);
}

}  // namespace
}  // namespace vorlant
