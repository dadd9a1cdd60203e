// read_write_floor: the system calls of a conversion and nothing else, as the
// floor that a conversion on one thread cannot go below.
//
//   read_write_floor LISTING BULLETIN BULLETIN_BYTES SCREEN_BYTES
//
// Reads LISTING in the blocks the reader asks for, empties or creates
// BULLETIN as the writer does and writes BULLETIN_BYTES into it, and writes
// SCREEN_BYTES to standard output, both in the blocks of the program's
// buffers and spread over the run as the conversion spreads them. What it
// writes is whatever the last block read holds: only the amount counts.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>

#include "system/output_buffer.h"
#include "textfile/text_line_reader.h"

namespace {

using vorlant::OutputBuffer;
using vorlant::TextLineReader;

std::uint64_t parseNumber(std::string_view text, bool& ok) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  ok = ok && error == std::errc() && end == text.data() + text.size();
  return value;
}

// Writes `fd` up to `target` bytes in all, a full buffer at a time, or all
// of it when `last`.
class SpreadWriter {
 public:
  SpreadWriter(int fd, std::uint64_t total) : fd_(fd), total_(total) {}

  bool catchUp(const char* bytes, std::uint64_t readSoFar, std::uint64_t listingBytes, bool last) {
    const std::uint64_t target =
        last || listingBytes == 0 ? total_ : total_ * readSoFar / listingBytes;
    while (target - written_ >= kChunk || (last && written_ < target)) {
      const std::size_t chunk = target - written_ < kChunk ? target - written_ : kChunk;
      if (::write(fd_, bytes, chunk) != static_cast<ssize_t>(chunk)) return false;
      written_ += chunk;
    }
    return true;
  }

 private:
  static constexpr std::size_t kChunk = OutputBuffer::kDefaultCapacity;
  int fd_;
  std::uint64_t total_;
  std::uint64_t written_ = 0;
};

}  // namespace

int main(int argc, char** argv) {
  bool ok = argc == 5;
  const std::uint64_t bulletinBytes = ok ? parseNumber(argv[3], ok) : 0;
  const std::uint64_t screenBytes = ok ? parseNumber(argv[4], ok) : 0;
  if (!ok) {
    std::fputs("usage: read_write_floor LISTING BULLETIN BULLETIN_BYTES SCREEN_BYTES\n", stderr);
    return 2;
  }
  const int listing = ::open(argv[1], O_RDONLY | O_CLOEXEC);
  const int bulletin = ::open(argv[2], O_WRONLY | O_CREAT | O_CLOEXEC, 0666);
  struct stat status {};
  if (listing < 0 || bulletin < 0 || ::fstat(listing, &status) != 0 ||
      ::ftruncate(bulletin, 0) != 0) {
    std::perror("read_write_floor");
    return 1;
  }
  const auto listingBytes = static_cast<std::uint64_t>(status.st_size);
  // A block of the reader's size behind room for the longest line, as the
  // reader has it, and never cleared.
  constexpr std::size_t kBlock = TextLineReader::kDefaultBlockSize;
  const auto buffer =
      std::make_unique_for_overwrite<char[]>(TextLineReader::kMaxLineLength + kBlock);
  char* const block = buffer.get() + TextLineReader::kMaxLineLength;
  SpreadWriter toBulletin(bulletin, bulletinBytes);
  SpreadWriter toScreen(STDOUT_FILENO, screenBytes);
  std::uint64_t readSoFar = 0;
  for (;;) {
    const ssize_t got = ::read(listing, block, kBlock);
    if (got < 0) {
      std::perror("read_write_floor: read");
      return 1;
    }
    readSoFar += static_cast<std::uint64_t>(got);
    const bool last = got == 0;
    if (!toBulletin.catchUp(block, readSoFar, listingBytes, last) ||
        !toScreen.catchUp(block, readSoFar, listingBytes, last)) {
      std::perror("read_write_floor: write");
      return 1;
    }
    if (last) break;
  }
  if (::close(bulletin) != 0 || ::close(listing) != 0) {
    std::perror("read_write_floor: close");
    return 1;
  }
  return 0;
}
