#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <system_error>
#include <vector>

#include "system/file_descriptor.h"
#include "tests/support/temp_directory.h"
#include "textfile/file_error.h"
#include "textfile/text_file_error.h"
#include "textfile/text_line_reader.h"

// Opening listings by POSIX names: links, devices, FIFOs and paths through
// missing folders. (text_files_win32_test.cc has the Windows cases.)
namespace vorlant {
namespace {

using testing::TempDirectory;
using testing::writeFile;
using namespace std::string_literals;

// Every line of an open reader, asking atEnd() before each read.
std::vector<std::string> readAll(TextLineReader& reader) {
  std::vector<std::string> lines;
  while (!reader.atEnd()) lines.emplace_back(reader.readLine());
  return lines;
}

TEST(TextLineReaderOpenTest, FailsForWhatIsNoListing) {
  TempDirectory directory;
  writeFile(directory / "FILE.TXT", "A\r\n");
  struct Row {
    std::string name;
    std::error_code expected;
  };
  const Row rows[] = {
      {directory.path().string(), std::make_error_code(std::errc::is_a_directory)},
      {directory / "SUB/..", std::make_error_code(std::errc::no_such_file_or_directory)},
      {directory / ".", std::make_error_code(std::errc::is_a_directory)},
      {directory / "MISSING.TXT", std::make_error_code(std::errc::no_such_file_or_directory)},
      {directory / "MISSING/FILE.TXT", std::make_error_code(std::errc::no_such_file_or_directory)},
      {directory / "FILE.TXT/", make_error_code(TextFileError::kInvalidName)},
      {"", make_error_code(TextFileError::kInvalidName)},
  };
  for (const Row& row : rows) {
    try {
      TextLineReader::open(row.name);
      ADD_FAILURE() << row.name << " was opened";
    } catch (const std::system_error& error) {
      EXPECT_EQ(error.code(), row.expected) << row.name << ": " << error.what();
    }
  }
}

TEST(TextLineReaderOpenTest, IdentifiesTheFileHoweverNamed) {
  TempDirectory directory;
  writeFile(directory / "FILE.TXT", "A\r\n");
  ASSERT_EQ(::symlink("FILE.TXT", (directory / "LINK.TXT").c_str()), 0);
  struct stat status {};
  ASSERT_EQ(::stat((directory / "FILE.TXT").c_str(), &status), 0);
  const FileIdentity expected{static_cast<std::uint64_t>(status.st_dev),
                              static_cast<std::uint64_t>(status.st_ino)};
  for (const std::string& name : {directory / "FILE.TXT", directory / "file.txt",
                                  directory / "./FILE.TXT", directory / "LINK.TXT"}) {
    EXPECT_EQ(TextLineReader::open(name).identity(), expected) << name;
  }
}

// A listing that is the file standard output goes to would be read back as
// the program writes it. A FIFO or a device may be both: nothing is read back.
TEST(TextLineReaderOpenTest, RefusesTheRegularFileStandardOutputGoesTo) {
  TempDirectory directory;
  writeFile(directory / "LIST.TXT", "A\r\n");
  const FileDescriptor output(::open((directory / "LIST.TXT").c_str(), O_WRONLY | O_CLOEXEC));
  ASSERT_TRUE(output.isOpen());
  try {
    TextLineReader::open(directory / "list.txt", TextLineReader::kDefaultBlockSize,
                         FileIdentity::ofDescriptor(output.get()));
    ADD_FAILURE() << "the listing was opened";
  } catch (const FileError& error) {
    EXPECT_EQ(error.code(), TextFileError::kStandardOutput);
    EXPECT_EQ(error.operation(), FileOperation::kOpen);
  }
  const FileDescriptor devNull(::open("/dev/null", O_WRONLY | O_CLOEXEC));
  EXPECT_TRUE(TextLineReader::open("/dev/null", TextLineReader::kDefaultBlockSize,
                                   FileIdentity::ofDescriptor(devNull.get()))
                  .atEnd());
}

TEST(TextLineReaderOpenTest, ReadsAFifo) {
  TempDirectory directory;
  const std::string fifo = directory / "FIFO";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  // Holding both ends keeps open() of the reading end from blocking and keeps
  // the written bytes in the pipe until the reader has its own end.
  FileDescriptor both(::open(fifo.c_str(), O_RDWR));
  ASSERT_TRUE(both.isOpen());
  const std::string bytes =
      "A\r\nB\n\rC\0D\r\n\x1a"
      "E"s;
  ASSERT_EQ(::write(both.get(), bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  TextLineReader reader = TextLineReader::open(fifo);
  both.close();
  EXPECT_EQ(readAll(reader), (std::vector<std::string>{"A", "B\n\rCD"}));
}

}  // namespace
}  // namespace vorlant
