#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>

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
    if (foundLineIsOrdinary()) return takeFoundLine();
    return readLineSlowly();
  }

  // Hands the lines that follow to `take(std::string_view line)`, one after
  // another, for as long as they are already found in memory and ordinary,
  // and until `take` returns false; every line handed over counts as read,
  // and each view stays valid as readLine's would. `take` must not call the
  // reader. A caller that converts line after line saves readLine's checks
  // and bookkeeping for each. Hands over nothing when no such line comes next.
  template <typename Take>
  void readFoundLines(Take&& take);

  // True when no further line can be read: the next byte is missing or is a
  // Ctrl-Z. Consumes nothing that a line could hold.
  bool atEnd() {
    // Asked once or twice per line: mostly the next line end is known, or at
    // least the next byte is already buffered.
    if (nextFound_ != foundCount_) return false;
    if (!ended_ && !skipLineFeed_ && next_ != end_) {
      ended_ = buffer_[next_] == kCtrlZ;
      return ended_;
    }
    return lookAhead();
  }

  // True when the next line is known to be in memory already, so that
  // reading it waits for nothing. False tells nothing either way.
  bool nextLineBuffered() const noexcept { return nextFound_ != foundCount_; }

  void close();

  FileIdentity identity() const noexcept { return identity_; }
  // The number of lines readLine has returned.
  std::uint64_t linesRead() const noexcept { return linesRead_; }

 private:
  static constexpr std::size_t kOutOfDate = static_cast<std::size_t>(-1);

  TextLineReader(FileDescriptor file, FileIdentity identity, std::string_view name,
                 std::size_t blockSize);

  [[noreturn]] void failReading(std::error_code code) const;

  // Moves the bytes from `keepFrom` on to the front of the buffer and reads
  // more behind them. Returns the number of bytes read; 0 at end of file.
  std::size_t refill(std::size_t keepFrom);
  // atEnd() for when more has to be read, or an LF skipped, before the next
  // byte can be seen.
  bool lookAhead();

  // Most lines end in a CR, with an LF after it, inside the buffer, and hold
  // no NUL and no LF: such a line is a view of the bytes before the CR. The
  // CRs ahead are found all at once, up to the first NUL, Ctrl-Z or LF of a
  // line, and a line ending at one of them is ordinary unless it is too long.
  bool foundLineIsOrdinary() const noexcept {
    return nextFound_ != foundCount_ && found_[nextFound_] - next_ <= kMaxLineLength;
  }
  std::string_view takeFoundLine() noexcept {
    // The count moves on only after the CR is loaded: as far as the compiler
    // knows, storing the count could change the CR, which it would load again.
    const std::size_t cr = found_[nextFound_];
    const std::string_view line(buffer_.get() + next_, cr - next_);
    next_ = cr + 1 + (buffer_[cr + 1] == kLineFeed ? 1 : 0);
    ++nextFound_;
    ++linesRead_;
    return line;
  }
  // readLine() when the next line end is not known to be ordinary.
  std::string_view readLineSlowly();
  // Finds the CRs after next_ up to the first NUL, Ctrl-Z or LF of a line, as
  // many as found_ holds; the byte after each is buffered too.
  void findLineEnds();
  // For readFoundLines: `taken` lines were read, the next starts at `next`.
  void countFoundLinesRead(std::size_t taken, std::size_t next) noexcept;
  // Brings ordinaryEnd_ up to date.
  void findOrdinaryEnd();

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
  // Line ends found ahead at a time: enough to make finding them rare.
  static constexpr std::size_t kFoundCapacity = 4096;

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
  // The next NUL and the next Ctrl-Z in buffer_ (end_ when there is none),
  // found once per buffer rather than once per line, and the nearer of them:
  // up to it the buffer holds only bytes that a line keeps or a CR. Each is
  // out of date when below next_ or beyond end_.
  std::size_t nextNul_ = kOutOfDate;
  std::size_t nextCtrlZ_ = kOutOfDate;
  std::size_t ordinaryEnd_ = kOutOfDate;
  // The CRs found ahead in buffer_, each with the byte after it buffered;
  // found_[nextFound_] ends the next line. Emptied by every read.
  std::unique_ptr<std::size_t[]> found_;
  std::size_t nextFound_ = 0;
  std::size_t foundCount_ = 0;
  bool ended_ = false;
  bool skipLineFeed_ = false;  // the last line ended with a CR at the buffer's end
  std::string assembled_;      // a line that held NULs, without them
};

template <typename Take>
void TextLineReader::readFoundLines(Take&& take) {
  // Copies, kept in registers for the reason the conversion's loop tells.
  const char* const buffer = buffer_.get();
  const std::size_t* const first = found_.get() + nextFound_;
  const std::size_t* const last = found_.get() + foundCount_;
  const std::size_t* cr = first;
  std::size_t next = next_;
  try {
    while (cr != last && *cr - next <= kMaxLineLength) {
      const std::string_view line(buffer + next, *cr - next);
      next = *cr + 1 + (buffer[*cr + 1] == kLineFeed ? 1 : 0);
      ++cr;
      if (!take(line)) break;
    }
  } catch (...) {
    countFoundLinesRead(static_cast<std::size_t>(cr - first), next);
    throw;
  }
  countFoundLinesRead(static_cast<std::size_t>(cr - first), next);
}

}  // namespace vorlant
