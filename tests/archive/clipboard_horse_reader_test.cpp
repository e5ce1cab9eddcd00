// Reading a horse's looks from clipboard text: what counts as a readable horse and what
// it holds. The text comes from outside the game, so the refusals matter as much as the
// values.
#include <gtest/gtest.h>

#include <string>

#include "archive/clipboard_horse_reader.h"
#include "platform/save_file.h"

namespace {

// With depth 2 this gives {"name":"Tief","x":[[]]}. Each opening bracket gets its closing one, so
// the text stays valid JSON at any depth from 1 up; at 0 the key x would have no value.
std::string nested(int depth) {
    return "{\"name\":\"Tief\",\"x\":" + std::string(depth, '[') + std::string(depth, ']') + "}";
}

}  // namespace

TEST(ClipboardHorseReader, TakesTheSixKeysAndKeepsDefaultsForMissingOnes) {
    // The seventh key holds an array with a null inside: a key the reader doesn't know may carry
    // any valid JSON, while a null in one of the six is refused in the next test.
    auto full = ClipboardHorseReader::read(
        R"({"name":"Sternchen","furColor":"c05131","maneID":0,"maneColor":"F2E5B3","tailID":8,"tailColor":"aAbB09","extra":[1,{"a":null}]})");
    ASSERT_TRUE(full);
    EXPECT_EQ(full->name, "Sternchen");
    EXPECT_EQ(full->furColor, "c05131");
    EXPECT_EQ(full->maneID, 0) << "no mane is a style too";
    EXPECT_EQ(full->maneColor, "F2E5B3") << "colours are taken as they come, case included";
    EXPECT_EQ(full->tailID, 8) << "the last tail there is";
    EXPECT_EQ(full->tailColor, "aAbB09");

    // This is no raw string, so the compiler itself turns the escape into the letter and the
    // reader gets its bytes, not a JSON escape. Blanks before the object and a line break after it
    // do no harm.
    auto some = ClipboardHorseReader::read("  {\"name\":\"Fleck\u00e9\", \"tailID\": 2}\n");
    ASSERT_TRUE(some);
    EXPECT_EQ(some->name, "Fleck\u00e9");
    EXPECT_EQ(some->tailID, 2);
    EXPECT_EQ(some->maneID, 1) << "a missing key keeps its default";
    // A colour has no default value: a missing key leaves it unset, which differs from an empty
    // string, and that is refused.
    EXPECT_FALSE(some->furColor);
    EXPECT_FALSE(some->maneColor);
    EXPECT_FALSE(some->tailColor);

    // A long name is cut to the longest a horse may have, whole letters only.
    std::string longName;
    // This letter takes two bytes in UTF-8, so the name is 1000 letters but 2000 bytes long.
    for (int i = 0; i < 1000; ++i) longName += "\u00e4";
    auto cut = ClipboardHorseReader::read(R"({"name":")" + longName + R"("})");
    ASSERT_TRUE(cut);
    // The limit counts letters, hence the factor 2 for the bytes. A cut by bytes would keep only
    // half as many letters.
    EXPECT_EQ(cut->name, longName.substr(0, 2 * kMaxHorseNameLength));
}

TEST(ClipboardHorseReader, RefusesAnythingButOneObjectWithRightlyTypedKeys) {
    struct Case {
        const char* what;
        std::string text;
    };
    // Blanks after an object are valid JSON, so a good horse followed by this many can only be
    // refused for its size.
    const std::string pad(ClipboardHorseReader::kMaxTextBytes, ' ');
    // The ids probe both edges of a 32-bit int: 2147483648 is one too many and -2147483649 one too
    // few. 2147483647 still fits, so only the check against the styles can refuse it. Zero is
    // refused for a tail but allowed for a mane.
    const Case cases[] = {
        {"empty", ""},
        {"only blanks", "   \n\t"},
        {"not JSON", "Sternchen, braun, Mähne 3"},
        {"an array", R"([{"name":"Sternchen"}])"},
        {"a string", R"("Sternchen")"},
        {"a number", "42"},
        {"null", "null"},
        {"two objects", R"({"name":"A"}{"name":"B"})"},
        {"trailing words", R"({"name":"A"} und mehr)"},
        {"cut off", R"({"name":"Sternchen","maneID":)"},
        {"name a number", R"({"name":5})"},
        {"name null", R"({"name":null})"},
        {"colour null", R"({"furColor":null})"},
        {"colour a number", R"({"maneColor":123456})"},
        {"id a string", R"({"maneID":"3"})"},
        {"id a fraction", R"({"maneID":2.5})"},
        {"id written as float", R"({"tailID":2.0})"},
        {"id a bool", R"({"tailID":true})"},
        {"id past 32 bits", R"({"tailID":2147483648})"},
        {"id far below", R"({"maneID":-2147483649})"},
        {"id huge", R"({"maneID":18446744073709551615})"},
        {"id an object", R"({"maneID":{"v":1}})"},
        {"bad UTF-8 in a name", std::string("{\"name\":\"\xff\xfe\"}")},
        {"64 KiB and one byte", R"({"name":"A"})" + pad},
        {"1 MiB", R"({"name":"A","furColor":"ffffff"})" + std::string(1 << 20, ' ')},
        // Horses the game could not show.
        {"no keys: a nameless horse", "{}"},
        {"an empty name", R"({"name":""})"},
        {"a name of blanks", R"({"name":" \t "})"},
        {"a mane beyond the styles", R"({"name":"A","maneID":9})"},
        {"a mane below", R"({"name":"A","maneID":-1})"},
        {"no tail", R"({"name":"A","tailID":0})"},
        {"a tail beyond the styles", R"({"name":"A","tailID":2147483647})"},
        {"a colour of five digits", R"({"name":"A","furColor":"fffff"})"},
        {"a colour with #", R"({"name":"A","maneColor":"#ffffff"})"},
        {"a colour not hexadecimal", R"({"name":"A","tailColor":"12345G"})"},
        {"an empty colour", R"({"name":"A","tailColor":""})"},
    };
    // EXPECT rather than ASSERT lets the loop go on after a failure, so one run names each text
    // that was wrongly accepted.
    for (const Case& c : cases) EXPECT_FALSE(ClipboardHorseReader::read(c.text)) << c.what;
}

TEST(ClipboardHorseReader, SizeLimitAndDeepValuesAreHandledSafely) {
    std::string exact = R"({"name":"A"})";
    // The object is 12 bytes long, so 65524 blanks bring it to 65536.
    exact += std::string(ClipboardHorseReader::kMaxTextBytes - exact.size(), ' ');
    ASSERT_EQ(exact.size(), ClipboardHorseReader::kMaxTextBytes);
    EXPECT_TRUE(ClipboardHorseReader::read(exact)) << "exactly 64 KiB is still read";

    // Brackets as deep as the size limit allows, in a key the game ignores.
    const int depth = static_cast<int>(ClipboardHorseReader::kMaxTextBytes / 2) - 16;
    // The depth is 32768 - 16 = 32752, so the brackets take 65504 bytes and the rest of the text
    // 20, which stays within the limit. A reader that called itself once per bracket would need as
    // many stack frames.
    auto deep = ClipboardHorseReader::read(nested(depth));
    ASSERT_TRUE(deep);
    EXPECT_EQ(deep->name, "Tief");
}
