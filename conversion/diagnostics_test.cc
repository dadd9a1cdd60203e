/*
 * Pins the exact wording of the lines meant for standard error, one table for quotedName and one
 * for describeFailure. The first table feeds in raw bytes and compares the quoted result. The
 * second throws stored exceptions again and describes what it catches, together with a RunState,
 * so a change to a text has to be made here as well.
 */
#include "conversion/diagnostics.h"

#include "console/console.h"

#include <gtest/gtest.h>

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

// The expected texts are mostly raw strings, in which \t or \x01 stands for the visible escape and
// not for the byte itself.
TEST(QuotedTest, EscapesEverythingThatIsNotPrintableText) {
  struct Row {
    std::string name;
    std::string quoted;
  };
  // Neighbouring values sit on both sides of a limit: C2 9F is U+009F and is escaped, while C2 A0
  // is U+00A0 and stays; F4 8F BF BF is U+10FFFF and stays, while F4 90 80 80 lies past it and
  // comes out byte by byte. The s suffix keeps the length of a literal holding a NUL, which would
  // otherwise end at "nul".
  const Row rows[] = {
      {"quernal.txt", "'quernal.txt'"},
      {"", "''"},
      {"my list", "'my list'"},
      {"a\tb\nc\rd", R"('a\tb\nc\rd')"},
      {"\x01\x1f\x7f"s, R"('\x01\x1F\x7F')"},
      {"nul\0here"s, R"('nul\x00here')"},
      {"it's/list", "'it's/list'"},
      // Well-formed UTF-8 stays: two, three and four bytes long.
      {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80", "'caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x98\x80'"},
      {"\xc2\xa0\xdf\xbf\xef\xbf\xbd\xf4\x8f\xbf\xbf",
       "'\xc2\xa0\xdf\xbf\xef\xbf\xbd\xf4\x8f\xbf\xbf'"},
      // C1 controls, raw and in UTF-8 (U+0080, U+009B CSI, U+009F).
      {"a\x80\x9b\x9f", R"('a\x80\x9B\x9F')"},
      {"a\xc2\x80\xc2\x9b[2J\xc2\x9f", R"('a\xC2\x80\xC2\x9B[2J\xC2\x9F')"},
      // Not UTF-8: Latin-1, a lone continuation, a cut-off sequence, an
      // overlong form, a surrogate, past U+10FFFF, bytes never used.
      {"caf\xe9", R"('caf\xE9')"},
      {"\xbf", R"('\xBF')"},
      {"\xe2\x82", R"('\xE2\x82')"},
      {"\xe2\x82z", R"('\xE2\x82z')"},
      {"\xc0\xaf\xc1\xbf\xe0\x80\xaf\xf0\x80\x80\xaf",
       R"('\xC0\xAF\xC1\xBF\xE0\x80\xAF\xF0\x80\x80\xAF')"},
      {"\xed\xa0\x80", R"('\xED\xA0\x80')"},
      {"\xf4\x90\x80\x80\xf5\x80", R"('\xF4\x90\x80\x80\xF5\x80')"},
      {"\xfe\xff", R"('\xFE\xFF')"},
  };
  for (const Row& row : rows) {
    // PrintToString escapes the raw bytes, so a failed row can be told from the test's output.
    EXPECT_EQ(quotedName(row.name), row.quoted) << ::testing::PrintToString(row.name);
  }
}

// Failures that the end-to-end tests cannot bring about on demand.
TEST(DescribeFailureTest, TellsWhatFailed) {
  struct Row {
    std::string name;
    // An exception pointer keeps the thrown type, so FileError, std::bad_alloc and ScreenError fit
    // in one table and still reach describeFailure as themselves.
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
      {"NameSpelledLikeThePlacesOfATextStaysAsTyped",
       fileError(TextFileError::kLineTooLong, FileOperation::kRead, "{line}{longest}{name}", 3),
       {},
       "line 3 of '{line}{longest}{name}' is longer than 32767 bytes"},
      {"OutOfMemory", std::make_exception_ptr(std::bad_alloc()), {}, "out of memory"},
      {"TooFewNames",
       std::make_exception_ptr(std::system_error(CommandLineError::kTooFewNames)),
       {},
       "need a listing name and a bulletin name (vorlant LISTING BULLETIN)"},
      {"ScreenFailed",
       std::make_exception_ptr(ScreenError(std::make_error_code(std::errc::io_error))),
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
