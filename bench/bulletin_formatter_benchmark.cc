// Throughput of the bulletin formatter: deciding each listing line's form and
// rendering it into the space a buffer hands out, as a conversion does, in
// bytes of listing per second.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "bench/listing_generator.h"
#include "conversion/bulletin_formatter.h"
#include "conversion/line_history.h"
#include "textfile/text_line_writer.h"

namespace vorlant::bench {
namespace {

using bulletin::LineForm;

constexpr std::uint64_t kSeed = 1;

// The lines of a generated listing, without line ends, as views into it.
struct ListingLines {
  ListingLines() : text(generateListing(kSeed, {.maxBytes = 8'000'000})) {
    for (std::size_t start = 0; start < text.size();) {
      const std::size_t end = text.find("\r\n", start);
      lines.push_back(std::string_view(text).substr(start, end - start));
      start = end + 2;
    }
  }
  std::string text;
  std::vector<std::string_view> lines;
};

const ListingLines& listing() {
  static const ListingLines lines;
  return lines;
}

// A bulletin that the lines are rendered into as a conversion renders them,
// written out to /dev/null.
class RenderTarget {
 public:
  void render(LineForm form, std::string_view line) {
    writer_.writeLine(bulletin::longestRendering(line.size()),
                      [&](std::span<char> out) { return bulletin::render(form, line, out); });
  }

 private:
  TextLineWriter writer_ = TextLineWriter::create("/dev/null");
};

// Every line of a listing as a conversion handles it, the closing block aside.
void BM_FormatListing(benchmark::State& state) {
  const ListingLines& input = listing();
  RenderTarget target;
  for ([[maybe_unused]] auto _ : state) {
    LineHistory history;
    for (const std::string_view line : input.lines) {
      const LineForm form = bulletin::decideForm(line, history);
      if (form == LineForm::TrailerBlock) break;
      target.render(form, line);
      history.shift(line);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.text.size()));
}
BENCHMARK(BM_FormatListing)->Unit(benchmark::kMillisecond);

// One form rendered over and over, for lines of a typical length.
void renderRepeatedly(benchmark::State& state, LineForm form, std::string_view line) {
  RenderTarget target;
  for ([[maybe_unused]] auto _ : state) {
    benchmark::DoNotOptimize(line);
    target.render(form, line);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * line.size()));
}

constexpr std::string_view kEntry =
    "Copper Kettle Exchange            Node1Millbrook     28.8k  Eve  Echomail hub   ";

void BM_RenderDataRow(benchmark::State& state) {
  renderRepeatedly(state, LineForm::DataRow, kEntry);
}
BENCHMARK(BM_RenderDataRow);

void BM_RenderTextLine(benchmark::State& state) {
  renderRepeatedly(state, LineForm::TextLine, kEntry);
}
BENCHMARK(BM_RenderTextLine);

void BM_DecideForm(benchmark::State& state) {
  const ListingLines& input = listing();
  for ([[maybe_unused]] auto _ : state) {
    LineHistory history;
    for (const std::string_view line : input.lines) {
      benchmark::DoNotOptimize(bulletin::decideForm(line, history));
      history.shift(line);
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * input.text.size()));
}
BENCHMARK(BM_DecideForm)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vorlant::bench

BENCHMARK_MAIN();
