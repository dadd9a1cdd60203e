#include "tests/run_program/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utmp.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <system_error>

#include "system/file_descriptor.h"
#include "system/system_error.h"
#include "tests/run_program/refuse_io_uring.h"
#include "tests/support/ignore_sigpipe.h"

extern char** environ;

namespace vorlant::testing {

bool ioUringRefusedForAllTests() { return std::getenv("VORLANT_TEST_REFUSE_IO_URING") != nullptr; }

namespace {

using Clock = std::chrono::steady_clock;

// argv or envp for execve: the strings stay owned here, the pointer array
// ends in nullptr. Built before fork, because the child may only make
// async-signal-safe calls.
class CStringArray {
 public:
  explicit CStringArray(std::vector<std::string> strings) : strings_(std::move(strings)) {
    for (std::string& s : strings_) pointers_.push_back(s.data());
    pointers_.push_back(nullptr);
  }
  char** get() noexcept { return pointers_.data(); }

 private:
  std::vector<std::string> strings_;
  std::vector<char*> pointers_;
};

CStringArray argumentsOf(const Command& command) {
  std::vector<std::string> strings{command.program};
  strings.insert(strings.end(), command.arguments.begin(), command.arguments.end());
  return CStringArray(std::move(strings));
}

CStringArray environmentOf(const Command& command) {
  auto replacedOrRemoved = [&command](std::string_view entry) {
    const std::string_view name = entry.substr(0, entry.find('='));
    for (const auto& [added, value] : command.addEnvironment) {
      if (added == name) return true;
    }
    return std::find(command.removeEnvironment.begin(), command.removeEnvironment.end(), name) !=
           command.removeEnvironment.end();
  };
  std::vector<std::string> strings;
  for (char** entry = environ; *entry != nullptr; ++entry) {
    if (!replacedOrRemoved(*entry)) strings.emplace_back(*entry);
  }
  for (const auto& [name, value] : command.addEnvironment) {
    strings.push_back(std::string(name).append("=").append(value));
  }
  return CStringArray(std::move(strings));
}

struct Pipe {
  FileDescriptor readEnd;
  FileDescriptor writeEnd;
};

// Both ends close on exec, so only what the child moves onto 0-2 survives.
Pipe makePipe() {
  int fds[2];
  if (::pipe2(fds, O_CLOEXEC) != 0) throwSystemError("pipe2");
  return {FileDescriptor(fds[0]), FileDescriptor(fds[1])};
}

void setNonBlocking(int fd) {
  const int flags = ::fcntl(fd, F_GETFL);
  if (flags == -1 || ::fcntl(fd, F_SETFL, flags | O_NONBLOCK) == -1) throwSystemError("fcntl");
}

// ---- In the child, between fork and exec: async-signal-safe calls only. ----

// The program starts with the signal state of a fresh login, whatever the
// test process has set up.
void resetSignalsInChild() {
  for (int signal : {SIGPIPE, SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGXFSZ, SIGCHLD}) {
    ::signal(signal, SIG_DFL);
  }
  sigset_t none;
  ::sigemptyset(&none);
  ::sigprocmask(SIG_SETMASK, &none, nullptr);
}

[[noreturn]] void failInChild(int errorPipe) {
  const int error = errno;
  [[maybe_unused]] const ssize_t ignored = ::write(errorPipe, &error, sizeof error);
  ::_exit(127);
}

// Puts `fd` on `target`, or leaves `target` closed when `fd` is -1.
void placeInChild(int fd, int target, int errorPipe) {
  if (fd == -1) {
    ::close(target);
  } else if (::dup2(fd, target) == -1) {
    failInChild(errorPipe);
  }
}

[[noreturn]] void execInChild(const Command& command, CStringArray& argv, CStringArray& envp,
                              int errorPipe) {
  if (!command.workingDirectory.empty() && ::chdir(command.workingDirectory.c_str()) != 0) {
    failInChild(errorPipe);
  }
  if (command.fileSizeLimit) {
    const rlimit limit{*command.fileSizeLimit, *command.fileSizeLimit};
    if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) failInChild(errorPipe);
  }
  if (command.addressSpaceLimit) {
    const rlimit limit{*command.addressSpaceLimit, *command.addressSpaceLimit};
    if (::setrlimit(RLIMIT_AS, &limit) != 0) failInChild(errorPipe);
  }
  if (command.pendingSignalLimit) {
    const rlimit limit{*command.pendingSignalLimit, *command.pendingSignalLimit};
    if (::setrlimit(RLIMIT_SIGPENDING, &limit) != 0) failInChild(errorPipe);
  }
  sigset_t blocked;
  ::sigemptyset(&blocked);
  for (const int signal : command.blockedSignals) ::sigaddset(&blocked, signal);
  ::sigprocmask(SIG_BLOCK, &blocked, nullptr);
  if (command.refuseIoUring && !refuseIoUring()) {
    errno = ENOTSUP;
    failInChild(errorPipe);
  }
  ::execve(command.program.c_str(), argv.get(), envp.get());
  failInChild(errorPipe);
}

// ---- In the parent. ----

// Waits for the child's exec: the error pipe closes on a successful exec and
// carries errno when it failed.
void awaitExec(FileDescriptor errorPipe, pid_t pid, const Command& command) {
  int error = 0;
  ssize_t got;
  do {
    got = ::read(errorPipe.get(), &error, sizeof error);
  } while (got == -1 && errno == EINTR);
  if (got == sizeof error) {
    ::waitpid(pid, nullptr, 0);
    throw std::system_error(error, std::generic_category(), "cannot start " + command.program);
  }
}

void recordWaitStatus(int status, RunResult& result) {
  if (WIFEXITED(status)) result.exitStatus = WEXITSTATUS(status);
  if (WIFSIGNALED(status)) result.terminatingSignal = WTERMSIG(status);
}

// Reads what `fd` has now into `into`, at most `limit` bytes in total;
// false at the end of the data.
bool readInto(int fd, std::string& into, std::size_t limit = std::string::npos) {
  char buffer[65536];
  for (;;) {
    const std::size_t room = std::min(sizeof buffer, limit - into.size());
    if (room == 0) return false;
    const ssize_t got = ::read(fd, buffer, room);
    if (got > 0) {
      into.append(buffer, static_cast<std::size_t>(got));
      continue;
    }
    if (got == -1 && errno == EINTR) continue;
    if (got == -1 && errno == EAGAIN) return true;
    return false;  // end of data, or EIO from a terminal nobody holds
  }
}

int millisecondsUntil(Clock::time_point deadline) {
  const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
  return static_cast<int>(std::max<std::chrono::milliseconds::rep>(left.count(), 0));
}

// Feeds the program's input and drains its output until both output pipes
// end, killing the program at the deadline.
class ChildPipes {
 public:
  ChildPipes(FileDescriptor input, std::string inputBytes, FileDescriptor output,
             std::size_t outputLimit, FileDescriptor errors)
      : input_(std::move(input)),
        inputBytes_(std::move(inputBytes)),
        output_(std::move(output)),
        outputLimit_(outputLimit),
        errors_(std::move(errors)) {
    for (const FileDescriptor* fd : {&input_, &output_, &errors_}) {
      if (fd->isOpen()) setNonBlocking(fd->get());
    }
    if (input_.isOpen() && inputBytes_.empty()) input_ = FileDescriptor();
    if (output_.isOpen() && outputLimit_ == 0) output_ = FileDescriptor();
  }

