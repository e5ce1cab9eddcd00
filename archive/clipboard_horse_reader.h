#pragma once
// Reads a horse's looks from clipboard text. The text comes from outside the game, so it
// is taken only when it is small, is exactly one JSON object, and every one of the six
// known keys it holds has the right JSON type:
//   "name", "furColor", "maneColor", "tailColor"  strings
//   "maneID", "tailID"                            whole numbers that fit in 32 bits
// Keys that are missing keep the defaults of BasicHorseInfo; other keys are ignored.
// Values are not judged beyond their type: any name, colour text or style number is taken.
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
