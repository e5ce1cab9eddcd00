// The background writer: saves handed over faster than the disk takes them end with the
// newest on the disk, never an older one after a newer; quitting finishes what was handed
// over; a failed write is reported and the next one goes through.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/save_writer.h"
#include "tests/platform/save_test_util.h"

namespace fs = std::filesystem;
using namespace savetest;

namespace {
fs::path freshDir(const std::string& name) {
    fs::path p = fs::temp_directory_path() / ("lumo-writer-test-" + std::to_string(::getpid())) / name;
    fs::remove_all(p);
    return p;
}
std::vector<uint8_t> payload(int n, size_t size = 20000) {
    std::vector<uint8_t> b(size, static_cast<uint8_t>(n));
    b[0] = static_cast<uint8_t>(n >> 8);
    return b;
}
}  // namespace

TEST(SaveWriter, SavesFasterThanTheDiskEndWithTheNewestAndNeverGoBack) {
    const fs::path dir = freshDir("fast");
    const std::string path = (dir / "saveData" / "save.dat").string();
    SaveWriter w(path);
    uint64_t lastSeen = 0;
    int lastOnDisk = -1;
    for (int i = 0; i < 300; ++i) {
        w.submit(payload(i));
        // Whatever is on the disk meanwhile is one whole save, no older than the last seen.
        const auto now = readBytes(path);
        if (!now.empty()) {
            ASSERT_EQ(now.size(), 20000u);
            const int n = now[0] << 8 | now[1];
            EXPECT_GE(n, lastOnDisk) << "an older save after a newer one";
            lastOnDisk = n;
        }
        const auto o = w.last();
        EXPECT_GE(o.number, lastSeen);
        lastSeen = o.number;
    }
    w.flush();
    EXPECT_EQ(readBytes(path), payload(299)) << "the newest save is the one on the disk";
    EXPECT_TRUE(w.last().ok);
    EXPECT_LE(w.last().number, 300u) << "saves still waiting were replaced by newer ones";
    std::vector<fs::path> left;
    for (const auto& e : fs::directory_iterator(dir / "saveData")) left.push_back(e.path());
    EXPECT_EQ(left.size(), 1u) << "no temporary file left";
    fs::remove_all(dir);
}

TEST(SaveWriter, QuittingRightAfterASaveFinishesIt) {
    const fs::path dir = freshDir("quit");
    const std::string path = (dir / "saveData" / "save.dat").string();
    {
        SaveWriter w(path);
        w.submit(payload(1, 300000));
        w.submit(payload(2, 300000));
    }  // the game ends here
    EXPECT_EQ(readBytes(path), payload(2, 300000));
    fs::remove_all(dir);
}

TEST(SaveWriter, AFailedWriteIsReportedAndTheNextOneGoesThrough) {
    const fs::path dir = freshDir("fail");
    const std::string path = (dir / "saveData" / "save.dat").string();
    SaveWriter w(path);
    w.submit(payload(1));
    w.flush();
    {
        FullDisk full;
        w.submit(payload(2));
        w.flush();
    }
    auto finished = w.takeFinished();
    ASSERT_EQ(finished.size(), 2u);
    EXPECT_TRUE(finished[0].ok);
    EXPECT_FALSE(finished[1].ok);
    EXPECT_NE(finished[1].error.find("cannot write"), std::string::npos) << finished[1].error;
    EXPECT_EQ(readBytes(path), payload(1)) << "the previous save is kept";
    EXPECT_TRUE(w.takeFinished().empty()) << "each outcome is told once";

    w.submit(payload(3));
    w.flush();
    EXPECT_TRUE(w.last().ok);
    EXPECT_EQ(readBytes(path), payload(3));
    fs::remove_all(dir);
}