  void pump(pid_t pid, Clock::time_point deadline, std::optional<int> signalWhenWriteBlocks,
            RunResult& result) {
    while (output_.isOpen() || errors_.isOpen()) {
      if (signalWhenWriteBlocks && isBlockedInWrite(pid)) {
        ::kill(pid, *signalWhenWriteBlocks);
        signalWhenWriteBlocks.reset();
      }
      pollfd fds[3];
      nfds_t count = 0;
      for (const FileDescriptor* fd : {&output_, &errors_}) {
        if (fd->isOpen()) fds[count++] = {fd->get(), POLLIN, 0};
      }
      if (input_.isOpen()) fds[count++] = {input_.get(), POLLOUT, 0};
      int wait = result.timedOut ? -1 : millisecondsUntil(deadline);
      // Looks at the program again soon while a signal waits to be sent.
      if (signalWhenWriteBlocks) wait = std::min(wait, 1);
      const int ready = ::poll(fds, count, wait);
      if (ready == -1 && errno != EINTR) throwSystemError("poll");
      if (ready == 0 && Clock::now() >= deadline && !result.timedOut) {
        ::kill(pid, SIGKILL);
        result.timedOut = true;
        continue;
      }
      if (output_.isOpen() && !readInto(output_.get(), result.output, outputLimit_)) {
        output_ = FileDescriptor();
      }
      if (errors_.isOpen() && !readInto(errors_.get(), result.errorOutput))
        errors_ = FileDescriptor();
      if (input_.isOpen()) writeInput();
    }
  }

