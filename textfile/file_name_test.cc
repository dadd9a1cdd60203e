/*
 * Checks how resolveExistingName and resolveNameForCreate turn a typed name into a path, using
 * real directories on a file system that keeps list.txt and LIST.TXT apart. Most tests are tables
 * of rows fed to one or both functions, where failureOf turns an exception into an error code that
 * can be compared. The NameLookupTest fixture holds the directory that makeEntries fills and typed
 * puts in front of a row's name. The last test goes through TextLineWriter to see the resolved
 * name on disk.
 */
#include "textfile/file_name.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "tests/support/temp_directory.h"
#include "textfile/text_file_error.h"
#include "textfile/text_line_writer.h"

namespace vorlant {
namespace {

using testing::TempDirectory;
using testing::writeFile;
using namespace std::string_literals;

// Success gives the empty code, which equals none of the errors expected here, so a name that
// wrongly resolves fails the comparison. Exceptions of other types pass through and fail the test.
std::error_code failureOf(std::string (*resolve)(std::string_view), const std::string& typed) {
  try {
    resolve(typed);
  } catch (const std::system_error& error) {
    return error.code();
  }
  return {};
}

TEST(FileNameTest, RefusesInvalidNames) {
  // The s suffix on "A\0B" keeps the NUL and the B; without it the string would end at the NUL and
  // be the valid name "A". "SUB/  " is invalid because it ends in a slash once its blanks are
  // dropped.
  const std::string names[] = {
      "",     "   ",  "A\001B", "A\037", "A\177", "A\tB",          "\t",     "LIST.TXT\r",
      "A\nB", "SUB/", "SUB/  ", "/",     "A\0B"s, "/tmp/A\033[1m", " \177 ",
  };
  for (const std::string& name : names) {
    for (const auto resolve : {&resolveExistingName, &resolveNameForCreate}) {
      // PrintToString escapes control bytes, so a failing row does not send its ESC sequence to
      // the terminal.
      EXPECT_EQ(failureOf(resolve, name), TextFileError::kInvalidName)
          << ::testing::PrintToString(name);
    }
  }
}

// A directory holding the entries of a row, for names typed relative to it.
class NameLookupTest : public ::testing::Test {
 protected:
  void makeEntries(const std::vector<std::string>& entries) {
    for (const std::string& entry : entries) {
      if (entry.ends_with('/')) {
        std::filesystem::create_directories(directory_ / entry);
      } else {
        // Parents come first, so "Sub/Inner/file.txt" needs no entries for its directories; those
        // that already exist are accepted.
        std::filesystem::create_directories(
            std::filesystem::path(directory_ / entry).parent_path());
        writeFile(directory_ / entry, entry);
      }
    }
  }
  std::string typed(std::string_view name) const { return directory_ / name; }

