#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string_view>

#include "system/async_file_writer.h"
#include "textfile/text_line_writer.h"

// What the writer's test programs share: the portable cases and those that
// stand on POSIX files and devices.
namespace vorlant::writer_testing {

// Built twice: as it is, where regular files are written behind the caller
// wherever the system allows it, and with VORLANT_TEST_WITHOUT_WRITE_BEHIND,
// where every file is written as on a system that refuses io_uring.
#ifdef VORLANT_TEST_WITHOUT_WRITE_BEHIND
inline constexpr bool kWriteBehind = false;
#else
inline constexpr bool kWriteBehind = true;
#endif

class WriteBehindSetting : public ::testing::Environment {
 public:
  void SetUp() override { refuseAsyncFileWritersForTesting(!kWriteBehind); }
};
inline const auto* const writeBehindSetting =
    ::testing::AddGlobalTestEnvironment(new WriteBehindSetting);

// Writes `text` as a line, rendered straight into the writer's buffer.
inline void writeText(TextLineWriter& writer, std::string_view text) {
  writer.writeLine(text.size(), [text](std::span<char> out) {
    EXPECT_GE(out.size(), text.size());
    std::copy(text.begin(), text.end(), out.begin());
    return text.size();
  });
}

}  // namespace vorlant::writer_testing
