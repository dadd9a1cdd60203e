// Stops the built program with a signal wherever it can wait: with its
// screen or its bulletin stuck in a reader that takes nothing, on a terminal
// paused with Ctrl-S, reading NULs that never make a line, and at random
// moments of a run on a slow listing. Every time it must end by itself,
// promptly, by the signal that stopped it. (The limit each run gets is a
// hang limit, many times what a stop takes.)

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "system/file_descriptor.h"
#include "tests/conversion_model/expected_output.h"
#include "tests/end_to_end/listing_pipe.h"
#include "tests/end_to_end/listing_samples.h"
#include "tests/run_program/run_program.h"
#include "tests/support/ignore_sigpipe.h"
#include "tests/support/temp_directory.h"

namespace vorlant::testing {
namespace {

constexpr std::chrono::milliseconds kHangLimit = std::chrono::seconds(10);

const std::string kListingName = "QUERNAL.TXT";
const std::string kBulletinName = "BULLETIN";

// Long enough that its screen output and its bulletin each fill a pipe many
// times over.
const std::string& longListing() {
  static const std::string listing = samples::head() + samples::entries(1, 8000) +
                                     samples::withClosingBlock(4).substr(samples::head().size());
  return listing;
}

// What a run over longListing() writes when nothing goes wrong: its screen
// in `output`, its bulletin in `bulletin`.
struct GoodRun {
  std::string output;
  std::string bulletin;
};

const GoodRun& goodRun() {
  static const GoodRun run = [] {
    const TempDirectory dir;
    writeFile(dir / kListingName, longListing());
    Command command{.program = VORLANT_PROGRAM, .arguments = {kListingName, kBulletinName}};
    command.workingDirectory = dir.path().string();
    const RunResult result = runProgram(command);
    EXPECT_EQ(result.exitStatus, 0) << "the good run itself failed";
    return GoodRun{result.output, readFile(dir / kBulletinName)};
  }();
  return run;
}

const std::string& goodBulletin() { return goodRun().bulletin; }

Command vorlantIn(const TempDirectory& dir, const std::string& bulletin) {
  Command command{.program = VORLANT_PROGRAM, .arguments = {kListingName, bulletin}};
  command.workingDirectory = dir.path().string();
  command.timeout = kHangLimit;
  return command;
}

// The reading end of a FIFO, held open and never read until the test asks.
class UnreadFifo {
 public:
  explicit UnreadFifo(const std::string& path) {
    if (::mkfifo(path.c_str(), 0600) != 0) throw std::system_error(errno, std::generic_category());
    reader_ = FileDescriptor(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    if (!reader_.isOpen()) throw std::system_error(errno, std::generic_category());
  }

  // What has been written to it so far.
  std::string drain() {
    std::string got;
    char buffer[65536];
    for (ssize_t n; (n = ::read(reader_.get(), buffer, sizeof buffer)) > 0;) {
      got.append(buffer, static_cast<std::size_t>(n));
    }
    return got;
  }

 private:
  FileDescriptor reader_;
};

enum class Stuck { kScreenPipe, kScreenFifo, kBulletinFifo };

struct StuckCase {
  const char* name;
  Stuck stuck;
  int signal;
};

void PrintTo(const StuckCase& c, std::ostream* out) { *out << c.name; }

class StopWithStuckOutputTest : public ::testing::TestWithParam<StuckCase> {};

// What is stuck is given up after a short while; the rest is written out.
TEST_P(StopWithStuckOutputTest, EndsByTheSignal) {
  const StuckCase& c = GetParam();
  const TempDirectory dir;
  writeFile(dir / kListingName, longListing());
  const std::string fifoPath = dir / "STUCK";
  UnreadFifo fifo(fifoPath);
  const bool bulletinStuck = c.stuck == Stuck::kBulletinFifo;
  Command command = vorlantIn(dir, bulletinStuck ? "STUCK" : kBulletinName);
  command.signalWhenWriteBlocks = c.signal;
  StandardOutput screen = StandardOutput::capture();
  if (c.stuck == Stuck::kScreenPipe) screen = StandardOutput::pipeNeverRead();
  if (c.stuck == Stuck::kScreenFifo) screen = StandardOutput::file(fifoPath);

  const RunResult result = runProgram(command, StandardInput::devNull(), screen);

  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.terminatingSignal, c.signal);
  const std::string bulletin = bulletinStuck ? fifo.drain() : readFile(dir / kBulletinName);
  EXPECT_FALSE(bulletin.empty());
  EXPECT_TRUE(goodBulletin().starts_with(bulletin)) << "not the start of the good bulletin";
  if (bulletinStuck) {
    // The screen was free: it shows the run's passes and the usage text.
    EXPECT_TRUE(result.output.starts_with(plain::banner() + plain::passes(1)));
    EXPECT_NE(result.output.find(plain::usage()), std::string::npos) << result.output;
  } else {
    // The bulletin was free: every line converted reached it whole.
    EXPECT_TRUE(bulletin.ends_with("\r\n"));
  }
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, StopWithStuckOutputTest,
    ::testing::Values(StuckCase{"ScreenPipeNobodyReads", Stuck::kScreenPipe, SIGTERM},
                      StuckCase{"ScreenFifoNobodyReads", Stuck::kScreenFifo, SIGHUP},
                      StuckCase{"BulletinFifoNobodyReads", Stuck::kBulletinFifo, SIGTERM},
                      StuckCase{"BulletinFifoNobodyReadsQuit", Stuck::kBulletinFifo, SIGQUIT}),
    [](const ::testing::TestParamInfo<StuckCase>& info) { return std::string(info.param.name); });

bool echoes(const termios& mode) { return (mode.c_lflag & ECHO) != 0; }

// A terminal paused with Ctrl-S takes no output at all: the stop puts the
// terminal's echo back at once and restarts its output, so that the usage
// text, the colour put back and the reason still arrive before the program
// ends by the signal.
TEST(StopAtAPausedTerminalTest, EndsByTheSignalWithEchoAndTheScreenBack) {
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
  const TempDirectory dir;
  ListingPipe listing(dir / kListingName);
  Command command = vorlantIn(dir, kBulletinName);
  command.addEnvironment = {{"TERM", "xterm"}};
  PtySession session(command);
  ASSERT_NO_FATAL_FAILURE(startRunWaitingForMore(session, listing, samples::head()));
  ASSERT_FALSE(echoes(session.terminalMode()));
  ASSERT_NE(session.terminalMode().c_iflag & IXON, 0u);

  session.sendKeys("\x13");
  // Past the time between two redraws, the next line is drawn at once.
  std::this_thread::sleep_for(std::chrono::milliseconds(100));
  listing.write(samples::entries(1, 10));
  ASSERT_TRUE(waitUntilBlockedInWrite(session.pid(), STDOUT_FILENO, kHangLimit));
  session.sendSignal(SIGTERM);
  // Whether the echo comes back before the program has ended cannot be told
  // from here: with the output restarted, what is left of the run takes less
  // time than a look at the terminal's mode may wait for the processor.
  const RunResult result = session.waitForExit();

  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.terminatingSignal, SIGTERM);
  EXPECT_TRUE(echoes(session.terminalMode()));
  // The run was drawing the pass of the first entry: with the screen taking
  // output again, it converts that entry before it sees the stop.
  EXPECT_EQ(readFile(dir / kBulletinName),
            samples::headBulletin() +
                "@X0FBoard number 1                    @X0BNode1@X09Dunmore Bay   @X0E14.4k  "
                "@X0D24h  @X0CFree access\r\n");
  EXPECT_NE(result.output.find("SYNTAX:"), std::string::npos) << result.output;
  EXPECT_TRUE(result.output.ends_with("\x1b[39mvorlant: stopped by SIGTERM\r\n")) << result.output;
}

// NULs never reach a line, so a listing of nothing but NULs makes one line
// that never ends: the stop is seen at the next block read.
TEST(StopInEndlessNulsTest, EndsByTheSignal) {
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
  const IgnoreSigpipe ignoreSigpipe;
  for (const bool fifo : {false, true}) {
    const TempDirectory dir;
    std::string listingName = "/dev/zero";
    std::atomic<bool> done = false;
    std::thread feeder;
    if (fifo) {
      listingName = dir / kListingName;
      ASSERT_EQ(::mkfifo(listingName.c_str(), 0600), 0);
      feeder = std::thread([&done, listingName] {
        FileDescriptor writer;
        while (!writer.isOpen() && !done) {
          writer = FileDescriptor(::open(listingName.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC));
          if (!writer.isOpen()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        ::fcntl(writer.get(), F_SETFL, 0);
        const std::string nuls(65536, '\0');
        while (writer.isOpen() && !done && ::write(writer.get(), nuls.data(), nuls.size()) > 0) {
        }
      });
    }
    Command command{.program = VORLANT_PROGRAM, .arguments = {listingName, kBulletinName}};
    command.workingDirectory = dir.path().string();
    command.timeout = kHangLimit;
    PtySession session(command);
    EXPECT_TRUE(session.waitForOutput("Converting QUERNAL.TXT to bulletin")) << listingName;
    // Well into the NULs.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    session.sendSignal(SIGTERM);
    const RunResult result = session.waitForExit();
    done = true;
    if (feeder.joinable()) feeder.join();

    EXPECT_FALSE(result.timedOut) << listingName;
    EXPECT_EQ(result.terminatingSignal, SIGTERM) << listingName;
    EXPECT_EQ(readFile(dir / kBulletinName), "") << listingName;
  }
}

// Stops sent at random moments: as a line of a slow listing arrives (the
// program checks for a stop, converts the line and goes back to waiting for
// the next), and while the program starts and opens a listing that nobody
// writes. None may be lost: each run must end by the signal. The two kinds
// take turns, two of the first to one of the second, so that a slow machine
// (an emulated one) that reaches the time budget early has tried both.
TEST(RandomStopStressTest, NoStopIsLost) {
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
  constexpr int kRuns = 300;
  constexpr std::chrono::seconds kBudget(60);
  std::mt19937 random(12345);
  const auto started = std::chrono::steady_clock::now();
  int runs = 0;
  for (int i = 0; i < kRuns; ++i) {
    if (std::chrono::steady_clock::now() - started > kBudget) break;
    const bool asALineArrives = i % 3 != 2;
    const TempDirectory dir;
    ListingPipe listing(dir / kListingName);
    PtySession session(vorlantIn(dir, kBulletinName));
    if (asALineArrives) {
      ASSERT_NO_FATAL_FAILURE(startRunWaitingForMore(session, listing, samples::head()));
      listing.write(samples::entryLine(i));
      const auto delay = std::chrono::microseconds(random() % 300);
      for (const auto sent = std::chrono::steady_clock::now();
           std::chrono::steady_clock::now() - sent < delay;) {
      }
    } else {
      std::this_thread::sleep_for(std::chrono::microseconds(random() % 5000));
    }
    session.sendSignal(SIGTERM);
    const RunResult result = session.waitForExit();
    ++runs;

    ASSERT_FALSE(result.timedOut) << "run " << i << " hung after its stop";
    ASSERT_EQ(result.terminatingSignal, SIGTERM) << "run " << i;
  }
  RecordProperty("runs", runs);
}

// A caller that keeps a stop signal from its job keeps its word: nohup's
// hang-up, a parent's ignored SIGTERM. The run goes on through the signal
// and finishes its bulletin.
TEST(CallersWordTest, StopSignalIgnoredAtStartStaysIgnored) {
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
  struct Case {
    const char* name;
    std::string program;
    std::vector<std::string> arguments;
    int signal;
  };
  const Case cases[] = {
      {"nohup", "/usr/bin/nohup", {VORLANT_PROGRAM, kListingName, kBulletinName}, SIGHUP},
      {"trap '' TERM",
       "/bin/sh",
       {"-c", "trap '' TERM; exec '" VORLANT_PROGRAM "' " + kListingName + " " + kBulletinName},
       SIGTERM},
  };
  for (const Case& c : cases) {
    const TempDirectory dir;
    ListingPipe listing(dir / kListingName);
    Command command{.program = c.program, .arguments = c.arguments};
    command.workingDirectory = dir.path().string();
    command.timeout = kHangLimit;
    PtySession session(command);
    ASSERT_NO_FATAL_FAILURE(startRunWaitingForMore(session, listing, samples::head()));

    session.sendSignal(c.signal);
    listing.write(samples::withClosingBlock(4).substr(samples::head().size()));
    listing.close();
    const RunResult result = session.waitForExit();

    EXPECT_EQ(result.terminatingSignal, std::nullopt) << c.name;
    EXPECT_EQ(result.exitStatus, 0) << c.name;
    EXPECT_EQ(readFile(dir / kBulletinName), samples::withClosingBlockBulletin(4)) << c.name;
  }
}

// A parent that left SIGTERM blocked does not make the run unstoppable: the
// signal the program handles is unblocked, and stops it as usual.
TEST(CallersWordTest, StopSignalBlockedAtStartStillStops) {
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
  const TempDirectory dir;
  ListingPipe listing(dir / kListingName);
  Command command = vorlantIn(dir, kBulletinName);
  command.blockedSignals = {SIGTERM, SIGHUP, SIGQUIT};
  PtySession session(command);
  ASSERT_NO_FATAL_FAILURE(startRunWaitingForMore(session, listing, samples::head()));

  session.sendSignal(SIGTERM);
  const RunResult result = session.waitForExit();

  EXPECT_FALSE(result.timedOut);
  EXPECT_EQ(result.terminatingSignal, SIGTERM);
  EXPECT_EQ(readFile(dir / kBulletinName), samples::headBulletin());
}

// The signals the program brings about itself, SIGPIPE from a closed output
// and SIGALRM from its timer, sent without a pause from the middle of a run
// to its end: none may end a run, least of all one that has finished.
TEST(SignalStormTest, TheProgramsOwnSignalsNeverEndARun) {
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
  constexpr int kRuns = 20;
  for (int run = 0; run < kRuns; ++run) {
    const TempDirectory dir;
    ListingPipe listing(dir / kListingName);
    PtySession session(vorlantIn(dir, kBulletinName));
    ASSERT_NO_FATAL_FAILURE(startRunWaitingForMore(session, listing, samples::head()));
    // A descriptor of the process, which never names another one once it is
    // gone, however late the last signal is sent.
    const FileDescriptor process(static_cast<int>(::syscall(SYS_pidfd_open, session.pid(), 0)));
    if (!process.isOpen()) GTEST_SKIP() << "no pidfd_open here: " << std::strerror(errno);
    std::atomic<bool> ended = false;
    std::thread storm([&process, &ended] {
      for (int sent = 0; !ended; ++sent) {
        ::syscall(SYS_pidfd_send_signal, process.get(), sent % 2 == 0 ? SIGPIPE : SIGALRM, nullptr,
                  0);
      }
    });

    listing.write(samples::withClosingBlock(4).substr(samples::head().size()));
    listing.close();
    const RunResult result = session.waitForExit();
    ended = true;
    storm.join();

    ASSERT_FALSE(result.timedOut) << "run " << run;
    ASSERT_EQ(result.terminatingSignal, std::nullopt) << "run " << run;
    ASSERT_EQ(result.exitStatus, 0) << "run " << run;
    EXPECT_EQ(readFile(dir / kBulletinName), samples::withClosingBlockBulletin(4));
  }
}

// A parent may leave standard output non-blocking: a full pipe then answers
// EAGAIN, and the program waits for room as it would on a blocking one.
TEST(NonBlockingScreenTest, WaitsForRoomInsteadOfFailing) {
  const TempDirectory dir;
  writeFile(dir / kListingName, longListing());

  const RunResult result = runProgram(vorlantIn(dir, kBulletinName), StandardInput::devNull(),
                                      StandardOutput::captureNonBlocking());

  EXPECT_EQ(result.exitStatus, 0);
  EXPECT_EQ(result.output, goodRun().output);
  EXPECT_TRUE(result.output.ends_with(plain::completion()));
  EXPECT_EQ(readFile(dir / kBulletinName), goodBulletin());
}

}  // namespace
}  // namespace vorlant::testing
