#include "conversion/diagnostics.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <new>
#include <string>
#include <system_error>

#include "conversion/command_text.h"
#include "textfile/file_error.h"
#include "textfile/text_file_error.h"

namespace vorlant::diagnostics {
namespace {

using namespace std::string_literals;

TEST(QuotedTest, EscapesControlBytesOnly) {
  struct Row {
    std::string name;
    std::string quoted;
  };
  const Row rows[] = {
      {"quernal.txt", "'quernal.txt'"},
      {"", "''"},
      {"my list", "'my list'"},
      {"a\tb\nc\rd", R"('a\tb\nc\rd')"},
      {"\x01\x1f\x7f"s, R"('\x01\x1F\x7F')"},
      {"nul\0here"s, R"('nul\x00here')"},
      {"caf\xe9 \x80\xff/it's", "'caf\xe9 \x80\xff/it's'"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(quotedName(row.name), row.quoted) << ::testing::PrintToString(row.name);
  }
}

// Failures that the end-to-end tests cannot bring about on demand.
TEST(DescribeFailureTest, TellsWhatFailed) {
  struct Row {
    std::string name;
    std::exception_ptr failure;
    RunState state;
    std::string text;
  };
  const auto fileError = [](auto code, FileOperation operation, const char* name,
                            std::uint64_t line = 0) {
    return std::make_exception_ptr(FileError(make_error_code(code), operation, name, line));
  };
  const Row rows[] = {
      {"ListingNotClosed",
       fileError(std::errc::io_error, FileOperation::kCloseReader, "L"),
       {},
       "cannot close listing 'L': Input/output error"},
      {"BulletinNotClosed",
       fileError(std::errc::io_error, FileOperation::kCloseWriter, "B"),
       {},
       "cannot close bulletin 'B': Input/output error"},
      {"ReadInterrupted",
       fileError(std::errc::interrupted, FileOperation::kRead, "L", 7),
       {},
       "cannot read line 7 of listing 'L': Interrupted system call"},
      {"EndOutsideTheClosingBlock",
       fileError(TextFileError::kReadPastEnd, FileOperation::kRead, "L", 13),
       {},
       "listing 'L' ends after line 12"},
      {"EndRightAfterTheStarLine",
       fileError(TextFileError::kReadPastEnd, FileOperation::kRead, "L", 13),
       {0, 0},
       "listing 'L' ends after line 12, inside the closing block (0 of its 4 lines copied)"},
      {"StopOutranksWhatItInterrupted",
       fileError(std::errc::interrupted, FileOperation::kRead, "L", 7),
       {SIGTERM, {}},
       "stopped by SIGTERM"},
      {"StopOfAnyKind",
       std::make_exception_ptr(std::system_error(EINTR, std::generic_category())),
       {SIGHUP, {}},
       "stopped by SIGHUP"},
      {"OutOfMemory", std::make_exception_ptr(std::bad_alloc()), {}, "out of memory"},
      {"TooFewNames",
       std::make_exception_ptr(std::system_error(CommandLineError::kTooFewNames)),
       {},
       "need a listing name and a bulletin name (vorlant LISTING BULLETIN)"},
      {"ScreenFailed",
       std::make_exception_ptr(std::system_error(EIO, std::generic_category())),
       {},
       "cannot write standard output: Input/output error"},
  };
  for (const Row& row : rows) {
    try {
      std::rethrow_exception(row.failure);
    } catch (const std::exception& failure) {
      EXPECT_EQ(describeFailure(failure, row.state), row.text) << row.name;
    }
  }
}

}  // namespace
}  // namespace vorlant::diagnostics
