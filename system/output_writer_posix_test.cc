// Both writers of a regular file where a file-size limit makes the system
// take part of a write, or none of it.

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <system_error>

#include "system/output_buffer.h"
#include "system/output_writer_test_fixture.h"

namespace vorlant {
namespace {

using namespace output_writer_testing;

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

INSTANTIATE_TEST_SUITE_P(Writers, OutputWriterTest, ::testing::ValuesIn(kKinds),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace vorlant
