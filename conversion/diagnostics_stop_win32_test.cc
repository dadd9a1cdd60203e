#include <gtest/gtest.h>
#include <windows.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "conversion/diagnostics.h"
#include "textfile/file_error.h"

namespace vorlant::diagnostics {
namespace {

// A stop names the console event that asked for it, whatever failure it
// caused; a stop's number is the event's plus one.
TEST(DescribeFailureTest, StopOutranksWhatItInterrupted) {
  struct Row {
    std::string name;
    std::exception_ptr failure;
    DWORD event;
    std::string text;
  };
  const Row rows[] = {
      {"InterruptedRead",
       std::make_exception_ptr(
           FileError(make_error_code(std::errc::interrupted), FileOperation::kRead, "L", 7)),
       CTRL_BREAK_EVENT, "stopped by Ctrl-Break"},
      {"StopOfAnyKind", std::make_exception_ptr(std::system_error(EINTR, std::generic_category())),
       CTRL_CLOSE_EVENT, "stopped by the console window closing"},
  };
  for (const Row& row : rows) {
    try {
      std::rethrow_exception(row.failure);
    } catch (const std::exception& failure) {
      EXPECT_EQ(describeFailure(failure, {static_cast<int>(row.event) + 1, {}}), row.text)
          << row.name;
    }
  }
}

}  // namespace
}  // namespace vorlant::diagnostics
