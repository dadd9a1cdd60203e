/*
 * Turns frames of screen items into output bytes once, then draws runs of them by copying slices
 * of that string. Console::prepare() gets the bytes from the derived console's outputOf(), and
 * draw() passes slices to writePrepared(). BufferedConsole sends these and ordinary lines through
 * one buffer, so they keep their order, and rethrows its failures as ScreenError.
 */
#include "console/console.h"

#include <algorithm>
#include <cassert>
#include <system_error>

#include "console/key_wait.h"

namespace vorlant {
namespace {

// A ring of frames this long is drawn with one copy for many frames.
constexpr std::size_t kRingBytes = 4096;

}  // namespace

PreparedDrawing Console::prepare(std::span<const ScreenItem> items, std::size_t frames) const {
  assert(frames != 0 && items.size() % frames == 0);
  const std::size_t itemsPerFrame = items.size() / frames;
  PreparedDrawing drawing;
  drawing.preparedBy_ = this;
  drawing.frames_ = frames;
  for (std::size_t frame = 0; frame < frames; ++frame) {
    drawing.starts_.push_back(drawing.ring_.size());
    drawing.ring_ += outputOf(items.subspan(frame * itemsPerFrame, itemsPerFrame));
    drawing.largestFrame_ =
        std::max(drawing.largestFrame_, drawing.ring_.size() - drawing.starts_.back());
  }
  // Whole turns are appended until the ring reaches kRingBytes: four frames of 100 bytes make a
  // turn of 400, and ten more turns give 4400 bytes and 44 frames. An empty turn could never grow,
  // so it is left out.
  const std::size_t turn = drawing.ring_.size();
  for (std::size_t repeat = 1; frames > 1 && turn != 0 && drawing.ring_.size() < kRingBytes;
       ++repeat) {
    for (std::size_t frame = 0; frame < frames; ++frame) {
      drawing.starts_.push_back(repeat * turn + drawing.starts_[frame]);
    }
    drawing.ring_.append(drawing.ring_, 0, turn);
  }
  // The closing entry marks the end of the ring, so the last frame has an end offset too.
  drawing.starts_.push_back(drawing.ring_.size());
  return drawing;
}

std::size_t Console::draw(const PreparedDrawing& drawing, std::size_t first, std::size_t count) {
  assert(drawing.preparedBy_ == this);
  if (drawing.frames_ == 0) return 0;  // a placeholder: nothing to draw
  const std::size_t ringFrames = drawing.starts_.size() - 1;
  std::size_t room = 0;
  // Wrapping to 0 keeps the frame order because the ring holds whole turns. With 4 frames in a
  // ring of 44, first 6 and count 50 write 42 frames from frame 2, then 8 from frame 0.
  for (std::size_t frame = first % drawing.frames_; count != 0; frame = 0) {
    const std::size_t frames = std::min(count, ringFrames - frame);
    room = writePrepared(std::string_view(drawing.ring_)
                             .substr(drawing.starts_[frame],
                                     drawing.starts_[frame + frames] - drawing.starts_[frame]));
    count -= frames;
  }
  // A drawing of nothing is not worth putting off.
  return drawing.largestFrame_ == 0 ? 0 : room / drawing.largestFrame_;
}

void Console::waitForKey(std::string_view prompt) {
  if (keyboardFd_ < 0) return;
  writeLine(prompt);
  // Without this the prompt could still sit in the buffer while the wait blocks.
  flush();
  waitForKeyPress(keyboardFd_);
}

BufferedConsole::BufferedConsole(int outputFd, std::size_t bufferSize, int keyboardFd)
    : Console(keyboardFd), out_(outputFd, bufferSize) {}

BufferedConsole::~BufferedConsole() {
  try {
    out_.flush();
  } catch (const std::system_error&) {
  }
}

void BufferedConsole::writeLine(std::string_view text) {
  put(text);
  put(kLineEnd);
}

void BufferedConsole::flush() try { out_.flush(); } catch (const std::system_error& error) {
  throw ScreenError(error.code());
}

void BufferedConsole::put(std::string_view bytes) try {
  out_.append(bytes);
} catch (const std::system_error& error) {
  throw ScreenError(error.code());
}

std::size_t BufferedConsole::writePrepared(std::string_view output) {
  put(output);
  return out_.reserve(0).size();
}

}  // namespace vorlant