 private:
  void writeInput() {
    const ssize_t wrote = ::write(input_.get(), inputBytes_.data() + inputWritten_,
                                  inputBytes_.size() - inputWritten_);
    if (wrote > 0) inputWritten_ += static_cast<std::size_t>(wrote);
    const bool gone = wrote == -1 && errno != EAGAIN && errno != EINTR;
    if (gone || inputWritten_ == inputBytes_.size()) input_ = FileDescriptor();
  }

  FileDescriptor input_;
  std::string inputBytes_;
  std::size_t inputWritten_ = 0;
  FileDescriptor output_;
  std::size_t outputLimit_;
  FileDescriptor errors_;
};

int waitForChild(pid_t pid, Clock::time_point deadline, RunResult& result) {
  for (;;) {
    int status = 0;
    rusage usage{};
    const pid_t done = ::wait4(pid, &status, result.timedOut ? 0 : WNOHANG, &usage);
    if (done == pid) {
      result.maxResidentKilobytes = usage.ru_maxrss;
      return status;
    }
    if (done == -1 && errno != EINTR) throwSystemError("waitpid");
    if (!result.timedOut && Clock::now() >= deadline) {
      ::kill(pid, SIGKILL);
      result.timedOut = true;
    }
    if (!result.timedOut) ::usleep(1000);
  }
}

}  // namespace

StandardInput StandardInput::bytes(std::string bytes) { return {Kind::kBytes, std::move(bytes)}; }
StandardInput StandardInput::devNull() { return {Kind::kDevNull, {}}; }
StandardInput StandardInput::closed() { return {Kind::kClosed, {}}; }

StandardOutput StandardOutput::capture() { return {Kind::kCapture, std::string::npos, {}}; }
StandardOutput StandardOutput::closed() { return {Kind::kClosed, 0, {}}; }
StandardOutput StandardOutput::pipeClosedAfter(std::size_t bytes) {
  return {Kind::kPipeClosedAfter, bytes, {}};
}
StandardOutput StandardOutput::file(std::string path) { return {Kind::kFile, 0, std::move(path)}; }
StandardOutput StandardOutput::pipeNeverRead() { return {Kind::kPipeNeverRead, 0, {}}; }
StandardOutput StandardOutput::captureNonBlocking() {
  return {Kind::kCaptureNonBlocking, std::string::npos, {}};
}

RunResult runProgram(const Command& command, const StandardInput& input,
                     const StandardOutput& output) {
  // The test process must survive writing to a program that has gone.
  const IgnoreSigpipe ignoreSigpipe;
  CStringArray argv = argumentsOf(command);
  CStringArray envp = environmentOf(command);

  Pipe inputPipe;
  if (input.kind() == StandardInput::Kind::kBytes) inputPipe = makePipe();
  FileDescriptor inputFile;
  if (input.kind() == StandardInput::Kind::kDevNull) {
    inputFile = FileDescriptor(::open("/dev/null", O_RDONLY | O_CLOEXEC));
    if (!inputFile.isOpen()) throwSystemError("/dev/null");
  }
  Pipe outputPipe;
  const bool outputPiped = output.kind() != StandardOutput::Kind::kClosed &&
                           output.kind() != StandardOutput::Kind::kFile;
  if (outputPiped) outputPipe = makePipe();
  // Its reading end is only held, so that writes wait rather than fail.
  FileDescriptor unreadOutput;
  if (output.kind() == StandardOutput::Kind::kPipeNeverRead) {
    unreadOutput = std::move(outputPipe.readEnd);
  }
  if (output.kind() == StandardOutput::Kind::kCaptureNonBlocking) {
    setNonBlocking(outputPipe.writeEnd.get());
  }
  // Nobody reads it, from before the program starts: its first write fails.
  if (output.kind() == StandardOutput::Kind::kPipeClosedAfter && output.byteLimit() == 0) {
    outputPipe.readEnd = FileDescriptor();
  }
  FileDescriptor outputFile;
  if (output.kind() == StandardOutput::Kind::kFile) {
    outputFile = FileDescriptor(::open(output.path().c_str(), O_WRONLY | O_CLOEXEC));
    if (!outputFile.isOpen()) throwSystemError(output.path().c_str());
  }
  Pipe errorPipe = makePipe();
  Pipe execPipe = makePipe();
  const Clock::time_point deadline = Clock::now() + command.timeout;

  const pid_t pid = ::fork();
  if (pid == -1) throwSystemError("fork");
  if (pid == 0) {
    resetSignalsInChild();
    const int execError = execPipe.writeEnd.get();
    const int stdinSource = inputPipe.readEnd.isOpen() ? inputPipe.readEnd.get() : inputFile.get();
    const int stdoutSource = outputPiped ? outputPipe.writeEnd.get() : outputFile.get();
    // Moved high first, so that no source is overwritten by an earlier move.
    const int in = stdinSource == -1 ? -1 : ::fcntl(stdinSource, F_DUPFD_CLOEXEC, 10);
    const int out = stdoutSource == -1 ? -1 : ::fcntl(stdoutSource, F_DUPFD_CLOEXEC, 10);
    const int err = ::fcntl(errorPipe.writeEnd.get(), F_DUPFD_CLOEXEC, 10);
    if (err == -1 || ::dup2(err, STDERR_FILENO) == -1) failInChild(execError);
    placeInChild(in, STDIN_FILENO, execError);
    placeInChild(out, STDOUT_FILENO, execError);
    execInChild(command, argv, envp, execError);
  }

  inputPipe.readEnd = FileDescriptor();
  outputPipe.writeEnd = FileDescriptor();
  errorPipe.writeEnd = FileDescriptor();
  execPipe.writeEnd = FileDescriptor();
  awaitExec(std::move(execPipe.readEnd), pid, command);

  RunResult result;
  ChildPipes pipes(std::move(inputPipe.writeEnd), input.data(), std::move(outputPipe.readEnd),
                   output.byteLimit(), std::move(errorPipe.readEnd));
  pipes.pump(pid, deadline, command.signalWhenWriteBlocks, result);
  recordWaitStatus(waitForChild(pid, deadline, result), result);
  return result;
}

