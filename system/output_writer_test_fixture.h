#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

#include "system/async_file_writer.h"
#include "system/descriptor_writer.h"
#include "system/file_access.h"
#include "system/file_descriptor.h"
#include "system/output_buffer.h"
#include "tests/support/temp_directory.h"

// What the writers' test programs share: the two writers of a regular file,
// the file they write and the buffer over them.
namespace vorlant::output_writer_testing {

inline constexpr std::size_t kBufferSize = 64;
inline constexpr std::size_t kOverhang = 16;

struct WriterKind {
  const char* name;
  std::function<std::unique_ptr<OutputWriter>(int fd, std::size_t size)> open;
};

inline const WriterKind kKinds[] = {
    {"WriteBehind", [](int fd, std::size_t size) { return openAsyncFileWriter(fd, size, 4); }},
    {"InItsOwnTime", [](int fd, std::size_t size) { return makeDescriptorWriter(fd, size); }},
};

// A file of its own in a directory of its own, read back by its name.
class ScratchFile {
 public:
  ScratchFile() : path_(directory_ / "bulletin"), file_(openForWriting(path_)) {}
  int fd() const noexcept { return file_.get(); }
  std::string contents() const { return testing::readFile(path_); }

 private:
  testing::TempDirectory directory_;
  std::string path_;
  FileDescriptor file_;
};

// Bytes that tell their place: a run of them cut anywhere is recognised.
inline std::string pattern(std::size_t size) {
  std::string bytes(size, '\0');
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<char>('A' + (i * 7 + i / 26) % 26);
  return bytes;
}

class OutputWriterTest : public ::testing::TestWithParam<WriterKind> {
 protected:
  // An OutputBuffer over `file` through the writer under test.
  std::unique_ptr<OutputBuffer> bufferOver(const ScratchFile& file) {
    std::unique_ptr<OutputWriter> writer = GetParam().open(file.fd(), kBufferSize + kOverhang);
    if (!writer) return nullptr;
    return std::make_unique<OutputBuffer>(std::move(writer), kBufferSize, kOverhang);
  }
};

}  // namespace vorlant::output_writer_testing

#define SKIP_WITHOUT_WRITER(buffer) \
  if (!(buffer)) GTEST_SKIP() << "this system refuses io_uring"
