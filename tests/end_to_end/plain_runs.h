#pragma once

#include <map>
#include <ostream>
#include <string>
#include <vector>

#include "tests/conversion_model/expected_output.h"
#include "tests/end_to_end/listing_samples.h"

// Runs of the program with its output redirected, as a script or a nightly
// job runs it, whose output, files, exit status and standard error are the
// same on every system it is built for. Each system's test runs them its
// own way (a child process on POSIX systems, CreateProcess on Windows).
namespace vorlant::testing {

// The files of a folder, each name with its bytes.
using Files = std::map<std::string, std::string>;

inline const std::string kListing = samples::withClosingBlock(4);
inline const std::string kBulletin = samples::withClosingBlockBulletin(4);
inline const std::string kUsageAfterBanner = plain::banner() + plain::usage();
// The head's four lines and the "*" line are the passes of a closing-block run.
inline const std::string kCompleted = plain::banner() + plain::passes(5) + plain::completion();

struct PlainCase {
  std::string name;
  Files before;
  std::vector<std::string> arguments;
  std::string output;
  Files after;
  int status;
  // What standard error says: the failure, or warnings about the listing.
  std::string errorOutput{};
};

inline void PrintTo(const PlainCase& c, std::ostream* out) { *out << c.name; }

std::vector<PlainCase> plainRunsOnEverySystem();

}  // namespace vorlant::testing
