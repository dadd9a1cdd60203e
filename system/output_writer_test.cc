// The two writers of a regular file, held to the same cases: the one that
// writes behind its caller (where this system allows io_uring) and the one
// that writes in the caller's own time.

#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <thread>

#include "system/async_file_writer.h"
#include "system/output_buffer.h"
#include "system/output_writer_test_fixture.h"
#include "system/stop_request.h"
#include "system/write_some.h"

namespace vorlant {
namespace {

using namespace output_writer_testing;

// Pieces of every size up to past two buffers, copied in and reserved, so
// that some end exactly at a buffer's end, some run into the overhang and
// some fill several buffers.
TEST_P(OutputWriterTest, WritesEveryByteOnceInOrder) {
  for (const std::size_t total :
       {std::size_t{0}, std::size_t{1}, kBufferSize, 5000 * kBufferSize}) {
    SCOPED_TRACE(total);
    ScratchFile file;
    auto buffer = bufferOver(file);
    SKIP_WITHOUT_WRITER(buffer);
    const std::string bytes = pattern(total);
    std::size_t at = 0;
    for (std::size_t piece = 0; at < total; ++piece) {
      const std::size_t length = std::min(total - at, piece % (2 * kBufferSize + 3));
      if (piece % 2 == 0) {
        buffer->append(std::string_view(bytes).substr(at, length));
      } else {
        const std::size_t reserved = std::min(length, kOverhang);
        const std::span<char> room = buffer->reserve(reserved);
        ASSERT_GE(room.size(), reserved);
        std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), reserved, room.begin());
        buffer->commit(reserved);
        at += reserved;
        continue;
      }
      at += length;
    }
    buffer->flush();
    EXPECT_EQ(file.contents(), bytes);
  }
}

// The first write goes where the descriptor stands, as write(2) would put it.
TEST_P(OutputWriterTest, StartsAtTheDescriptorsOffset) {
  ScratchFile file;
  ASSERT_EQ(writeSome(file.fd(), "head:"), 5U);
  auto buffer = bufferOver(file);
  SKIP_WITHOUT_WRITER(buffer);
  const std::string bytes = pattern(10 * kBufferSize + 5);
  buffer->append(bytes);
  buffer->flush();
  EXPECT_EQ(file.contents(), "head:" + bytes);
}

// Flushing in the middle writes what is buffered and goes on after it.
TEST_P(OutputWriterTest, FlushesAgainAndAgain) {
  ScratchFile file;
  auto buffer = bufferOver(file);
  SKIP_WITHOUT_WRITER(buffer);
  std::string expected;
  for (std::size_t i = 0; i < 300; ++i) {
    const std::string piece = pattern(i % 150);
    buffer->append(piece);
    expected += piece;
    if (i % 7 == 0) {
      buffer->flush();
      EXPECT_EQ(file.contents(), expected) << "after piece " << i;
    }
  }
  buffer->flush();
  EXPECT_EQ(file.contents(), expected);
}

// A stop whose deadline has passed still lets a write to a working file
// through: such a write waits on the disk, not on a reader.
TEST_P(OutputWriterTest, WritesAFileAfterAStopWhoseDeadlineHasPassed) {
  ScratchFile file;
  auto buffer = bufferOver(file);
  SKIP_WITHOUT_WRITER(buffer);
  const std::string bytes = pattern(100 * kBufferSize + 1);
  buffer->append(bytes);
  requestStop(SIGTERM);
  while (std::chrono::steady_clock::now() < stopDeadline()) {
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  buffer->flush();
  withdrawStopRequest();
  EXPECT_EQ(file.contents(), bytes);
}

// What the writer took is in the file once it is gone, even unflushed, as
// long as the writes were sent: no write may outlive the buffers it reads.
TEST_P(OutputWriterTest, DestructorLeavesNoWriteBehind) {
  ScratchFile file;
  auto buffer = bufferOver(file);
  SKIP_WITHOUT_WRITER(buffer);
  const std::string bytes = pattern(1000 * kBufferSize);
  buffer->append(bytes);
  buffer.reset();
  const std::string kept = file.contents();
  EXPECT_TRUE(bytes.starts_with(kept));
  EXPECT_GE(kept.size() + 4 * kBufferSize + kOverhang, bytes.size());
}

INSTANTIATE_TEST_SUITE_P(Writers, OutputWriterTest, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(AsyncFileWriterTest, RefusedForTestingAsWhereTheSystemRefusesIt) {
  ScratchFile file;
  refuseAsyncFileWritersForTesting(true);
  EXPECT_EQ(openAsyncFileWriter(file.fd(), kBufferSize, 4), nullptr);
  refuseAsyncFileWritersForTesting(false);
}

}  // namespace
}  // namespace vorlant
