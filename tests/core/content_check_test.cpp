// The content check: the manifest's sizes are compared at once, its SHA-256 values on a
// worker thread; a missing, cut or damaged file is named.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/content_check.h"
#include "platform/sha256.h"

namespace fs = std::filesystem;

namespace {
// Hashes the text in one update. The manifests below are built with this same class, so they prove
// the comparing and not the hash itself; the fixed digests in the first test do that.
std::string sha(const std::string& s) {
    Sha256 h;
    h.update(s.data(), s.size());
    return h.hex();
}
// Binary mode keeps the byte count equal to the text's length, which the size comparison relies
// on; an existing file is replaced.
void write(const fs::path& f, const std::string& text) {
    fs::create_directories(f.parent_path());
    std::ofstream(f, std::ios::binary | std::ios::trunc) << text;
}
}  // namespace

TEST(ContentCheck, Sha256MatchesTheStandardsExamples) {
    EXPECT_EQ(sha(""), "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855");
    EXPECT_EQ(sha("abc"), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ(sha("abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq"),
              "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1");
    // A million "a", fed in uneven pieces across the block edges.
    Sha256 h;
    // 1001 pieces of 999 bytes are 999,999, and the single "a" makes the million. 999 is 15 blocks
    // of 64 and 39 bytes over, so the pieces keep ending at shifting places inside a block.
    const std::string piece(999, 'a');
    for (int i = 0; i < 1001; ++i) h.update(piece.data(), piece.size());
    h.update("a", 1);
    EXPECT_EQ(h.hex(), "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0");
}

TEST(ContentCheck, FindsMissingCutAndDamagedFilesByName) {
    const fs::path root = fs::temp_directory_path() / ("lumo-content-check-" + std::to_string(::getpid()));
    fs::remove_all(root);
    const std::string a = "the map's places", b = "a voice";
    // The manifest's sizes and sums come from the undamaged texts; only what lies in Data/a.json
    // and the manifest's last line differ from case to case.
    auto folder = [&](const std::string& name, const std::string& aText, const std::string& manifestTail) {
        const fs::path d = root / name;
        write(d / "Data/a.json", aText);
        write(d / "Audio/b.wav", b);
        write(d / "manifest.txt", "Audio/b.wav\t" + std::to_string(b.size()) + "\t" + sha(b) + "\nData/a.json\t" +
                                      std::to_string(a.size()) + "\t" + sha(a) + "\n" + manifestTail);
        return d.string();
    };
    struct Case {
        const char* what;
        std::string dir;
        ContentCheck::State atOnce, inTheEnd;
        const char* named;
    };
    std::string damaged = a;
    // One byte changes and the length stays 16, so the size comparison passes and only the hash
    // can tell.
    damaged[3] = 'X';
    const Case cases[] = {
        {"whole", folder("whole", a, "# complete\n"), ContentCheck::State::Checking, ContentCheck::State::Good, ""},
        {"cut short", folder("cut", a.substr(0, 5), "# complete\n"), ContentCheck::State::Damaged,
         ContentCheck::State::Damaged, "Data/a.json is 5 bytes instead of 16"},
        {"same size, other bytes", folder("flipped", damaged, "# complete\n"), ContentCheck::State::Checking,
         ContentCheck::State::Damaged, "Data/a.json is damaged"},
        {"generation stopped half-way", folder("half", a, ""), ContentCheck::State::Damaged,
         ContentCheck::State::Damaged, "is incomplete"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ContentCheck::start(c.dir);
        // Damage in the sizes is known at once; the hash may or may not be done yet.
        if (c.atOnce == ContentCheck::State::Damaged) EXPECT_EQ(ContentCheck::state(), c.atOnce);
        // The flipped file is checked by neither line here: its Checking may already have become
        // Damaged on the worker thread. Only after wait() is its state certain.
        if (c.inTheEnd == ContentCheck::State::Good) EXPECT_NE(ContentCheck::state(), ContentCheck::State::Damaged);
        ContentCheck::wait();
        EXPECT_EQ(ContentCheck::state(), c.inTheEnd);
        EXPECT_NE(ContentCheck::problem().find(c.named), std::string::npos) << ContentCheck::problem();
    }
    // A missing file, and the older manifest of names only.
    const fs::path gone = root / "gone";
    // This row has a name with no size and no sum, so existence is all that can be checked, and
    // the missing file is known before any wait().
    write(gone / "manifest.txt", "Data/a.json\n# complete\n");
    ContentCheck::start(gone.string());
    EXPECT_EQ(ContentCheck::state(), ContentCheck::State::Damaged);
    EXPECT_EQ(ContentCheck::problem(), "Data/a.json is missing");
    write(gone / "Data/a.json", "{}");
    write(gone / "manifest.txt", "Data/a.json\n# complete\n\n");  // another folder name is not needed: start over
    // The added "/." names the same folder with a different string.
    ContentCheck::start((root / "gone/.").string());
    ContentCheck::wait();
    EXPECT_EQ(ContentCheck::state(), ContentCheck::State::Good);
    fs::remove_all(root);
}
