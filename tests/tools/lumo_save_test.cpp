// lumo-save, run as the support people run it.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "platform/save_file.h"
#include "platform/save_json.h"
#include "tests/platform/save_test_util.h"

using namespace savetest;
namespace fs = std::filesystem;

namespace {

// What one run left behind; status stays -1 when the tool did not exit by itself, for example when
// a signal ended it.
struct ToolRun {
    int status = -1;
    std::string out, err;
};

// Runs the tool through the shell with both streams sent to files, then reads them back. Each call
// overwrites the files of the one before. The process id in the folder name keeps test processes
// that run side by side apart. args goes into the command as it stands, so paths in it need q().
ToolRun lumoSave(const std::string& args) {
    const std::string tool = std::string(LUMO_BINARY_DIR) + "/lumo-save";
    EXPECT_TRUE(fs::exists(tool)) << "build the lumo-save target first";
    const fs::path dir = fs::temp_directory_path() / ("lumo-save-tool-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string out = (dir / "stdout").string(), err = (dir / "stderr").string();
    const int rc = std::system(("'" + tool + "' " + args + " >'" + out + "' 2>'" + err + "'").c_str());
    // std::system gives a wait status, not the exit code, so it has to be unpacked before it can
    // be compared with 0 or 1.
    return {WIFEXITED(rc) ? WEXITSTATUS(rc) : -1, readText(out), readText(err)};
}

std::string q(const std::string& s) { return "'" + s + "'"; }

// Emptied on every call, so no output of an earlier test can satisfy or spoil a check. It lies
// beside the captured streams, which therefore survive the removal.
fs::path scratch() {
    fs::path p = fs::temp_directory_path() / ("lumo-save-tool-" + std::to_string(::getpid())) / "scratch";
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

}  // namespace

TEST(LumoSaveTool, DumpsAndBuildsEveryFixture) {
    const fs::path dir = scratch();
    for (const char* name : {"new-save", "fallback-state", "three-horses", "forty-horses"}) {
        SCOPED_TRACE(name);
        const std::string json = fixturePath(std::string(name) + ".json");
        ToolRun dump = lumoSave("dump " + q(fixturePath(std::string(name) + ".dat")));
        EXPECT_EQ(dump.status, 0) << dump.err;
        EXPECT_EQ(dump.out, readText(json));

        const std::string built = (dir / (std::string(name) + ".dat")).string();
        ToolRun build = lumoSave("build " + q(json) + " " + q(built));
        EXPECT_EQ(build.status, 0) << build.err;
        auto r = ReadSaveFile(built);
        ASSERT_EQ(r.status, SaveFileReadResult::Status::Loaded) << r.error;
        EXPECT_EQ(SaveDataToJson(*r.data), readText(json));
    }
}

TEST(LumoSaveTool, BadInputGetsOneLineAndWritesNothing) {
    const fs::path dir = scratch();
    // This one stops inside a string, so parsing fails; wrong.json below parses well and fails
    // only on the type of horses.
    writeBytes((dir / "broken.json").string(), {'{', '"', 'h'});
    const std::string wrongType = "{\"horses\":7}";
    writeBytes((dir / "wrong.json").string(), std::vector<uint8_t>(wrongType.begin(), wrongType.end()));
    const std::string out = (dir / "out.dat").string();
    struct Case {
        std::string args;
        const char* message;
    };
    // The build cases share one output path, so a file written by any of them also fails the cases
    // after it.
    const std::vector<Case> cases = {
        {"dump " + q((dir / "missing.dat").string()), "cannot open"},
        {"dump " + q(fixturePath("truncated.dat")), "not a valid save file: unexpected end of data"},
        {"dump " + q(fixturePath("wrong-root-horseinfo.dat")), "not a LumoSaveData"},
        {"dump " + q(fixturePath("new-save.json")), "not a valid save file"},
        {"build " + q((dir / "missing.json").string()) + " " + q(out), "cannot open"},
        {"build " + q((dir / "broken.json").string()) + " " + q(out), "malformed JSON"},
        {"build " + q((dir / "wrong.json").string()) + " " + q(out), "horses is not an array"},
        {"build " + q(fixturePath("new-save.dat")) + " " + q(out), "malformed JSON"},
        {"build " + q(dir.string()) + " " + q(out), "cannot read"},
        {"frobnicate", "usage"},
    };
    for (const auto& c : cases) {
        ToolRun r = lumoSave(c.args);
        EXPECT_EQ(r.status, 1) << c.args;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << c.args << ": " << r.err;
        // Counting line ends proves that the message is one finished line, with no usage text or
        // second error after it.
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.args << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << c.args;
        EXPECT_FALSE(fs::exists(out)) << c.args;
    }
}
