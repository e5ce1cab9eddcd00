#pragma once
// Reads a horse's looks from clipboard text. The text comes from outside the game, so it
// is taken only when it is small, is exactly one JSON object, and every one of the six
// known keys it holds has the right JSON type:
//   "name", "furColor", "maneColor", "tailColor"  strings
//   "maneID", "tailID"                            whole numbers that fit in 32 bits
// Keys that are missing keep the defaults of BasicHorseInfo; other keys are ignored.
// The horse must be one the game can show: a name that is not blank (cut to the longest
// name a horse may have), a mane style 0 to 8 and a tail style 1 to 8, and colours of six
// hexadecimal digits where they are given. Anything else is no readable horse.
#include <cstddef>
#include <optional>
#include <string_view>

#include "core/save_data.h"

class ClipboardHorseReader {
public:
    // Longer texts are refused before they are parsed.
    static constexpr size_t kMaxTextBytes = 64 * 1024;

    // The horse in `text`, or nothing when the text holds no readable horse.
    static std::optional<BasicHorseInfo> read(std::string_view text);
};
