#include "textfile/text_line_reader.h"

#include <cassert>
#include <cstring>

#include "system/byte_scan.h"
#include "system/file_access.h"
#include "textfile/file_error.h"
#include "textfile/file_name.h"
#include "textfile/text_file_error.h"

namespace vorlant {
namespace {

using byte_scan::kCarriageReturn;
using byte_scan::kNul;

// `held` and `more` are the line's bytes so far. LF bytes among them most
// likely mean a listing with Unix line ends, which has no line end at all here.
[[noreturn]] void throwLineTooLong(std::string_view held, std::string_view more) {
  const bool lineFeeds =
      held.find('\n') != std::string_view::npos || more.find('\n') != std::string_view::npos;
  throw std::system_error(lineFeeds ? TextFileError::kLineTooLongWithLineFeeds
                                    : TextFileError::kLineTooLong);
}

}  // namespace

TextLineReader TextLineReader::open(std::string_view name, std::size_t blockSize,
                                    std::optional<FileIdentity> standardOutput) try {
  assert(blockSize != 0);
  const std::string path = resolveExistingName(name);
  FileDescriptor file = openForReading(path);
  const FileStatus status = statusOf(file.get());
  // A pipe or a terminal cannot be read back by the one who writes it.
  if (status.kind == FileKind::kRegular && status.identity && status.identity == standardOutput) {
    throw std::system_error(TextFileError::kStandardOutput);
  }
  return TextLineReader(std::move(file), status.identity.value_or(FileIdentity{}), name, blockSize);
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
  // A stop is seen at every block, not only between lines: a line of NULs
  // that never ends holds no line to stop at.
  const std::size_t got = readSome(file_.get(), {buffer_.get() + end_, blockSize_});
  end_ += got;
  return got;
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

std::string_view TextLineReader::readLineSlowly() try {
  if (atEnd()) throw std::system_error(TextFileError::kReadPastEnd);
  const std::string_view line = readUnusualLine();
  ++linesRead_;
  return line;
} catch (const std::system_error& error) {
  failReading(error.code());
}

std::string_view TextLineReader::readUnusualLine() {
  Pieces line{.segment = next_, .scan = next_};
  assembled_.clear();
  for (;;) {
    assert(line.segment <= line.scan && line.scan <= end_);
    assert(line.assembling || assembled_.empty());
    const std::size_t stop = findStop(line);
    if (stop == end_) {
      if (!readMore(line)) return endAtEndOfFile(line);
      continue;
    }
    switch (buffer_[stop]) {
      case kNul:
        cutOutNuls(line, stop);
        break;
      case kCarriageReturn:
        if (!line.afterLineFeed) return endAtCarriageReturn(line, stop);
        keepCarriageReturn(line, stop);
        break;
      default:
        assert(buffer_[stop] == kCtrlZ);
        return endAtCtrlZ(line, stop);
    }
  }
}

std::size_t TextLineReader::findStop(Pieces& line) const noexcept {
  const char* const base = buffer_.get();
  const std::size_t stop =
      line.scan + byte_scan::findLineStop({base + line.scan, end_ - line.scan});
  if (stop != line.scan) line.afterLineFeed = base[stop - 1] == kLineFeed;
  return stop;
}

bool TextLineReader::readMore(Pieces& line) {
  next_ = end_;
  if (line.assembling) {
    // What is assembled no longer needs the buffer.
    assemble(line.segment, end_);
    line.segment = line.scan = 0;
    return refill(end_) != 0;
  }
  // A line without NUL stays one view: it moves to the front of the buffer,
  // and the next block is read behind it.
  if (end_ - line.segment > kMaxLineLength) {
    throwLineTooLong({}, {buffer_.get() + line.segment, end_ - line.segment});
  }
  const bool gotMore = refill(line.segment) != 0;
  line.segment = 0;
  line.scan = next_;
  return gotMore;
}

void TextLineReader::cutOutNuls(Pieces& line, std::size_t nul) {
  assemble(line.segment, nul);
  line.assembling = true;
  // A NUL stands between an LF and a CR after it.
  line.afterLineFeed = false;
  line.segment = line.scan = nul + byte_scan::skipNuls({buffer_.get() + nul, end_ - nul});
}

void TextLineReader::keepCarriageReturn(Pieces& line, std::size_t cr) noexcept {
  // Only LFs directly before it make a CR part of the line.
  line.afterLineFeed = false;
  line.scan = cr + 1;
}

std::string_view TextLineReader::endAtCarriageReturn(const Pieces& line, std::size_t cr) {
  next_ = cr + 1;
  if (next_ == end_) {
    skipLineFeed_ = true;  // its LF, if any, is not read yet
  } else if (buffer_[next_] == kLineFeed) {
    ++next_;
  }
  return finish(line, cr);
}

std::string_view TextLineReader::endAtCtrlZ(const Pieces& line, std::size_t ctrlZ) {
  // The Ctrl-Z stays unread: the data has ended for good.
  next_ = ctrlZ;
  ended_ = true;
  return finish(line, ctrlZ);
}

std::string_view TextLineReader::endAtEndOfFile(const Pieces& line) {
  ended_ = true;
  next_ = end_;
  return finish(line, line.scan);
}

std::string_view TextLineReader::finish(const Pieces& line, std::size_t end) {
  if (!line.assembling) {
    if (end - line.segment > kMaxLineLength) {
      throwLineTooLong({}, {buffer_.get() + line.segment, end - line.segment});
    }
    return {buffer_.get() + line.segment, end - line.segment};
  }
  assemble(line.segment, end);
  return assembled_;
}

void TextLineReader::assemble(std::size_t begin, std::size_t end) {
  if (assembled_.size() + (end - begin) > kMaxLineLength) {
    throwLineTooLong(assembled_, {buffer_.get() + begin, end - begin});
  }
  assembled_.append(buffer_.get() + begin, end - begin);
}

}  // namespace vorlant
