// Throughput of the text line files: reading listings line by line and
// writing bulletin lines, in bytes of lines per second.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "bench/listing_generator.h"
#include "bench/scratch_file.h"
#include "textfile/text_line_reader.h"
#include "textfile/text_line_writer.h"

namespace vorlant::bench {
namespace {

constexpr std::uint64_t kSeed = 1;
constexpr std::uint64_t kListingBytes = 32'000'000;

// Reads the whole file line by line, as a conversion does.
void readAllLines(benchmark::State& state, const std::string& path, std::uint64_t bytes) {
  for ([[maybe_unused]] auto _ : state) {
    TextLineReader reader = TextLineReader::open(path);
    while (!reader.atEnd()) benchmark::DoNotOptimize(reader.readLine());
    reader.close();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}

void BM_ReadListing(benchmark::State& state) {
  const std::string listing = generateListing(kSeed, {.maxBytes = kListingBytes});
  const ScratchFile file(listing);
  readAllLines(state, file.path(), listing.size());
}
BENCHMARK(BM_ReadListing)->Unit(benchmark::kMillisecond);

// Lines near the longest allowed: the cost of finding line ends alone.
void BM_ReadLongLines(benchmark::State& state) {
  std::string listing;
  const std::string line(TextLineReader::kMaxLineLength - 7, 'x');
  while (listing.size() < kListingBytes) listing.append(line).append("\r\n");
  const ScratchFile file(listing);
  readAllLines(state, file.path(), listing.size());
}
BENCHMARK(BM_ReadLongLines)->Unit(benchmark::kMillisecond);

// Every line holds a NUL, which the reader has to cut out.
void BM_ReadLinesWithNul(benchmark::State& state) {
  std::string listing = generateListing(kSeed, {.maxBytes = kListingBytes});
  for (std::size_t end = listing.find("\r\n"); end != std::string::npos;
       end = listing.find("\r\n", end + 3)) {
    if (end > 0) listing[end - 1] = '\0';
  }
  const ScratchFile file(listing);
  readAllLines(state, file.path(), listing.size());
}
BENCHMARK(BM_ReadLinesWithNul)->Unit(benchmark::kMillisecond);

std::vector<std::string> listingLines() {
  std::vector<std::string> lines;
  ListingGenerator generator(kSeed, {.maxLines = 100'000});
  while (const auto line = generator.nextLine()) lines.emplace_back(*line);
  return lines;
}

void BM_WriteLines(benchmark::State& state) {
  const std::vector<std::string> lines = listingLines();
  std::uint64_t bytes = 0;
  for (const std::string& line : lines) bytes += line.size() + 2;
  TextLineWriter writer = TextLineWriter::create("/dev/null");
  for ([[maybe_unused]] auto _ : state) {
    for (const std::string& line : lines) {
      writer.writeLine(line.size(), [&line](std::span<char> out) {
        std::copy(line.begin(), line.end(), out.begin());
        return line.size();
      });
    }
  }
  writer.close();
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes));
}
BENCHMARK(BM_WriteLines)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlant::bench

BENCHMARK_MAIN();
