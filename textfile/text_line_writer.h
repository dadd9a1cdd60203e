#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

#include "system/file_descriptor.h"
#include "system/file_identity.h"
#include "system/output_buffer.h"

namespace vorlant {

// Writes a DOS-style text file: every line followed by CR LF, nothing appended
// at the end. Lines go through a buffer written out when full and on close.
// Every operation throws std::system_error on failure; what was written before
// stays in the file, which is never removed.
class TextLineWriter {
 public:
  // Opens the file for writing, creating it as typed when no existing file
  // matches (see file_name.h). An existing regular file is emptied; a device
  // or FIFO is written as it is. Fails with TextFileError::kSameFile, before
  // anything is emptied, when the name denotes the file `listing` identifies.
  static TextLineWriter create(std::string_view name,
                               std::optional<FileIdentity> listing = std::nullopt);

  TextLineWriter(TextLineWriter&&) noexcept = default;
  // The file this writer held is written out and closed quietly first, as the
  // destructor would.
  TextLineWriter& operator=(TextLineWriter&& other) noexcept;
  // Writes out what is buffered and closes, quietly.
  ~TextLineWriter();

  void writeLine(std::string_view text) { buffer_.appendLine(text); }

  // Writes a line that `compose(char* out)` puts straight into the buffer,
  // saving the copy of a line made only to be written: `out` has room for
  // `maxLength` bytes, and compose returns one past the last byte it put
  // there. Throws std::length_error for a `maxLength` beyond kMaxComposedLength.
  template <typename Compose>
  void writeComposedLine(std::size_t maxLength, Compose&& compose) {
    char* const out = buffer_.reserve(maxLength + 2);
    char* const end = compose(out);
    end[0] = '\r';
    end[1] = '\n';
    buffer_.commit(end + 2);
  }
  static constexpr std::size_t kMaxComposedLength = OutputBuffer::kDefaultCapacity - 2;

  // Writes out the buffer, then closes the file. When writing out fails, the
  // file stays open with the unwritten lines, so a later close() tries again.
  void close();

  bool isOpen() const noexcept { return file_.isOpen(); }

 private:
  explicit TextLineWriter(FileDescriptor file);
  void writeOutQuietly() noexcept;

  FileDescriptor file_;
  OutputBuffer buffer_;
};

}  // namespace vorlant
