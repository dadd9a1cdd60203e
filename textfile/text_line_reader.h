#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "system/file_descriptor.h"
#include "system/file_identity.h"
#include "textfile/byte_scan.h"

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
// ends, fails with EINTR within a block of it.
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
  static TextLineReader open(std::string_view name, std::size_t blockSize = kDefaultBlockSize);

  TextLineReader(TextLineReader&&) noexcept;
  TextLineReader& operator=(TextLineReader&&) noexcept;
  ~TextLineReader();

  // The next line without its line end. The view stays valid until the next
  // call of readLine, atEnd or close. Throws TextFileError::kReadPastEnd when
  // the reader has ended, kLineTooLong for a line over kMaxLineLength bytes.
  std::string_view readLine();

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
  // readLine() for a line that holds a NUL or a CR after an LF, or that runs
  // past the bytes buffered so far.
  std::string_view readUnusualLine();
  // Brings ordinaryEnd_ up to date.
  void findOrdinaryEnd();
  std::string_view finishLine(std::size_t segmentStart, std::size_t segmentEnd, bool assembling);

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
  bool ended_ = false;
  bool skipLineFeed_ = false;  // the last line ended with a CR at the buffer's end
  std::string assembled_;      // a line that held NULs, without them
};

}  // namespace vorlant
