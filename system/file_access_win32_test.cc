/*
 * Checks the Windows file functions against real files, directories, pipes and the null device,
 * and the mapping of Windows error codes to errno values. Tests that need files make them in a
 * temporary directory, open them by name and pass the descriptors to the functions under test. The
 * anonymous pipe tests instead wrap a raw handle in a C runtime descriptor, whose FileDescriptor
 * then owns the handle too. Failures arrive as std::system_error, so the failure cases catch it
 * and compare its code with a std::errc.
 */
#include <io.h>
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <system_error>

#include "system/file_access.h"
#include "system/system_error.h"
#include "system/windows_error.h"
#include "system/write_some.h"
#include "tests/support/temp_directory.h"

namespace vorlant {
namespace {

using testing::readFile;
using testing::TempDirectory;
using testing::writeFile;

// Loops because one write may take only part of the bytes: each round drops what writeSome()
// reports as written. A failed write leaves the loop as an exception.
void writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) bytes.remove_prefix(writeSome(fd, bytes));
}

// The failures a run can meet read as their errno counterparts do on Linux;
// a full disk, whichever way Windows tells it, is a full disk.
TEST(WindowsErrorTest, MapsToTheErrnoOfTheSameMeaning) {
  struct Row {
    unsigned long windowsError;
    std::errc expected;
    const char* message;
  };
  // Several Windows codes share one errno: a missing file and a missing directory on the way to it
  // both read as "No such file or directory".
  for (const Row& row : {
           Row{ERROR_FILE_NOT_FOUND, std::errc::no_such_file_or_directory,
               "No such file or directory"},
           Row{ERROR_PATH_NOT_FOUND, std::errc::no_such_file_or_directory,
               "No such file or directory"},
           Row{ERROR_ACCESS_DENIED, std::errc::permission_denied, "Permission denied"},
           Row{ERROR_SHARING_VIOLATION, std::errc::permission_denied, "Permission denied"},
           Row{ERROR_DISK_FULL, std::errc::no_space_on_device, "No space left on device"},
           Row{ERROR_HANDLE_DISK_FULL, std::errc::no_space_on_device, "No space left on device"},
           Row{ERROR_WRITE_PROTECT, std::errc::read_only_file_system, "Read-only file system"},
           Row{ERROR_BROKEN_PIPE, std::errc::broken_pipe, "Broken pipe"},
           Row{ERROR_NO_DATA, std::errc::broken_pipe, "Broken pipe"},
           Row{ERROR_CRC, std::errc::io_error, "Input/output error"},
           Row{ERROR_FILENAME_EXCED_RANGE, std::errc::filename_too_long, "File name too long"},
       }) {
    const std::error_code code = windowsErrorCode(row.windowsError);
    EXPECT_EQ(code, row.expected) << row.windowsError;
    // The exact text matters as well as the code: a code left in the system category could still
    // compare equal to the errc, but would carry Windows' own wording.
    EXPECT_EQ(code.message(), row.message) << row.windowsError;
  }
  EXPECT_TRUE(isDiskFull(windowsErrorCode(ERROR_DISK_FULL)));
  EXPECT_TRUE(isDiskFull(windowsErrorCode(ERROR_HANDLE_DISK_FULL)));
  EXPECT_FALSE(isDiskFull(windowsErrorCode(ERROR_ACCESS_DENIED)));
  // One with no errno counterpart keeps the system's own code.
  EXPECT_EQ(windowsErrorCode(ERROR_NOT_OWNER).category(), std::system_category());
}

