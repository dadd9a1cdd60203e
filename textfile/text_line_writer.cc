#include "textfile/text_line_writer.h"

#include <stdexcept>
#include <string>

#include "system/async_file_writer.h"
#include "system/descriptor_writer.h"
#include "system/file_access.h"
#include "system/stop_request.h"
#include "textfile/file_error.h"
#include "textfile/file_name.h"
#include "textfile/text_file_error.h"

namespace vorlant {

namespace {

// Files a program's output can be mixed into; a character device takes each
// write as it comes, so sharing it is harmless.
bool mixesOutput(FileKind kind) { return kind == FileKind::kRegular || kind == FileKind::kPipe; }

// Two runs writing one bulletin would each empty it and write at their own
// offsets, leaving a mix of both.
WriteLock lockForThisRun(int fd) {
  if (!lockForWriting(fd)) throw std::system_error(TextFileError::kInUse);
  return WriteLock(fd);
}

}  // namespace

TextLineWriter TextLineWriter::create(std::string_view name, std::optional<FileIdentity> listing,
                                      OwnOutputs own, std::size_t bufferSize,
                                      std::size_t longestLine) try {
  const std::string path = resolveNameForCreate(name);
  throwIfStopRequested();
  // Opened without O_TRUNC: whether the file may be emptied is only known once
  // it is open and can be compared with the listing.
  FileDescriptor file = openForWriting(path);
  const FileStatus status = statusOf(file.get());
  // A file without an identity (a Windows device) is no other file.
  const bool identified = status.identity.has_value();
  if (identified && status.identity == listing) throw std::system_error(TextFileError::kSameFile);
  if (identified && mixesOutput(status.kind) && status.identity == own.standardOutput) {
    throw std::system_error(TextFileError::kStandardOutput);
  }
  if (identified && mixesOutput(status.kind) && status.identity == own.standardError) {
    throw std::system_error(TextFileError::kStandardError);
  }
  const bool regularFile = status.kind == FileKind::kRegular;
  WriteLock lock;
  if (regularFile) {
    lock = lockForThisRun(file.get());
    // The last moment a stop can keep the old contents.
    throwIfStopRequested();
    truncateToEmpty(file.get());
  }
  Writer writer = openWriter(file.get(), bufferSize, longestLine + kLineEnd.size(), regularFile);
  return TextLineWriter(std::move(file), std::move(lock), name, longestLine, std::move(writer));
} catch (const std::system_error& error) {
  throw FileError(error.code(), FileOperation::kCreate, name);
}

TextLineWriter::TextLineWriter(FileDescriptor file, WriteLock lock, std::string_view name,
                               std::size_t longestLine, Writer writer)
    : file_(std::move(file)),
      lock_(std::move(lock)),
      name_(name),
      longestLine_(longestLine),
      buffer_(std::move(writer.writer), writer.bufferSize, longestLine + kLineEnd.size()) {}

TextLineWriter::Writer TextLineWriter::openWriter(int fd, std::size_t bufferSize,
                                                  std::size_t overhang, bool regularFile) {
  // A regular file is written behind the conversion where the system allows
  // it. A device, FIFO or socket is not: its writes may wait on whoever
  // reads it, which only write(2) with a stop deadline can bound.
  if (regularFile) {
    const std::size_t size = bufferSize == kDefaultBufferSize ? kWriteBehindBufferSize : bufferSize;
    if (auto writer = openAsyncFileWriter(fd, size + overhang, kWriteBehindBuffers)) {
      return {std::move(writer), size};
    }
  }
  const std::size_t size = bufferSize == kDefaultBufferSize ? kOwnTimeBufferSize : bufferSize;
  return {makeDescriptorWriter(fd, size + overhang), size};
}

TextLineWriter::~TextLineWriter() { writeOutQuietly(); }

void TextLineWriter::writeOutQuietly() noexcept {
  if (!file_.isOpen()) return;
  try {
    buffer_.flush();
  } catch (const std::system_error&) {
    // Nowhere to report it: this runs only when close() was not reached.
  }
}

void TextLineWriter::close() {
  if (!file_.isOpen()) return;
  try {
    buffer_.flush();
  } catch (const std::system_error& error) {
    failWriting(error.code());
  }
  // Every write is done: the next run may have the file.
  lock_.release();
  try {
    file_.close();
  } catch (const std::system_error& error) {
    throw FileError(error.code(), FileOperation::kCloseWriter, name_);
  }
}

std::span<char> TextLineWriter::reserve(std::size_t length) {
  if (length > longestLine_)
    throw std::length_error("TextLineWriter: line longer than the longest");
  try {
    return buffer_.reserve(length + kLineEnd.size());
  } catch (const std::system_error& error) {
    failWriting(error.code());
  }
}

void TextLineWriter::failWriting(std::error_code code) const {
  throw FileError(code, FileOperation::kWrite, name_);
}

}  // namespace vorlant
