/*
 * Checks the exact bytes a line writer leaves in a regular file, by writing lines, ending the
 * writer and comparing what is read back with a string the test knows or builds alongside. The
 * writer has to be closed or destroyed before the file is read, since lines may still sit in its
 * buffer until then. Lines go in alone or through a batch, and both must give the same bytes. Each
 * test works in a temporary directory of its own, so no test depends on another.
 */
#include "textfile/text_line_writer.h"

#include <gtest/gtest.h>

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

#include "tests/support/temp_directory.h"
#include "textfile/file_error.h"
#include "textfile/text_file_error.h"
#include "textfile/text_line_reader.h"
#include "textfile/text_line_writer_test_fixture.h"

namespace vorlant {
namespace {

using testing::readFile;
using testing::TempDirectory;
using testing::writeFile;
using namespace std::string_literals;

using writer_testing::kWriteBehind;
using writer_testing::writeText;

std::string bytesWritten(const std::vector<std::string>& lines) {
  TempDirectory directory;
  const std::string path = directory / "BULLETIN";
  // The longest line is fixed when the writer is created, so it has to be known beforehand: a line
  // of 40000 bytes would exceed the default of 4096. Starting from the default also gives an empty
  // list a valid limit.
  std::size_t longest = TextLineWriter::kDefaultLongestLine;
  for (const std::string& line : lines) longest = std::max(longest, line.size());
  TextLineWriter writer =
      TextLineWriter::create(path, {}, {}, TextLineWriter::kDefaultBufferSize, longest);
  for (const std::string& line : lines) writeText(writer, line);
  writer.close();
  return readFile(path);
}

TEST(TextLineWriterTest, PutsCrLfAfterEveryLineAndNothingAtTheEnd) {
  struct Row {
    std::vector<std::string> lines;
    std::string bytes;
  };
  // A row with no lines expects an empty file, while one empty line expects a bare CR LF. The s
  // suffix keeps the bytes after a NUL, where a plain literal would end. In the last row the
  // line's own CR LF is kept as content and a second one ends the line.
  const Row rows[] = {
      {{}, ""},
      {{""}, "\r\n"},
      {{"A"}, "A\r\n"},
      {{"A", "", "B"}, "A\r\n\r\nB\r\n"},
      {{"@X0Fname@X0B  12"}, "@X0Fname@X0B  12\r\n"},
      {{"  blanks  "}, "  blanks  \r\n"},
      {{"\x1a"}, "\x1a\r\n"},
      {{"A\0B"s, "\x80\xff\t\r\n"}, "A\0B\r\n\x80\xff\t\r\n\r\n"s},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(bytesWritten(row.lines), row.bytes) << ::testing::PrintToString(row.lines);
  }
}

TEST(TextLineWriterTest, WritesLongLinesWhole) {
  for (const std::size_t length : {std::size_t{300}, std::size_t{40000}, std::size_t{300000}}) {
    // The short line that follows shows that the next line starts right after the long one's CR
    // LF.
    const std::string line(length, 'w');
    EXPECT_EQ(bytesWritten({line, "after"}), line + "\r\nafter\r\n") << length << " bytes";
  }
}

TEST(TextLineWriterTest, WritesMoreLinesThanItsBufferHolds) {
  std::vector<std::string> lines;
  std::string expected;
  for (int i = 0; i < 50000; ++i) {
    // The number makes every line different, so a lost, repeated or swapped line shows in the
    // comparison.
    lines.push_back("line " + std::to_string(i));
    expected += lines.back() + "\r\n";
  }
  EXPECT_EQ(bytesWritten(lines), expected);
}

// Rendered lines take only the bytes put in place, however much room they
// asked for, and keep their order with lines written whole; room asked for
// past what the buffer has left writes the buffer out first.
TEST(TextLineWriterTest, RenderedLinesTakeTheBytesPutInPlace) {
  TempDirectory directory;
  const std::string path = directory / "BULLETIN";
  const std::string big(30000, 'c');
  // A request equal to the longest line is still accepted; only a larger one throws.
  TextLineWriter writer =
      TextLineWriter::create(path, {}, {}, TextLineWriter::kDefaultBufferSize, big.size());
  // The view is captured without a copy of its text. That holds even for a temporary string,
  // because writeLine() calls render before the full expression ends.
  const auto putText = [](std::string_view text) {
    return [text](std::span<char> out) {
      EXPECT_GE(out.size(), text.size());
      std::copy(text.begin(), text.end(), out.begin());
      return text.size();
    };
  };
  std::string expected;
  // Asks for 10 bytes but puts 2, so the next line must start 4 bytes on, after "ab" and its CR
  // LF.
  writer.writeLine(10, putText("ab"));
  writeText(writer, "whole");
  writer.writeLine(0, putText(""));
  writer.writeLine(5, putText("A\0B\r\n"s));
  expected += "ab\r\nwhole\r\n\r\nA\0B\r\n\r\n"s;
  for (int i = 0; i < 20; ++i) {
    writer.writeLine(big.size(), putText(big));
    expected += big + "\r\n";
  }
  writer.close();
  EXPECT_EQ(readFile(path), expected);
}

// Lines written through batches, of any length and with lines written one by
// one between them, come out as if each were written alone, across the ends
// of a small buffer too; a batch that ends by an exception keeps the lines
// it took before.
TEST(TextLineWriterBatchTest, KeepsEveryLineOnEveryPath) {
  const auto putText = [](std::string_view text) {
    return [text](std::span<char> out) {
      std::copy(text.begin(), text.end(), out.begin());
      return text.size();
    };
  };
  struct Row {
    std::size_t bufferSize;
    std::size_t batchLength;  // lines per batch; 0: none, every line alone
  };
  const Row rows[] = {{TextLineWriter::kDefaultBufferSize, 0},
                      {TextLineWriter::kDefaultBufferSize, 1},
                      {TextLineWriter::kDefaultBufferSize, 5000},
                      {64, 0},
                      {64, 3},
                      {64, 100000}};
  for (const Row& row : rows) {
    SCOPED_TRACE(::testing::Message()
                 << "buffer " << row.bufferSize << ", batches of " << row.batchLength);
    TempDirectory directory;
    const std::string path = directory / "BULLETIN";
    TextLineWriter writer = TextLineWriter::create(path, {}, {}, row.bufferSize);
    std::string expected;
    std::vector<std::string> lines;
    lines.reserve(20000);
    // Lengths run from 0 to 39, so the 40 bytes asked for below cover every line.
    for (std::size_t i = 0; i < 20000; ++i) {
      lines.emplace_back(i % 40, static_cast<char>('a' + i % 26));
    }
    std::size_t next = 0;
    while (next < lines.size()) {
      // Without this branch a batch length of 0 would never advance next, and the loop would not
      // end.
      if (row.batchLength == 0) {
        writer.writeLine(40, putText(lines[next]));
        expected += lines[next++] + "\r\n";
        continue;
      }
      // Written before the batch begins, as nothing else may write to the writer while a batch
      // lasts.
      writeText(writer, "alone");
      expected += "alone\r\n";
      try {
        // Declared inside the try block, so an exception destroys the batch, which keeps its
        // lines, before the handler runs.
        TextLineWriter::LineBatch batch(writer);
        for (std::size_t inBatch = 0; inBatch < row.batchLength && next < lines.size(); ++inBatch) {
          // Every seventh batch ends by an exception after its third line.
          if (inBatch == 3 && next % 7 == 0) throw std::runtime_error("batch ended early");
          batch.writeLine(40, putText(lines[next]));
          // Advanced only once the line is taken, so after an exception next still names the first
          // unwritten line.
          expected += lines[next++] + "\r\n";
        }
      } catch (const std::runtime_error&) {
      }
    }
    writer.close();
    EXPECT_EQ(readFile(path), expected);
  }
}

TEST(TextLineWriterTest, RefusesRoomBeyondItsBufferAndWritesNothing) {
  TempDirectory directory;
  const std::string path = directory / "BULLETIN";
  TextLineWriter writer = TextLineWriter::create(path);
  writeText(writer, "kept");
  bool rendered = false;
  // 4097 bytes against a limit of 4096: the smallest request that is refused.
  EXPECT_THROW(writer.writeLine(TextLineWriter::kDefaultLongestLine + 1,
                                [&rendered](std::span<char>) {
                                  rendered = true;
                                  return std::size_t{0};
                                }),
               std::length_error);
  EXPECT_FALSE(rendered);
  // The refused request leaves the writer usable, with the earlier line still to be written out.
  writer.close();
  EXPECT_EQ(readFile(path), "kept\r\n");
}

TEST(TextLineWriterTest, EmptiesAnExistingFile) {
  struct Row {
    std::vector<std::string> lines;
    std::string bytes;
  };
  const Row rows[] = {
      {{}, ""},
      {{"new"}, "new\r\n"},
  };
  for (const Row& row : rows) {
    TempDirectory directory;
    const std::string path = directory / "BULLETIN";
    // The old 5003 bytes outnumber the new ones, so any left over would show. The row without
    // lines shows that the file is emptied even when nothing is written.
    writeFile(path, std::string(5000, 'o') + "\r\n\x1a");
    TextLineWriter writer = TextLineWriter::create(path);
    for (const std::string& line : row.lines) writeText(writer, line);
    writer.close();
    EXPECT_EQ(readFile(path), row.bytes);
  }
}

TEST(TextLineWriterTest, DestructorWritesOutWhatIsBuffered) {
  TempDirectory directory;
  const std::string path = directory / "BULLETIN";
  {
    // The inner scope destroys the writer before the file is read, with no call to close().
    TextLineWriter writer = TextLineWriter::create(path);
    writeText(writer, "kept");
  }
  EXPECT_EQ(readFile(path), "kept\r\n");
}

// One writer at a time for a regular file: a second one fails before it
// empties the file, and the file is free again once the first has closed it.
TEST(TextLineWriterLockTest, SecondWriterOfAFileFailsAndLeavesItAlone) {
  TempDirectory directory;
  const std::string path = directory / "BULLETIN";
  writeFile(path, "old contents\r\n");
  TextLineWriter first = TextLineWriter::create(path);
  writeText(first, "first");
  try {
    TextLineWriter second = TextLineWriter::create(path);
    ADD_FAILURE() << "a second writer got the file";
  } catch (const FileError& error) {
    EXPECT_EQ(error.code(), TextFileError::kInUse);
    EXPECT_EQ(error.operation(), FileOperation::kCreate);
  }
  first.close();
  EXPECT_EQ(readFile(path), "first\r\n");

  // The first writer still exists here, so it is close() that gave up the lock, not the
  // destructor.
  TextLineWriter third = TextLineWriter::create(path);
  writeText(third, "third");
  third.close();
  EXPECT_EQ(readFile(path), "third\r\n");
}

}  // namespace
}  // namespace vorlant
