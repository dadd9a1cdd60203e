// generate_listing: writes a deterministic board listing for benchmarks.
//
//   generate_listing [--bytes N] [--lines N] [--seed N] OUTPUT
//
// The listing stops before it would pass either limit (bytes count the CR LF
// line ends) and always ends with its closing block. The same seed and limits
// give the same bytes on every machine.

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <optional>
#include <string_view>

#include "bench/listing_generator.h"

namespace {

constexpr std::string_view kUsage =
    "usage: generate_listing [--bytes N] [--lines N] [--seed N] OUTPUT\n";

std::optional<std::uint64_t> parseNumber(std::string_view text) {
  std::uint64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

struct Options {
  vorlant::bench::ListingSize size;
  std::uint64_t seed = 1;
  std::string_view output;
};

std::optional<Options> parseOptions(int argc, char** argv) {
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string_view argument = argv[i];
    if (argument == "--bytes" || argument == "--lines" || argument == "--seed") {
      if (i + 1 == argc) return std::nullopt;
      const std::optional<std::uint64_t> value = parseNumber(argv[++i]);
      if (!value) return std::nullopt;
      if (argument == "--bytes") options.size.maxBytes = *value;
      if (argument == "--lines") options.size.maxLines = *value;
      if (argument == "--seed") options.seed = *value;
    } else if (options.output.empty() && !argument.starts_with("-")) {
      options.output = argument;
    } else {
      return std::nullopt;
    }
  }
  if (options.output.empty()) return std::nullopt;
  return options;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Options> options = parseOptions(argc, argv);
  if (!options) {
    std::fputs(kUsage.data(), stderr);
    return 2;
  }
  try {
    vorlant::bench::writeListing(options->output, options->seed, options->size);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "generate_listing: %s\n", error.what());
    return 1;
  }
  return 0;
}
