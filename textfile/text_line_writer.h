#pragma once

#include <cassert>
#include <cstddef>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#include "system/file_access.h"
#include "system/file_descriptor.h"
#include "system/file_identity.h"
#include "system/output_buffer.h"

namespace vorlant {

// Writes a DOS-style text file: every line followed by CR LF, nothing appended
// at the end. Lines go through a buffer written out when full and on close.
// Every operation throws FileError on failure, naming the file as it was
// given to create(); what was written before stays in the file, which is
// never removed.
class TextLineWriter {
 public:
  // Opens the file for writing, creating it as typed when no existing file
  // matches (see file_name.h). An existing regular file is emptied; a device
  // or FIFO is written as it is. Fails before anything is emptied with
  // TextFileError::kSameFile when the name denotes the file `listing`
  // identifies, and with kStandardOutput or kStandardError when it denotes
  // the regular file, FIFO, pipe or socket that `own.standardOutput` or
  // `own.standardError` identifies: lines written to both would be mixed. A
  // character device (a terminal, /dev/null) may be both.
  //
  // A regular file is locked for as long as the writer holds it, before it
  // is emptied, in both of the system's conventions: flock(2), and an
  // open-file-description lock that lockf(3) and fcntl(2) users see. While
  // another writer holds either, create() fails with kInUse and leaves the
  // file alone. Devices and FIFOs are not locked. A stop request
  // (system/stop_request.h) made before the file is emptied fails create()
  // and leaves the file as it was.
  //
  // A regular file is written behind the caller where the system allows it
  // (system/async_file_writer.h): a failed write may then be thrown a few
  // buffers after it, by a later writeLine() or by close(). Lines are written
  // out in whole buffers of `bufferSize` bytes, so that every write but the
  // last, on close(), starts at a multiple of it in the file; a line may run
  // past the buffer's end, into room kept after it for the longest line,
  // `longestLine` bytes and a line end. kDefaultBufferSize leaves the size
  // to the writer: kWriteBehindBufferSize behind the caller, where fewer and
  // larger writes cost the kernel less to hand over, kOwnTimeBufferSize in
  // its own time, where a smaller buffer stays in the processor's cache.
  struct OwnOutputs {
    std::optional<FileIdentity> standardOutput;
    std::optional<FileIdentity> standardError;
  };
  static constexpr std::size_t kDefaultBufferSize = 0;
  static constexpr std::size_t kOwnTimeBufferSize = OutputBuffer::kDefaultCapacity;
  static constexpr std::size_t kWriteBehindBufferSize = 1024 * 1024;
  static constexpr std::size_t kDefaultLongestLine = 4096;
  // Buffers of a regular file written behind the caller: while the kernel
  // writes some, the caller fills the others.
  static constexpr std::size_t kWriteBehindBuffers = 4;
  static TextLineWriter create(std::string_view name,
                               std::optional<FileIdentity> listing = std::nullopt,
                               OwnOutputs own = {}, std::size_t bufferSize = kDefaultBufferSize,
                               std::size_t longestLine = kDefaultLongestLine);

  TextLineWriter(TextLineWriter&&) noexcept = default;
  TextLineWriter& operator=(TextLineWriter&&) = delete;
  // Writes out what is buffered and closes, quietly.
  ~TextLineWriter();

  // Writes the line that `render` puts straight into the buffer, followed by
  // CR LF, which saves the copy of a line made only to be written.
  // `render(std::span<char> out)` gets room for at least `maxLength` bytes
  // and returns how many it put there, at most `maxLength`. Throws
  // std::length_error for a `maxLength` beyond the longest line, before
  // render is called.
  template <typename Render>
  void writeLine(std::size_t maxLength, Render&& render) {
    LineBatch(*this).writeLine(maxLength, std::forward<Render>(render));
  }

  // Lines written one after another as writeLine() writes them, with the
  // buffer's bookkeeping made once for the whole batch rather than once a
  // line: the batch holds the room reserved in the buffer, and the lines
  // written there are kept when the batch ends, on every path. Nothing else
  // may write to the writer while a batch lasts.
  class LineBatch {
   public:
    explicit LineBatch(TextLineWriter& writer) noexcept : writer_(writer) {}
    LineBatch(const LineBatch&) = delete;
    LineBatch& operator=(const LineBatch&) = delete;
    ~LineBatch() { keep(); }

    template <typename Render>
    void writeLine(std::size_t maxLength, Render&& render) {
      if (maxLength + kLineEnd.size() > room_.size()) [[unlikely]]
        makeRoom(maxLength);
      const std::size_t length = render(room_);
      assert(length <= maxLength);
      std::memcpy(room_.data() + length, kLineEnd.data(), kLineEnd.size());
      room_ = room_.subspan(length + kLineEnd.size());
    }

   private:
    // Keeps the lines written so far.
    void keep() noexcept {
      writer_.buffer_.commit(static_cast<std::size_t>(room_.data() - kept_));
      kept_ = room_.data();
    }
    // Keeps the lines written so far and reserves room for `maxLength` bytes
    // and a line end, writing the buffer out if it must. Should no room be
    // had, nothing is left to keep.
    void makeRoom(std::size_t maxLength) {
      keep();
      const std::span<char> room = writer_.reserve(maxLength);
      room_ = room;
      kept_ = room.data();
    }

    TextLineWriter& writer_;
    // What is left of the room reserved, and where the lines not yet kept
    // begin.
    std::span<char> room_;
    char* kept_ = room_.data();
  };

  // Writes out the buffer, then closes the file. When writing out fails, the
  // file stays open with the unwritten lines, so a later close() tries again.
  void close();

 private:
  // The writer and the size of its buffers, before the room for the longest
  // line.
  struct Writer {
    std::unique_ptr<OutputWriter> writer;
    std::size_t bufferSize;
  };
  static Writer openWriter(int fd, std::size_t bufferSize, std::size_t overhang, bool regularFile);
  TextLineWriter(FileDescriptor file, WriteLock lock, std::string_view name,
                 std::size_t longestLine, Writer writer);
  void writeOutQuietly() noexcept;
  // For LineBatch: room for a line of `length` bytes and its line end.
  std::span<char> reserve(std::size_t length);
  [[noreturn]] void failWriting(std::error_code code) const;

  static constexpr std::string_view kLineEnd = "\r\n";

  FileDescriptor file_;
  // After file_ and before buffer_: given up once the buffer's last write is
  // done, before the file closes.
  WriteLock lock_;
  std::string name_;  // as given to create()
  std::size_t longestLine_;
  OutputBuffer buffer_;
};

}  // namespace vorlant
