#include "conversion/diagnostics.h"

#include <new>
#include <system_error>
#include <utility>

#include "console/console.h"
#include "conversion/bulletin_formatter.h"
#include "conversion/command_text.h"
#include "system/stop_request.h"
#include "textfile/file_error.h"
#include "textfile/text_file_error.h"
#include "textfile/text_line_reader.h"

namespace vorlant::diagnostics {
namespace {

// What was being done to the file, in the order of FileOperation, as frames
// like the text file layer's own texts.
constexpr std::string_view kWhatWasBeingDone[] = {
    "cannot open listing {name}",   "cannot read line {line} of listing {name}",
    "cannot close listing {name}",  "cannot create bulletin {name}",
    "cannot write bulletin {name}", "cannot close bulletin {name}",
};
static_assert(std::size(kWhatWasBeingDone) == static_cast<int>(FileOperation::kCloseWriter) + 1);

// `frame` with its places filled from `failure`. The name goes in last, so that
// one holding a place's spelling stays as it was typed.
std::string filled(std::string_view frame, const FileError& failure) {
  const std::pair<std::string_view, std::string> places[] = {
      {"{file}", failure.operation() == FileOperation::kOpen ? "listing" : "bulletin"},
      {"{line}", std::to_string(failure.lineNumber())},
      {"{lines read}", std::to_string(failure.lineNumber() - 1)},
      {"{longest}", std::to_string(TextLineReader::kMaxLineLength)},
      {"{name}", quotedName(failure.name())},
  };
  std::string text(frame);
  for (const auto& [place, value] : places) {
    if (const auto at = text.find(place); at != std::string::npos)
      text.replace(at, place.size(), value);
  }
  return text;
}

std::string describeFileFailure(const FileError& failure, const RunState& state) {
  const std::error_code code = failure.code();
  if (code.category() != textFileCategory() || code == TextFileError::kInvalidName) {
    return filled(kWhatWasBeingDone[static_cast<int>(failure.operation())], failure) + ": " +
           code.message();
  }
  if (code != TextFileError::kReadPastEnd) return filled(code.message(), failure);
  if (failure.lineNumber() == 1) return filled("listing {name} is empty", failure);
  std::string text = filled(code.message(), failure);
  if (state.closingBlockLinesCopied) {
    text += ", inside the closing block (" + std::to_string(*state.closingBlockLinesCopied) +
            " of its " + std::to_string(bulletin::kClosingBlockLines) + " lines copied)";
  }
  return text;
}

bool isContinuation(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The length of the UTF-8 sequence that `bytes` starts with, when it is a
// well-formed one (no overlong form, no surrogate, nothing past U+10FFFF);
// 0 otherwise.
std::size_t utf8SequenceLength(std::string_view bytes) {
  const auto lead = static_cast<unsigned char>(bytes.front());
  std::size_t length = 0;
  unsigned char low = 0x80;  // the range the second byte must be in
  unsigned char high = 0xBF;
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  } else {
    return 0;
  }
  if (bytes.size() < length) return 0;
  const auto second = static_cast<unsigned char>(bytes[1]);
  if (second < low || second > high) return 0;
  for (std::size_t i = 2; i < length; ++i) {
    if (!isContinuation(bytes[i])) return 0;
  }
  return length;
}

// U+0080 to U+009F: the C1 controls, which some terminals act on in UTF-8.
bool isUtf8Control(std::string_view bytes) {
  return bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xC2 &&
         static_cast<unsigned char>(bytes[1]) <= 0x9F && isContinuation(bytes[1]);
}

// How many bytes at the start of `bytes` are one printable character: a
// printable ASCII byte, or a well-formed UTF-8 sequence that is not a C1
// control. 0 for anything a terminal could take as a command or that is not
// text at all.
std::size_t printableLength(std::string_view bytes) {
  const auto byte = static_cast<unsigned char>(bytes.front());
  if (byte < 0x80) return byte >= 0x20 && byte != 0x7F ? 1 : 0;
  if (isUtf8Control(bytes)) return 0;
  return utf8SequenceLength(bytes);
}

const char* namedEscape(char c) {
  switch (c) {
    case '\t':
      return "\\t";
    case '\n':
      return "\\n";
    case '\r':
      return "\\r";
    default:
      return nullptr;
  }
}

}  // namespace

std::string describeFailure(const std::exception& failure, const RunState& state) {
  // A stop interrupts whatever was under way; the interruption is not the story.
  if (state.stopSignal != 0) return "stopped by " + stopCauseName(state.stopSignal);
  if (const auto* fileFailure = dynamic_cast<const FileError*>(&failure)) {
    return describeFileFailure(*fileFailure, state);
  }
  if (const auto* screenFailure = dynamic_cast<const ScreenError*>(&failure)) {
    return "cannot write standard output: " + screenFailure->code().message();
  }
  if (const auto* systemFailure = dynamic_cast<const std::system_error*>(&failure)) {
    if (systemFailure->code().category() == commandLineCategory()) {
      return systemFailure->code().message();
    }
  }
  if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr) return "out of memory";
  return failure.what();
}

std::string noClosingBlock(std::string_view listingName) {
  return "warning: listing " + quotedName(listingName) +
         " ended without a closing block (no line begins with '*')";
}

std::string lineFeedsInListing(std::string_view listingName, std::uint64_t lineNumber) {
  return "warning: line " + std::to_string(lineNumber) + " of " + quotedName(listingName) + " " +
         std::string(kLineFeedsAdvice);
}

std::string quotedName(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text = "'";
  while (!name.empty()) {
    std::size_t length = printableLength(name);
    if (length != 0) {
      text += name.substr(0, length);
    } else if (const char* named = namedEscape(name.front())) {
      text += named;
      length = 1;
    } else {
      // A C1 control written in UTF-8 is escaped whole, as the two bytes a
      // terminal would take it from; any other byte on its own.
      length = isUtf8Control(name) ? 2 : 1;
      for (const char c : name.substr(0, length)) {
        const auto byte = static_cast<unsigned char>(c);
        text += "\\x";
        text += kHex[byte >> 4];
        text += kHex[byte & 0xF];
      }
    }
    name.remove_prefix(length);
  }
  text += '\'';
  return text;
}

}  // namespace vorlant::diagnostics
