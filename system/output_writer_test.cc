// The two writers of a regular file, held to the same cases: the one that
// writes behind its caller (where this system allows io_uring) and the one
// that writes in the caller's own time.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <system_error>

#include "system/async_file_writer.h"
#include "system/descriptor_writer.h"
#include "system/file_descriptor.h"
#include "system/output_buffer.h"
#include "system/stop_request.h"

namespace vorlant {
namespace {

constexpr std::size_t kBufferSize = 64;
constexpr std::size_t kOverhang = 16;

struct WriterKind {
  const char* name;
  std::function<std::unique_ptr<OutputWriter>(int fd, std::size_t size)> open;
};

const WriterKind kKinds[] = {
    {"WriteBehind", [](int fd, std::size_t size) { return openAsyncFileWriter(fd, size, 4); }},
    {"InItsOwnTime", [](int fd, std::size_t size) { return makeDescriptorWriter(fd, size); }},
};

// A file of its own, unlinked at once, read back through its descriptor.
class ScratchFile {
 public:
  ScratchFile() {
    char name[] = "/tmp/output-writer-test.XXXXXX";
    file_ = FileDescriptor(::mkstemp(name));
    if (!file_.isOpen()) throw std::system_error(errno, std::generic_category(), "mkstemp");
    ::unlink(name);
  }
  int fd() const noexcept { return file_.get(); }
  std::string contents() const {
    std::string bytes(static_cast<std::size_t>(::lseek(fd(), 0, SEEK_END)), '\0');
    EXPECT_EQ(::pread(fd(), bytes.data(), bytes.size(), 0), static_cast<ssize_t>(bytes.size()));
    return bytes;
  }

 private:
  FileDescriptor file_;
};

// Bytes that tell their place: a run of them cut anywhere is recognised.
std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('A' + (i * 7 + i / 26) % 26);
  return bytes;
}

// Sets a file-size limit for this process, and ignores SIGXFSZ, while it
// lasts: how a test makes writes to a regular file fail part way.
class FileSizeLimit {
 public:
  explicit FileSizeLimit(rlim_t bytes) {
    ::getrlimit(RLIMIT_FSIZE, &saved_);
    const rlimit limit{bytes, saved_.rlim_max};
    EXPECT_EQ(::setrlimit(RLIMIT_FSIZE, &limit), 0);
    savedHandler_ = ::signal(SIGXFSZ, SIG_IGN);
  }
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;
  ~FileSizeLimit() {
    ::setrlimit(RLIMIT_FSIZE, &saved_);
    ::signal(SIGXFSZ, savedHandler_);
  }

 private:
  rlimit saved_{};
  sighandler_t savedHandler_;
};

class OutputWriterTest : public ::testing::TestWithParam<WriterKind> {
 protected:
  // An OutputBuffer over `file` through the writer under test.
  std::unique_ptr<OutputBuffer> bufferOver(const ScratchFile& file) {
    std::unique_ptr<OutputWriter> writer = GetParam().open(file.fd(), kBufferSize + kOverhang);
    if (!writer) return nullptr;
    return std::make_unique<OutputBuffer>(std::move(writer), kBufferSize, kOverhang);
  }
};

#define SKIP_WITHOUT_WRITER(buffer) \
  if (!(buffer)) GTEST_SKIP() << "this system refuses io_uring"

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
  ASSERT_EQ(::write(file.fd(), "head:", 5), 5);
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

// A write that reaches a file-size limit: the file keeps every byte the
// system took, and nothing else; the failure is thrown (by the writing or
// at the latest by the flush), and each flush after it fails again
// without writing anything twice.
TEST_P(OutputWriterTest, FailedWriteKeepsTheBytesTakenAndFailsAgain) {
  for (const rlim_t limit : {rlim_t{0}, rlim_t{100}, rlim_t{3 * kBufferSize}, rlim_t{4999}}) {
    SCOPED_TRACE(limit);
    ScratchFile file;
    auto buffer = bufferOver(file);
    SKIP_WITHOUT_WRITER(buffer);
    const FileSizeLimit fileSizeLimit(limit);
    const std::string bytes = pattern(200 * kBufferSize);
    std::error_code failure;
    try {
      for (std::size_t at = 0; at < bytes.size(); at += 10) {
        buffer->append(std::string_view(bytes).substr(at, 10));
      }
      buffer->flush();
    } catch (const std::system_error& error) {
      failure = error.code();
    }
    EXPECT_EQ(failure, std::errc::file_too_large);
    for (int again = 0; again < 2; ++again) {
      try {
        buffer->flush();
        ADD_FAILURE() << "a flush after the failure succeeded";
      } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(), std::errc::file_too_large);
      }
    }
    EXPECT_EQ(file.contents(), bytes.substr(0, limit));
  }
}

// Once the limit is lifted, the bytes refused are written after all, in
// their place, and the writing goes on.
TEST_P(OutputWriterTest, BytesRefusedAreWrittenOnceTheSystemTakesThem) {
  ScratchFile file;
  auto buffer = bufferOver(file);
  SKIP_WITHOUT_WRITER(buffer);
  const std::string bytes = pattern(50 * kBufferSize);
  // Ten bytes at a time, each reserved before it is put in: a reserve that
  // fails takes none of them.
  std::size_t at = 0;
  const auto put = [&] {
    for (; at < bytes.size(); at += 10) {
      const std::span<char> room = buffer->reserve(10);
      std::copy_n(bytes.begin() + static_cast<std::ptrdiff_t>(at), 10, room.begin());
      buffer->commit(10);
    }
    buffer->flush();
  };
  {
    const FileSizeLimit fileSizeLimit(1000);
    EXPECT_THROW(put(), std::system_error);
  }
  EXPECT_LT(at, bytes.size());
  put();
  EXPECT_EQ(file.contents(), bytes);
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
    ::usleep(10000);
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
