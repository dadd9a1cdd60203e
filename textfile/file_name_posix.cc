#include "textfile/file_name.h"

#include <dirent.h>
#include <sys/stat.h>

#include <cerrno>
#include <map>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "system/stop_request.h"
#include "system/system_error.h"
#include "textfile/valid_name.h"

namespace vorlant {
namespace {

char toCapital(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

std::string inCapitals(std::string_view text) {
  std::string capitals(text);
  for (char& c : capitals) c = toCapital(c);
  return capitals;
}

bool entryExists(const std::string& path) {
  struct stat status {};
  return ::lstat(path.c_str(), &status) == 0;
}

struct DirectoryCloser {
  void operator()(DIR* directory) const noexcept { ::closedir(directory); }
};

// The entries of the directories a name passes through, each directory read
// at most once however many components are looked up in it (a name such as
// "x/../x/../x" comes back to one directory again and again). Only entries
// that some component of the name could denote are kept, so the memory goes
// with the name, not with the size of the directories.
class DirectoryEntries {
 public:
  explicit DirectoryEntries(const std::vector<std::string_view>& components) {
    for (const std::string_view component : components) wanted_.insert(inCapitals(component));
  }

  // The entry of `directory` that `component` denotes when case is ignored:
  // the one spelled as typed, else the one in capitals, else the first in
  // byte order.
  std::optional<std::string> matchingEntry(const std::string& directory,
                                           std::string_view component) {
    const Candidates* candidates = entriesOf(directory);
    if (candidates == nullptr) return std::nullopt;
    const std::string capitals = inCapitals(component);
    const auto [first, last] = candidates->equal_range(capitals);
    std::optional<std::string> best;
    for (auto candidate = first; candidate != last; ++candidate) {
      const std::string& name = candidate->second;
      if (name == component) return name;
      if (!best || name == capitals || (*best != capitals && name < *best)) best = name;
    }
    return best;
  }

 private:
  // The kept entries of one directory, by their spelling in capitals.
  using Candidates = std::unordered_multimap<std::string, std::string>;

  // nullptr when the directory cannot be read.
  const Candidates* entriesOf(const std::string& directory) {
    struct stat status {};
    if (::stat(directory.c_str(), &status) != 0) return nullptr;
    const std::pair<dev_t, ino_t> identity{status.st_dev, status.st_ino};
    if (const auto known = read_.find(identity); known != read_.end()) return &known->second;
    // Reading a large directory takes a while: a stop is seen before each.
    throwIfStopRequested();
    const std::unique_ptr<DIR, DirectoryCloser> entries(::opendir(directory.c_str()));
    if (!entries) return nullptr;
    Candidates& kept = read_[identity];
    while (const dirent* entry = ::readdir(entries.get())) {
      std::string capitals = inCapitals(entry->d_name);
      if (wanted_.contains(capitals)) kept.emplace(std::move(capitals), entry->d_name);
    }
    return &kept;
  }

  std::unordered_set<std::string> wanted_;
  std::map<std::pair<dev_t, ino_t>, Candidates> read_;
};

std::vector<std::string_view> splitPath(std::string_view path) {
  std::vector<std::string_view> components;
  for (;;) {
    const std::size_t slash = path.find('/');
    components.push_back(path.substr(0, slash));
    if (slash == std::string_view::npos) return components;
    path.remove_prefix(slash + 1);
  }
}

std::string resolve(std::string_view typed, bool lastMayBeNew) {
  const std::string_view name = validName(typed, "/");
  std::string path(name);
  // The common case: every component exists spelled as typed, so each one
  // wins its own lookup.
  if (entryExists(path)) return path;

  const std::vector<std::string_view> components = splitPath(name);
  DirectoryEntries directories(components);
  std::string resolved;
  for (std::size_t i = 0; i < components.size(); ++i) {
    const std::string_view component = components[i];
    std::string directory;
    if (i == 0) {
      directory = ".";
    } else {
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
    } else if (auto match = directories.matchingEntry(directory, component)) {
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
