/*
 * Runs small /bin/sh scripts through runProgram() and PtySession and checks what comes back:
 * output, error output, exit status, terminating signal and timeout flag. The runProgram() tests
 * hand over a Command and its input, then look at one RunResult. The PtySession tests talk to a
 * program that is still running, so they first wait for a word it prints, and only then send keys
 * or signals or inspect it. Those tests are skipped where no pseudo-terminal can be had.
 */
#include "tests/run_program/run_program.h"

#include <gtest/gtest.h>
#include <signal.h>

#include <string>
#include <system_error>

#include "tests/support/temp_directory.h"

namespace vorlant::testing {
namespace {

Command shell(std::string script) { return {.program = "/bin/sh", .arguments = {"-c", script}}; }

TEST(RunProgramTest, CapturesOutputAndExitStatus) {
  struct Case {
    std::string script;
    StandardInput input;
    std::string output;
    std::string errorOutput;
    int status;
  };
  // The explicit length of 3 keeps the NUL byte inside the string, which would otherwise end at
  // "x". An input of /dev/null gives cat an immediate end of file and status 0, while a closed
  // input makes its read fail, so the echo after || runs.
  const Case cases[] = {
      {"printf 'a\\r\\nb'", StandardInput::devNull(), "a\r\nb", "", 0},
      {"cat; exit 3", StandardInput::bytes(std::string("x\0y", 3)), std::string("x\0y", 3), "", 3},
      {"cat", StandardInput::devNull(), "", "", 0},
      {"cat 2>/dev/null || echo closed", StandardInput::closed(), "closed\n", "", 0},
      {"echo oops >&2", StandardInput::devNull(), "", "oops\n", 0},
  };
  for (const Case& c : cases) {
    const RunResult result = runProgram(shell(c.script), c.input);
    EXPECT_EQ(result.output, c.output) << c.script;
    EXPECT_EQ(result.errorOutput, c.errorOutput) << c.script;
    EXPECT_EQ(result.exitStatus, c.status) << c.script;
    EXPECT_EQ(result.terminatingSignal, std::nullopt) << c.script;
    EXPECT_FALSE(result.timedOut) << c.script;
  }
}

TEST(RunProgramTest, FeedsInputLargerThanAPipeWhileReadingOutput) {
  // At 1 MiB this is more than a default Linux pipe holds. cat writes while it reads, so a runner
  // that fed all the input before reading any output would block, with cat blocked as well.
  const std::string big(1 << 20, 'q');
  const RunResult result = runProgram(shell("cat"), StandardInput::bytes(big));
  EXPECT_EQ(result.output, big);
  EXPECT_EQ(result.exitStatus, 0);
}

TEST(RunProgramTest, SetsDirectoryEnvironmentAndFileSizeLimit) {
  const TempDirectory dir;
  ::setenv("VORLANT_RUNNER_GONE", "still here", 1);
  // ${NAME-unset} gives "unset" only for a variable that does not exist; an empty one would print
  // nothing. With XFSZ ignored, which head inherits, a write past the limit fails instead of
  // killing the writer, so 1024 of the 3000 bytes remain for wc to count.
  Command command = shell(
      "pwd; echo \"$VORLANT_RUNNER_ADDED|${VORLANT_RUNNER_GONE-unset}\"; "
      "trap '' XFSZ; head -c 3000 /dev/zero > big 2>/dev/null; wc -c < big");
  command.workingDirectory = dir.path().string();
  command.addEnvironment = {{"VORLANT_RUNNER_ADDED", "added"}};
  command.removeEnvironment = {"VORLANT_RUNNER_GONE"};
  command.fileSizeLimit = 1024;
  const RunResult result = runProgram(command);
  ::unsetenv("VORLANT_RUNNER_GONE");
  EXPECT_EQ(result.output, dir.path().string() + "\nadded|unset\n1024\n");
}

TEST(RunProgramTest, OutputClosedOrCutShort) {
  // About 190 KB, more than a pipe holds: the writer cannot be done before
  // the reader closes its end, however slow the reader is.
  const std::string writeMany =
      "trap '' PIPE; i=0; while [ $i -lt 20000 ]; do echo line$i || exit 7; "
      "i=$((i+1)); done";
  // The script reaches exit 7 only because it ignores PIPE: echo then reports the failed write,
  // where the signal would have ended the shell without an exit status.
  const RunResult closed =
      runProgram(shell(writeMany), StandardInput::devNull(), StandardOutput::closed());
  EXPECT_EQ(closed.output, "");
  EXPECT_EQ(closed.exitStatus, 7);

  const RunResult cut =
      runProgram(shell(writeMany), StandardInput::devNull(), StandardOutput::pipeClosedAfter(12));
  // "line0" and "line1" with their newlines are 6 bytes each, which makes exactly the 12 asked
  // for.
  EXPECT_EQ(cut.output, "line0\nline1\n");
  EXPECT_EQ(cut.exitStatus, 7);

  // Every write to /dev/full fails for lack of space, so echo fails and the shell exits with 5.
  const RunResult full = runProgram(shell("echo x || exit 5"), StandardInput::devNull(),
                                    StandardOutput::file("/dev/full"));
  EXPECT_EQ(full.exitStatus, 5);
}

TEST(RunProgramTest, ReportsSignalsAndKillsAtTimeout) {
  // $$ is the shell's own process, so the signal ends the very program that is being waited for; a
  // signalled program has no exit status.
  const RunResult signalled = runProgram(shell("kill -TERM $$"));
  EXPECT_EQ(signalled.terminatingSignal, SIGTERM);
  EXPECT_EQ(signalled.exitStatus, std::nullopt);

  // exec puts sleep in the shell's place, so the kill hits it directly and no child stays behind
  // holding the output open. What was printed before the kill must still be returned.
  Command sleeper = shell("echo started; exec sleep 30");
  sleeper.timeout = std::chrono::milliseconds(300);
  const RunResult killed = runProgram(sleeper);
  EXPECT_TRUE(killed.timedOut);
  EXPECT_EQ(killed.terminatingSignal, SIGKILL);
  EXPECT_EQ(killed.output, "started\n");
}

TEST(RunProgramTest, ThrowsWhenTheProgramCannotStart) {
  EXPECT_THROW(runProgram({.program = "/nonexistent/program"}), std::system_error);
  // The command itself would succeed, so only the missing folder can cause the throw.
  Command elsewhere = shell("true");
  elsewhere.workingDirectory = "/nonexistent/folder";
  EXPECT_THROW(runProgram(elsewhere), std::system_error);
}

TEST(PtySessionTest, ProgramSeesATerminalAndReadsKeys) {
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
  // stty prints rows before columns, hence "25 80", and runs only if both descriptors 0 and 1 are
  // terminals.
  PtySession session(shell("[ -t 0 ] && [ -t 1 ] && stty size; read answer; echo got:$answer"),
                     {.rows = 25, .columns = 80});
  ASSERT_TRUE(session.waitForOutput("25 80"));
  // The keys are sent only once the shell waits in read, so they answer that prompt and not
  // something earlier.
  EXPECT_TRUE(waitUntilBlockedInRead(session.pid(), 0));
  // The terminal turns the carriage return of the Enter key into the newline that ends the line
  // for read.
  session.sendKeys("yes\r");
  const RunResult result = session.waitForExit();
  EXPECT_EQ(result.exitStatus, 0);
  // The terminal echoes the typed line, then the program answers.
  EXPECT_NE(result.output.find("yes"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("got:yes"), std::string::npos) << result.output;
}

TEST(PtySessionTest, ShowsTheModeTheProgramSetAndItsSignal) {
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
  // "ready" comes after stty has finished, so once it is seen the terminal mode can be checked
  // without a race.
  PtySession session(shell("stty -echo; echo ready; exec sleep 30"));
  ASSERT_TRUE(session.waitForOutput("ready"));
  EXPECT_EQ(session.terminalMode().c_lflag & ECHO, 0u);
  session.sendSignal(SIGTERM);
  const RunResult result = session.waitForExit();
  EXPECT_EQ(result.terminatingSignal, SIGTERM);
  EXPECT_FALSE(result.timedOut);
}

TEST(WaitUntilBlockedInReadTest, TellsWhichDescriptorIsRead) {
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
  PtySession session(shell("echo ready; exec sleep 30"));
  ASSERT_TRUE(session.waitForOutput("ready"));
  // sleep has descriptor 0 open but never reads it, so the wait has to run out and return false.
  EXPECT_FALSE(waitUntilBlockedInRead(session.pid(), 0, std::chrono::milliseconds(100)));
}

TEST(PtySessionTest, FindsOpenFilesAndQueuedKeys) {
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
  const TempDirectory dir;
  const std::string file = dir / "held";
  writeFile(file, "x");
  // The shell opens the file as descriptor 5, and the descriptor survives the exec, so sleep holds
  // it under the same process id.
  PtySession session(shell("exec 5<'" + file + "'; echo ready; exec sleep 30"));
  ASSERT_TRUE(session.waitForOutput("ready"));
  EXPECT_EQ(descriptorFor(session.pid(), file), 5);
  EXPECT_EQ(descriptorFor(session.pid(), dir / "other"), std::nullopt);
  EXPECT_EQ(session.queuedInput(), 0u);
  session.sendKeys("ab\r");
  // Two letters and the line end make 3 bytes, and they stay queued because sleep never reads
  // them.
  EXPECT_TRUE(session.waitForQueuedInput(3));
}

TEST(PtySessionTest, CtrlCReachesTheProgramAsSigint) {
  VORLANT_SKIP_WITHOUT_PSEUDO_TERMINAL();
  PtySession session(shell("echo ready; exec sleep 30"));
  ASSERT_TRUE(session.waitForOutput("ready"));
  // Byte 3 is what Ctrl-C types; the terminal turns it into SIGINT for the foreground program,
  // with no signal sent by the test.
  session.sendKeys("\x03");
  EXPECT_EQ(session.waitForExit().terminatingSignal, SIGINT);
}

}  // namespace
}  // namespace vorlant::testing
