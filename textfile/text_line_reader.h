#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

#include "system/byte_scan.h"
#include "system/file_descriptor.h"
#include "system/file_identity.h"

namespace vorlant {

// Reads a DOS-style text file one line at a time.
//
// A line ends at a CR, which is not part of it; an LF directly after that CR
// goes with it. An LF is an ordinary byte, and so is a CR directly after one
// or more LFs of the same line. NUL bytes are dropped. The data ends for good
// at the physical end of the file or at a Ctrl-Z, which is never consumed.
//
// Every operation throws FileError on failure, naming the file as it was
// given to open() and, for readLine and atEnd, the number of the line being
// read. A stop request (see system/stop_request.h) is seen before every block
// is read, so that a read that waits for a slow listing, or one that never
// ends, fails with EINTR within a block of it. Once an operation has thrown,
// the reader is only good for close(), identity(), linesRead() and its
// destructor.
class TextLineReader {
 public:
  static constexpr std::size_t kMaxLineLength = 32767;
  // The most bytes one read asks for. A listing is read in blocks of this
  // size, so in a regular file the blocks end at its multiples; large enough
  // to make the system calls rare, small enough to stay in the cache.
  static constexpr std::size_t kDefaultBlockSize = 256 * 1024;

  // Opens an existing file that is not a directory; see file_name.h for how
  // the name is matched. `blockSize` must be at least 1; the lines read do
  // not depend on it, only where the reads fall (tests choose tiny blocks).
  // Fails with TextFileError::kStandardOutput when the name denotes the
  // regular file `standardOutput` identifies: the program's own output would
  // be read back as listing lines, and grow the file as it is read.
  static TextLineReader open(std::string_view name, std::size_t blockSize = kDefaultBlockSize,
                             std::optional<FileIdentity> standardOutput = std::nullopt);

  TextLineReader(TextLineReader&&) noexcept;
  TextLineReader& operator=(TextLineReader&&) noexcept;
  ~TextLineReader();

  // The next line without its line end. The view stays valid until the next
  // call of readLine, atEnd or close. Throws TextFileError::kReadPastEnd when
  // the reader has ended, kLineTooLong for a line over kMaxLineLength bytes.
  std::string_view readLine() {
    std::string_view line;
    bool found = false;
    readFoundLines([&line, &found](std::string_view ordinary) {
      line = ordinary;
      found = true;
      return false;
    });
    return found ? line : readLineSlowly();
  }

  // Hands the lines that follow to `take(std::string_view line)`, one after
  // another, for as long as they are already in memory and ordinary (each
  // ends at a CR and holds no NUL, Ctrl-Z or LF), and until `take` returns
  // false; every line handed over counts as read, and each view stays valid
  // as readLine's would. `take` must not call the reader. A caller that
  // converts line after line saves readLine's checks and bookkeeping for
  // each. Hands over nothing when no such line comes next.
  template <typename Take>
  void readFoundLines(Take&& take);

  // True when no further line can be read: the next byte is missing or is a
  // Ctrl-Z. Consumes nothing that a line could hold.
  bool atEnd() {
    // Asked once or twice per line: mostly the next byte is already buffered.
    if (!ended_ && !skipLineFeed_ && next_ != end_) {
      ended_ = buffer_[next_] == kCtrlZ;
      return ended_;
    }
    return lookAhead();
  }

  void close();

  FileIdentity identity() const noexcept { return identity_; }
  // The number of lines readLine has returned.
  std::uint64_t linesRead() const noexcept { return linesRead_; }

 private:
  TextLineReader(FileDescriptor file, FileIdentity identity, std::string_view name,
                 std::size_t blockSize);

  [[noreturn]] void failReading(std::error_code code) const;

  // Moves the bytes from `keepFrom` on to the front of the buffer and reads
  // more behind them. Returns the number of bytes read; 0 at end of file.
  std::size_t refill(std::size_t keepFrom);
  // atEnd() for when more has to be read, or an LF skipped, before the next
  // byte can be seen.
  bool lookAhead();

  // readLine() when the next line is not an ordinary one in memory.
  std::string_view readLineSlowly();

  // A line read piece by piece: the bytes [segment, scan) of the buffer,
  // after assembled_ once a NUL had to be cut out of it.
  struct Pieces {
    std::size_t segment;
    std::size_t scan;
    bool assembling = false;     // assembled_ holds the line's first pieces
    bool afterLineFeed = false;  // the byte before `scan` is an LF of the line
  };
  // readLine() for a line that holds a NUL or a CR after an LF, or that runs
  // past the bytes buffered so far: piece by piece, in the steps below.
  std::string_view readUnusualLine();
  // The next CR, NUL or Ctrl-Z from `line.scan` on; end_ when there is none.
  std::size_t findStop(Pieces& line) const noexcept;
  // The buffer ran out inside the line: keeps what it has and reads more.
  // False at the end of the file.
  bool readMore(Pieces& line);
  void cutOutNuls(Pieces& line, std::size_t nul);
  static void keepCarriageReturn(Pieces& line, std::size_t cr) noexcept;
  std::string_view endAtCarriageReturn(const Pieces& line, std::size_t cr);
  std::string_view endAtCtrlZ(const Pieces& line, std::size_t ctrlZ);
  std::string_view endAtEndOfFile(const Pieces& line);
  // The line's pieces so far and the bytes [line.segment, end) as one line.
  std::string_view finish(const Pieces& line, std::size_t end);
  // Moves the bytes [begin, end) behind the pieces in assembled_.
  void assemble(std::size_t begin, std::size_t end);

  static constexpr char kLineFeed = '\n';
  static constexpr char kCtrlZ = '\x1a';

  FileDescriptor file_;
  FileIdentity identity_;
  std::string name_;  // as given to open()
  std::uint64_t linesRead_ = 0;
  std::size_t blockSize_;
  // Room for a whole block after the longest line that is kept in front of
  // it: a line that runs past the bytes read is moved to the front, and the
  // next read goes behind it.
  std::unique_ptr<char[]> buffer_;
  std::size_t next_ = 0;  // next unread byte in buffer_
  std::size_t end_ = 0;   // one past the last byte read into buffer_
  bool ended_ = false;
  bool skipLineFeed_ = false;  // the last line ended with a CR at the buffer's end
  std::string assembled_;      // a line that held NULs, without them
};

template <typename Take>
void TextLineReader::readFoundLines(Take&& take) {
  // Counted in locals for the reason the conversion's loop tells; a line
  // handed over counts as read even when `take` throws.
  std::uint64_t taken = 0;
  std::size_t next = next_;
  try {
    next_ =
        byte_scan::forEachLine({buffer_.get(), end_}, next_, kMaxLineLength,
                               [&take, &taken, &next](std::string_view line, std::size_t after) {
                                 ++taken;
                                 next = after;
                                 return take(line);
                               });
  } catch (...) {
    linesRead_ += taken;
    next_ = next;
    throw;
  }
  linesRead_ += taken;
}

}  // namespace vorlant
