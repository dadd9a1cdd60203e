#pragma once

// What the run's tests share: a console that records every call, and the
// calls a run is expected to make.
#include <algorithm>
#include <filesystem>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <vector>

#include "console/console.h"
#include "conversion/screen_layout.h"
#include "tests/conversion_model/expected_output.h"
#include "tests/support/temp_directory.h"

namespace vorlant::conversion_run_testing {

using testing::TempDirectory;
using Calls = std::vector<std::string>;

// Records every screen call as one readable string, in order.
class RecordingConsole final : public Console {
 public:
  explicit RecordingConsole(bool display = false) : display_(display) {}

  void clear() override { calls.push_back("clear"); }
  void setColour(int paletteNumber) override {
    calls.push_back("colour " + std::to_string(paletteNumber));
  }
  void writeLine(std::string_view text) override {
    calls.push_back("line " + std::string(text));
    if (onLine) onLine(text);
  }
  void flush() override {
    calls.push_back("flush");
    if (failFlush) throw ScreenError(std::make_error_code(std::errc::broken_pipe));
  }
  bool isDisplay() const noexcept override { return display_; }
  void waitForKey(std::string_view prompt) override {
    calls.push_back("wait " + std::string(prompt));
  }

  Calls calls;
  // Called after each line is recorded: lets a test act in the middle of a run.
  std::function<void(std::string_view)> onLine;
  bool failFlush = false;

 private:
  // A prepared drawing is the calls that drawing its items makes, one a line.
  std::string outputOf(std::span<const ScreenItem> items) const override {
    std::string output;
    for (const ScreenItem& item : items) {
      output += "move " + std::to_string(item.row) + "," + std::to_string(item.column) + "\n";
      output += "colour " + std::to_string(item.paletteNumber) + "\n";
      output += "line " + std::string(item.text) + "\n";
    }
    return output;
  }
  // Holds nothing back: every drawing is recorded as it is made.
  std::size_t writePrepared(std::string_view output) override {
    for (std::size_t end = output.find('\n'); end != std::string_view::npos;
         end = output.find('\n')) {
      const std::string_view call = output.substr(0, end);
      if (call.starts_with("line ")) {
        writeLine(call.substr(5));
      } else {
        calls.emplace_back(call);
      }
      output.remove_prefix(end + 1);
    }
    return 0;
  }

  bool display_;
};

inline Calls operator+(Calls a, const Calls& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

inline Calls banner() {
  return {"clear",
          "colour 15",
          "line Vorlanth v1.0",
          "colour 11",
          "line - converts QUERNAL.TXT to an @coded bulletin",
          "colour 9",
          "line " + std::string(screen::kBanner[2])};
}

inline Calls pass(char spinner) {
  return {"move 5,2", "colour 14", std::string("line ") + spinner,
          "move 5,4", "colour 12", "line Converting QUERNAL.TXT to bulletin"};
}

inline Calls passes(int count) {
  Calls calls;
  for (int i = 0; i < count; ++i) calls = calls + pass(testing::plain::spinner(i));
  return calls;
}

// After the usage text: the message of a bulletin that could not be written
// out, then the prompt for a key when one is asked for.
inline Calls closeFailure(const std::string& message, bool asksForKey) {
  Calls calls{"line " + message, "flush"};
  if (asksForKey) calls.push_back("wait Hit any key to return to system");
  return calls;
}

inline Calls usageLines() {
  return {"line ", "colour 7", "line SYNTAX:", "line          VORLANT quernal.txt bulletin",
          "line "};
}

inline Calls usage() { return usageLines() + Calls(1, "flush"); }

inline Calls completion() {
  return {"move 5,2", "colour 10", "line  Done!" + std::string(43, ' '), "flush"};
}

// "@/" in a command text stands for the test's directory.
inline std::string inDirectory(std::string text, const TempDirectory& dir) {
  const std::string prefix = dir.path().string() + "/";
  for (std::size_t at = text.find("@/"); at != std::string::npos; at = text.find("@/", at)) {
    text.replace(at, 2, prefix);
    at += prefix.size();
  }
  return text;
}

inline std::optional<std::string> contentsIfAny(const std::string& path) {
  if (!std::filesystem::exists(path)) return std::nullopt;
  return testing::readFile(path);
}

}  // namespace vorlant::conversion_run_testing
