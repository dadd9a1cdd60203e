#pragma once

#include <string_view>

// Where and in which PC palette colour the run draws each of its texts.
namespace vorlant::screen {

inline constexpr std::string_view kBanner[] = {
    "Vorlanth v1.0",
    "- converts QUERNAL.TXT to an @coded bulletin",
    "  written for board operators, free to copy and share",
};
inline constexpr int kBannerColours[] = {15, 11, 9};

inline constexpr int kProgressRow = 5;
inline constexpr int kSpinnerColumn = 2;
inline constexpr int kSpinnerColour = 14;
// The spinner's characters, one for each step it turns.
inline constexpr std::string_view kSpinner = "|/-\\";
inline constexpr int kProgressMessageColumn = 4;
inline constexpr int kProgressMessageColour = 12;
inline constexpr std::string_view kProgressMessage = "Converting QUERNAL.TXT to bulletin";

// Wide enough to cover the spinner and the whole progress message.
inline constexpr std::string_view kCompletion = " Done!                                           ";
static_assert(kCompletion.size() == 49);
inline constexpr int kCompletionColour = 10;

inline constexpr int kUsageColour = 7;
inline constexpr std::string_view kUsage[] = {
    "SYNTAX:",
    "         VORLANT quernal.txt bulletin",
    "",
};

inline constexpr std::string_view kKeyPrompt = "Hit any key to return to system";

}  // namespace vorlant::screen
