#pragma once

namespace vorlant {

// Sole owner of a POSIX file descriptor. close() reports failure by throwing;
// the destructor closes quietly, which is what runs after an exception.
class FileDescriptor {
 public:
  FileDescriptor() noexcept = default;
  explicit FileDescriptor(int fd) noexcept : fd_(fd) {}
  FileDescriptor(FileDescriptor&& other) noexcept;
  FileDescriptor& operator=(FileDescriptor&& other) noexcept;
  FileDescriptor(const FileDescriptor&) = delete;
  FileDescriptor& operator=(const FileDescriptor&) = delete;
  ~FileDescriptor();

  int get() const noexcept { return fd_; }
  bool isOpen() const noexcept { return fd_ >= 0; }

  // Releases the descriptor. Throws std::system_error when the system reports
  // a failure; the descriptor is released either way.
  void close();

 private:
  int fd_ = -1;
};

}  // namespace vorlant
