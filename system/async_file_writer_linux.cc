#include <liburing.h>
#include <sys/uio.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cassert>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include "system/async_file_writer.h"
#include "system/stop_request.h"
#include "system/system_error.h"

namespace vorlant {
namespace {

std::atomic<bool> refusedForTesting{false};

constexpr std::uint64_t kWriteTag = 1;
constexpr std::uint64_t kCancelTag = 2;
// One write and its cancellation are all that are ever queued.
constexpr unsigned kRingEntries = 4;
// How long a write to the file is still waited for after a stop whose
// deadline other waits, the screen's, have used up. Writing to a regular
// file waits on the disk, never on a reader: the lines written by write(2)
// get there after such a stop too, and these must as well. A disk that
// takes longer has failed, as far as the stop is concerned.
constexpr std::chrono::milliseconds kGraceAfterStop{250};

// Sole owner of an io_uring instance.
class Ring {
 public:
  Ring() noexcept = default;
  Ring(const Ring&) = delete;
  Ring& operator=(const Ring&) = delete;
  ~Ring() {
    if (open_) ::io_uring_queue_exit(&ring_);
  }

  // False when the system refuses io_uring or has one older than the writer
  // needs, for whatever reason: the caller then writes without it.
  bool open() noexcept {
    io_uring_params params{};
    if (::io_uring_queue_init_params(kRingEntries, &ring_, &params) != 0) return false;
    open_ = true;
    // Workers that are threads of the process (5.12) share its file-size
    // limit and its signal dispositions, as the program's own write(2)
    // would; waits with a timeout (5.11) bound the waits after a stop.
    constexpr unsigned kNeeded = IORING_FEAT_NATIVE_WORKERS | IORING_FEAT_EXT_ARG;
    return (params.features & kNeeded) == kNeeded;
  }

  io_uring* get() noexcept { return &ring_; }

 private:
  io_uring ring_{};
  bool open_ = false;
};

class AsyncFileWriter final : public OutputWriter {
 public:
  AsyncFileWriter(int fd, off_t offset, std::size_t bufferSize, std::size_t bufferCount)
      : fd_(fd),
        fileOffset_(offset),
        bufferSize_(bufferSize),
        bufferCount_(bufferCount),
        // Every byte is put in before it is written out: no need to clear them.
        memory_(std::make_unique_for_overwrite<char[]>(bufferSize * bufferCount)),
        chunksIn_(bufferCount, 0),
        // A buffer holds at most two chunks: the bytes taken before a
        // failure and those taken when it is tried again.
        chunks_(2 * bufferCount + 1),
        iovecs_(chunks_.size()) {}

  bool openRing() noexcept { return ring_.open(); }

  ~AsyncFileWriter() override {
    if (!inFlight_) return;
    try {
      if (stopRequested()) cancelWrite();
      while (inFlight_) waitForCompletion();
    } catch (const std::exception&) {
      // The write under way could not be waited for: the kernel may still
      // read its buffers, which must therefore outlive the writer. The
      // process is ending (its stop deadline has passed).
      static_cast<void>(memory_.release());
    }
  }

  std::span<char> buffer() noexcept override {
    return {memory_.get() + current_ * bufferSize_, bufferSize_};
  }

  void write(std::size_t& begin, std::size_t end) override {
    takeCompletions();
    throwOrRetryFailure();
    if (begin < end) {
      push({buffer().data() + begin, end - begin, current_});
      begin = end;
    }
    if (!inFlight_) submitQueued();
  }

  void nextBuffer(std::size_t from, std::size_t carry) override {
    throwOrRetryFailure();
    const char* source = buffer().data() + from;
    if (chunksIn_[current_] == 0) {
      // Nothing of this buffer is on its way: it can be filled again.
      if (carry != 0) std::memmove(buffer().data(), source, carry);
      return;
    }
    const std::size_t next = freeBuffer();
    // The bytes past `from` were never taken, so no write reads them.
    if (carry != 0) std::memcpy(memory_.get() + next * bufferSize_, source, carry);
    current_ = next;
  }

