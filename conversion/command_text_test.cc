#include "conversion/command_text.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace vorlant {
namespace {

using namespace std::string_literals;

TEST(CutFileNamesTest, CutsTheNamesAtTheFirstBlank) {
  struct Row {
    std::string text;
    std::optional<std::pair<std::string, std::string>> names;  // listing, bulletin
  };
  const Row rows[] = {
      {"quernal.txt bulletin", {{"quernal.txt", "bulletin"}}},
      {"QUERNAL.TXT BULLETIN", {{"QUERNAL.TXT", "BULLETIN"}}},
      {"  list bull", {{"list", "bull"}}},
      {"list     bull", {{"list", "bull"}}},
      {"   list   bull", {{"list", "bull"}}},
      {"list bull   ", {{"list", "bull   "}}},
      {"list bull other", {{"list", "bull other"}}},
      {"list  bull  other ", {{"list", "bull  other "}}},
      {"list ", {{"list", ""}}},
      {"list    ", {{"list", ""}}},
      {"\tlist bull", {{"\tlist", "bull"}}},
      {"list\tx bull", {{"list\tx", "bull"}}},
      {"list \tbull", {{"list", "\tbull"}}},
      {"caf\xe9 \x80\xff", {{"caf\xe9", "\x80\xff"}}},
      // A CR or NUL ends the command text.
      {"list bull\rignored", {{"list", "bull"}}},
      {"list bull\r\n", {{"list", "bull"}}},
      {"list bull\0ignored"s, {{"list", "bull"}}},
      {"list \r bull", {{"list", ""}}},
      // No blank after the leading ones: no names at all.
      {"", std::nullopt},
      {"   ", std::nullopt},
      {"list", std::nullopt},
      {"   list", std::nullopt},
      {"list\tbull", std::nullopt},
      {"list\rbull", std::nullopt},
      {"list\0 bull"s, std::nullopt},
      {"\r list bull", std::nullopt},
      {"  \r list bull", std::nullopt},
  };
  for (const Row& row : rows) {
    const std::optional<FileNames> names = cutFileNames(row.text);
    ASSERT_EQ(names.has_value(), row.names.has_value()) << ::testing::PrintToString(row.text);
    if (names) {
      EXPECT_EQ(names->listing, row.names->first) << ::testing::PrintToString(row.text);
      EXPECT_EQ(names->bulletin, row.names->second) << ::testing::PrintToString(row.text);
    }
  }
}

TEST(JoinArgumentsTest, JoinsWithSingleBlanks) {
  struct Row {
    std::vector<const char*> arguments;  // without the program name
    std::string text;
  };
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
    argv.push_back(nullptr);
    EXPECT_EQ(joinArguments(static_cast<int>(argv.size() - 1), argv.data()), row.text)
        << ::testing::PrintToString(row.arguments);
  }
}

TEST(JoinArgumentsTest, JoinedArgumentsGiveTheNamesTyped) {
  const char* const argv[] = {"vorlant", "quernal.txt", "Bulletin", nullptr};
  const std::optional<FileNames> names = cutFileNames(joinArguments(3, argv));
  ASSERT_TRUE(names.has_value());
  EXPECT_EQ(names->listing, "quernal.txt");
  EXPECT_EQ(names->bulletin, "Bulletin");
}

}  // namespace
}  // namespace vorlant
