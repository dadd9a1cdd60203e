#include "textfile/text_line_writer.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "system/file_descriptor.h"
#include "tests/support/temp_directory.h"
#include "textfile/file_error.h"
#include "textfile/text_file_error.h"
#include "textfile/text_line_reader.h"
#include "textfile/text_line_writer_test_fixture.h"

// The writer on POSIX files and devices: locks of other programs, /dev/full,
// /dev/null, FIFOs, links, and the files standard output and error go to.
namespace vorlant {
namespace {

using testing::readFile;
using testing::TempDirectory;
using testing::writeFile;
using writer_testing::kWriteBehind;
using writer_testing::writeText;
using namespace std::string_literals;

// The file grows by whole buffers, each write starting at a multiple of the
// buffer size, however the lines fall across the buffer's end; only close()
// writes out the rest. Written behind, the buffers still on their way are
// held back too.
TEST(TextLineWriterBatchTest, WritesOutWholeBuffersAtATime) {
  constexpr std::size_t kBuffer = 64;
  TempDirectory directory;
  const std::string path = directory / "BULLETIN";
  TextLineWriter writer = TextLineWriter::create(path, {}, {}, kBuffer);
  FileDescriptor bulletin(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  ASSERT_TRUE(bulletin.isOpen());
  const auto sizeNow = [&bulletin] {
    struct stat status {};
    EXPECT_EQ(::fstat(bulletin.get(), &status), 0);
    return static_cast<std::size_t>(status.st_size);
  };
  std::string expected;
  for (std::size_t i = 0; i < 3000; ++i) {
    // Lines of 0 to 150 bytes, some longer than the buffer.
    const std::string line((i * 37) % 151, static_cast<char>('a' + i % 26));
    if (i % 3 == 0) {
      writeText(writer, line);
    } else {
      TextLineWriter::LineBatch batch(writer);
      batch.writeLine(line.size(), [&line](std::span<char> out) {
        std::copy(line.begin(), line.end(), out.begin());
        return line.size();
      });
    }
    expected += line + "\r\n";
    const std::size_t size = sizeNow();
    ASSERT_EQ(size % kBuffer, 0U) << "after line " << i;
    ASSERT_LE(size, expected.size()) << "after line " << i;
    // No more is held back than the full buffers and the line that ran past
    // the last.
    const std::size_t buffers = kWriteBehind ? TextLineWriter::kWriteBehindBuffers : 1;
    ASSERT_GE(size + buffers * kBuffer + line.size() + 2, expected.size()) << "after line " << i;
  }
  writer.close();
  EXPECT_EQ(readFile(path), expected);
}

// A batch that cannot write the buffer out fails as the writer does, naming
// the file, and the lines it took stay buffered for close() to try again.
TEST(TextLineWriterBatchTest, WriteFailureNamesTheFileAndKeepsTheLines) {
  TextLineWriter writer = TextLineWriter::create("/dev/full", {}, {}, 64);
  std::size_t taken = 0;
  try {
    TextLineWriter::LineBatch batch(writer);
    for (; taken < 100; ++taken) {
      batch.writeLine(20, [](std::span<char> out) {
        std::fill_n(out.begin(), 20, 'x');
        return std::size_t{20};
      });
    }
    ADD_FAILURE() << "a batch on /dev/full wrote 100 lines";
  } catch (const FileError& error) {
    EXPECT_EQ(error.code(), std::errc::no_space_on_device) << error.what();
    EXPECT_NE(std::string(error.what()).find("/dev/full"), std::string::npos) << error.what();
  }
  // The first write out came at the fourth line: the third starts before the
  // buffer's end, and runs past it.
  EXPECT_EQ(taken, 3U);
  EXPECT_THROW(writer.close(), FileError);
  // Still open with the lines: close() tries again.
  EXPECT_THROW(writer.close(), FileError);
}

// A program that locks the file its own way, with flock(2) or with a record
// lock of lockf(3) or fcntl(2), keeps the writer off it.
TEST(TextLineWriterLockTest, FileLockedByAnotherProgramIsLeftAlone) {
  struct Case {
    const char* name;
    bool (*lock)(int fd);
  };
  const Case cases[] = {
      {"flock", [](int fd) { return ::flock(fd, LOCK_EX | LOCK_NB) == 0; }},
      {"lockf", [](int fd) { return ::lockf(fd, F_TLOCK, 0) == 0; }},
      {"fcntl read lock",
       [](int fd) {
         struct flock part {};
         part.l_type = F_RDLCK;
         part.l_whence = SEEK_SET;
         part.l_start = 3;
         part.l_len = 1;
         return ::fcntl(fd, F_SETLK, &part) == 0;
       }},
  };
  for (const Case& c : cases) {
    TempDirectory directory;
    const std::string path = directory / "BULLETIN";
    writeFile(path, "old contents\r\n");
    const FileDescriptor other(::open(path.c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_TRUE(c.lock(other.get())) << c.name;
    try {
      TextLineWriter writer = TextLineWriter::create(path);
      ADD_FAILURE() << c.name << ": the writer got the file";
    } catch (const FileError& error) {
      EXPECT_EQ(error.code(), TextFileError::kInUse) << c.name;
    }
    EXPECT_EQ(readFile(path), "old contents\r\n") << c.name;
  }
}

// The file is free for the next writer as soon as one has closed it, or
// gone, though the open file may outlive it: the kernel's own writer may
// hold it a moment longer, and here a child forked meanwhile holds it for as
// long as it lives.
TEST(TextLineWriterLockTest, FileIsFreeOnceTheWriterIsDoneThoughTheOpenFileLingers) {
  for (const bool closed : {true, false}) {
    TempDirectory directory;
    const std::string path = directory / "BULLETIN";
    std::optional<TextLineWriter> first(TextLineWriter::create(path));
    writeText(*first, "first");
    int release[2];
    ASSERT_EQ(::pipe(release), 0);
    const pid_t child = ::fork();
    ASSERT_NE(child, -1);
    if (child == 0) {
      // Holds every open file of the test until the pipe closes.
      char byte = 0;
      ::close(release[1]);
      [[maybe_unused]] const ssize_t got = ::read(release[0], &byte, 1);
      ::_exit(0);
    }
    ::close(release[0]);
    if (closed) first->close();
    first.reset();
    try {
      TextLineWriter second = TextLineWriter::create(path);
      writeText(second, "second");
      second.close();
    } catch (const FileError& error) {
      ADD_FAILURE() << (closed ? "after close(): " : "after the destructor: ") << error.what();
    }
    ::close(release[1]);
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    EXPECT_EQ(readFile(path), "second\r\n") << (closed ? "after close()" : "after the destructor");
  }
}

TEST(TextLineWriterLockTest, DevicesAndFifosAreNotLocked) {
  TextLineWriter first = TextLineWriter::create("/dev/null");
  TextLineWriter second = TextLineWriter::create("/dev/null");
  EXPECT_NO_THROW(first.close());
  EXPECT_NO_THROW(second.close());
}

TEST(TextLineWriterDeviceTest, FullDeviceFailsAtCloseAndKeepsTheLines) {
  TextLineWriter writer = TextLineWriter::create("/dev/full");
  writeText(writer, "buffered");
  for (int attempt = 0; attempt < 2; ++attempt) {
    try {
      writer.close();
      ADD_FAILURE() << "close on /dev/full succeeded";
    } catch (const std::system_error& error) {
      EXPECT_EQ(error.code(), std::errc::no_space_on_device) << error.what();
    }
  }
}

TEST(TextLineWriterDeviceTest, FullDeviceFailsWhenTheBufferFills) {
  TextLineWriter writer = TextLineWriter::create("/dev/full");
  EXPECT_THROW(
      {
        for (int i = 0; i < 100000; ++i) writeText(writer, "a line that fills the buffer");
      },
      std::system_error);
}

TEST(TextLineWriterDeviceTest, NullDeviceIsWrittenWithoutEmptyingIt) {
  TextLineWriter writer = TextLineWriter::create("/dev/null");
  writeText(writer, "gone");
  EXPECT_NO_THROW(writer.close());
}

TEST(TextLineWriterDeviceTest, FifoIsWrittenAsItIs) {
  TempDirectory directory;
  const std::string fifo = directory / "FIFO";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  FileDescriptor readingEnd(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK));
  ASSERT_TRUE(readingEnd.isOpen());
  TextLineWriter writer = TextLineWriter::create(fifo);
  writeText(writer, "through");
  writer.close();
  char bytes[32];
  const ssize_t got = ::read(readingEnd.get(), bytes, sizeof bytes);
  readingEnd.close();
  ASSERT_GE(got, 0);
  EXPECT_EQ(std::string(bytes, static_cast<std::size_t>(got)), "through\r\n");
}

TEST(TextLineWriterCreateTest, FailsWhereNoFileCanBeWritten) {
  TempDirectory directory;
  std::filesystem::create_directory(directory / "SUB");
  writeFile(directory / "FILE", "");
  struct Row {
    std::string name;
    std::error_code expected;
  };
  const Row rows[] = {
      {directory / "SUB", std::make_error_code(std::errc::is_a_directory)},
      {directory.path().string(), std::make_error_code(std::errc::is_a_directory)},
      {directory / "MISSING/BULLETIN", std::make_error_code(std::errc::no_such_file_or_directory)},
      {directory / "SUB/", make_error_code(TextFileError::kInvalidName)},
      {"", make_error_code(TextFileError::kInvalidName)},
      {"   ", make_error_code(TextFileError::kInvalidName)},
      {directory / "BUL\tLETIN", make_error_code(TextFileError::kInvalidName)},
      {directory / "FILE/BULLETIN", std::make_error_code(std::errc::not_a_directory)},
  };
  for (const Row& row : rows) {
    try {
      TextLineWriter::create(row.name);
      ADD_FAILURE() << row.name << " was created";
    } catch (const std::system_error& error) {
      EXPECT_EQ(error.code(), row.expected) << row.name << ": " << error.what();
    }
  }
  EXPECT_FALSE(std::filesystem::exists(directory / "MISSING"));
}

// The listing and the names by which a bulletin could denote it again.
class SameFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    writeFile(listing_, kListingBytes);
    ASSERT_EQ(::symlink("LIST.TXT", (directory_ / "SYMLINK.TXT").c_str()), 0);
    ASSERT_EQ(::link(listing_.c_str(), (directory_ / "HARDLINK.TXT").c_str()), 0);
  }

  const std::string kListingBytes = "=====\r\nHeading\r\n\r\nentry\r\n";
  TempDirectory directory_;
  const std::string listing_ = directory_ / "LIST.TXT";
};

TEST_F(SameFileTest, RefusesEveryAliasBeforeEmptyingTheListing) {
  const std::string relative = std::filesystem::relative(directory_.path()).string();
  const std::string aliases[] = {
      listing_,
      directory_ / "list.txt",
      directory_ / "List.Txt",
      directory_ / "LIST.TXT  ",
      "./" + relative + "/LIST.TXT",
      directory_ / "./LIST.TXT",
      directory_ / "../" + directory_.path().filename().string() + "/LIST.TXT",
      directory_ / "SYMLINK.TXT",
      directory_ / "HARDLINK.TXT",
      directory_ / "hardlink.txt",
  };
  TextLineReader reader = TextLineReader::open(listing_);
  for (const std::string& alias : aliases) {
    try {
      TextLineWriter writer = TextLineWriter::create(alias, reader.identity());
      writeText(writer, "overwritten");
      writer.close();
      ADD_FAILURE() << alias << " was created over the listing";
    } catch (const std::system_error& error) {
      EXPECT_EQ(error.code(), TextFileError::kSameFile) << alias << ": " << error.what();
    }
    EXPECT_EQ(readFile(listing_), kListingBytes) << alias;
  }
  EXPECT_EQ(reader.readLine(), "=====");
}

TEST_F(SameFileTest, AcceptsAnotherFileBesideTheListing) {
  TextLineReader reader = TextLineReader::open(listing_);
  TextLineWriter writer = TextLineWriter::create(directory_ / "BULLETIN", reader.identity());
  writeText(writer, "@X0A=====");
  writer.close();
  EXPECT_EQ(readFile(directory_ / "BULLETIN"), "@X0A=====\r\n");
  EXPECT_EQ(readFile(listing_), kListingBytes);
}

// A failure names the file as it was given and says what was being done.
TEST(TextLineWriterFailureTest, NamesTheFileAndTheOperation) {
  try {
    TextLineWriter::create("NO/SUCH/folder ");
    ADD_FAILURE() << "created";
  } catch (const FileError& error) {
    EXPECT_EQ(error.operation(), FileOperation::kCreate);
    EXPECT_EQ(error.name(), "NO/SUCH/folder ");
    EXPECT_EQ(error.code(), std::errc::no_such_file_or_directory);
  }
  TextLineWriter writer = TextLineWriter::create("/dev/full");
  try {
    for (int i = 0; i < 100; ++i) writeText(writer, std::string(4000, 'x'));
    ADD_FAILURE() << "written";
  } catch (const FileError& error) {
    EXPECT_EQ(error.operation(), FileOperation::kWrite);
    EXPECT_EQ(error.name(), "/dev/full");
    EXPECT_EQ(error.code(), std::errc::no_space_on_device);
  }
  try {
    writer.close();
    ADD_FAILURE() << "closed";
  } catch (const FileError& error) {
    EXPECT_EQ(error.operation(), FileOperation::kWrite);
    EXPECT_EQ(error.code(), std::errc::no_space_on_device);
  }
}

// Standard output is a regular file or a FIFO here: a bulletin that is the
// same file is refused before it is emptied.
TEST(TextLineWriterStandardOutputTest, RefusesTheFileStandardOutputOrErrorGoesTo) {
  TempDirectory directory;
  const std::string output = directory / "OUT";
  writeFile(output, "kept\r\n");
  const std::string fifo = directory / "FIFO";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Held open for reading, so that opening it for writing does not wait.
  const FileDescriptor fifoReader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
  ASSERT_TRUE(fifoReader.isOpen());
  for (const bool isError : {false, true}) {
    for (const std::string& path : {output, fifo}) {
      const FileDescriptor own(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
      ASSERT_TRUE(own.isOpen()) << path;
      TextLineWriter::OwnOutputs outputs;
      (isError ? outputs.standardError : outputs.standardOutput) =
          FileIdentity::ofDescriptor(own.get());
      try {
        TextLineWriter::create(path, std::nullopt, outputs);
        ADD_FAILURE() << path << " was created";
      } catch (const std::system_error& error) {
        EXPECT_EQ(error.code(),
                  isError ? TextFileError::kStandardError : TextFileError::kStandardOutput)
            << path;
      }
    }
  }
  EXPECT_EQ(readFile(output), "kept\r\n");
}

TEST(TextLineWriterStandardOutputTest, AcceptsACharacterDeviceAndOtherFiles) {
  TempDirectory directory;
  const FileDescriptor devNull(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  ASSERT_TRUE(devNull.isOpen());
  const TextLineWriter::OwnOutputs devNullBoth{FileIdentity::ofDescriptor(devNull.get()),
                                               FileIdentity::ofDescriptor(devNull.get())};
  TextLineWriter::create("/dev/null", std::nullopt, devNullBoth).close();
  writeFile(directory / "OUT", "");
  const FileDescriptor output(::open((directory / "OUT").c_str(), O_WRONLY | O_CLOEXEC));
  TextLineWriter writer = TextLineWriter::create(
      directory / "BULLETIN", std::nullopt,
      {FileIdentity::ofDescriptor(output.get()), FileIdentity::ofDescriptor(output.get())});
  writeText(writer, "line");
  writer.close();
  EXPECT_EQ(readFile(directory / "BULLETIN"), "line\r\n");
}

}  // namespace
}  // namespace vorlant
