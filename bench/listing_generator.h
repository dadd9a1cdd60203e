#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace vorlant::bench {

// How big a generated listing grows: it stops before either limit would be
// passed. Bytes count the CR LF after every line.
struct ListingSize {
  std::uint64_t maxBytes = UINT64_MAX;
  std::uint64_t maxLines = UINT64_MAX;
};

// Makes a board listing like the ones the tool is run on, the same one for the
// same seed and size on every machine: sections that open with a "=" rule and
// a heading, an empty line, column headings and a "-" rule, then entries in
// the six fixed columns (positions 1-34, 35-39, 40-53, 54-60, 61-65 and the
// notes from 66 on, often with trailing blanks), sometimes a "-" rule between
// entries, and now and then a tab-indented footnote with a text line under
// it. The last five lines are the closing block: a "*" line and four more.
//
// The size must leave room for one section header, an entry and the closing
// block (kSmallestBytes, kSmallestLines); the constructor throws
// std::invalid_argument otherwise.
class ListingGenerator {
 public:
  static constexpr std::uint64_t kSmallestBytes = 1024;
  static constexpr std::uint64_t kSmallestLines = 16;

  ListingGenerator(std::uint64_t seed, ListingSize size);

  // The next line without its line end, valid until the next call; nothing
  // once the closing block has been handed out.
  std::optional<std::string_view> nextLine();

 private:
  enum class Phase { kSectionHeader, kEntries, kFootnote, kClosingBlock, kDone };

  std::uint64_t random();
  std::uint64_t below(std::uint64_t bound) { return random() % bound; }
  template <std::size_t N>
  std::string_view pick(const std::string_view (&choices)[N]) {
    return choices[below(N)];
  }

  // Fills line_ with the next line of the current phase and moves the phase
  // on; false when the phase has no line left.
  bool composeSectionHeader();
  bool composeEntryOrRule();
  bool composeFootnote();
  void composeClosingLine();
  void composeEntry();
  // Appends `text` cut or padded with blanks to `width` bytes.
  void appendColumn(std::string_view text, std::size_t width);

  // True when a line of `length` bytes still fits before the closing block.
  bool fits(std::size_t length) const;
  void count(std::size_t length);

  std::uint64_t state_;
  ListingSize size_;
  std::uint64_t bytes_ = 0;
  std::uint64_t lines_ = 0;
  Phase phase_ = Phase::kSectionHeader;
  int step_ = 0;             // line within the section header, footnote or closing block
  int entriesLeft_ = 0;      // entries before this section's footnote or the next section
  bool afterEntry_ = false;  // the last line was an entry, so a rule may follow
  bool firstSection_ = true;
  std::string line_;
};

// A whole listing in memory, CR LF after every line, for benchmarks that do
// not read a file.
std::string generateListing(std::uint64_t seed, ListingSize size);

// Writes the listing to the file `name`, created or emptied, and closes it.
// Throws std::system_error when it cannot be written.
void writeListing(std::string_view name, std::uint64_t seed, ListingSize size);

}  // namespace vorlant::bench
