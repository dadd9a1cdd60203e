#pragma once

#include <string>

// Listings for the end-to-end runs, and the bulletins they give.
namespace vorlant::testing::samples {

// A rule, a heading, an empty line and one entry: what precedes the closing
// block in every sample below.
inline std::string head() {
  return "=====\r\nHARBOUR BOARDS\r\n\r\n"
         "Harbour Lights BBS                Node1Dunmore Bay   14.4k  24h  V.32bis   \r\n";
}

inline std::string headBulletin() {
  return "@X0A=====\r\n@X0EHARBOUR BOARDS\r\n\r\n"
         "@X0FHarbour Lights BBS                @X0BNode1@X09Dunmore Bay   @X0E14.4k  "
         "@X0D24h  @X0CV.32bis\r\n";
}

// One 78-column entry; `n` tells the entries apart.
inline std::string entryLine(int n) {
  std::string line = "Board number " + std::to_string(n);
  line.resize(34, ' ');
  return line + "Node1Dunmore Bay   14.4k  24h  Free access\r\n";
}

// `count` entries, numbered from `from`.
inline std::string entries(int from, int count) {
  std::string lines;
  for (int n = from; n < from + count; ++n) lines += entryLine(n);
  return lines;
}

// The head, a "*" line and `lines` lines after it (the third one empty).
inline std::string withClosingBlock(int lines) {
  std::string listing = head() + "*closing\r\n";
  for (int i = 1; i <= lines; ++i)
    listing += i == 3 ? "\r\n" : "line " + std::to_string(i) + "\r\n";
  return listing;
}

// What the bulletin holds of withClosingBlock(lines): at most four lines are
// copied after the "*" line.
inline std::string withClosingBlockBulletin(int lines) {
  std::string bulletin = headBulletin() + "@X0B*closing\r\n";
  for (int i = 1; i <= lines && i <= 4; ++i) {
    bulletin += i == 3 ? "@X0B\r\n" : "@X0Bline " + std::to_string(i) + "\r\n";
  }
  return bulletin;
}

}  // namespace vorlant::testing::samples
