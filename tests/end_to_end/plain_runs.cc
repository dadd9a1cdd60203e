/*
 * Builds the table of runs that PlainModeTest plays: the files laid out beforehand, the arguments,
 * and the exact screen text, folder contents, exit status and diagnostics expected afterwards. The
 * strings at the top hold inputs and messages that the cases repeat, so an edit to one changes
 * each case that uses it. The table is returned by value, and plainRuns in plain_mode_test.cc
 * appends the full-device cases to its copy. The program itself is not run here.
 */
#include "tests/end_to_end/plain_runs.h"

namespace vorlant::testing {
namespace {

// 40 KB of entries that end in LF alone.
const std::string kLongUnixListing = [] {
  std::string listing = "=====\nHARBOUR BOARDS\n\n";
  while (listing.size() < 40000) listing += "Board                             Node1\n";
  // The lambda is called on the spot, which lets a string grown in a loop still be const. It runs
  // during static initialization, so plainRunsOnEverySystem must not be called from another file's
  // static initializer, where this string might not exist yet. A GoogleTest parameter generator is
  // fine, since InitGoogleTest evaluates it later.
  return listing;
}();
const std::string kWithLineFeeds = "=====\r\nHEAD\nING\r\n*end\r\n1\r\n2\nb\r\n3\r\n4\r\n";
// `line` counts from 1 in CR LF lines, not in LF ones: it is 1 when the whole file has only LF
// ends. The listing's name is fixed in the text, so this fits only cases whose listing is given as
// QUERNAL.TXT.
std::string lineFeedsWarning(int line) {
  return "vorlant: warning: line " + std::to_string(line) +
         " of 'QUERNAL.TXT' holds LF bytes, so the listing probably has Unix line ends; convert "
         "it with unix2dos (Debian package dos2unix)\n";
}
// Blanks separate names even inside one argument, so "QUERNAL.TXT" with "my bulletin" makes three
// names and gets this message. Blanks after the second name do not count as a third, as
// BlanksAfterTheBulletinName shows.
const std::string kTooManyNames =
    "vorlant: more than two names given (vorlant LISTING BULLETIN); a name cannot hold a "
    "blank\n";
// A tab does not separate names: "QUERNAL.TXT\tBULLETIN" is a single name and ends here. A listing
// name followed only by blanks does not; that run gets as far as an invalid, empty bulletin name.
const std::string kTooFewNames =
    "vorlant: need a listing name and a bulletin name (vorlant LISTING BULLETIN)\n";

}  // namespace

// Each case gives its name, the files before, the arguments, standard output, the files after, the
// exit status and standard error, the last left out where nothing is expected there. The files
// after are compared with the whole folder, so a case without a bulletin in them also checks that
// none was created, while {"BULLETIN", ""} means created but empty. The name becomes part of the
// GoogleTest name: it must be unique, also among the cases plainRuns adds, and hold only letters,
// digits and underscores.
std::vector<PlainCase> plainRunsOnEverySystem() {
  return {
      PlainCase{"ClosingBlockOfFour",
                {{"QUERNAL.TXT", kListing}},
                {"QUERNAL.TXT", "BULLETIN"},
                kCompleted,
                {{"QUERNAL.TXT", kListing}, {"BULLETIN", kBulletin}},
                0},
      PlainCase{"ClosingBlockOfThree",
                {{"QUERNAL.TXT", samples::withClosingBlock(3)}},
                {"QUERNAL.TXT", "BULLETIN"},
                plain::banner() + plain::passes(5) + plain::usage(),
                {{"QUERNAL.TXT", samples::withClosingBlock(3)},
                 {"BULLETIN", samples::withClosingBlockBulletin(3)}},
                1,
                "vorlant: listing 'QUERNAL.TXT' ends after line 8, inside the closing block (3 "
                "of its 4 lines copied)\n"},
      PlainCase{"ClosingBlockOfTwenty",
                {{"QUERNAL.TXT", samples::withClosingBlock(20)}},
                {"QUERNAL.TXT", "BULLETIN"},
                kCompleted,
                {{"QUERNAL.TXT", samples::withClosingBlock(20)}, {"BULLETIN", kBulletin}},
                0},
      PlainCase{"StarLineFirst",
                {{"QUERNAL.TXT", "*first\r\nA\r\n\r\nC\r\nD\r\nnever\r\n"}},
                {"QUERNAL.TXT", "BULLETIN"},
                plain::banner() + plain::passes(1) + plain::completion(),
                {{"QUERNAL.TXT", "*first\r\nA\r\n\r\nC\r\nD\r\nnever\r\n"},
                 {"BULLETIN", "@X0B*first\r\n@X0BA\r\n@X0B\r\n@X0BC\r\n@X0BD\r\n"}},
                0},
      PlainCase{"NoClosingBlock",
                {{"QUERNAL.TXT", samples::head()}},
                {"QUERNAL.TXT", "BULLETIN"},
                plain::banner() + plain::passes(4) + plain::usage(),
                {{"QUERNAL.TXT", samples::head()}, {"BULLETIN", samples::headBulletin()}},
                0,
                "vorlant: warning: listing 'QUERNAL.TXT' ended without a closing block (no line "
                "begins with '*')\n"},
      PlainCase{"EmptyListing",
                {{"QUERNAL.TXT", ""}},
                {"QUERNAL.TXT", "BULLETIN"},
                plain::banner() + plain::passes(1) + plain::usage(),
                {{"QUERNAL.TXT", ""}, {"BULLETIN", ""}},
                1,
                "vorlant: listing 'QUERNAL.TXT' is empty\n"},
      PlainCase{"CtrlZFirst",
                {{"QUERNAL.TXT", "\x1a" + kListing}},
                {"QUERNAL.TXT", "BULLETIN"},
                plain::banner() + plain::passes(1) + plain::usage(),
                {{"QUERNAL.TXT", "\x1a" + kListing}, {"BULLETIN", ""}},
                1,
                "vorlant: listing 'QUERNAL.TXT' is empty\n"},
      PlainCase{"NoArguments",
                {{"QUERNAL.TXT", kListing}},
                {},
                kUsageAfterBanner,
                {{"QUERNAL.TXT", kListing}},
                1,
                kTooFewNames},
      PlainCase{"OneArgument",
                {{"QUERNAL.TXT", kListing}},
                {"QUERNAL.TXT"},
                kUsageAfterBanner,
                {{"QUERNAL.TXT", kListing}},
                1,
                kTooFewNames},
      PlainCase{"TabBetweenTheNames",
                {{"QUERNAL.TXT", kListing}},
                {"QUERNAL.TXT\tBULLETIN"},
                kUsageAfterBanner,
                {{"QUERNAL.TXT", kListing}},
                1,
                kTooFewNames},
      PlainCase{"LowerCaseNames",
                {{"QUERNAL.TXT", kListing}},
                {"quernal.txt", "bulletin"},
                kCompleted,
                {{"QUERNAL.TXT", kListing}, {"bulletin", kBulletin}},
                0},
      PlainCase{"LowerCaseNameOfAnExistingBulletin",
                {{"QUERNAL.TXT", kListing}, {"BULLETIN", "old"}},
                {"quernal.txt", "bulletin"},
                kCompleted,
                {{"QUERNAL.TXT", kListing}, {"BULLETIN", kBulletin}},
                0},
      PlainCase{"SeveralAndLeadingBlanks",
                {{"QUERNAL.TXT", kListing}},
                {"   QUERNAL.TXT     BULLETIN"},
                kCompleted,
                {{"QUERNAL.TXT", kListing}, {"BULLETIN", kBulletin}},
                0},
      PlainCase{"EmptyArgumentsAsBlanks",
                {{"QUERNAL.TXT", kListing}},
                {"", "QUERNAL.TXT", "", "BULLETIN"},
                kCompleted,
                {{"QUERNAL.TXT", kListing}, {"BULLETIN", kBulletin}},
                0},
      PlainCase{"BlanksAfterTheBulletinName",
                {{"QUERNAL.TXT", kListing}},
                {"QUERNAL.TXT", "BULLETIN   "},
                kCompleted,
                {{"QUERNAL.TXT", kListing}, {"BULLETIN", kBulletin}},
                0},
      PlainCase{"SameFileTwice",
                {{"QUERNAL.TXT", kListing}},
                {"QUERNAL.TXT", "QUERNAL.TXT"},
                kUsageAfterBanner,
                {{"QUERNAL.TXT", kListing}},
                1,
                "vorlant: the bulletin 'QUERNAL.TXT' is the listing itself\n"},
      PlainCase{"SameFileOtherSpelling",
                {{"QUERNAL.TXT", kListing}},
                {"QUERNAL.TXT", "./quernal.txt"},
                kUsageAfterBanner,
                {{"QUERNAL.TXT", kListing}},
                1,
                "vorlant: the bulletin './quernal.txt' is the listing itself\n"},
      PlainCase{"MissingListing",
                {},
                {"QUERNAL.TXT", "BULLETIN"},
                kUsageAfterBanner,
                {},
                1,
                "vorlant: cannot open listing 'QUERNAL.TXT': No such file or directory\n"},
      PlainCase{"BulletinInAMissingFolder",
                {{"QUERNAL.TXT", kListing}},
                {"QUERNAL.TXT", "NOFOLDER/BULLETIN"},
                kUsageAfterBanner,
                {{"QUERNAL.TXT", kListing}},
                1,
                "vorlant: cannot create bulletin 'NOFOLDER/BULLETIN': No such file or directory\n"},
      PlainCase{"LongerBulletinReplaced",
                {{"QUERNAL.TXT", kListing}, {"BULLETIN", std::string(5000, 'x') + "\r\n"}},
                {"QUERNAL.TXT", "BULLETIN"},
                kCompleted,
                {{"QUERNAL.TXT", kListing}, {"BULLETIN", kBulletin}},
                0},
      PlainCase{"ControlBytesInTheListingName",
                {{"QUERNAL.TXT", kListing}},
                {"QUERNAL\tTXT\x7f\x01", "BULLETIN"},
                kUsageAfterBanner,
                {{"QUERNAL.TXT", kListing}},
                1,
                "vorlant: cannot open listing 'QUERNAL\\tTXT\\x7F\\x01': Invalid file name\n"},
      PlainCase{"OnlyBlanksAfterTheListingName",
                {{"QUERNAL.TXT", kListing}},
                {"QUERNAL.TXT", "   "},
                kUsageAfterBanner,
                {{"QUERNAL.TXT", kListing}},
                1,
                "vorlant: cannot create bulletin '': Invalid file name\n"},
      // Names reach standard error with nothing a terminal would act on:
      // C1 controls (raw, and in UTF-8) and bytes that are not UTF-8 are
      // escaped, well-formed UTF-8 stays.
      PlainCase{"C1ControlsAndOtherBytesInTheListingName",
                {{"QUERNAL.TXT", kListing}},
                {"\x9b"
                 "2J\xc2\x9b"
                 "2J\xc2\x85\xe9\xc3\x89",
                 "BULLETIN"},
                kUsageAfterBanner,
                {{"QUERNAL.TXT", kListing}},
                1,
                "vorlant: cannot open listing '\\x9B2J\\xC2\\x9B2J\\xC2\\x85\\xE9\xc3\x89': No "
                "such file or directory\n"},
      // Unix line ends in a listing longer than a line may be: the same hint
      // as for a shorter one.
      PlainCase{"UnixLineEndsOverTheLineLimit",
                {{"QUERNAL.TXT", kLongUnixListing}},
                {"QUERNAL.TXT", "BULLETIN"},
                plain::banner() + plain::passes(1) + plain::usage(),
                {{"QUERNAL.TXT", kLongUnixListing}, {"BULLETIN", ""}},
                1,
                "vorlant: line 1 of 'QUERNAL.TXT' is longer than 32767 bytes; it holds LF "
                "bytes, so the listing probably has Unix line ends; convert it with unix2dos "
                "(Debian package dos2unix)\n"},
      // Unix line ends: the whole file is one line, here a rule.
      PlainCase{"UnixLineEnds",
                {{"QUERNAL.TXT", "=====\nHEADING\n\n*end\n"}},
                {"QUERNAL.TXT", "BULLETIN"},
                plain::banner() + plain::passes(1) + plain::usage(),
                {{"QUERNAL.TXT", "=====\nHEADING\n\n*end\n"},
                 {"BULLETIN", "@X0A=====\nHEADING\n\n*end\n\r\n"}},
                0,
                lineFeedsWarning(1) +
                    "vorlant: warning: listing 'QUERNAL.TXT' ended without a closing block "
                    "(no line begins with '*')\n"},
      // Told once, at the first line that holds one.
      PlainCase{"LineFeedsInsideLines",
                {{"QUERNAL.TXT", kWithLineFeeds}},
                {"QUERNAL.TXT", "BULLETIN"},
                plain::banner() + plain::passes(3) + plain::completion(),
                {{"QUERNAL.TXT", kWithLineFeeds},
                 {"BULLETIN",
                  "@X0A=====\r\n@X0EHEAD\nING\r\n@X0B*end\r\n@X0B1\r\n@X0B2\nb\r\n"
                  "@X0B3\r\n@X0B4\r\n"}},
                0,
                lineFeedsWarning(2)},
      // More than two names: refused before anything is opened or created.
      PlainCase{"ThreeNames",
                {{"A.TXT", kListing}, {"B.TXT", kBulletin}},
                {"A.TXT", "B.TXT", "BULLETIN"},
                kUsageAfterBanner,
                {{"A.TXT", kListing}, {"B.TXT", kBulletin}},
                1,
                kTooManyNames},
      PlainCase{"BlankInsideTheBulletinName",
                {{"QUERNAL.TXT", kListing}, {"my bulletin", "old\r\n"}},
                {"QUERNAL.TXT", "my bulletin"},
                kUsageAfterBanner,
                {{"QUERNAL.TXT", kListing}, {"my bulletin", "old\r\n"}},
                1,
                kTooManyNames},
      PlainCase{"ThirdNameWithBlanksAfterIt",
                {{"QUERNAL.TXT", kListing}, {"my", "old\r\n"}},
                {"QUERNAL.TXT", "my", "bulletin   "},
                kUsageAfterBanner,
                {{"QUERNAL.TXT", kListing}, {"my", "old\r\n"}},
                1,
                kTooManyNames}};
}

}  // namespace vorlant::testing