namespace {

// "<number> 0x<fd> ": how /proc/PID/syscall begins while process PID sleeps
// in a call numbered `number` whose first argument is `fd`.
std::string callPrefix(long number, int fd) {
  std::ostringstream prefix;
  prefix << number << " 0x" << std::hex << fd << ' ';
  return prefix.str();
}

// "<number> <first argument in hex> ..." while process `pid` sleeps in a
// system call, "running" while it runs; nullopt when it is gone.
std::optional<std::string> systemCallState(pid_t pid) {
  std::ifstream syscall("/proc/" + std::to_string(pid) + "/syscall");
  if (!syscall) return std::nullopt;
  std::string state;
  std::getline(syscall, state);
  return state;
}

// Whether /proc/`pid`/syscall begins with `prefix` within `timeout`.
bool waitForCall(pid_t pid, const std::string& prefix, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  do {
    const std::optional<std::string> state = systemCallState(pid);
    if (!state) return false;  // the process is gone
    if (state->starts_with(prefix)) return true;
    ::usleep(1000);
  } while (Clock::now() < deadline);
  return false;
}

// The number the kernel shows for the call that child `pid` sleeps in with
// `fd` as its first argument; `fallback` if that cannot be seen.
long shownCallNumber(pid_t pid, int fd, long fallback) {
  std::ostringstream fdArgument;
  fdArgument << "0x" << std::hex << fd;
  const std::string path = "/proc/" + std::to_string(pid) + "/syscall";
  const Clock::time_point deadline = Clock::now() + std::chrono::seconds(20);
  do {
    std::ifstream syscall(path);
    long shown = -1;
    std::string firstArgument;
    if (syscall >> shown >> firstArgument && firstArgument == fdArgument.str()) return shown;
    ::usleep(1000);
  } while (Clock::now() < deadline);
  return fallback;
}

// The numbers the kernel shows for read(2) and write(2). They are SYS_read
// and SYS_write, except under user-mode emulation of another processor
// (qemu-user), where the kernel sees the host's calls that the emulator
// makes, as it does for the host's own programs such as /bin/sh. So each is
// read off a child of this program that sleeps in that call.
long kernelReadCallNumber() {
  static const long number = [] {
    const Pipe pipe = makePipe();
    const pid_t pid = ::fork();
    if (pid == -1) throwSystemError("fork");
    if (pid == 0) {
      char byte = 0;
      ::_exit(::read(pipe.readEnd.get(), &byte, 1) == 1 ? 0 : 1);
    }
    const long found = shownCallNumber(pid, pipe.readEnd.get(), SYS_read);
    const char byte = 0;
    if (::write(pipe.writeEnd.get(), &byte, 1) != 1) ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return found;
  }();
  return number;
}

long kernelWriteCallNumber() {
  static const long number = [] {
    const Pipe pipe = makePipe();
    setNonBlocking(pipe.writeEnd.get());
    const char filler[4096] = {};
    while (::write(pipe.writeEnd.get(), filler, sizeof filler) > 0) {
    }
    const pid_t pid = ::fork();
    if (pid == -1) throwSystemError("fork");
    if (pid == 0) {
      // The pipe is full: this write sleeps until the child is killed.
      ::fcntl(pipe.writeEnd.get(), F_SETFL, 0);
      ::_exit(::write(pipe.writeEnd.get(), filler, 1) == 1 ? 0 : 1);
    }
    const long found = shownCallNumber(pid, pipe.writeEnd.get(), SYS_write);
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
    return found;
  }();
  return number;
}

}  // namespace

