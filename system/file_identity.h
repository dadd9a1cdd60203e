#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <optional>

namespace vorlant {

// Which file an open descriptor refers to, however it was named.
struct FileIdentity {
  dev_t device = 0;
  ino_t inode = 0;

  static FileIdentity of(const struct stat& status) noexcept {
    return {status.st_dev, status.st_ino};
  }
  // The file open on `fd`; empty when there is none.
  static std::optional<FileIdentity> ofDescriptor(int fd) noexcept {
    struct stat status {};
    if (::fstat(fd, &status) != 0) return std::nullopt;
    return of(status);
  }
  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

}  // namespace vorlant