  TempDirectory directory_;
};

TEST_F(NameLookupTest, DropsTrailingBlanksAndKeepsInnerOnes) {
  makeEntries({"LIST.TXT", "MY LIST.TXT", " LEAD"});
  struct Row {
    std::string typed;
    std::string existing;
  };
  const Row rows[] = {
      {"LIST.TXT", "LIST.TXT"},         {"LIST.TXT ", "LIST.TXT"}, {"LIST.TXT     ", "LIST.TXT"},
      {"MY LIST.TXT  ", "MY LIST.TXT"}, {" LEAD ", " LEAD"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(resolveExistingName(typed(row.typed)), typed(row.existing)) << row.typed;
    EXPECT_EQ(resolveNameForCreate(typed(row.typed)), typed(row.existing)) << row.typed;
  }
  // Nothing matches here, so the new name is the typed one without its trailing blanks.
  EXPECT_EQ(resolveNameForCreate(typed("NEW FILE  ")), typed("NEW FILE"));
  // Inner blanks count one by one: two of them do not match the single one in "MY LIST.TXT".
  EXPECT_EQ(failureOf(&resolveExistingName, typed("MY  LIST.TXT")),
            std::errc::no_such_file_or_directory);
}

TEST_F(NameLookupTest, PrefersExactThenCapitalsThenByteOrder) {
  struct Row {
    std::vector<std::string> entries;
    std::string typed;
    std::string chosen;  // empty: nothing matches
  };
  // Without an exact match the lowest name in byte order wins, and capitals sort before small
  // letters: for LIST.TXT, liSt.txt beats lisT.txt because 'S' (0x53) is below 's' (0x73) at the
  // third letter. The pairs [ and {, @ and ` differ by 0x20 just as letters do, so they catch a
  // match that ignores that bit in every byte.
  const Row rows[] = {
      {{"list.txt"}, "LIST.TXT", "list.txt"},
      {{"Quernal.Txt"}, "quernal.txt", "Quernal.Txt"},
      {{"list.txt", "LIST.TXT", "List.txt"}, "List.txt", "List.txt"},
      {{"list.txt", "LIST.TXT", "List.txt"}, "list.TXT", "LIST.TXT"},
      {{"list.txt", "LIST.TXT", "List.txt"}, "LIST.TXT", "LIST.TXT"},
      {{"list.txt", "List.txt"}, "LIST.TXT", "List.txt"},
      {{"list.txt", "lisT.txt", "liSt.txt"}, "LIST.TXT", "liSt.txt"},
      {{"b.txt", "A.TXT"}, "a.txt", "A.TXT"},
      // Only a to z match regardless of case; other bytes compare exactly.
      {{"caf\xe9"}, "CAF\xc9", ""},
      {{"caf\xe9"}, "CAF\xe9", "caf\xe9"},
      {{"[x]"}, "{X}", ""},
      {{"@A"}, "`A", ""},
      {{"1.TXT"}, "1.txt", "1.TXT"},
      {{"list.txt"}, "LIST.TX", ""},
      {{"list.txt"}, "LIST.TXTX", ""},
  };
  for (const Row& row : rows) {
    // A directory for each row, since entries left by an earlier row could match this one.
    TempDirectory directory;
    for (const std::string& entry : row.entries) writeFile(directory / entry, entry);
    const std::string name = directory / row.typed;
    if (row.chosen.empty()) {
      EXPECT_EQ(failureOf(&resolveExistingName, name), std::errc::no_such_file_or_directory)
          << row.typed;
      // With no match a name to create is no failure: it comes back as typed.
      EXPECT_EQ(resolveNameForCreate(name), name) << row.typed;
    } else {
      EXPECT_EQ(resolveExistingName(name), directory / row.chosen) << row.typed;
      EXPECT_EQ(resolveNameForCreate(name), directory / row.chosen) << row.typed;
    }
  }
}

TEST_F(NameLookupTest, MatchesEveryComponentOfThePath) {
  makeEntries({"Sub/Inner/file.txt", "Sub/Other/", "sub2/", "Sub/Inner/Deep/"});
  struct Row {
    std::string typed;
    std::string existing;
  };
  // Only the letters change to those on disk; ".", ".." and doubled slashes stay where they were
  // typed. A directory as last component resolves like a file.
  const Row rows[] = {
      {"SUB/INNER/FILE.TXT", "Sub/Inner/file.txt"},
      {"sub/inner/file.txt", "Sub/Inner/file.txt"},
      {"Sub/Inner/file.txt", "Sub/Inner/file.txt"},
      {"SUB/./INNER/FILE.TXT", "Sub/./Inner/file.txt"},
      {"SUB/OTHER/../INNER/FILE.TXT", "Sub/Other/../Inner/file.txt"},
      {"SUB//INNER/FILE.TXT", "Sub//Inner/file.txt"},
      {"./SUB/INNER/FILE.TXT", "./Sub/Inner/file.txt"},
      {"SUB/INNER/DEEP", "Sub/Inner/Deep"},
      {"SUB2", "sub2"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(resolveExistingName(typed(row.typed)), typed(row.existing)) << row.typed;
  }
  for (const std::string missing : {"SUB/MISSING/FILE.TXT", "MISSING/FILE.TXT",
                                    "SUB/INNER/MISSING.TXT", "SUB/INNER/FILE.TXT/X"}) {
    // Any failure will do, as the last name leads through a file, which a system can report
    // differently from a missing entry.
    EXPECT_NE(failureOf(&resolveExistingName, typed(missing)), std::error_code()) << missing;
  }
}

// Typed in capitals, like /TMP/VORLANT-TEST-.../SUB/LIST.TXT for a file in
// /tmp: the directories on the way are matched too.
TEST_F(NameLookupTest, MatchesAnAbsolutePathFromTheRoot) {
  makeEntries({"Sub/list.txt"});
  std::string capitals = directory_ / "SUB/LIST.TXT";
  // Converts a to z by hand, the same range the lookup matches, whatever the locale.
  for (char& c : capitals) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  EXPECT_EQ(resolveExistingName(capitals), typed("Sub/list.txt"));
}

TEST_F(NameLookupTest, MatchesARelativePath) {
  makeEntries({"Sub/list.txt"});
  // Relative to the working directory, so the path may begin with ".." components, which must come
  // back unchanged.
  const std::string relative = std::filesystem::relative(directory_.path()).string();
  const std::string existing = relative + "/Sub/list.txt";
  EXPECT_EQ(resolveExistingName(relative + "/SUB/LIST.TXT"), existing);
  EXPECT_EQ(resolveExistingName("./" + relative + "/sub/LIST.txt"), "./" + existing);
}

TEST_F(NameLookupTest, SpellsANewFileAsTypedInTheDirectoryFound) {
  makeEntries({"Sub/Inner/", "Sub/old.txt"});
  struct Row {
    std::string typed;
    std::string path;
  };
  // Directories take their spelling from disk, while a last component that matches nothing keeps
  // its own. SUB/OLD.TXT matches an existing file and so becomes Sub/old.txt.
  const Row rows[] = {
      {"bulletin", "bulletin"},
      {"BULLETIN", "BULLETIN"},
      {"SUB/INNER/Bulletin.Txt", "Sub/Inner/Bulletin.Txt"},
      {"sub/inner/new file  ", "Sub/Inner/new file"},
      {"SUB/OLD.TXT", "Sub/old.txt"},
      {"SUB/./new", "Sub/./new"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(resolveNameForCreate(typed(row.typed)), typed(row.path)) << row.typed;
  }
  // Only the last component may be missing; a missing directory fails.
  EXPECT_EQ(failureOf(&resolveNameForCreate, typed("MISSING/bulletin")),
            std::errc::no_such_file_or_directory);
}

TEST_F(NameLookupTest, WriterCreatesTheFileAsTyped) {
  makeEntries({"Sub/"});
  TextLineWriter writer = TextLineWriter::create(typed("SUB/bulletin"));
  writer.close();
  std::vector<std::string> entries;
  for (const auto& entry : std::filesystem::directory_iterator(directory_ / "Sub")) {
    entries.push_back(entry.path().filename().string());
  }
  // A single entry also shows that no second file was left beside the bulletin.
  EXPECT_EQ(entries, std::vector<std::string>{"bulletin"});
}

}  // namespace
}  // namespace vorlant
