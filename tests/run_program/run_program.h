#pragma once

#include <sys/resource.h>
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/pseudo_terminal.h"

// Runs a built program as a user or a script would, for end-to-end tests.
//
// The path of the built `vorlant` reaches every target that links
// vorlant_test_support as the string macro VORLANT_PROGRAM.

namespace vorlant::testing {

// Whether VORLANT_TEST_REFUSE_IO_URING is set.
bool ioUringRefusedForAllTests();

// What to start and in which surroundings.
struct Command {
  std::string program{};
  std::vector<std::string> arguments{};
  // Empty: the caller's working directory.
  std::string workingDirectory{};
  // Added to (or replacing in) the caller's environment.
  std::vector<std::pair<std::string, std::string>> addEnvironment{};
  // Removed from the caller's environment.
  std::vector<std::string> removeEnvironment{};
  // RLIMIT_FSIZE for the program, in bytes, when set.
  std::optional<rlim_t> fileSizeLimit{};
  // RLIMIT_AS for the program, in bytes, when set.
  std::optional<rlim_t> addressSpaceLimit{};
  // RLIMIT_SIGPENDING for the program when set: with 0, the system refuses
  // it a timer of its own (timer_create fails with EAGAIN).
  std::optional<rlim_t> pendingSignalLimit{};
  // Blocked when the program starts, as a parent may leave them.
  std::vector<int> blockedSignals{};
  // The program is killed with SIGKILL when it runs longer than this.
  std::chrono::milliseconds timeout{20000};
  // Sent to the program (by runProgram) once it sleeps in write(2): how a
  // test catches it with its output stuck.
  std::optional<int> signalWhenWriteBlocks{};
  // The program runs where io_uring is refused (tests/run_program/
  // refuse_io_uring.h). Set for every command when the tests run with
  // VORLANT_TEST_REFUSE_IO_URING in their environment, as ctest runs the
  // end-to-end tables a second time.
  bool refuseIoUring = ioUringRefusedForAllTests();
};

// The program's standard input.
class StandardInput {
 public:
  static StandardInput bytes(std::string bytes);
  static StandardInput devNull();
  // Descriptor 0 is closed when the program starts.
  static StandardInput closed();

  enum class Kind { kBytes, kDevNull, kClosed };
  Kind kind() const noexcept { return kind_; }
  const std::string& data() const noexcept { return data_; }

 private:
  StandardInput(Kind kind, std::string data) : kind_(kind), data_(std::move(data)) {}
  Kind kind_;
  std::string data_;
};

// The program's standard output.
class StandardOutput {
 public:
  // Everything is captured into RunResult::output.
  static StandardOutput capture();
  // Descriptor 1 is closed when the program starts.
  static StandardOutput closed();
  // A pipe whose reading end is closed once `bytes` bytes have been read,
  // so that later writes fail with EPIPE (or raise SIGPIPE); with 0, it is
  // closed before the program starts. The bytes read are in
  // RunResult::output. (Bytes already in the pipe when it closes were
  // delivered as far as the writer can tell.)
  static StandardOutput pipeClosedAfter(std::size_t bytes);
  // Opened for writing, e.g. "/dev/full".
  static StandardOutput file(std::string path);
  // A pipe that nobody reads, held open until the program ends: once it is
  // full, writes to it wait.
  static StandardOutput pipeNeverRead();
  // Captured like capture(), through a pipe its parent made non-blocking, so
  // that a write to it fails with EAGAIN whenever the pipe is full.
  static StandardOutput captureNonBlocking();

  enum class Kind {
    kCapture,
    kClosed,
    kPipeClosedAfter,
    kFile,
    kPipeNeverRead,
    kCaptureNonBlocking
  };
  Kind kind() const noexcept { return kind_; }
  std::size_t byteLimit() const noexcept { return byteLimit_; }
  const std::string& path() const noexcept { return path_; }