bool waitUntilBlockedInRead(pid_t pid, int fd, std::chrono::milliseconds timeout) {
  return waitForCall(pid, callPrefix(kernelReadCallNumber(), fd), timeout);
}

bool waitUntilBlockedInWrite(pid_t pid, int fd, std::chrono::milliseconds timeout) {
  return waitForCall(pid, callPrefix(kernelWriteCallNumber(), fd), timeout);
}

bool isBlockedInWrite(pid_t pid) {
  const std::optional<std::string> state = systemCallState(pid);
  return state && state->starts_with(std::to_string(kernelWriteCallNumber()) + " ");
}

bool waitUntilStopped(pid_t pid, std::chrono::milliseconds timeout) {
  const Clock::time_point deadline = Clock::now() + timeout;
  do {
    std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    std::getline(stat, line);
    // "pid (name) state ...": the state follows the name's closing parenthesis.
    const std::size_t nameEnd = line.rfind(')');
    if (nameEnd != std::string::npos && line.compare(nameEnd + 1, 3, " T ") == 0) return true;
    ::usleep(1000);
  } while (Clock::now() < deadline);
  return false;
}

std::optional<pid_t> waitForChildOf(pid_t parent, const std::string& program,
                                    std::chrono::milliseconds timeout) {
  const std::string children =
      "/proc/" + std::to_string(parent) + "/task/" + std::to_string(parent) + "/children";
  std::error_code error;
  const std::filesystem::path wanted =
      program.empty() ? std::filesystem::path() : std::filesystem::canonical(program, error);
  const Clock::time_point deadline = Clock::now() + timeout;
  // A program of another processor runs inside the emulator that binfmt_misc
  // hands it to: the emulator is what the child executes, and the program is
  // the first argument the kernel gives it.
  const auto runsWanted = [&wanted](pid_t child) {
    const std::string proc = "/proc/" + std::to_string(child);
    std::error_code gone;
    if (std::filesystem::read_symlink(proc + "/exe", gone) == wanted && !gone) return true;
    std::ifstream commandLine(proc + "/cmdline");
    std::string argument;
    for (int i = 0; i < 2 && std::getline(commandLine, argument, '\0'); ++i) {
      if (std::filesystem::canonical(argument, gone) == wanted && !gone) return true;
    }
    return false;
  };
  do {
    std::ifstream list(children);
    for (pid_t child = 0; list >> child;) {
      if (program.empty() || runsWanted(child)) return child;
    }
    ::usleep(1000);
  } while (Clock::now() < deadline);
  return std::nullopt;
}

std::optional<int> descriptorFor(pid_t pid, const std::string& path) {
  std::error_code error;
  const std::filesystem::path wanted = std::filesystem::canonical(path, error);
  // A file that does not exist is open nowhere; without this check its empty
  // path would match a descriptor that closes while it is being looked at.
  if (error) return std::nullopt;
  const std::filesystem::path fds = "/proc/" + std::to_string(pid) + "/fd";
  for (const auto& entry : std::filesystem::directory_iterator(fds, error)) {
    std::error_code gone;
    const std::filesystem::path target = std::filesystem::read_symlink(entry.path(), gone);
    if (!gone && target == wanted) return std::stoi(entry.path().filename().string());
  }
  return std::nullopt;
}

