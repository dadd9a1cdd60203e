#pragma once

#include <cstdint>
#include <exception>
#include <optional>
#include <string>
#include <string_view>

// The texts a run leaves for standard error: one that says what failed, and
// warnings about a listing that converted but probably not as meant. Each is
// a line without the program's name in front or a line end behind.
namespace vorlant::diagnostics {

// What the run knew when it failed, beyond what the failure carries.
struct RunState {
  // The signal that asked the run to stop; 0 when none did.
  int stopSignal = 0;
  // While the closing block is being copied: the lines copied after its "*"
  // line so far.
  std::optional<int> closingBlockLinesCopied;
};

// What failed, from the exception that ended the run: the file as it was
// named, what was being done to it, the listing line where one applies, and
// the system's reason where there is one.
std::string describeFailure(const std::exception& failure, const RunState& state);

std::string noClosingBlock(std::string_view listingName);

// `lineNumber` is the first listing line found holding an LF byte.
std::string lineFeedsInListing(std::string_view listingName, std::uint64_t lineNumber);

// A name between single quotes, with every byte that is not printable text
// escaped, so that the line stays one line, shows what was typed, and holds
// nothing a terminal would act on: tab, LF and CR as \t, \n and \r; other
// C0 controls, DEL, C1 controls (raw, and U+0080 to U+009F in UTF-8) and
// bytes that are not well-formed UTF-8 as \xHH. Printable ASCII and
// well-formed UTF-8 characters stay as they are.
std::string quotedName(std::string_view name);

}  // namespace vorlant::diagnostics
