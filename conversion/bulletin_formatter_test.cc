#include "conversion/bulletin_formatter.h"

#include <gtest/gtest.h>

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "conversion/data_row.h"
#include "conversion/line_history.h"

namespace vorlant::bulletin {

// How a failed expectation shows a form: by its name.
void PrintTo(LineForm form, std::ostream* out) {
  switch (form) {
    case LineForm::BlankLine:
      *out << "BlankLine";
      return;
    case LineForm::RuleLine:
      *out << "RuleLine";
      return;
    case LineForm::TextLine:
      *out << "TextLine";
      return;
    case LineForm::DataRow:
      *out << "DataRow";
      return;
    case LineForm::TrailerBlock:
      *out << "TrailerBlock";
      return;
  }
  *out << "LineForm(" << static_cast<int>(form) << ")";
}

namespace {

using namespace std::string_literals;

// The history after the lines before the current one, oldest first.
LineHistory historyOf(const std::vector<std::string>& before) {
  LineHistory history;
  for (const std::string& line : before) history.shift(line);
  return history;
}

struct FormCase {
  std::vector<std::string> before;  // oldest first; the last is the previous line
  std::string line;
  LineForm form;
};

void expectForms(const std::vector<FormCase>& rows) {
  for (const FormCase& row : rows) {
    EXPECT_EQ(bulletin::decideForm(row.line, historyOf(row.before)), row.form)
        << ::testing::PrintToString(row.line) << " after " << ::testing::PrintToString(row.before);
  }
}

TEST(DecideFormTest, TheLineItselfDecidesFirst) {
  expectForms({
      {{}, "", LineForm::BlankLine},
      {{"=", "", "A"}, "", LineForm::BlankLine},
      {{"\tX"}, "", LineForm::BlankLine},
      {{}, "=", LineForm::RuleLine},
      {{}, "-", LineForm::RuleLine},
      {{}, "========  ", LineForm::RuleLine},
      {{}, "-=-=", LineForm::RuleLine},
      {{}, "=not a rule really", LineForm::RuleLine},
      {{"="}, "-----", LineForm::RuleLine},
      {{"\tX"}, "=====", LineForm::RuleLine},
      {{"=", "A", ""}, "-", LineForm::RuleLine},
      {{}, "*", LineForm::TrailerBlock},
      {{}, "* end of listing", LineForm::TrailerBlock},
      {{"====="}, "*", LineForm::TrailerBlock},
      {{"-----"}, "*", LineForm::TrailerBlock},
      {{"=", "A", ""}, "*", LineForm::TrailerBlock},
      {{"A", ""}, "*", LineForm::TrailerBlock},
      {{"\tX"}, "*", LineForm::TrailerBlock},
      {{"A", "B"}, "**", LineForm::TrailerBlock},
  });
}

TEST(DecideFormTest, OtherFirstBytesAreNeverRulesOrTrailers) {
  expectForms({
      {{"A"}, " =====", LineForm::DataRow},
      {{"A"}, " *", LineForm::DataRow},
      {{"A"}, "\t-", LineForm::DataRow},
      {{"A"}, "_____", LineForm::DataRow},
      {{"A"}, "\xbd\xbd", LineForm::DataRow},  // '=' with the top bit set
      {{"A"}, "\xad", LineForm::DataRow},      // '-' with the top bit set
      {{"A"}, "\xaa", LineForm::DataRow},      // '*' with the top bit set
      {{"A"}, "\0="s, LineForm::DataRow},
  });
}

TEST(DecideFormTest, PreviousLineDecidesTheRest) {
  expectForms({
      // Nothing read yet: previous and third previous are empty.
      {{}, "Heading", LineForm::TextLine},
      {{}, "   ", LineForm::TextLine},
      // After a line beginning with "=".
      {{"====="}, "Heading", LineForm::TextLine},
      {{"A", "B", "="}, "entry", LineForm::TextLine},
      {{"=", "=", "="}, "entry", LineForm::TextLine},
      // After a line beginning with "-".
      {{"-----"}, "entry", LineForm::DataRow},
      {{"=", "", "-"}, "entry", LineForm::DataRow},
      // After a line beginning with a tab, and after one with a tab later.
      {{"\tnote"}, "entry", LineForm::TextLine},
      {{"\t"}, "entry", LineForm::TextLine},
      {{"=", "A", "\tnote"}, "entry", LineForm::TextLine},
      {{" \tnote"}, "entry", LineForm::DataRow},
      {{"A\t"}, "entry", LineForm::DataRow},
      // After an ordinary line.
      {{"entry"}, "entry", LineForm::DataRow},
      {{"=", "", "entry"}, "entry", LineForm::DataRow},
      {{"*"}, "entry", LineForm::DataRow},
      {{" ="}, "entry", LineForm::DataRow},
      {{"\xbd"}, "entry", LineForm::DataRow},
      {{"\x89"}, "entry", LineForm::DataRow},  // a tab with the top bit set
      // A line of blanks only is judged like any other non-empty line.
      {{"entry"}, "   ", LineForm::DataRow},
      {{"="}, "   ", LineForm::TextLine},
      {{"   "}, "entry", LineForm::DataRow},
  });
}

TEST(DecideFormTest, AfterAnEmptyLineTheThirdPreviousDecides) {
  expectForms({
      {{"=", "Heading", ""}, "entry", LineForm::DataRow},
      {{"-", "Heading", ""}, "entry", LineForm::TextLine},
      {{"A", "Heading", ""}, "entry", LineForm::TextLine},
      {{"\t", "Heading", ""}, "entry", LineForm::TextLine},
      {{"", "Heading", ""}, "entry", LineForm::TextLine},
      {{"Heading", ""}, "entry", LineForm::TextLine},
      {{""}, "entry", LineForm::TextLine},
      // The second previous line is never looked at.
      {{"A", "=", ""}, "entry", LineForm::TextLine},
      {{"=", "=", ""}, "entry", LineForm::DataRow},
      // Two empty lines: the third previous is the line before both.
      {{"=", "", ""}, "entry", LineForm::DataRow},
      {{"-", "", ""}, "entry", LineForm::TextLine},
      {{"A", "", ""}, "entry", LineForm::TextLine},
      {{"", "", ""}, "entry", LineForm::TextLine},
      // Only what the three lines before hold counts, not older lines.
      {{"=", "A", "B", ""}, "entry", LineForm::TextLine},
      {{"=", "B", "", ""}, "entry", LineForm::TextLine},
  });
}

// A listing handled line by line, each line shifted into the history after
// its form was decided: the forms a run gets.
TEST(DecideFormTest, FormsOfWholeListings) {
  struct Row {
    std::vector<std::string> listing;
    std::vector<LineForm> forms;
  };
  const Row rows[] = {
      {{"=====", "Heading", "", "entry one", "entry two"},
       {LineForm::RuleLine, LineForm::TextLine, LineForm::BlankLine, LineForm::DataRow,
        LineForm::DataRow}},
      {{"Title", "-----", "entry", "", "", "entry"},
       {LineForm::TextLine, LineForm::RuleLine, LineForm::DataRow, LineForm::BlankLine,
        LineForm::BlankLine, LineForm::TextLine}},
      {{"=====", "", "", "entry"},
       {LineForm::RuleLine, LineForm::BlankLine, LineForm::BlankLine, LineForm::DataRow}},
      {{"entry", "\tnote", "entry", "entry", "*"},
       {LineForm::TextLine, LineForm::DataRow, LineForm::TextLine, LineForm::DataRow,
        LineForm::TrailerBlock}},
  };
  for (const Row& row : rows) {
    LineHistory history;
    std::vector<LineForm> forms;
    for (const std::string& line : row.listing) {
      forms.push_back(bulletin::decideForm(line, history));
      history.shift(line);
    }
    EXPECT_EQ(forms, row.forms) << ::testing::PrintToString(row.listing);
  }
}

struct RenderCase {
  LineForm form;
  std::string line;
  std::string rendered;
};

// The rendering of `line`, made in a buffer exactly as long as the bound
// promises, so that a sanitizer build sees any byte written past it.
std::string rendered(LineForm form, std::string_view line) {
  const std::size_t room = bulletin::longestRendering(line.size());
  const auto buffer = std::make_unique<char[]>(room);
  const std::size_t length = bulletin::render(form, line, {buffer.get(), room});
  EXPECT_LE(length, room);
  return {buffer.get(), length};
}

void expectRenderings(const std::vector<RenderCase>& rows) {
  for (const RenderCase& row : rows) {
    EXPECT_EQ(rendered(row.form, row.line), row.rendered)
        << ::testing::PrintToString(row.form) << " " << ::testing::PrintToString(row.line);
  }
}

TEST(RenderTest, WholeLineForms) {
  expectRenderings({
      {LineForm::BlankLine, "", ""},
      {LineForm::RuleLine, "=====", "@X0A====="},
      {LineForm::RuleLine, "-----   ", "@X0A-----   "},
      {LineForm::RuleLine, "=", "@X0A="},
      {LineForm::TextLine, "Heading", "@X0EHeading"},
      {LineForm::TextLine, "  Heading  \t ", "@X0E  Heading  \t "},
      {LineForm::TextLine, std::string(200, 'x'), "@X0E" + std::string(200, 'x')},
      {LineForm::TrailerBlock, "* end", "@X0B* end"},
      {LineForm::TrailerBlock, "", "@X0B"},
      {LineForm::TrailerBlock, "copied as is   ", "@X0Bcopied as is   "},
  });
}

TEST(RenderTest, BytesPassUnchanged) {
  const std::string bytes = "\x80\xff\xe9\x01\x1b[1m\x7f\t\0@X0C"s;
  expectRenderings({
      {LineForm::RuleLine, "=" + bytes, "@X0A=" + bytes},
      {LineForm::TextLine, bytes, "@X0E" + bytes},
      {LineForm::TrailerBlock, "*" + bytes, "@X0B*" + bytes},
      {LineForm::DataRow, bytes, "@X0F" + bytes + "@X0B@X09@X0E@X0D@X0C"},
  });
}

// A line whose every byte tells its column: "1" for positions 1 to 34, "2"
// for 35 to 39, "3" for 40 to 53, "4" for 54 to 60, "5" for 61 to 65 and "6"
// from 66 on, cut to `length` bytes.
std::string columnLabels(std::size_t length) {
  std::string line = std::string(34, '1') + std::string(5, '2') + std::string(14, '3') +
                     std::string(7, '4') + std::string(5, '5') + std::string(20, '6');
  line.resize(length);
  return line;
}

std::string repeat(std::size_t count, char c) { return std::string(count, c); }

TEST(RenderTest, DataRowColumnBoundaries) {
  const std::string full1 = "@X0F" + repeat(34, '1');
  const std::string full2 = "@X0B" + repeat(5, '2');
  const std::string full3 = "@X09" + repeat(14, '3');
  const std::string full4 = "@X0E" + repeat(7, '4');
  const std::string full5 = "@X0D" + repeat(5, '5');
  struct Row {
    std::size_t length;
    std::string rendered;
  };
  const Row rows[] = {
      {0, "@X0F@X0B@X09@X0E@X0D@X0C"},
      {1, "@X0F1@X0B@X09@X0E@X0D@X0C"},
      {33, "@X0F" + repeat(33, '1') + "@X0B@X09@X0E@X0D@X0C"},
      {34, full1 + "@X0B@X09@X0E@X0D@X0C"},
      {35, full1 + "@X0B2@X09@X0E@X0D@X0C"},
      {39, full1 + full2 + "@X09@X0E@X0D@X0C"},
      {40, full1 + full2 + "@X093@X0E@X0D@X0C"},
      {53, full1 + full2 + full3 + "@X0E@X0D@X0C"},
      {54, full1 + full2 + full3 + "@X0E4@X0D@X0C"},
      {60, full1 + full2 + full3 + full4 + "@X0D@X0C"},
      {61, full1 + full2 + full3 + full4 + "@X0D5@X0C"},
      {64, full1 + full2 + full3 + full4 + "@X0D" + repeat(4, '5') + "@X0C"},
      {65, full1 + full2 + full3 + full4 + full5 + "@X0C"},
      {66, full1 + full2 + full3 + full4 + full5 + "@X0C6"},
      {70, full1 + full2 + full3 + full4 + full5 + "@X0C66666"},
      {85, full1 + full2 + full3 + full4 + full5 + "@X0C" + repeat(20, '6')},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(rendered(LineForm::DataRow, columnLabels(row.length)), row.rendered)
        << row.length << " bytes";
  }
}

// The last column whole, whatever its length, byte for byte in its order.
TEST(RenderTest, LastColumnOfEveryLength) {
  const std::string first65 = columnLabels(65);
  const std::string coded65 = "@X0F" + repeat(34, '1') + "@X0B" + repeat(5, '2') + "@X09" +
                              repeat(14, '3') + "@X0E" + repeat(7, '4') + "@X0D" + repeat(5, '5');
  std::vector<RenderCase> rows;
  for (std::size_t length = 0; length <= 70; ++length) {
    std::string last;
    for (std::size_t i = 0; i < length; ++i) last += static_cast<char>('a' + i % 26);
    const std::string line = first65 + last + "  ";
    std::string rendering = coded65 + "@X0C";
    rendering += last;
    rows.push_back({LineForm::DataRow, line, rendering});
  }
  expectRenderings(rows);
}

TEST(RenderTest, OnlyTheLastColumnLosesTrailingBlanks) {
  const std::string blanks65 = repeat(65, ' ');
  const std::string codedBlanks65 = "@X0F" + repeat(34, ' ') + "@X0B" + repeat(5, ' ') + "@X09" +
                                    repeat(14, ' ') + "@X0E" + repeat(7, ' ') + "@X0D" +
                                    repeat(5, ' ');
  const std::string first65 = columnLabels(65);
  const std::string coded65 = "@X0F" + repeat(34, '1') + "@X0B" + repeat(5, '2') + "@X09" +
                              repeat(14, '3') + "@X0E" + repeat(7, '4') + "@X0D" + repeat(5, '5');
  expectRenderings({
      // Positions 66 to 70 blank: nothing after the last code.
      {LineForm::DataRow, first65 + "     ", coded65 + "@X0C"},
      // Blanks ending the first five columns stay.
      {LineForm::DataRow,
       repeat(30, 'a') + repeat(4, ' ') + "b    " + repeat(14, ' ') + "c      " + "d    ",
       "@X0F" + repeat(30, 'a') + repeat(4, ' ') + "@X0Bb    @X09" + repeat(14, ' ') +
           "@X0Ec      @X0Dd    @X0C"},
      {LineForm::DataRow, repeat(59, 'x') + repeat(6, ' '),
       "@X0F" + repeat(34, 'x') + "@X0B" + repeat(5, 'x') + "@X09" + repeat(14, 'x') +
           "@X0Exxxxxx @X0D     @X0C"},
      // A line of blanks only keeps them in the first five columns.
      {LineForm::DataRow, repeat(3, ' '), "@X0F   @X0B@X09@X0E@X0D@X0C"},
      {LineForm::DataRow, blanks65, codedBlanks65 + "@X0C"},
      {LineForm::DataRow, repeat(80, ' '), codedBlanks65 + "@X0C"},
      // In the last column only trailing 0x20 goes; leading blanks, tabs and
      // other bytes stay.
      {LineForm::DataRow, first65 + "  6 6  ", coded65 + "@X0C  6 6"},
      {LineForm::DataRow, first65 + "6\t", coded65 + "@X0C6\t"},
      {LineForm::DataRow, first65 + "6 \t  ", coded65 + "@X0C6 \t"},
      {LineForm::DataRow, first65 + "\t", coded65 + "@X0C\t"},
      {LineForm::DataRow, first65 + "6\xa0", coded65 + "@X0C6\xa0"},
      {LineForm::DataRow, first65 + "6\0 "s, coded65 + "@X0C6\0"s},
  });
}

// Lengths on both sides of each word of eight bytes the count steps by.
TEST(CountTrailingBlanksTest, CountsOnlyTheBlanksAtTheEnd) {
  for (const std::size_t length : {0, 1, 2, 7, 8, 9, 15, 16, 17, 31, 32, 33, 65, 100}) {
    for (std::size_t blanks = 0; blanks <= length; ++blanks) {
      // Blanks before the last other byte, and tabs, do not count.
      std::string bytes(length - blanks, ' ');
      if (!bytes.empty()) bytes.back() = (blanks % 2 == 0) ? '\t' : 'x';
      bytes += std::string(blanks, ' ');
      EXPECT_EQ(data_row::countTrailingBlanks(bytes), blanks) << blanks << " of " << length;
    }
  }
}

}  // namespace
}  // namespace vorlant::bulletin