PtySession::PtySession(const Command& command, TerminalSize size) : command_(command) {
  CStringArray argv = argumentsOf(command_);
  CStringArray envp = environmentOf(command_);
  winsize window{};
  window.ws_row = size.rows;
  window.ws_col = size.columns;
  if (::openpty(&master_, &slave_, nullptr, nullptr, &window) != 0) throwSystemError("openpty");
  ::fcntl(master_, F_SETFD, FD_CLOEXEC);
  ::fcntl(slave_, F_SETFD, FD_CLOEXEC);
  setNonBlocking(master_);
  Pipe execPipe = makePipe();
  deadline_ = Clock::now() + command_.timeout;

  pid_ = ::fork();
  if (pid_ == -1) throwSystemError("fork");
  if (pid_ == 0) {
    resetSignalsInChild();
    // A new session with the terminal as controlling terminal and as 0-2.
    if (::login_tty(slave_) != 0) failInChild(execPipe.writeEnd.get());
    execInChild(command_, argv, envp, execPipe.writeEnd.get());
  }
  execPipe.writeEnd = FileDescriptor();
  awaitExec(std::move(execPipe.readEnd), pid_, command_);
}

PtySession::~PtySession() {
  if (pid_ > 0 && !waitStatus_) {
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
  }
  if (master_ != -1) ::close(master_);
  if (slave_ != -1) ::close(slave_);
}

void PtySession::sendKeys(std::string_view keys) {
  while (!keys.empty()) {
    const ssize_t wrote = ::write(master_, keys.data(), keys.size());
    if (wrote > 0) {
      keys.remove_prefix(static_cast<std::size_t>(wrote));
    } else if (wrote == -1 && errno == EAGAIN) {
      // The terminal's input queue is full: let the program read some.
      readAvailable(std::chrono::milliseconds(10));
    } else if (!(wrote == -1 && errno == EINTR)) {
      throwSystemError("write to terminal");
    }
  }
}

void PtySession::sendSignal(int signal) {
  if (::kill(pid_, signal) != 0) throwSystemError("kill");
}

bool PtySession::waitForOutput(std::string_view text, std::size_t from) {
  for (;;) {
    if (output_.find(text, from) != std::string::npos) return true;
    if (reapIfEnded()) {
      readAvailable(std::chrono::milliseconds(0));
      return output_.find(text, from) != std::string::npos;
    }
    const int left = millisecondsUntil(deadline_);
    if (left == 0) return false;
    readAvailable(std::chrono::milliseconds(std::min(left, 50)));
  }
}

RunResult PtySession::waitForExit() {
  RunResult result;
  while (!reapIfEnded()) {
    if (!result.timedOut && Clock::now() >= deadline_) {
      ::kill(pid_, SIGKILL);
      result.timedOut = true;
    }
    readAvailable(std::chrono::milliseconds(10));
  }
  // The terminal keeps what the program wrote just before it ended.
  readAvailable(std::chrono::milliseconds(0));
  recordWaitStatus(*waitStatus_, result);
  result.output = output_;
  return result;
}

std::size_t PtySession::queuedInput() const {
  int bytes = 0;
  if (::ioctl(slave_, FIONREAD, &bytes) != 0) throwSystemError("FIONREAD");
  return static_cast<std::size_t>(bytes);
}

bool PtySession::waitForQueuedInput(std::size_t bytes) const {
  while (queuedInput() != bytes) {
    if (Clock::now() >= deadline_) return false;
    ::usleep(1000);
  }
  return true;
}

bool PtySession::waitUntilEchoIsOff() const {
  while ((terminalMode().c_lflag & ECHO) != 0) {
    if (Clock::now() >= deadline_) return false;
    ::usleep(1000);
  }
  return true;
}

termios PtySession::terminalMode() const {
  termios mode{};
  if (::tcgetattr(slave_, &mode) != 0) throwSystemError("tcgetattr");
  return mode;
}

void PtySession::setTerminalMode(const termios& mode) {
  if (::tcsetattr(slave_, TCSANOW, &mode) != 0) throwSystemError("tcsetattr");
}

void PtySession::readAvailable(std::chrono::milliseconds wait) {
  pollfd fd{master_, POLLIN, 0};
  const int ready = ::poll(&fd, 1, static_cast<int>(wait.count()));
  if (ready > 0) readInto(master_, output_);
}

bool PtySession::reapIfEnded() {
  if (waitStatus_) return true;
  int status = 0;
  if (::waitpid(pid_, &status, WNOHANG) == pid_) waitStatus_ = status;
  return waitStatus_.has_value();
}

}  // namespace vorlant::testing
