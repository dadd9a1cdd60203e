/*
 * Gives each test its own directory and small helpers to fill and read files whole. Write and read
 * failures are thrown, so a test does not go on with missing data.
 */
#include "tests/support/temp_directory.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <system_error>

namespace vorlant::testing {

TempDirectory::TempDirectory() {
  // A name nobody has: create_directory() makes it only where none stands.
  std::random_device random;
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (;;) {
    const std::filesystem::path candidate = base / ("vorlant-test-" + std::to_string(random()));
    // False means the directory already exists, so another number is tried; other failures throw
    // and end the loop.
    if (std::filesystem::create_directory(candidate)) {
      path_ = candidate;
      return;
    }
  }
}

TempDirectory::~TempDirectory() {
  // With an error code remove_all() reports failure without throwing, which a destructor must not
  // do.
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

std::string TempDirectory::operator/(std::string_view name) const {
  // An absolute `name` would replace the directory instead of being joined to it.
  return (path_ / name).string();
}

void writeFile(const std::string& path, std::string_view bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  // Flushing here brings out write errors that the stream's destructor would swallow; a failed
  // open is caught too.
  if (!out.flush()) throw std::runtime_error("cannot write " + path);
}

std::string readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace vorlant::testing
