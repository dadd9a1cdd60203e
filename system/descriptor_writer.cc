#include "system/descriptor_writer.h"

#include <cstring>

#include "system/write_some.h"

namespace vorlant {
namespace {

class DescriptorWriter final : public OutputWriter {
 public:
  DescriptorWriter(int fd, std::size_t size)
      : fd_(fd),
        size_(size),
        // Every byte is put in before it is written out: no need to clear them.
        data_(std::make_unique_for_overwrite<char[]>(size)) {}

  std::span<char> buffer() noexcept override { return {data_.get(), size_}; }

  void write(std::size_t& begin, std::size_t end) override {
    while (begin < end) begin += writeSome(fd_, {data_.get() + begin, end - begin});
  }

  void nextBuffer(std::size_t from, std::size_t carry) override {
    // Everything before `from` is written: the buffer can be filled again.
    if (carry != 0) std::memmove(data_.get(), data_.get() + from, carry);
  }

  void finish() override {}

 private:
  int fd_;
  std::size_t size_;
  std::unique_ptr<char[]> data_;
};

}  // namespace

std::unique_ptr<OutputWriter> makeDescriptorWriter(int fd, std::size_t size) {
  return std::make_unique<DescriptorWriter>(fd, size);
}

}  // namespace vorlant
