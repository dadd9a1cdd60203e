#pragma once

#include <string>
#include <string_view>

// What vorlant writes to an output that is not a display: each text of its
// screen as one CR LF line, in the order drawn.
namespace vorlant::testing::plain {

std::string banner();
// The spinner's character in pass `pass`, counted from 0.
char spinner(int pass);
// The spinner and the progress message of `count` passes, the spinner turning
// from its first position.
std::string passes(int count);
std::string completion();
std::string usage();

// True when `screen` is banner() + passes(count) + `ending`, told without
// putting that text together.
bool isScreen(std::string_view screen, int count, std::string_view ending);

}  // namespace vorlant::testing::plain