  void finish() override {
    takeCompletions();
    throwOrRetryFailure();
    if (!inFlight_) submitQueued();
    while (queued_ != 0) {
      // Bytes queued and no failure: a write is under way.
      assert(inFlight_);
      waitForCompletion();
      throwOrRetryFailure();
    }
  }

 private:
  struct Chunk {
    char* data;
    std::size_t length;
    std::size_t buffer;
  };

  void push(Chunk chunk) {
    assert(queued_ < chunks_.size());
    chunks_[(head_ + queued_) % chunks_.size()] = chunk;
    ++queued_;
    ++chunksIn_[chunk.buffer];
  }

  // A buffer no chunk is in, waiting for the write under way until there is
  // one.
  std::size_t freeBuffer() {
    for (;;) {
      for (std::size_t i = 1; i < bufferCount_; ++i) {
        const std::size_t candidate = (current_ + i) % bufferCount_;
        if (chunksIn_[candidate] == 0) return candidate;
      }
      if (!inFlight_) submitQueued();
      waitForCompletion();
      throwOrRetryFailure();
    }
  }

  // One write for every chunk queued, at the end of what the file holds.
  void submitQueued() {
    if (queued_ == 0 || failure_ != 0) return;
    const std::size_t count = std::min<std::size_t>(queued_, IOV_MAX);
    for (std::size_t i = 0; i < count; ++i) {
      const Chunk& chunk = chunks_[(head_ + i) % chunks_.size()];
      iovecs_[i] = {chunk.data, chunk.length};
    }
    io_uring_sqe* sqe = ::io_uring_get_sqe(ring_.get());
    assert(sqe != nullptr);
    ::io_uring_prep_writev(sqe, fd_, iovecs_.data(), static_cast<unsigned>(count),
                           static_cast<std::uint64_t>(fileOffset_));
    // Always on a worker: a write completed inline, while the caller
    // converts, is exactly what this writer is for not to do; and a worker
    // takes a file's writes in order.
    ::io_uring_sqe_set_flags(sqe, IOSQE_ASYNC);
    ::io_uring_sqe_set_data64(sqe, kWriteTag);
    submit();
    inFlight_ = true;
  }

  // Asks the kernel to drop the write under way, if it has not begun; its
  // completion still comes, as a cancellation or as the write's own.
  void cancelWrite() {
    if (cancelSent_) return;
    io_uring_sqe* sqe = ::io_uring_get_sqe(ring_.get());
    if (sqe == nullptr) return;
    ::io_uring_prep_cancel64(sqe, kWriteTag, 0);
    ::io_uring_sqe_set_data64(sqe, kCancelTag);
    submit();
    cancelSent_ = true;
  }

  void submit() {
    for (;;) {
      const int submitted = ::io_uring_submit(ring_.get());
      if (submitted >= 0) return;
      if (submitted != -EINTR && submitted != -EAGAIN) {
        throwSystemError(-submitted, "io_uring_submit");
      }
    }
  }

  // Takes the completions that have come, without waiting.
  void takeCompletions() {
    io_uring_cqe* cqe = nullptr;
    while (::io_uring_peek_cqe(ring_.get(), &cqe) == 0) take(cqe);
  }

  // Waits for one completion. Before a stop request it waits as long as it
  // takes; after one only until the stop deadline, or for kGraceAfterStop
  // when that comes later, and then cancels the write and throws the stop's
  // failure.
  void waitForCompletion() {
    std::chrono::steady_clock::time_point giveUpAt{};
    for (;;) {
      io_uring_cqe* cqe = nullptr;
      int result = 0;
      if (!stopRequested()) {
        result = ::io_uring_wait_cqe(ring_.get(), &cqe);
      } else {
        const auto now = std::chrono::steady_clock::now();
        if (giveUpAt == std::chrono::steady_clock::time_point{}) {
          giveUpAt = std::max(stopDeadline(), now + kGraceAfterStop);
        }
        if (now >= giveUpAt) {
          cancelWrite();
          throwIfStopRequested();
        }
        const auto nanoseconds =
            std::chrono::ceil<std::chrono::nanoseconds>(giveUpAt - now).count();
        __kernel_timespec timeout{.tv_sec = nanoseconds / 1000000000,
                                  .tv_nsec = nanoseconds % 1000000000};
        result = ::io_uring_wait_cqe_timeout(ring_.get(), &cqe, &timeout);
      }
      if (result == 0) {
        take(cqe);
        return;
      }
      // Interrupted (by a stop, which the next round sees) or timed out.
      if (result != -EINTR && result != -ETIME) throwSystemError(-result, "io_uring_wait_cqe");
    }
  }

