#include "textfile/text_line_reader.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cassert>
#include <cerrno>
#include <cstring>

#include "system/stop_request.h"
#include "system/system_error.h"
#include "textfile/byte_scan.h"
#include "textfile/file_error.h"
#include "textfile/file_name.h"
#include "textfile/text_file_error.h"

namespace vorlant {
namespace {

[[noreturn]] void throwLineTooLong() { throw std::system_error(TextFileError::kLineTooLong); }

}  // namespace

TextLineReader TextLineReader::open(std::string_view name, std::size_t blockSize) try {
  assert(blockSize != 0);
  const std::string path = resolveExistingName(name);
  FileDescriptor file(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
  if (!file.isOpen()) throwSystemError("open");
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) throwSystemError("fstat");
  // open() accepts a directory for reading; only the first read would fail.
  if (S_ISDIR(status.st_mode)) throwSystemError(EISDIR, "open");
  return TextLineReader(std::move(file), FileIdentity::of(status), name, blockSize);
} catch (const std::system_error& error) {
  throw FileError(error.code(), FileOperation::kOpen, name);
}

TextLineReader::TextLineReader(FileDescriptor file, FileIdentity identity, std::string_view name,
                               std::size_t blockSize)
    : file_(std::move(file)),
      identity_(identity),
      name_(name),
      blockSize_(blockSize),
      // Every byte is read before it is looked at: no need to clear them.
      buffer_(std::make_unique_for_overwrite<char[]>(kMaxLineLength + blockSize)) {
  assembled_.reserve(kMaxLineLength);
}

TextLineReader::TextLineReader(TextLineReader&&) noexcept = default;
TextLineReader& TextLineReader::operator=(TextLineReader&&) noexcept = default;
TextLineReader::~TextLineReader() = default;

void TextLineReader::close() {
  try {
    file_.close();
  } catch (const std::system_error& error) {
    throw FileError(error.code(), FileOperation::kCloseReader, name_);
  }
}

void TextLineReader::failReading(std::error_code code) const {
  throw FileError(code, FileOperation::kRead, name_, linesRead_ + 1);
}

std::size_t TextLineReader::refill(std::size_t keepFrom) {
  const std::size_t kept = end_ - keepFrom;
  // Only a line that is not yet over the limit is ever kept.
  assert(kept <= kMaxLineLength);
  if (kept != 0 && keepFrom != 0) std::memmove(buffer_.get(), buffer_.get() + keepFrom, kept);
  next_ -= keepFrom;
  end_ = kept;
  nextNul_ = nextCtrlZ_ = ordinaryEnd_ = kOutOfDate;
  for (;;) {
    // Seen at every block, not only between lines: a line of NULs that never
    // ends holds no line to stop at.
    throwIfStopRequested();
    const ssize_t got = ::read(file_.get(), buffer_.get() + end_, blockSize_);
    if (got >= 0) {
      end_ += static_cast<std::size_t>(got);
      return static_cast<std::size_t>(got);
    }
    // Interrupted by a stop, which the next round sees, or by a signal that
    // asks for nothing.
    if (errno != EINTR) throwSystemError("read");
  }
}

bool TextLineReader::lookAhead() try {
  while (!ended_) {
    if (next_ == end_ && refill(end_) == 0) {
      ended_ = true;
    } else if (skipLineFeed_) {
      skipLineFeed_ = false;
      if (buffer_[next_] == kLineFeed) ++next_;
    } else {
      ended_ = buffer_[next_] == kCtrlZ;
      return ended_;
    }
  }
  return true;
} catch (const std::system_error& error) {
  failReading(error.code());
}

void TextLineReader::findOrdinaryEnd() {
  const auto find = [this](char byte) {
    const void* found = std::memchr(buffer_.get() + next_, byte, end_ - next_);
    return found == nullptr
               ? end_
               : static_cast<std::size_t>(static_cast<const char*>(found) - buffer_.get());
  };
  if (nextNul_ < next_ || nextNul_ > end_) nextNul_ = find(kNul);
  if (nextCtrlZ_ < next_ || nextCtrlZ_ > end_) nextCtrlZ_ = find(kCtrlZ);
  ordinaryEnd_ = std::min(nextNul_, nextCtrlZ_);
}

std::string_view TextLineReader::finishLine(std::size_t segmentStart, std::size_t segmentEnd,
                                            bool assembling) {
  const std::size_t length = segmentEnd - segmentStart;
  if (!assembling) {
    if (length > kMaxLineLength) throwLineTooLong();
    return {buffer_.get() + segmentStart, length};
  }
  if (assembled_.size() + length > kMaxLineLength) throwLineTooLong();
  assembled_.append(buffer_.get() + segmentStart, length);
  return assembled_;
}

std::string_view TextLineReader::readLine() try {
  if (atEnd()) throw std::system_error(TextFileError::kReadPastEnd);

  // Most lines end in a CR, with an LF after it, inside the buffer and hold no
  // NUL: the line is a view of the bytes before the CR. Where the buffer is
  // known to hold no NUL or Ctrl-Z, a scan for the CR alone finds it. (The one
  // comparison catches ordinaryEnd_ out of date on either side.)
  if (ordinaryEnd_ - next_ > end_ - next_) findOrdinaryEnd();
  const char* const base = buffer_.get();
  const char* const begin = base + next_;
  const char* const ordinaryEnd = base + ordinaryEnd_;
  const char* const cr = findCarriageReturn(begin, ordinaryEnd);
  if (cr != ordinaryEnd && base + end_ - cr >= 2 && (cr == begin || cr[-1] != kLineFeed)) {
    next_ = static_cast<std::size_t>(cr + 1 - base) + (cr[1] == kLineFeed ? 1 : 0);
    const auto length = static_cast<std::size_t>(cr - begin);
    if (length > kMaxLineLength) throwLineTooLong();
    ++linesRead_;
    return {begin, length};
  }
  const std::string_view line = readUnusualLine();
  ++linesRead_;
  return line;
} catch (const std::system_error& error) {
  failReading(error.code());
}

std::string_view TextLineReader::readUnusualLine() {
  // The line is the bytes [segment, scan) of the buffer, after assembled_ when
  // a NUL had to be cut out of it. Lines without NUL are handed out as views
  // into the buffer; a line that runs past the buffer's end is moved to its
  // front before more is read, so it stays in one piece.
  std::size_t segment = next_;
  std::size_t scan = next_;
  bool assembling = false;
  bool afterLineFeed = false;  // the data byte before `scan` is an LF of this line
  assembled_.clear();

  for (;;) {
    const char* base = buffer_.get();
    const std::size_t stop =
        static_cast<std::size_t>(findLineStop(base + scan, base + end_) - base);
    if (stop != scan) afterLineFeed = base[stop - 1] == kLineFeed;

    if (stop == end_) {
      if (assembling) {
        finishLine(segment, end_, true);
        next_ = end_;
        segment = scan = 0;
        if (refill(end_) == 0) break;
      } else {
        if (end_ - segment > kMaxLineLength) throwLineTooLong();
        next_ = end_;
        const bool gotMore = refill(segment) != 0;
        segment = 0;
        scan = next_;
        if (!gotMore) break;
      }
      continue;
    }

    const char byte = base[stop];
    if (byte == kNul) {
      finishLine(segment, stop, true);
      assembling = true;
      afterLineFeed = false;
      segment = scan = static_cast<std::size_t>(skipNuls(base + stop, base + end_) - base);
      continue;
    }
    if (byte == kCarriageReturn && afterLineFeed) {
      afterLineFeed = false;
      scan = stop + 1;
      continue;
    }

    // A line-ending CR, or a Ctrl-Z that stays unread and ends the data.
    next_ = stop;
    scan = stop;
    if (byte == kCarriageReturn) {
      next_ = stop + 1;
      if (next_ < end_) {
        if (buffer_[next_] == kLineFeed) ++next_;
      } else {
        skipLineFeed_ = true;
      }
    } else {
      ended_ = true;
    }
    return finishLine(segment, scan, assembling);
  }
  // Physical end of the file.
  ended_ = true;
  next_ = end_;
  return finishLine(segment, scan, assembling);
}

}  // namespace vorlant