// The C runtime gives every file the same identity; the volume and file
// index tell them apart, however the file is named.
TEST(FileAccessWin32Test, IdentityIsTheFileWhateverItsName) {
  // Declared before the descriptors, so it is destroyed after they have closed their files.
  const TempDirectory directory;
  writeFile(directory / "ONE.TXT", "1");
  writeFile(directory / "TWO.TXT", "2");
  const FileDescriptor one = openForReading(directory / "ONE.TXT");
  const FileDescriptor oneInSmallLetters = openForReading(directory / "one.txt");
  const FileDescriptor oneWithSlashes =
      openForReading(directory.path().generic_string() + "/./ONE.TXT");
  const FileDescriptor two = openForReading(directory / "TWO.TXT");
  const FileStatus status = statusOf(one.get());
  EXPECT_EQ(status.kind, FileKind::kRegular);
  // Must stop the test here: two empty identities compare equal, so the comparisons below would
  // pass without having compared anything.
  ASSERT_TRUE(status.identity.has_value());
  EXPECT_EQ(statusOf(oneInSmallLetters.get()).identity, status.identity);
  EXPECT_EQ(statusOf(oneWithSlashes.get()).identity, status.identity);
  EXPECT_NE(statusOf(two.get()).identity, status.identity);
  EXPECT_EQ(FileIdentity::ofDescriptor(one.get()), status.identity);
}

TEST(FileAccessWin32Test, NullDeviceIsACharacterDeviceWithoutIdentity) {
  const FileDescriptor nul = openForWriting("NUL");
  const FileStatus status = statusOf(nul.get());
  EXPECT_EQ(status.kind, FileKind::kCharacterDevice);
  EXPECT_EQ(status.identity, std::nullopt);
  writeAll(nul.get(), "taken and dropped");
}

TEST(FileAccessWin32Test, DirectoryAndMissingFileFailAsOnLinux) {
  const TempDirectory directory;
  struct Row {
    std::string path;
    bool forWriting;
    std::errc expected;
  };
  // The directory rows reach open()'s check of the attributes, without which they would read as
  // permission_denied. The last row needs a missing parent directory, because openForWriting()
  // creates a file that is merely missing.
  for (const Row& row :
       {Row{directory.path().string(), false, std::errc::is_a_directory},
        Row{directory.path().string(), true, std::errc::is_a_directory},
        Row{directory / "MISSING.TXT", false, std::errc::no_such_file_or_directory},
        Row{directory / "NO\\FILE.TXT", true, std::errc::no_such_file_or_directory}}) {
    try {
      if (row.forWriting) {
        openForWriting(row.path);
      } else {
        openForReading(row.path);
      }
      ADD_FAILURE() << row.path << " was opened";
    } catch (const std::system_error& error) {
      EXPECT_EQ(error.code(), row.expected) << row.path << ": " << error.what();
    }
  }
}

// The lock keeps a second writer out, and only a writer: Windows locks are
// mandatory, and others still read the file while it is being written.
TEST(FileAccessWin32Test, LockKeepsASecondWriterOutButLetsOthersRead) {
  const TempDirectory directory;
  const std::string path = directory / "BULLETIN";
  writeFile(path, "old");
  {
    // The scope ends both descriptors before the third is opened. Nothing calls unlockForWriting()
    // here: closing the first is what frees the lock.
    const FileDescriptor first = openForWriting(path);
    ASSERT_TRUE(lockForWriting(first.get()));
    const FileDescriptor second = openForWriting(path);
    // The lock belongs to the handle, not the process, so a second open in the same process
    // conflicts. It is refused at once instead of waiting, which would hang the test.
    EXPECT_FALSE(lockForWriting(second.get()));
    // Opening for writing keeps the old content, so it is emptied only once the lock is held.
    truncateToEmpty(first.get());
    writeAll(first.get(), "new lines");
    EXPECT_EQ(readFile(path), "new lines");
  }
  const FileDescriptor third = openForWriting(path);
  EXPECT_TRUE(lockForWriting(third.get()));
}

