#include "textfile/text_line_writer.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>

#include "system/async_file_writer.h"
#include "system/descriptor_writer.h"
#include "system/stop_request.h"
#include "system/system_error.h"
#include "textfile/file_error.h"
#include "textfile/file_name.h"
#include "textfile/text_file_error.h"

namespace vorlant {

namespace {

// Files a program's output can be mixed into; a character device takes each
// write as it comes, so sharing it is harmless.
bool mixesOutput(const struct stat& status) {
  return S_ISREG(status.st_mode) || S_ISFIFO(status.st_mode) || S_ISSOCK(status.st_mode);
}

// Two runs writing one bulletin would each empty it and write at their own
// offsets, leaving a mix of both. Both locks go with the open file, so they
// last as long as the descriptor and are never shared with a child.
void lockForThisRun(int fd) {
  while (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
    if (errno == EWOULDBLOCK) throw std::system_error(TextFileError::kInUse);
    if (errno == EINTR) {
      throwIfStopRequested();
      continue;
    }
    // A file system that cannot lock (ENOLCK, EOPNOTSUPP) is still written:
    // the lock guards against a mistake, not against an adversary.
    break;
  }
  // The lock that lockf(3) and fcntl(2) users take and test. On some file
  // systems (NFS) the two are one lock, so this one is taken second: a flock
  // of this descriptor does not stand in its way.
  struct flock wholeFile {};
  wholeFile.l_type = F_WRLCK;
  wholeFile.l_whence = SEEK_SET;
  while (::fcntl(fd, F_OFD_SETLK, &wholeFile) != 0) {
    if (errno == EACCES || errno == EAGAIN) throw std::system_error(TextFileError::kInUse);
    if (errno == EINTR) {
      throwIfStopRequested();
      continue;
    }
    return;
  }
}

}  // namespace

TextLineWriter TextLineWriter::create(std::string_view name, std::optional<FileIdentity> listing,
                                      OwnOutputs own, std::size_t bufferSize,
                                      std::size_t longestLine) try {
  const std::string path = resolveNameForCreate(name);
  throwIfStopRequested();
  // Opened without O_TRUNC: whether the file may be emptied is only known once
  // it is open and can be compared with the listing.
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666));
  if (!file.isOpen()) throwSystemError("open");
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) throwSystemError("fstat");
  if (listing && *listing == FileIdentity::of(status)) {
    throw std::system_error(TextFileError::kSameFile);
  }
  if (mixesOutput(status) && own.standardOutput == FileIdentity::of(status)) {
    throw std::system_error(TextFileError::kStandardOutput);
  }
  if (mixesOutput(status) && own.standardError == FileIdentity::of(status)) {
    throw std::system_error(TextFileError::kStandardError);
  }
  if (S_ISREG(status.st_mode)) {
    lockForThisRun(file.get());
    // The last moment a stop can keep the old contents.
    throwIfStopRequested();
    if (::ftruncate(file.get(), 0) != 0) throwSystemError("ftruncate");
  }
  return TextLineWriter(std::move(file), name, bufferSize, longestLine, S_ISREG(status.st_mode));
} catch (const std::system_error& error) {
  throw FileError(error.code(), FileOperation::kCreate, name);
}

TextLineWriter::TextLineWriter(FileDescriptor file, std::string_view name, std::size_t bufferSize,
                               std::size_t longestLine, bool regularFile)
    : file_(std::move(file)),
      name_(name),
      longestLine_(longestLine),
      buffer_(openWriter(file_.get(), bufferSize + longestLine + kLineEnd.size(), regularFile),
              bufferSize, longestLine + kLineEnd.size()) {}

std::unique_ptr<OutputWriter> TextLineWriter::openWriter(int fd, std::size_t size,
                                                         bool regularFile) {
  // A regular file is written behind the conversion where the system allows
  // it. A device, FIFO or socket is not: its writes may wait on whoever
  // reads it, which only write(2) with a stop deadline can bound.
  if (regularFile) {
    if (auto writer = openAsyncFileWriter(fd, size, kWriteBehindBuffers)) return writer;
  }
  return makeDescriptorWriter(fd, size);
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
