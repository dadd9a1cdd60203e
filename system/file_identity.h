#pragma once

#include <cstdint>
#include <optional>

namespace vorlant {

// Which file an open descriptor refers to, however it was named: the device
// and inode number on POSIX systems, the volume serial number and file index
// on Windows.
struct FileIdentity {
  std::uint64_t volume = 0;
  std::uint64_t file = 0;

  // The file open on `fd`; empty when there is none, or when the system
  // gives the descriptor no identity (a Windows console or device).
  static std::optional<FileIdentity> ofDescriptor(int fd) noexcept;

  friend bool operator==(const FileIdentity&, const FileIdentity&) = default;
};

}  // namespace vorlant