 private:
  StandardOutput(Kind kind, std::size_t byteLimit, std::string path)
      : kind_(kind), byteLimit_(byteLimit), path_(std::move(path)) {}
  Kind kind_;
  std::size_t byteLimit_;
  std::string path_;
};

// How a program ended and what it wrote.
struct RunResult {
  std::string output;
  std::string errorOutput;
  // Set when the program exited.
  std::optional<int> exitStatus;
  // Set when the program was ended by a signal.
  std::optional<int> terminatingSignal;
  // The program outlived Command::timeout and was killed.
  bool timedOut = false;
  // The program's peak resident memory in KiB (runProgram only).
  long maxResidentKilobytes = 0;
};

// Starts `command` with the given standard input and output (standard error
// is captured into RunResult::errorOutput) and waits for it to end. Throws
// std::system_error when the program cannot be started.
RunResult runProgram(const Command& command, const StandardInput& input = StandardInput::devNull(),
                     const StandardOutput& output = StandardOutput::capture());

// Waits until process `pid` sleeps in read(2) on its descriptor `fd`: the
// point where a key or a signal is sure to find it waiting. False when it
// has not got there within `timeout`.
bool waitUntilBlockedInRead(pid_t pid, int fd,
                            std::chrono::milliseconds timeout = std::chrono::seconds(20));
// The same for write(2) on descriptor `fd`.
bool waitUntilBlockedInWrite(pid_t pid, int fd,
                             std::chrono::milliseconds timeout = std::chrono::seconds(20));

// True while process `pid` sleeps in write(2), to any descriptor.
bool isBlockedInWrite(pid_t pid);

// True once process `pid` is stopped (by SIGSTOP, SIGTSTP and the like),
// within `timeout`.
bool waitUntilStopped(pid_t pid, std::chrono::milliseconds timeout = std::chrono::seconds(20));

// The first child of process `parent` (a shell's job) that runs `program`
// (any child, when it is empty), once it has one; nullopt when none comes
// within `timeout`.
std::optional<pid_t> waitForChildOf(pid_t parent, const std::string& program = {},
                                    std::chrono::milliseconds timeout = std::chrono::seconds(20));

// The descriptor on which process `pid` has `path` open, if it has.
std::optional<int> descriptorFor(pid_t pid, const std::string& path);

// The size of a pseudo-terminal's screen.
struct TerminalSize {
  unsigned short rows = 25;
  unsigned short columns = 80;
};

// A program running with a pseudo-terminal as its controlling terminal and
// as standard input, output and error. The test plays the user: it sends
// keys, reads what the program draws, and can look at the terminal's mode.
// The destructor kills a program still running.
class PtySession {
 public:
  // Throws std::system_error when the terminal or the program cannot be set up.
  explicit PtySession(const Command& command, TerminalSize size = {});
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;
  ~PtySession();

  // Types `keys` into the terminal.
  void sendKeys(std::string_view keys);
  void sendSignal(int signal);

  // Reads until `text` has appeared in the output from byte `from` on (since
  // the start, by default), the program has ended, or Command::timeout has
  // passed; true when it appeared.
  bool waitForOutput(std::string_view text, std::size_t from = 0);

  // Reads everything the program writes until it ends (or is killed after
  // Command::timeout) and returns all its output since the start.
  RunResult waitForExit();

  // All output read so far.
  const std::string& output() const noexcept { return output_; }

  // The terminal's current mode, as the program left or set it.
  termios terminalMode() const;
  // Sets the terminal's mode, as a shell does while the program is stopped.
  void setTerminalMode(const termios& mode);

  // Bytes typed but not yet read by anyone; in line mode only whole lines
  // count.
  std::size_t queuedInput() const;
  // Typed keys reach the terminal's queue a moment after sendKeys(): waits
  // until queuedInput() is `bytes`, or Command::timeout has passed.
  bool waitForQueuedInput(std::size_t bytes) const;

  pid_t pid() const noexcept { return pid_; }

  // True once the terminal's echo is off (the program has turned it off),
  // within Command::timeout.
  bool waitUntilEchoIsOff() const;

 private:
  // Reads what is available; waits at most `wait` for something to arrive.
  void readAvailable(std::chrono::milliseconds wait);
  bool reapIfEnded();

  Command command_;
  int master_ = -1;
  int slave_ = -1;
  pid_t pid_ = -1;
  std::string output_;
  std::optional<int> waitStatus_;
  std::chrono::steady_clock::time_point deadline_;
};

}  // namespace vorlant::testing
