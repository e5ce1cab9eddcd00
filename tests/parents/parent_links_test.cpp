// The addresses file: what the game reads from it, and the generator that checks it and
// puts it into the content folder.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "parents/parent_links.h"
#include "support/game_harness.h"

namespace fs = std::filesystem;

// Reading never reports an error: a missing key, a wrong type and an address of another kind all
// come back as an empty string, so callers need one test only.
TEST(ParentLinks, OnlyHttpAddressesCountAndEverythingElseReadsEmpty) {
    // The delimiter J is needed because the text holds a closing bracket followed by a quote, in
    // "alert(1)", which would end a plain raw string there.
    const ParentLinks l = ParentLinks::parse(R"J({
      "siblingAppStore": "https://example.org/app",
      "videoChannel": "javascript:alert(1)",
      "other": 5,
      "linkA": {"androidURL": "", "iosURL": "http://example.org/ios", "amazonURL": "file:///etc/passwd"},
      "linkB": {"androidURL": "https://example.org/a"}
    })J");
    EXPECT_EQ(l.address("siblingAppStore"), "https://example.org/app");
    EXPECT_EQ(l.address("videoChannel"), "") << "not something the browser may open";
    EXPECT_EQ(l.address("other"), "");
    EXPECT_EQ(l.address("missing"), "");
    // Addresses are filtered one by one, so an unusable one does not take the rest of its area
    // with it.
    EXPECT_EQ(l.area("linkA").androidURL, "");
    EXPECT_EQ(l.area("linkA").iosURL, "http://example.org/ios");
    EXPECT_EQ(l.area("linkA").amazonURL, "");
    EXPECT_EQ(l.area("linkA").target(), "http://example.org/ios") << "no Android address: the iOS one";
    EXPECT_EQ(l.area("linkB").target(), "https://example.org/a");
    // An unknown area reads like one without addresses, so its target can be asked for without
    // looking first.
    EXPECT_EQ(l.area("missing").target(), "");
    // The last two are valid JSON but not objects; they must read as empty just like text that
    // cannot be parsed.
    for (const char* broken : {"", "not json", "[1, 2]", "\"https://x.org\""})
        EXPECT_EQ(ParentLinks::parse(broken).address("siblingAppStore"), "") << broken;
}

namespace {
// Runs the real script through the shell and hands back its raw exit status, of which only zero or
// not zero is used. The log lies beside the output folder, not in it, and is overwritten by each
// run, so the text belongs to the latest run alone.
int runGenerator(const fs::path& src, const fs::path& out, std::string& output) {
    const fs::path log = out.parent_path() / "generator.log";
    // Error output is redirected after normal output, so both land in the log and the tests can
    // search the error messages.
    const std::string cmd = "python3 '" + std::string(LUMO_SOURCE_DIR) + "/tools/config/generate.py' --src '" +
                            src.string() + "' --out '" + out.string() + "' > '" + log.string() + "' 2>&1";
    const int rc = std::system(cmd.c_str());
    std::ifstream in(log);
    std::stringstream ss;
    ss << in.rdbuf();
    output = ss.str();
    return rc;
}

// The stream is a temporary and closes at the end of its statement, so the file is complete before
// the generator reads it.
void writeLinks(const fs::path& src, const std::string& text) {
    fs::create_directories(src / "assets/config");
    std::ofstream(src / "assets/config/links.json") << text;
}
}  // namespace

// The steps build on each other: the second run needs the output of the first, and the third must
// notice that the source has changed since.
TEST(ParentLinks, TheGeneratorWritesTheSettingsOnceAndRefusesAddressesThatCannotOpen) {
    const fs::path root = harness::tempDir("links-generator");
    const fs::path src = root / "src", out = root / "content";
    std::string log;

    // The game's own file: every default empty, every key the game reads present.
    fs::create_directories(src / "assets/config");
    // A copy is used because later steps overwrite the source file.
    fs::copy_file(fs::path(LUMO_SOURCE_DIR) / "assets/config/links.json", src / "assets/config/links.json");
    ASSERT_EQ(runGenerator(src, out, log), 0) << log;
    std::ifstream written(out / "Data/links.json");
    std::stringstream ss;
    ss << written.rdbuf();
    const ParentLinks shipped = ParentLinks::parse(ss.str());
    // The raw text is searched because the parser cannot tell a missing key from an empty address:
    // both read as "".
    EXPECT_NE(ss.str().find("\"siblingAppStore\""), std::string::npos);
    EXPECT_NE(ss.str().find("\"videoChannel\""), std::string::npos);
    EXPECT_EQ(ss.str().find("_about"), std::string::npos) << "notes stay in the source";
    for (const char* key : {"linkWebsite", "linkSupport", "linkPrivacyPolicy"}) {
        EXPECT_NE(ss.str().find(key), std::string::npos) << key;
        EXPECT_EQ(shipped.area(key).target(), "") << "no address is built in: " << key;
    }
    EXPECT_EQ(shipped.address("siblingAppStore"), "");
    EXPECT_TRUE(fs::exists(out / ".stamps/config.sha256"));

    // Unchanged: nothing is written again.
    const auto stamp = fs::last_write_time(out / "Data/links.json");
    ASSERT_EQ(runGenerator(src, out, log), 0) << log;
    EXPECT_NE(log.find("up to date"), std::string::npos) << log;
    // The log only claims that nothing was done; the unchanged write time proves it.
    EXPECT_EQ(fs::last_write_time(out / "Data/links.json"), stamp);

    // A changed address is picked up.
    writeLinks(src, R"({"siblingAppStore": "https://example.org/app", "videoChannel": "",
                        "linkWebsite": {"androidURL": "", "iosURL": "https://example.org/i"}})");
    ASSERT_EQ(runGenerator(src, out, log), 0) << log;
    // A new stream, since the first one has already been read to its end.
    std::ifstream again(out / "Data/links.json");
    std::stringstream s2;
    s2 << again.rdbuf();
    EXPECT_EQ(ParentLinks::parse(s2.str()).address("siblingAppStore"), "https://example.org/app");
    EXPECT_EQ(ParentLinks::parse(s2.str()).area("linkWebsite").target(), "https://example.org/i");

    // Files the game could not use stop the build with a reason.
    struct Bad {
        const char* text;
        const char* reason;
    };
    // One broken rule per row: a scheme other than http, a required key left out, a misspelt
    // field, a number in place of an address, and JSON that breaks off. The reason is a word the
    // message must contain, so that whoever edits the file can find the spot.
    for (Bad b : {Bad{R"({"siblingAppStore": "ftp://example.org", "videoChannel": ""})", "http"},
                  Bad{R"({"videoChannel": ""})", "siblingAppStore"},
                  Bad{R"({"siblingAppStore": "", "videoChannel": "", "linkX": {"andoidURL": ""}})", "andoidURL"},
                  Bad{R"({"siblingAppStore": "", "videoChannel": "", "linkX": {"iosURL": 3}})", "string"},
                  Bad{"{", "links.json"}}) {
        writeLinks(src, b.text);
        // This call also fills the log that the next check searches, so the two must stay in this
        // order.
        EXPECT_NE(runGenerator(src, out, log), 0) << b.text;
        EXPECT_NE(log.find(b.reason), std::string::npos) << b.text << "\n" << log;
    }
}
