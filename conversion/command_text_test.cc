/*
 * Checks the cutting of a command text into two names, the joining of arguments into such a text,
 * and the two chained. The cutting cases run through a helper that turns a thrown error into a
 * value, so one table can hold successes and failures alike and each row is compared field by
 * field.
 */
#include "conversion/command_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

namespace vorlant {
namespace {

using namespace std::string_literals;

// The names cut from a command text, or the failure it gives.
struct Cut {
  std::string listing;
  std::string bulletin;
  // Empty when the text was cut; otherwise both names are empty.
  std::optional<CommandLineError> error;
};

Cut cut(std::string_view text) {
  try {
    const FileNames names = cutFileNames(text);
    return {names.listing, names.bulletin, std::nullopt};
  } catch (const std::system_error& error) {
    // The number alone does not identify an error, since another category may use the same value,
    // so the category is checked before the cast below.
    EXPECT_EQ(error.code().category(), commandLineCategory());
    return {"", "", static_cast<CommandLineError>(error.code().value())};
  }
}

Cut names(std::string listing, std::string bulletin) {
  return {std::move(listing), std::move(bulletin), std::nullopt};
}

Cut failure(CommandLineError error) { return {"", "", error}; }

TEST(CutFileNamesTest, CutsTheNamesAtTheFirstBlank) {
  struct Row {
    // A std::string rather than a C string, so that a row can carry a NUL and the bytes after it.
    std::string text;
    Cut expected;
  };
  const Cut tooFew = failure(CommandLineError::kTooFewNames);
  const Cut tooMany = failure(CommandLineError::kTooManyNames);
  // The end of the text is found before the separating blank. "list \r bull" shrinks to "list ",
  // whose blank at index 4 still ends the listing name, so the bulletin name is empty and no error
  // is raised. "list\rbull" shrinks to "list", which has no blank and fails. Only 0x20 separates
  // names: a tab stays part of the name it touches.
  const Row rows[] = {
      {"quernal.txt bulletin", names("quernal.txt", "bulletin")},
      {"QUERNAL.TXT BULLETIN", names("QUERNAL.TXT", "BULLETIN")},
      {"  list bull", names("list", "bull")},
      {"list     bull", names("list", "bull")},
      {"   list   bull", names("list", "bull")},
      {"list bull   ", names("list", "bull   ")},
      {"list ", names("list", "")},
      {"list    ", names("list", "")},
      {"\tlist bull", names("\tlist", "bull")},
      {"list\tx bull", names("list\tx", "bull")},
      {"list \tbull", names("list", "\tbull")},
      {"list bull\t", names("list", "bull\t")},
      {"caf\xe9 \x80\xff", names("caf\xe9", "\x80\xff")},
      // A CR or NUL ends the command text.
      {"list bull\rignored", names("list", "bull")},
      {"list bull\r\n", names("list", "bull")},
      {"list bull\0ignored"s, names("list", "bull")},
      {"list bull\r other", names("list", "bull")},
      {"list \r bull", names("list", "")},
      // No blank after the leading ones: no names at all.
      {"", tooFew},
      {"   ", tooFew},
      {"list", tooFew},
      {"   list", tooFew},
      {"list\tbull", tooFew},
      {"list\rbull", tooFew},
      {"list\0 bull"s, tooFew},
      {"\r list bull", tooFew},
      {"  \r list bull", tooFew},
      // A blank left inside the bulletin name: a third name.
      {"list bull other", tooMany},
      {"list  bull  other ", tooMany},
      {"A.TXT B.TXT C.TXT bulletin", tooMany},
      {"list my bulletin   ", tooMany},
      {"list bull\t other", tooMany},
  };
  for (const Row& row : rows) {
    const Cut got = cut(row.text);
    EXPECT_EQ(got.error, row.expected.error) << ::testing::PrintToString(row.text);
    EXPECT_EQ(got.listing, row.expected.listing) << ::testing::PrintToString(row.text);
    EXPECT_EQ(got.bulletin, row.expected.bulletin) << ::testing::PrintToString(row.text);
  }
}

TEST(JoinArgumentsTest, JoinsWithSingleBlanks) {
  struct Row {
    std::vector<const char*> arguments;  // without the program name
    std::string text;
  };
  // Empty arguments still get their separating blank: "list" and "" give "list ", which the cut
  // accepts with an empty bulletin name.
  const Row rows[] = {
      {{}, ""},
      {{"list"}, "list"},
      {{"list", "bull"}, "list bull"},
      {{"list", "bull", "more"}, "list bull more"},
      {{"my list", "bull "}, "my list bull "},
      {{"", "bull"}, " bull"},
      {{"list", ""}, "list "},
      {{"\t", "x"}, "\t x"},
  };
  for (const Row& row : rows) {
    std::vector<const char*> argv = {"vorlant"};
    argv.insert(argv.end(), row.arguments.begin(), row.arguments.end());
    // Ends the array as main's argv ends. The null is not counted in argc: two arguments make four
    // entries and an argc of 3.
    argv.push_back(nullptr);
    EXPECT_EQ(joinArguments(static_cast<int>(argv.size() - 1), argv.data()), row.text)
        << ::testing::PrintToString(row.arguments);
  }
}

// Passes the joined text straight to the cut, which must restore both names with their case
// unchanged.
TEST(JoinArgumentsTest, JoinedArgumentsGiveTheNamesTyped) {
  const char* const argv[] = {"vorlant", "quernal.txt", "Bulletin", nullptr};
  const FileNames names = cutFileNames(joinArguments(3, argv));
  EXPECT_EQ(names.listing, "quernal.txt");
  EXPECT_EQ(names.bulletin, "Bulletin");
}

}  // namespace
}  // namespace vorlant