  void take(io_uring_cqe* cqe) {
    const std::uint64_t tag = ::io_uring_cqe_get_data64(cqe);
    const int result = cqe->res;
    ::io_uring_cqe_seen(ring_.get(), cqe);
    if (tag == kWriteTag) completeWrite(result);
  }

  void completeWrite(int result) {
    inFlight_ = false;
    cancelSent_ = false;
    if (result > 0) {
      consume(static_cast<std::size_t>(result));
      submitQueued();
    } else if (result == -EINTR || result == -EAGAIN) {
      // Nothing written, and nothing wrong: as write(2) interrupted.
      submitQueued();
    } else if (result == -ECANCELED) {
      // Only ever asked for after a stop, whose failure is thrown instead.
      failure_ = EINTR;
    } else {
      // A write that takes nothing without saying why is as good as failed.
      failure_ = result == 0 ? EIO : -result;
    }
  }

  // Drops the first `written` bytes of the chunks queued.
  void consume(std::size_t written) {
    fileOffset_ += static_cast<off_t>(written);
    while (written != 0) {
      assert(queued_ != 0);
      Chunk& chunk = chunks_[head_];
      if (written < chunk.length) {
        chunk.data += written;
        chunk.length -= written;
        return;
      }
      written -= chunk.length;
      --chunksIn_[chunk.buffer];
      head_ = (head_ + 1) % chunks_.size();
      --queued_;
    }
  }

  // A failure is thrown once by the call that sees it; after that, each
  // call first tries the unwritten bytes again, as each later write(2) of
  // them would, and throws if that fails too.
  void throwOrRetryFailure() {
    if (failure_ == 0) return;
    if (!failureThrown_) {
      failureThrown_ = true;
      throwSystemError(failure_, "write");
    }
    failure_ = 0;
    submitQueued();
    while (inFlight_ && failure_ == 0) waitForCompletion();
    if (failure_ != 0) throwSystemError(failure_, "write");
    failureThrown_ = false;
  }

  int fd_;
  off_t fileOffset_;  // where the first byte queued goes
  std::size_t bufferSize_;
  std::size_t bufferCount_;
  std::unique_ptr<char[]> memory_;
  std::size_t current_ = 0;            // the buffer being filled
  std::vector<std::size_t> chunksIn_;  // chunks queued, by buffer
  // Taken but not yet written, in file order: a ring from head_.
  std::vector<Chunk> chunks_;
  std::size_t head_ = 0;
  std::size_t queued_ = 0;
  // The write under way covers the first chunks queued.
  std::vector<iovec> iovecs_;
  bool inFlight_ = false;
  bool cancelSent_ = false;
  int failure_ = 0;  // errno of a failed write, while its bytes wait
  bool failureThrown_ = false;
  // Last: destroyed first, after the destructor's wait.
  Ring ring_;
};

}  // namespace

std::unique_ptr<OutputWriter> openAsyncFileWriter(int fd, std::size_t bufferSize,
                                                  std::size_t bufferCount) {
  if (refusedForTesting.load(std::memory_order_relaxed)) return nullptr;
  assert(bufferCount >= 2);
  const off_t offset = ::lseek(fd, 0, SEEK_CUR);
  if (offset < 0) return nullptr;
  auto writer = std::make_unique<AsyncFileWriter>(fd, offset, bufferSize, bufferCount);
  if (!writer->openRing()) return nullptr;
  return writer;
}

void refuseAsyncFileWritersForTesting(bool refuse) noexcept {
  refusedForTesting.store(refuse, std::memory_order_relaxed);
}

}  // namespace vorlant
