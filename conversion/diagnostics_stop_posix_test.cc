/*
 * Checks that a stop signal in the run's state decides the text describeFailure gives: the
 * failure's own code, file name and line number must not show in it. The failures wait in a table
 * and are thrown again one by one, so each is described from inside a handler.
 */
#include <gtest/gtest.h>
#include <signal.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "conversion/diagnostics.h"
#include "textfile/file_error.h"

namespace vorlant::diagnostics {
namespace {

// A stop names the signal that asked for it, whatever failure it caused.
TEST(DescribeFailureTest, StopOutranksWhatItInterrupted) {
  struct Row {
    std::string name;
    std::exception_ptr failure;
    int signal;
    std::string text;
  };
  const Row rows[] = {
      {"InterruptedRead",
       std::make_exception_ptr(
           FileError(make_error_code(std::errc::interrupted), FileOperation::kRead, "L", 7)),
       SIGTERM, "stopped by SIGTERM"},
      {"StopOfAnyKind", std::make_exception_ptr(std::system_error(EINTR, std::generic_category())),
       SIGHUP, "stopped by SIGHUP"},
  };
  for (const Row& row : rows) {
    try {
      std::rethrow_exception(row.failure);
    } catch (const std::exception& failure) {
      // The empty braces leave the closing block's line count unset, so only the signal can change
      // the text.
      EXPECT_EQ(describeFailure(failure, {row.signal, {}}), row.text) << row.name;
    }
  }
}

}  // namespace
}  // namespace vorlant::diagnostics