TEST(FileAccessWin32Test, ReadsToTheEndOfAFileAndOfAPipe) {
  const TempDirectory directory;
  writeFile(directory / "LISTING", "bytes\r\n");
  const FileDescriptor file = openForReading(directory / "LISTING");
  char buffer[64];
  // Five letters, a carriage return and a line feed make 7; a read that translated line ends would
  // give 6.
  EXPECT_EQ(readSome(file.get(), buffer), 7u);
  EXPECT_EQ(readSome(file.get(), buffer), 0u);

  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  ASSERT_TRUE(::CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  const FileDescriptor reader(::_open_osfhandle(reinterpret_cast<intptr_t>(readEnd), 0));
  FileDescriptor writer(::_open_osfhandle(reinterpret_cast<intptr_t>(writeEnd), 0));
  EXPECT_EQ(statusOf(reader.get()).kind, FileKind::kPipe);
  writeAll(writer.get(), "abc");
  // Closed before the reads: with the writing end still open, the second read would wait for more
  // data instead of reporting the end. The three bytes already written stay readable.
  writer.close();
  EXPECT_EQ(readSome(reader.get(), buffer), 3u);
  // The writer is gone: the end of the data, not a failure.
  EXPECT_EQ(readSome(reader.get(), buffer), 0u);
}

// A named pipe's server that ends the connection ends the data, as a POSIX
// pipe's writer does by closing it.
TEST(FileAccessWin32Test, NamedPipeEndsWhenItsServerDisconnects) {
  // The process id keeps test runs going on at the same time from sharing a pipe name.
  const std::string name =
      "\\\\.\\pipe\\vorlant-disconnect-" + std::to_string(::GetCurrentProcessId());
  // Outbound from the server means the client only reads, which matches the read access
  // openForReading() asks for.
  const HANDLE server = ::CreateNamedPipeA(name.c_str(), PIPE_ACCESS_OUTBOUND,
                                           PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
  ASSERT_NE(server, INVALID_HANDLE_VALUE);
  const FileDescriptor reader = openForReading(name);
  EXPECT_EQ(statusOf(reader.get()).kind, FileKind::kPipe);
  // The client's next read then fails with ERROR_PIPE_NOT_CONNECTED, which readSome() turns into
  // 0.
  ASSERT_TRUE(::DisconnectNamedPipe(server));
  char buffer[16];
  EXPECT_EQ(readSome(reader.get(), buffer), 0u);
  ::CloseHandle(server);
}

// The reading end is closed before the write, since four bytes would otherwise fit in the pipe's
// buffer and the write would succeed.
TEST(FileAccessWin32Test, WriteToAPipeNobodyReadsIsABrokenPipe) {
  HANDLE readEnd = nullptr;
  HANDLE writeEnd = nullptr;
  ASSERT_TRUE(::CreatePipe(&readEnd, &writeEnd, nullptr, 0));
  ::CloseHandle(readEnd);
  const FileDescriptor writer(::_open_osfhandle(reinterpret_cast<intptr_t>(writeEnd), 0));
  try {
    writeAll(writer.get(), "lost");
    ADD_FAILURE() << "the write went through";
  } catch (const std::system_error& error) {
    EXPECT_EQ(error.code(), std::errc::broken_pipe) << error.what();
  }
}

// Names longer than the old limit of 260 characters work where the file
// system takes them.
TEST(FileAccessWin32Test, LongPathsAreOpened) {
  const TempDirectory directory;
  std::string path = directory.path().string();
  const std::string component(60, 'D');
  while (path.size() < 300) {
    path += "\\" + component;
    ASSERT_TRUE(
        ::CreateDirectoryW((L"\\\\?\\" + std::filesystem::path(path).wstring()).c_str(), nullptr))
        << path;
  }
  path += "\\BULLETIN";
  {
    FileDescriptor file = openForWriting(path);
    writeAll(file.get(), "far down");
    // Closed explicitly because close() throws on failure, where the destructor would stay silent.
    file.close();
  }
  const FileDescriptor file = openForReading(path);
  char buffer[16];
  // The count read sets the string's length, as the buffer has no terminating null.
  EXPECT_EQ(std::string(buffer, readSome(file.get(), buffer)), "far down");
}

}  // namespace
}  // namespace vorlant
