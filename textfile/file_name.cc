/*
 * Turns a typed path into the spelling found on disk. resolve() checks the name, tries it as it
 * stands, and only then walks it component by component, looking each one up in the directory
 * resolved so far, so every step rests on the earlier ones. The two public functions differ only
 * in whether an unmatched last component is accepted.
 */
#include "textfile/file_name.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <memory>
#include <optional>
#include <vector>

#include "system/system_error.h"
#include "textfile/text_file_error.h"

namespace vorlant {
namespace {

char toCapital(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

bool equalIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (toCapital(a[i]) != toCapital(b[i])) return false;
  }
  return true;
}

std::string inCapitals(std::string_view text) {
  std::string capitals(text);
  for (char& c : capitals) c = toCapital(c);
  return capitals;
}

std::string_view validName(std::string_view typed) {
  while (!typed.empty() && typed.back() == ' ') typed.remove_suffix(1);
  const auto invalid = [] { throw std::system_error(TextFileError::kInvalidName); };
  // Checked after the blanks are gone, so "dir/ " is refused just as "dir/" is.
  if (typed.empty() || typed.back() == '/') invalid();
  for (const char c : typed) {
    // Where char is signed, a byte such as 0xE9 would be negative and fail the test below 0x20.
    const auto byte = static_cast<unsigned char>(c);
    if (byte < 0x20 || byte == 0x7F) invalid();
  }
  return typed;
}

bool entryExists(const std::string& path) {
  struct stat status {};
  // lstat does not follow a final symbolic link, so a dangling link counts as existing.
  return ::lstat(path.c_str(), &status) == 0;
}

struct DirectoryCloser {
  void operator()(DIR* directory) const noexcept { ::closedir(directory); }
};

// The entry of `directory` that `component` denotes when case is ignored.
std::optional<std::string> matchingEntry(const std::string& directory, std::string_view component) {
  const std::unique_ptr<DIR, DirectoryCloser> entries(::opendir(directory.c_str()));
  // A directory that cannot be opened is treated like one without a match.
  if (!entries) return std::nullopt;
  const std::string capitals = inCapitals(component);
  std::optional<std::string> best;
  while (const dirent* entry = ::readdir(entries.get())) {
    const std::string_view name = entry->d_name;
    if (!equalIgnoringCase(name, component)) continue;
    if (name == component) return std::string(name);
    if (name == capitals) {
      best = capitals;
      // Only an exact spelling could beat it, and that was looked for first.
      continue;
    }
    // Byte order decides only until the capitals turn up: for "readme", the entries "Readme",
    // "ReadMe", "README" make best each in turn, and nothing but an exact spelling replaces the
    // last. The name is copied because the next readdir may overwrite the entry.
    if (!best || (*best != capitals && name < *best)) best = std::string(name);
  }
  return best;
}

std::vector<std::string_view> splitPath(std::string_view path) {
  std::vector<std::string_view> components;
  for (;;) {
    const std::size_t slash = path.find('/');
    // Empty components are kept: "/a//b" gives "", "a", "", "b", so joining them with '/' restores
    // the path.
    components.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) return components;
    path.remove_prefix(slash + 1);
  }
}

std::string resolve(std::string_view typed, bool lastMayBeNew) {
  const std::string_view name = validName(typed);
  std::string path(name);
  // The common case: every component exists spelled as typed, so each one
  // wins its own lookup.
  if (entryExists(path)) return path;

  const std::vector<std::string_view> components = splitPath(name);
  std::string resolved;
  for (std::size_t i = 0; i < components.size(); ++i) {
    const std::string_view component = components[i];
    std::string directory;
    if (i == 0) {
      directory = ".";
    } else {
      // An empty prefix here means the path began with '/', so the lookup is in the root.
      directory = resolved.empty() ? "/" : resolved;
      resolved += '/';
    }
    if (component.empty() || component == "." || component == "..") {
      resolved += component;
      continue;
    }
    std::string candidate = resolved + std::string(component);
    if (entryExists(candidate)) {
      resolved = std::move(candidate);
    } else if (auto match = matchingEntry(directory, component)) {
      resolved += *match;
    } else if (lastMayBeNew && i + 1 == components.size()) {
      resolved = std::move(candidate);
    } else {
      throwSystemError(ENOENT, "open");
    }
  }
  return resolved;
}

}  // namespace

std::string resolveExistingName(std::string_view typed) { return resolve(typed, false); }

std::string resolveNameForCreate(std::string_view typed) { return resolve(typed, true); }

}  // namespace vorlant
