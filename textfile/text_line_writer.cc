#include "textfile/text_line_writer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "system/system_error.h"
#include "textfile/file_name.h"
#include "textfile/text_file_error.h"

namespace vorlant {

TextLineWriter TextLineWriter::create(std::string_view name, std::optional<FileIdentity> listing) {
  const std::string path = resolveNameForCreate(name);
  // Opened without O_TRUNC: whether the file may be emptied is only known once
  // it is open and can be compared with the listing.
  FileDescriptor file(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC | O_NOCTTY, 0666));
  if (!file.isOpen()) throwSystemError("open");
  struct stat status {};
  if (::fstat(file.get(), &status) != 0) throwSystemError("fstat");
  if (listing && *listing == FileIdentity::of(status)) {
    throw std::system_error(TextFileError::kSameFile);
  }
  if (S_ISREG(status.st_mode) && ::ftruncate(file.get(), 0) != 0) throwSystemError("ftruncate");
  return TextLineWriter(std::move(file));
}

TextLineWriter::TextLineWriter(FileDescriptor file)
    : file_(std::move(file)), buffer_(file_.get()) {}

TextLineWriter& TextLineWriter::operator=(TextLineWriter&& other) noexcept {
  if (this != &other) {
    writeOutQuietly();
    file_ = std::move(other.file_);
    buffer_ = std::move(other.buffer_);
  }
  return *this;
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
  buffer_.flush();
  file_.close();
}

}  // namespace vorlant
