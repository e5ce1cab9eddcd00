// libFuzzer target for the clipboard horse reader. Build and run, for example:
//   clang++ -std=c++20 -O1 -g -fsanitize=fuzzer,address,undefined -I. \
//     tests/fuzz/clipboard_reader_fuzz.cpp archive/clipboard_horse_reader.cpp -o clipboard_reader_fuzz
//   ./clipboard_reader_fuzz -max_total_time=60 -max_len=70000
// Whatever the text, reading ends in a horse or in nothing without a crash, a leak or
// undefined behaviour; nothing longer than the limit is ever taken; and a horse that was
// read back from its own six keys comes out the same.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

#include "archive/clipboard_horse_reader.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    auto horse = ClipboardHorseReader::read(text);
    if (!horse) return 0;
    if (size > ClipboardHorseReader::kMaxTextBytes) {
        std::fprintf(stderr, "took a text over the size limit\n");
        std::abort();
    }
    nlohmann::json j{{"name", horse->name}, {"maneID", horse->maneID}, {"tailID", horse->tailID}};
    if (horse->furColor) j["furColor"] = *horse->furColor;
    if (horse->maneColor) j["maneColor"] = *horse->maneColor;
    if (horse->tailColor) j["tailColor"] = *horse->tailColor;
    const std::string own = j.dump();
    if (own.size() > ClipboardHorseReader::kMaxTextBytes) return 0;  // the added keys pushed it over
    auto again = ClipboardHorseReader::read(own);
    if (!again || again->name != horse->name || again->furColor != horse->furColor ||
        again->maneID != horse->maneID || again->maneColor != horse->maneColor || again->tailID != horse->tailID ||
        again->tailColor != horse->tailColor) {
        std::fprintf(stderr, "a horse does not read back from its own keys\n");
        std::abort();
    }
    return 0;
}
