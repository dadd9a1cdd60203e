#include "conversion/diagnostics.h"

#include <string.h>

#include <new>
#include <system_error>

#include "conversion/command_text.h"
#include "conversion/conversion_run.h"
#include "textfile/file_error.h"
#include "textfile/text_file_error.h"
#include "textfile/text_line_reader.h"

namespace vorlant::diagnostics {
namespace {

constexpr std::string_view kCommandForm = " (vorlant LISTING BULLETIN)";

std::string signalName(int signalNumber) {
  const char* abbreviation = ::sigabbrev_np(signalNumber);
  if (abbreviation == nullptr) return "signal " + std::to_string(signalNumber);
  return std::string("SIG") + abbreviation;
}

std::string whatWasBeingDone(const FileError& failure) {
  const std::string name = quotedName(failure.name());
  switch (failure.operation()) {
    case FileOperation::kOpen:
      return "cannot open listing " + name;
    case FileOperation::kRead:
      return "cannot read line " + std::to_string(failure.lineNumber()) + " of listing " + name;
    case FileOperation::kCloseReader:
      return "cannot close listing " + name;
    case FileOperation::kCreate:
      return "cannot create bulletin " + name;
    case FileOperation::kWrite:
      return "cannot write bulletin " + name;
    case FileOperation::kCloseWriter:
      return "cannot close bulletin " + name;
  }
  return "cannot use " + name;
}

std::string describeFileFailure(const FileError& failure, const RunState& state) {
  const std::error_code code = failure.code();
  const std::string name = quotedName(failure.name());
  if (code == TextFileError::kSameFile) return "the bulletin " + name + " is the listing itself";
  if (code == TextFileError::kStandardOutput) {
    return "the bulletin " + name + " is the program's own standard output";
  }
  if (code == TextFileError::kInUse) return "another run is writing the bulletin " + name;
  if (code == TextFileError::kLineTooLong) {
    return "line " + std::to_string(failure.lineNumber()) + " of " + name + " is longer than " +
           std::to_string(TextLineReader::kMaxLineLength) + " bytes";
  }
  if (code == TextFileError::kReadPastEnd) {
    const std::uint64_t linesRead = failure.lineNumber() - 1;
    if (linesRead == 0) return "listing " + name + " is empty";
    std::string text = "listing " + name + " ends after line " + std::to_string(linesRead);
    if (state.closingBlockLinesCopied) {
      text += ", inside the closing block (" + std::to_string(*state.closingBlockLinesCopied) +
              " of its " + std::to_string(ConversionRun::kClosingBlockLines) + " lines copied)";
    }
    return text;
  }
  return whatWasBeingDone(failure) + ": " + code.message();
}

}  // namespace

std::string describeFailure(const std::exception& failure, const RunState& state) {
  // A stop interrupts whatever was under way; the interruption is not the story.
  if (state.stopSignal != 0) return "stopped by " + signalName(state.stopSignal);
  if (const auto* fileFailure = dynamic_cast<const FileError*>(&failure)) {
    return describeFileFailure(*fileFailure, state);
  }
  if (const auto* systemFailure = dynamic_cast<const std::system_error*>(&failure)) {
    const std::error_code code = systemFailure->code();
    if (code == CommandLineError::kTooFewNames) {
      return "need a listing name and a bulletin name" + std::string(kCommandForm);
    }
    if (code == CommandLineError::kTooManyNames) {
      return "more than two names given" + std::string(kCommandForm) +
             "; a name cannot hold a blank";
    }
    // Every file of the run throws FileError; the screen is all that is left.
    return "cannot write standard output: " + code.message();
  }
  if (dynamic_cast<const std::bad_alloc*>(&failure) != nullptr) return "out of memory";
  return failure.what();
}

std::string noClosingBlock(std::string_view listingName) {
  return "warning: listing " + quotedName(listingName) +
         " ended without a closing block (no line begins with '*')";
}

std::string lineFeedsInListing(std::string_view listingName, std::uint64_t lineNumber) {
  return "warning: line " + std::to_string(lineNumber) + " of " + quotedName(listingName) +
         " holds LF bytes, so the listing probably has Unix line ends;"
         " convert it with unix2dos (Debian package dos2unix)";
}

std::string quotedName(std::string_view name) {
  static constexpr char kHex[] = "0123456789ABCDEF";
  std::string text = "'";
  for (const char c : name) {
    const auto byte = static_cast<unsigned char>(c);
    if (byte >= 0x20 && byte != 0x7F) {
      text += c;
    } else if (c == '\t') {
      text += "\\t";
    } else if (c == '\n') {
      text += "\\n";
    } else if (c == '\r') {
      text += "\\r";
    } else {
      text += "\\x";
      text += kHex[byte >> 4];
      text += kHex[byte & 0xF];
    }
  }
  text += '\'';
  return text;
}

}  // namespace vorlant::diagnostics
