#pragma once

#include <string>
#include <string_view>

namespace vorlant {

// Names arrive as the user typed them. On Windows the file system matches
// them, ignoring case itself; a name is only checked as below, with '\\' a
// separator like '/' and the characters Windows never allows in a name
// (< > " | ? *) invalid. Elsewhere they are matched on a file system where
// letter case matters as if it did not: each component of the path is looked
// up among the entries of its directory, ignoring the case of a-z (only those;
// other bytes compare exactly). Among several matching entries the one spelled
// as typed wins, then the one spelled in capitals, then the first in byte
// order. Components "", "." and ".." stand for themselves. Each directory is
// read at most once per name, and a stop request (system/stop_request.h) is
// seen before each one.
//
// Before matching, blanks at the end of the name are dropped. A name that is
// then empty, holds a byte below 0x20 or 0x7F, or ends in '/' is invalid.
// Both functions throw std::system_error: TextFileError::kInvalidName for an
// invalid name, ENOENT for a component that matches nothing.

// The path of an existing file.
std::string resolveExistingName(std::string_view typed);

// The path of a file to write: an existing one, or else the last component as
// typed inside the directory that the other components name.
std::string resolveNameForCreate(std::string_view typed);

}  // namespace vorlant
