/*
 * Runs TextLineReader and TextLineWriter against the Windows file system, where one file answers
 * to many spellings. The tests cover matching names, invalid names, the NUL device, a second
 * writer, a bulletin that is its own listing, and the error codes of common failures. Those that
 * expect a refusal catch FileError and compare its code; two of them also read the file back to
 * see that the refused writer left it alone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <span>
#include <string>
#include <string_view>
#include <system_error>

#include "tests/support/temp_directory.h"
#include "textfile/file_error.h"
#include "textfile/text_file_error.h"
#include "textfile/text_line_reader.h"
#include "textfile/text_line_writer.h"

// The text files on Windows, where the file system matches names, devices
// have names of their own and a second writer meets a Windows lock.
namespace vorlant {
namespace {

using testing::readFile;
using testing::TempDirectory;
using testing::writeFile;

// Asks for room for exactly the text; the callback fills it and returns the number of bytes used.
// The line end is not part of the text: "new" arrives in the file as "new\r\n".
void writeText(TextLineWriter& writer, std::string_view text) {
  writer.writeLine(text.size(), [text](std::span<char> out) {
    std::copy(text.begin(), text.end(), out.begin());
    return text.size();
  });
}

TEST(TextFilesWin32Test, NamesMatchWhateverTheirCaseAndEitherSlash) {
  const TempDirectory directory;
  writeFile(directory / "QUERNAL.TXT", "A\r\nB\r\n");
  for (const std::string& name : {directory / "quernal.txt", directory / "Quernal.Txt  ",
                                  directory.path().generic_string() + "/QUERNAL.TXT"}) {
    TextLineReader reader = TextLineReader::open(name);
    EXPECT_EQ(reader.readLine(), "A") << name;
    EXPECT_EQ(reader.readLine(), "B") << name;
    EXPECT_TRUE(reader.atEnd()) << name;
  }
  // A bulletin named in other letters is the same file, emptied and written.
  writeFile(directory / "BULLETIN", "old contents\r\n");
  TextLineWriter writer = TextLineWriter::create(directory / "bulletin");
  writeText(writer, "new");
  writer.close();
  // The new line is shorter than the old contents, so leftovers would show if the file had not
  // been emptied.
  EXPECT_EQ(readFile(directory / "BULLETIN"), "new\r\n");
}

TEST(TextFilesWin32Test, InvalidNamesAreRefusedBeforeTheSystemSeesThem) {
  const TempDirectory directory;
  for (const std::string& name :
       {std::string("   "), directory / "BULL?TIN", directory / "A<B", directory / "A|B",
        directory / "FOLDER\\", directory / "FOLDER/", directory / "TAB\tNAME"}) {
    try {
      TextLineWriter::create(name);
      ADD_FAILURE() << name << " was created";
    } catch (const FileError& error) {
      // FOLDER was never made, yet its names give kInvalidName and not a missing file, which shows
      // that the name is checked first.
      EXPECT_EQ(error.code(), TextFileError::kInvalidName) << name;
      EXPECT_EQ(error.operation(), FileOperation::kCreate) << name;
    }
  }
}

// NUL takes a bulletin as /dev/null does: written, never emptied or locked,
// by any number of writers.
TEST(TextFilesWin32Test, NullDeviceIsABulletinLikeAnyOther) {
  for (const char* name : {"NUL", "nul"}) {
    TextLineWriter first = TextLineWriter::create(name);
    // Opened while the first writer is still open, which for a regular file would fail with
    // kInUse.
    TextLineWriter second = TextLineWriter::create(name);
    writeText(first, "gone");
    EXPECT_NO_THROW(first.close()) << name;
    EXPECT_NO_THROW(second.close()) << name;
  }
  // A listing read from it is empty.
  TextLineReader reader = TextLineReader::open("NUL");
  EXPECT_TRUE(reader.atEnd());
}

TEST(TextFilesWin32Test, SecondWriterOfAFileFailsAndLeavesItAlone) {
  const TempDirectory directory;
  const std::string path = directory / "BULLETIN";
  writeFile(path, "old contents\r\n");
  TextLineWriter first = TextLineWriter::create(path);
  writeText(first, "first");
  try {
    // Spelled in other letters, so the lock has to belong to the file and not to its name.
    TextLineWriter second = TextLineWriter::create(directory / "Bulletin");
    ADD_FAILURE() << "a second writer got the file";
  } catch (const FileError& error) {
    EXPECT_EQ(error.code(), TextFileError::kInUse);
  }
  first.close();
  // Neither the old contents nor an empty file: the failed attempt did not disturb what the first
  // writer had under way.
  EXPECT_EQ(readFile(path), "first\r\n");
}

TEST(TextFilesWin32Test, BulletinThatIsTheListingIsRefusedUnderAnyName) {
  const TempDirectory directory;
  writeFile(directory / "QUERNAL.TXT", "keep\r\n");
  // Stays open through the loop; its identity, not its name, is what each bulletin is compared
  // with.
  const TextLineReader listing = TextLineReader::open(directory / "QUERNAL.TXT");
  for (const std::string& name : {directory / "QUERNAL.TXT", directory / "quernal.txt",
                                  directory.path().generic_string() + "/./QUERNAL.TXT"}) {
    try {
      TextLineWriter::create(name, listing.identity());
      ADD_FAILURE() << name << " was created";
    } catch (const FileError& error) {
      EXPECT_EQ(error.code(), TextFileError::kSameFile) << name;
    }
  }
  // The refusal has to come before the file is emptied, or the listing would be lost.
  EXPECT_EQ(readFile(directory / "QUERNAL.TXT"), "keep\r\n");
}

TEST(TextFilesWin32Test, FailuresReadAsOnLinux) {
  const TempDirectory directory;
  struct Row {
    std::string name;
    bool reading;
    std::errc expected;
  };
  // Windows has separate errors for a missing file and a missing directory on the way; both must
  // arrive as no_such_file_or_directory. Opening a directory must read as is_a_directory for
  // reader and writer alike.
  for (const Row& row :
       {Row{directory / "MISSING.TXT", true, std::errc::no_such_file_or_directory},
        Row{directory.path().string(), true, std::errc::is_a_directory},
        Row{directory.path().string(), false, std::errc::is_a_directory},
        Row{directory / "NONE\\BULLETIN", false, std::errc::no_such_file_or_directory}}) {
    try {
      if (row.reading) {
        TextLineReader::open(row.name);
      } else {
        TextLineWriter::create(row.name);
      }
      ADD_FAILURE() << row.name << " was opened";
    } catch (const FileError& error) {
      // Comparing with std::errc goes through the error condition, so a code of the system
      // category matches as well as a generic one.
      EXPECT_EQ(error.code(), row.expected) << row.name << ": " << error.code().message();
    }
  }
}

}  // namespace
}  // namespace vorlant
