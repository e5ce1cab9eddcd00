// The JSON form of a save (lumo-save's dump and build): strict about what it accepts,
// and escaped the way the fixtures are.
#include <gtest/gtest.h>

#include "platform/save_json.h"
#include "tests/platform/save_test_util.h"

using namespace savetest;

// Two tests cover the two directions of the JSON form. The first writes a save with
// SaveDataToJson, looks at the raw text and reads it back with SaveDataFromJson. The second loads
// a good fixture, spoils one detail of it for each case and expects a refusal. A refusal is an
// empty result plus a message in the error string, so both are checked.
TEST(SaveJson, EscapesEverythingOutsidePrintableAscii) {
    LumoSaveData d;
    d.audiobookChapters[0]->name = "\"\\\x01\x7f\xc3\xa4\xe2\x80\x93\xf0\x9f\x90\xb4~";
    const std::string json = SaveDataToJson(d);
    EXPECT_NE(json.find(R"("name":"\"\\\u0001\u007f\u00e4\u2013\ud83d\udc34~")"), std::string::npos) << json;
    std::string error;
    auto back = SaveDataFromJson(json, error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->audiobookChapters[0]->name, d.audiobookChapters[0]->name);
}

TEST(SaveJson, RefusesWhatIsNotASave) {
    const std::string good = readText(fixturePath("three-horses.json"));
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string s = good;
        const size_t at = s.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        // Replaces just the first match. Text the fixture doesn't hold fails the check above, so a
        // changed fixture can't leave a case unspoiled.
        return s.replace(at, from.size(), to);
    };
    struct Case {
        std::string json;
        const char* message;
    };
    // 2147483648 is one more than a 32-bit int can hold.
    const std::vector<Case> cases = {
        {"{\"horses\":[", "malformed JSON"},
        {"[]", "save is not an object"},
        {replaced("\"tutorialState\":", "\"tutorialStat\":"), "unknown field \"tutorialStat\""},
        {replaced("\"speechActive\":false,", ""), "field \"speechActive\" is missing"},
        {replaced("\"hunger\":87", "\"hunger\":\"87\""), "horses[0].hunger is not an integer"},
        {replaced("\"hunger\":87", "\"hunger\":87.5"), "horses[0].hunger is not an integer"},
        {replaced("\"hunger\":87", "\"hunger\":2147483648"), "horses[0].hunger is out of range"},
        {replaced("\"itemType\":5", "\"itemType\":9"), "accessories[0].itemType is out of range"},
        {replaced("\"furColor\":null", "\"furColor\":7"), "furColor is not a string or null"},
        {replaced("\"finishedCub\":[false,false,true]", "\"finishedCub\":[false,true]"), "finishedCub does not hold 3"},
        {replaced("{\"name\":\"Testkapitel 3\",\"unlocked\":false},", ""), "audiobookChapters does not hold 14"},
        {replaced("\"speechActive\":false", "\"speechActive\":0"), "speechActive is not true or false"},
    };
    for (const auto& c : cases) {
        std::string error;
        EXPECT_FALSE(SaveDataFromJson(c.json, error)) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.message << " <- " << error;
        EXPECT_EQ(error.find('\n'), std::string::npos) << error;
    }
}
