#pragma once

#include <cassert>
#include <cstddef>
#include <cstring>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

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
  // identifies, and with kStandardOutput when it denotes the regular file,
  // FIFO, pipe or socket `standardOutput` identifies: lines written to both
  // would be mixed. A character device (a terminal, /dev/null) may be both.
  //
  // A regular file is locked (flock, exclusive) for as long as the writer
  // holds it, before it is emptied: while another writer holds it, create()
  // fails with kInUse and leaves it alone. Devices and FIFOs are not locked.
  // A stop request (system/stop_request.h) made before the file is emptied
  // fails create() and leaves the file as it was.
  //
  // Lines are written out exactly `bufferSize` bytes at a time, so that every
  // write but the last, on close(), starts at a multiple of it in the file; a
  // line may run past the buffer's end, into room kept after it for the
  // longest rendered line (see writeLine).
  static constexpr std::size_t kDefaultBufferSize = OutputBuffer::kDefaultCapacity;
  static TextLineWriter create(std::string_view name,
                               std::optional<FileIdentity> listing = std::nullopt,
                               std::optional<FileIdentity> standardOutput = std::nullopt,
                               std::size_t bufferSize = kDefaultBufferSize);

  TextLineWriter(TextLineWriter&&) noexcept = default;
  TextLineWriter& operator=(TextLineWriter&&) = delete;
  // Writes out what is buffered and closes, quietly.
  ~TextLineWriter();

  // Appends `text` and CR LF, whatever the text's length.
  void writeLine(std::string_view text) {
    try {
      buffer_.append(text);
      buffer_.append(kLineEnd);
    } catch (const std::system_error& error) {
      failWriting(error.code());
    }
  }

  // Writes the line that `render` puts straight into the buffer, which saves
  // the copy of a line made only to be written. `render(std::span<char> out)`
  // gets room for at least `maxLength` bytes and returns how many it put
  // there, at most `maxLength`. Throws std::length_error for a `maxLength`
  // beyond kMaxRenderedLength, before render is called.
  template <typename Render>
  void writeLine(std::size_t maxLength, Render&& render) {
    LineBatch(*this).writeLine(maxLength, std::forward<Render>(render));
  }

  // Lines written one after another as writeLine(maxLength, render) writes
  // them, with the buffer's bookkeeping made once for the whole batch rather
  // than once a line: the batch holds the room left in the buffer, and the
  // lines written there are kept when the batch ends, on every path. Nothing
  // else may write to the writer while a batch lasts.
  //
  // A caller that converts many lines in a row keeps the batch in a local
  // variable, where the stores of the rendered bytes cannot change it, as
  // they could change (as far as the compiler knows) the writer's own state.
  class LineBatch {
   public:
    explicit LineBatch(TextLineWriter& writer) noexcept
        : LineBatch(writer, writer.buffer_.spaceLeft()) {}
    LineBatch(const LineBatch&) = delete;
    LineBatch& operator=(const LineBatch&) = delete;
    ~LineBatch() { writer_.buffer_.commit(static_cast<std::size_t>(next_ - begin_)); }

    template <typename Render>
    void writeLine(std::size_t maxLength, Render&& render) {
      // Before the buffer is full, the room left holds the longest line.
      if (next_ >= full_ || maxLength > kMaxRenderedLength) [[unlikely]]
        makeRoom(maxLength);
      assert(maxLength + kLineEnd.size() <= static_cast<std::size_t>(end_ - next_));
      // All the room there is, which spares the loop a register for the
      // length asked for; the line end still fits after `maxLength` bytes.
      const std::size_t length = render(std::span<char>(next_, end_));
      assert(length <= maxLength);
      next_ += length;
      std::memcpy(next_, kLineEnd.data(), kLineEnd.size());
      next_ += kLineEnd.size();
    }

   private:
    LineBatch(TextLineWriter& writer, std::span<char> space) noexcept
        : writer_(writer),
          begin_(space.data()),
          next_(begin_),
          end_(begin_ + space.size()),
          full_(writer.buffer_.fullAt()) {}

    // Keeps the lines written so far and makes room for `maxLength` bytes and
    // a line end, writing the buffer out if it must.
    void makeRoom(std::size_t maxLength) {
      const auto written = static_cast<std::size_t>(next_ - begin_);
      // Kept even when no room can be made: the destructor must not keep
      // them again.
      begin_ = next_;
      const std::span<char> room = writer_.keepAndMakeRoom(written, maxLength + kLineEnd.size());
      begin_ = next_ = room.data();
      end_ = room.data() + room.size();
    }

    TextLineWriter& writer_;
    char* begin_;  // the first byte not yet kept
    char* next_;   // where the next line goes
    char* end_;    // the end of the room
    // Where the buffer is full: a line starting there or later waits until
    // the buffer is written out.
    const char* full_;
  };

  // The longest line writeLine(maxLength, render) takes, whatever the buffer
  // size.
  static constexpr std::size_t kMaxRenderedLength = kDefaultBufferSize - 2;

  // Writes out the buffer, then closes the file. When writing out fails, the
  // file stays open with the unwritten lines, so a later close() tries again.
  void close();

  bool isOpen() const noexcept { return file_.isOpen(); }

 private:
  TextLineWriter(FileDescriptor file, std::string_view name, std::size_t bufferSize);
  void writeOutQuietly() noexcept;
  // For LineBatch: keeps `written` bytes put in the room handed out last and
  // hands out room for at least `length` more.
  std::span<char> keepAndMakeRoom(std::size_t written, std::size_t length);
  [[noreturn]] void failWriting(std::error_code code) const;

  static constexpr std::string_view kLineEnd = "\r\n";
  // Room after the buffer for a line that starts before its end.
  static constexpr std::size_t kOverhang = kMaxRenderedLength + kLineEnd.size();

  FileDescriptor file_;
  std::string name_;  // as given to create()
  OutputBuffer buffer_;
};

}  // namespace vorlant
