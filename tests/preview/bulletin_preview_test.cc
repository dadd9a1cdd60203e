// Renders bulletins that vorlant writes with ansilove, the previewer the
// README recommends, as a bulletin board's caller would see them. ansilove
// rejects a colour code with a lower-case or non-hexadecimal digit, so a
// bulletin it accepts holds only well-formed codes; and as it draws one
// 80-column row per line, the picture's size shows that no code was drawn
// as text (which would push the widest lines past 80 columns and wrap them).

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "tests/preview/png_size.h"
#include "tests/run_program/run_program.h"
#include "tests/support/temp_directory.h"

namespace vorlant::testing {
namespace {

// ansilove's default font draws each character of the 80 columns in a cell of
// 8 by 16 pixels.
constexpr std::uint32_t kColumns = 80;
constexpr std::uint32_t kCellWidth = 8;
constexpr std::uint32_t kCellHeight = 16;

std::optional<std::string> findOnPath(std::string_view program) {
  const char* path = std::getenv("PATH");
  std::string_view directories = path != nullptr ? path : "";
  while (!directories.empty()) {
    const std::size_t colon = directories.find(':');
    const std::string_view directory = directories.substr(0, colon);
    directories = colon == std::string_view::npos ? "" : directories.substr(colon + 1);
    if (directory.empty()) continue;
    std::string candidate = std::string(directory) + "/" + std::string(program);
    if (::access(candidate.c_str(), X_OK) == 0) return candidate;
  }
  return std::nullopt;
}

std::size_t countLines(std::string_view text) {
  std::size_t lines = 0;
  for (std::size_t at = text.find("\r\n"); at != std::string_view::npos;
       at = text.find("\r\n", at + 2)) {
    ++lines;
  }
  return lines;
}

std::string listingOf(const std::vector<std::string>& lines) {
  std::string listing;
  for (const std::string& line : lines) listing += line + "\r\n";
  return listing;
}

class BulletinPreviewTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ansilove_ = findOnPath("ansilove");
    if (!ansilove_) {
      GTEST_SKIP() << "ansilove is not installed (apt-get install ansilove): bulletin previews "
                      "are not checked";
    }
  }

  // Converts `listing` with vorlant and returns the bulletin.
  std::string convert(std::string_view listing) {
    writeFile(directory_ / "listing.txt", listing);
    const RunResult run =
        runProgram({.program = VORLANT_PROGRAM,
                    .arguments = {directory_ / "listing.txt", directory_ / "bulletin"}});
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    return readFile(directory_ / "bulletin");
  }

  // Renders `bulletin` as ansilove does for the README's preview; the size
  // of the picture when ansilove accepts the bulletin.
  std::optional<PngSize> render(std::string_view bulletin) {
    writeFile(directory_ / "rendered", bulletin);
    const RunResult run =
        runProgram({.program = *ansilove_,
                    .arguments = {"-q", "-t", "pcb", "-o", directory_ / "rendered.png",
                                  directory_ / "rendered"}});
    if (run.exitStatus != 0) return std::nullopt;
    return readPngSize(readFile(directory_ / "rendered.png"));
  }

  static PngSize sizeForRows(std::size_t rows) {
    return {kColumns * kCellWidth, static_cast<std::uint32_t>(rows) * kCellHeight};
  }

  TempDirectory directory_;
  std::optional<std::string> ansilove_;
};

TEST_F(BulletinPreviewTest, SampleListingRendersOneRowPerLine) {
  const std::string listing = readFile(VORLANT_SAMPLE_LISTING);
  const std::string bulletin = convert(listing);
  // The sample ends with its closing block, so every line is converted.
  ASSERT_EQ(countLines(bulletin), countLines(listing));
  EXPECT_EQ(render(bulletin), sizeForRows(countLines(bulletin)));
}

struct ListingCase {
  std::string name;
  std::vector<std::string> lines;
  // The bulletin's lines; each case's last one has visible text, as ansilove
  // leaves out empty rows at the bottom of the picture.
  std::size_t bulletinLines;
};

class ListingPreviewTest : public BulletinPreviewTest,
                           public ::testing::WithParamInterface<ListingCase> {};

TEST_P(ListingPreviewTest, RendersOneRowPerBulletinLine) {
  const std::string bulletin = convert(listingOf(GetParam().lines));
  ASSERT_EQ(countLines(bulletin), GetParam().bulletinLines);
  EXPECT_EQ(render(bulletin), sizeForRows(GetParam().bulletinLines));
}

const std::string kEqualsRule(78, '=');
const std::string kHyphenRule(78, '-');

INSTANTIATE_TEST_SUITE_P(
    LineKinds, ListingPreviewTest,
    ::testing::Values(
        ListingCase{"EveryLineKind",
                    {
                        kEqualsRule,
                        "            REGIONAL FILE AREAS",
                        "",
                        "Area name                         Node Town          Speed  Hrs  Notes",
                        kHyphenRule,
                        // Every column filled: 79 columns, so that any code drawn as
                        // text would wrap the line.
                        "Harbour Lights File Library AreaXYNode1Dunmore Bay   14.4k  24h  "
                        "Free downloads",
                        // Exactly the first column: five codes in a row after it.
                        "Thirty-four characters of a name..",
                        "Short",
                        "          ",
                        "Trailing blanks after the notes   Node2Old Quay      9600   24h  Doors"
                        "     ",
                        "\tA line that begins with a tab",
                        "The text line after it",
                        "\xC4\xC4\xC4 Box drawing \xB3 and shades \xB0\xB1\xB2\xDB",
                        "",
                        "",
                        "Heading after two empty lines",
                        kHyphenRule,
                        "*** End of list ***",
                        "Copied as it is",
                        "",
                        "=== A rule inside the closing block is copied too",
                        "Last line of the closing block",
                        "Never read",
                    },
                    22},
        ListingCase{"ListingWithoutClosingBlock",
                    {kEqualsRule, "Heading", "", "Entry", "Another entry"},
                    5},
        ListingCase{"ClosingBlockFirst", {"*", "one", "two", "three", "four"}, 5}),
    [](const ::testing::TestParamInfo<ListingCase>& info) { return info.param.name; });

// Shows that the checks above can fail: ansilove refuses what it cannot read.
TEST_F(BulletinPreviewTest, RejectsMalformedColourCodes) {
  const std::string_view malformed[] = {
      "@X0fLower-case digit\r\n",
      "@X0GNot a hexadecimal digit\r\n",
      "@XG0Not a hexadecimal digit\r\n",
  };
  for (const std::string_view bulletin : malformed) {
    EXPECT_EQ(render(bulletin), std::nullopt) << bulletin;
  }
}

}  // namespace
}  // namespace vorlant::testing
