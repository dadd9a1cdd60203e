/*
 * Composes a made-up board listing line by line from a seed, for use in memory or as a file.
 * nextLine() drives a small state machine: a section header leads to entries, then to a footnote
 * or straight to the next header, until a line would pass a size limit and the closing block takes
 * over. The compose functions share line_ as their buffer and step_ as their place within a phase.
 * All choices are drawn from one random state, so the order of the draws is part of what a seed
 * means.
 */
#include "bench/listing_generator.h"

#include <algorithm>
#include <array>
#include <stdexcept>

#include "textfile/text_line_writer.h"

namespace vorlant::bench {
namespace {

constexpr std::size_t kRuleWidth = 78;

constexpr std::string_view kFirstHeading =
    "              HARBOUR LIGHTS REGIONAL BOARD LIST  -  WINTER EDITION";
constexpr std::string_view kHeadingIndent = "        ";
constexpr std::string_view kRegions[] = {
    "northern", "coastal", "valley", "city", "island", "hill", "lake", "border",
};
constexpr std::string_view kColumnHeadings =
    "Board name                        Node Town          Speed  Hrs  Notes";

// Entry columns, in the widths the conversion cuts them at.
constexpr std::size_t kNameWidth = 34;
constexpr std::size_t kTownWidth = 14;
constexpr std::size_t kSpeedWidth = 7;
constexpr std::size_t kHoursWidth = 5;

constexpr std::string_view kNameFirst[] = {
    "Harbour", "Copper", "Northwind", "Saltmarsh", "Quiet", "Blue",   "Tinker's", "Old",
    "Silver",  "Amber",  "Granite",   "Foxglove",  "Iron",  "Velvet", "Lantern",  "Misty",
};
constexpr std::string_view kNameSecond[] = {
    "Lights", "Kettle", "Relay", "Archive", "Orchard", "Heron",   "Workshop", "Quay",
    "Mill",   "Beacon", "Tower", "Garden",  "Forge",   "Harbour", "Station",  "Crossing",
};
constexpr std::string_view kNameThird[] = {
    "BBS", "Exchange", "Gateway", "Board", "Online", "Node", "Hub", "Depot", "",
};
// One name holds the byte 0x82, so a listing is not pure ASCII. Its literal is split because a hex
// escape takes in every hex digit that follows, and would swallow the "a" of "al".
constexpr std::string_view kTowns[] = {
    "Dunmore Bay",
    "Old Quay",
    "Millbrook",
    "Castlegate",
    "Fenwick",
    "Ashby Cross",
    "Brampton",
    "Westmere",
    "Kelso",
    "Rookhaven",
    "Montr\x82"
    "al",
    "Stonybridge",
};
constexpr std::string_view kSpeeds[] = {"2400", "9600", "14.4k", "19.2k", "28.8k", "33.6k", "56k"};
constexpr std::string_view kHours[] = {"24h", "Eve", "Nig", "Wkd", "Day"};
constexpr std::string_view kNotes[] = {
    "Free access",   "Door games",        "Echomail hub", "Chess by mail", "Shareware",
    "Poetry circle", "Hardware help",     "Amiga files",  "Ham radio",     "Fidonet 2:250",
    "Adult section", "Pascal and C code", "Weather maps", "Local news",    "Trade wars",
};
constexpr std::string_view kFootnotes[] = {
    "Boards marked Eve answer from 18:00 to 07:00.",
    "Speeds are the fastest modem on the line.",
    "Node numbers count the lines into each board.",
};
constexpr std::string_view kFootnoteFollowUps[] = {
    "  Ask the sysop for a guest account first.",
    "  Long distance charges are the caller's.",
    "  Corrections reach the list through node 1.",
};

// A "-" rule, then the "*" line and the four lines copied after it.
constexpr std::array<std::string_view, 6> kClosingLines{
    "------------------------------------------------------------------------------",
    "*** End of list ***",
    "Send corrections to the sysop of Harbour Lights, node 1.",
    "Next edition: spring.",
    "",
    "Keep the lines open!",
};
constexpr std::uint64_t kLineEndBytes = 2;
// Summed from the table, so that the room fits() keeps free follows any change to the text. The
// line "*** End of list ***", for example, counts 19 + 2 = 21 bytes.
constexpr std::uint64_t closingBytes() {
  std::uint64_t bytes = 0;
  for (const std::string_view line : kClosingLines) bytes += line.size() + kLineEndBytes;
  return bytes;
}
constexpr std::uint64_t kClosingBytes = closingBytes();

}  // namespace

ListingGenerator::ListingGenerator(std::uint64_t seed, ListingSize size)
    : state_(seed), size_(size) {
  if (size.maxBytes < kSmallestBytes || size.maxLines < kSmallestLines) {
    throw std::invalid_argument("listing size too small for a section and its closing block");
  }
  line_.reserve(256);
}

// SplitMix64: tiny, fast, and the same sequence everywhere, unlike the
// standard library's distributions.
std::uint64_t ListingGenerator::random() {
  // Only this addition is kept in the state; the mixing below works on a copy. Unsigned overflow
  // wraps, which the sequence relies on.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
  return z ^ (z >> 31);
}

// The view returned points into line_, so it holds only until the next call; a caller that keeps a
// line must copy it.
std::optional<std::string_view> ListingGenerator::nextLine() {
  if (phase_ == Phase::kDone) return std::nullopt;
  if (phase_ != Phase::kClosingBlock) {
    bool composed = false;
    // Loops because composeEntryOrRule() may only change the phase and compose nothing.
    while (!composed) {
      switch (phase_) {
        case Phase::kSectionHeader:
          composed = composeSectionHeader();
          break;
        case Phase::kEntries:
          composed = composeEntryOrRule();
          break;
        case Phase::kFootnote:
          composed = composeFootnote();
          break;
        case Phase::kClosingBlock:
        case Phase::kDone:
          break;
      }
    }
    // The length is known only once the line is composed, so a line that does not fit is dropped
    // and the first closing line goes out in its place.
    if (fits(line_.size())) {
      count(line_.size());
      return line_;
    }
    phase_ = Phase::kClosingBlock;
    // The limit can strike in the middle of a header or footnote; a step left over from there
    // would skip closing lines.
    step_ = 0;
  }
  // Needs no fits() check: each line accepted before it left room for the whole block.
  composeClosingLine();
  count(line_.size());
  return line_;
}

bool ListingGenerator::composeSectionHeader() {
  line_.clear();
  switch (step_++) {
    case 0:
      line_.assign(kRuleWidth, '=');
      break;
    case 1:
      if (firstSection_) {
        line_ = kFirstHeading;
      } else {
        line_.append(kHeadingIndent)
            .append("Boards in the ")
            .append(pick(kRegions))
            .append(" area");
      }
      firstSection_ = false;
      break;
    // A blank line: line_ was cleared above.
    case 2:
      break;
    case 3:
      line_ = kColumnHeadings;
      break;
    default:
      line_.assign(kRuleWidth, '-');
      phase_ = Phase::kEntries;
      entriesLeft_ = 8 + static_cast<int>(below(40));
      // The header has just ended with a rule, so an entry must come before the next one.
      afterEntry_ = false;
      step_ = 0;
      break;
  }
  return true;
}

bool ListingGenerator::composeEntryOrRule() {
  // Checked before a rule may be drawn, so no rule follows a section's last entry. On false, line_
  // still holds the previous line and must not be returned.
  if (entriesLeft_ == 0) {
    phase_ = below(3) == 0 ? Phase::kFootnote : Phase::kSectionHeader;
    step_ = 0;
    return false;
  }
  // A rule between entries now and then, never two in a row.
  if (afterEntry_ && below(25) == 0) {
    line_.assign(kRuleWidth, '-');
    afterEntry_ = false;
    return true;
  }
  composeEntry();
  --entriesLeft_;
  afterEntry_ = true;
  return true;
}

void ListingGenerator::composeEntry() {
  line_.clear();
  // Drawn ahead of the two words that precede it in the name; moving the draw would change the
  // listing a seed gives.
  const std::string_view third = pick(kNameThird);
  line_.append(pick(kNameFirst)).append(" ").append(pick(kNameSecond));
  if (!third.empty()) line_.append(" ").append(third);
  // Some entries are announced before their details are known.
  if (below(20) == 0) {
    line_.append(" - details to follow");
    return;
  }
  // Pads the name, and would cut a longer one. The longest the tables allow is 9 + 1 + 8 + 1 + 8 =
  // 27 characters.
  line_.resize(kNameWidth, ' ');
  // "Node" and its digit fill 5 columns, so the town starts at 34 + 5 = 39 and the notes at 39 +
  // 14 + 7 + 5 = 65, under their headings.
  line_.append("Node").push_back(static_cast<char>('1' + below(9)));
  appendColumn(pick(kTowns), kTownWidth);
  appendColumn(pick(kSpeeds), kSpeedWidth);
  appendColumn(pick(kHours), kHoursWidth);
  // One draw settles the count: 0 gives no note, 1 to 8 one, and more than 8 two, which may be the
  // same.
  const std::uint64_t notes = below(12);
  if (notes > 0) line_.append(pick(kNotes));
  if (notes > 8) line_.append(", ").append(pick(kNotes));
  line_.append(below(5), ' ');
}

void ListingGenerator::appendColumn(std::string_view text, std::size_t width) {
  // Cut first, so that the unsigned subtraction below cannot wrap. "Kelso" in a width of 14 gets 9
  // spaces.
  text = text.substr(0, width);
  line_.append(text).append(width - text.size(), ' ');
}

bool ListingGenerator::composeFootnote() {
  line_.clear();
  switch (step_++) {
    case 0:
      line_.append("\t").append(pick(kFootnotes));
      break;
    case 1:
      line_ = pick(kFootnoteFollowUps);
      break;
    // Ends the footnote with a blank line, as line_ is still empty here.
    default:
      phase_ = Phase::kSectionHeader;
      step_ = 0;
      break;
  }
  return true;
}

void ListingGenerator::composeClosingLine() {
  line_ = kClosingLines[static_cast<std::size_t>(step_++)];
  // Set along with the last line, so that the next call of nextLine() ends the listing instead of
  // reading past the table.
  if (static_cast<std::size_t>(step_) == kClosingLines.size()) phase_ = Phase::kDone;
}

bool ListingGenerator::fits(std::size_t length) const {
  // Counts the candidate line and the closing block still to come. With maxLines at 100, a line is
  // accepted up to lines_ = 93, which makes 94, and the 6 closing lines reach 100 exactly.
  return bytes_ + length + kLineEndBytes + kClosingBytes <= size_.maxBytes &&
         lines_ + 1 + kClosingLines.size() <= size_.maxLines;
}

void ListingGenerator::count(std::size_t length) {
  bytes_ += length + kLineEndBytes;
  ++lines_;
}

std::string generateListing(std::uint64_t seed, ListingSize size) {
  std::string listing;
  ListingGenerator generator(seed, size);
  while (const std::optional<std::string_view> line = generator.nextLine()) {
    listing.append(*line).append("\r\n");
  }
  return listing;
}

void writeListing(std::string_view name, std::uint64_t seed, ListingSize size) {
  // Made before the output is created, so a size that is too small throws without touching the
  // file.
  ListingGenerator generator(seed, size);
  TextLineWriter listing = TextLineWriter::create(name);
  while (const std::optional<std::string_view> line = generator.nextLine()) {
    listing.writeLine(line->size(), [&line](std::span<char> out) {
      std::copy(line->begin(), line->end(), out.begin());
      return line->size();
    });
  }
  listing.close();
}

}  // namespace vorlant::bench
