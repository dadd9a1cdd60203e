#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <system_error>

namespace vorlant {

// What a text line file was doing when it failed.
enum class FileOperation {
  kOpen,         // TextLineReader::open
  kRead,         // TextLineReader::readLine or atEnd
  kCloseReader,  // TextLineReader::close
  kCreate,       // TextLineWriter::create
  kWrite,        // writing out the writer's lines, close() included
  kCloseWriter,  // TextLineWriter::close releasing the file
};

// The failure of a text line file, with what a person needs to know about
// it: the code (an errno value or a TextFileError), what was being done, the
// file's name as it was given, and for a reader the number of the line it was
// reading, counted from 1. The code alone decides how the failure is told;
// what() is for debugging only.
class FileError : public std::system_error {
 public:
  FileError(std::error_code code, FileOperation operation, std::string_view name,
            std::uint64_t lineNumber = 0);

  FileOperation operation() const noexcept { return operation_; }
  const std::string& name() const noexcept { return name_; }
  // The line a reader was reading or looking for; 0 for a writer.
  std::uint64_t lineNumber() const noexcept { return lineNumber_; }

 private:
  FileOperation operation_;
  std::string name_;
  std::uint64_t lineNumber_;
};

}  // namespace vorlant
