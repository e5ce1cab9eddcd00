// The save file: the fixtures written by the reference serializer read as their JSON and
// are written back byte for byte, damaged and tampered files are refused with a reason,
// and a write that fails leaves the previous file alone.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <climits>
#include <filesystem>
#include <functional>

#include "platform/nrbf_reader.h"
#include "platform/nrbf_writer.h"
#include "platform/save_file.h"
#include "platform/save_json.h"
#include "tests/platform/save_test_util.h"

using namespace savetest;
namespace fs = std::filesystem;

namespace {

fs::path freshDir(const std::string& name) {
    // The process id keeps test runs going on at the same time out of each other's directories;
    // the name does the same for tests within a run.
    fs::path p = fs::temp_directory_path() / ("lumo-save-test-" + std::to_string(::getpid())) / name;
    // Process ids come round again, so an earlier run may have left files under the same path.
    fs::remove_all(p);
    fs::create_directories(p);
    return p;
}

// The node reached through `member` of `n`.
nrbf::Node* at(nrbf::Node* n, const char* member) { return n->members[n->cls->memberIndex(member)].object; }

// Puts `v` into member `i` of `n`, declared as `t` (the writer insists on the declared type).
void retype(nrbf::Graph& g, nrbf::Node* n, size_t i, nrbf::TypeInfo t, nrbf::Value v) {
    // Works on a copy because other nodes can point to the same class description; changing it in
    // place would redeclare the member for other horses too. Only n is moved to the new class.
    nrbf::ClassInfo c = *n->cls;
    c.memberTypes[i] = std::move(t);
    n->cls = g.addClass(c);
    n->members[i] = v;
}

}  // namespace

TEST(SaveFile, FixturesReadAsTheirJsonAndWriteBackAsTheReferenceDoes) {
    struct Case {
        const char* name;
        bool byteIdentical;  // three-horses has lists whose arrays did not grow by adding
    };
    for (const Case c : {Case{"new-save", true}, Case{"fallback-state", true}, Case{"forty-horses", true},
                         Case{"three-horses", false}}) {
        SCOPED_TRACE(c.name);
        // Each fixture is a pair: the .dat file and the exact JSON text it must read as.
        const auto bytes = readBytes(fixturePath(std::string(c.name) + ".dat"));
        const std::string json = readText(fixturePath(std::string(c.name) + ".json"));
        std::string error;
        auto data = ParseSaveData(bytes, error);
        ASSERT_TRUE(data) << error;
        EXPECT_EQ(SaveDataToJson(*data), json);

        const auto written = SerializeSaveData(*data);
        if (c.byteIdentical) {
            EXPECT_EQ(written, bytes);
        }
        // For three-horses, whose bytes may differ, this second read is what shows that the
        // rewritten file still holds the same save.
        auto back = ParseSaveData(written, error);
        ASSERT_TRUE(back) << error;
        EXPECT_EQ(SaveDataToJson(*back), json);

        // Building from the JSON gives the same file as writing what was read.
        auto fromJson = SaveDataFromJson(json, error);
        ASSERT_TRUE(fromJson) << error;
        // Compared with what was written and not with the fixture, so the check holds for
        // three-horses as well.
        EXPECT_EQ(SerializeSaveData(*fromJson), written);
    }
}

// A list is stored as an array and a count, and the array may be longer than the count. The count
// decides how many elements are read; the slots behind it are spare room and must not turn into
// null horses or accessories.
TEST(SaveFile, ListsLongerThanTheirSizeAndEmptyListsReadAsTheirElements) {
    std::string error;
    auto data = ParseSaveData(readBytes(fixturePath("three-horses.dat")), error);
    ASSERT_TRUE(data) << error;
    ASSERT_EQ(data->horses.size(), 3u) << "the horse array holds four slots";
    EXPECT_EQ(data->horses[0]->accessories.size(), 3u) << "three of sixteen slots";
    EXPECT_TRUE(data->horses[1]->accessories.empty()) << "size 0 in an array of four";
    EXPECT_FALSE(data->horses[0]->furColor.has_value());
    EXPECT_EQ(data->horses[2]->tailColor, data->horses[2]->maneColor);
}

TEST(SaveFile, ANewSaveIsLaidOutExactlyLikeTheReferenceFile) {
    // The fixture differs from a new save only in its test chapter titles.
    std::string error;
    auto reference = ParseSaveData(readBytes(fixturePath("new-save.dat")), error);
    ASSERT_TRUE(reference) << error;
    // Left at its defaults: what a new save contains comes from the constructors, so a changed
    // default or an added field shows up here as a difference in bytes.
    LumoSaveData fresh;
    for (int i = 0; i < kAudiobookChapterCount; ++i) fresh.audiobookChapters[i]->name = reference->audiobookChapters[i]->name;
    EXPECT_EQ(SerializeSaveData(fresh), readBytes(fixturePath("new-save.dat")));
}

TEST(SaveFile, DamagedFilesAndOtherRootsAreParseErrors) {
    struct Case {
        const char* file;
        const char* message;
    };
    // The third file is sound as a record stream; it is refused only because its root is of
    // another class.
    for (const Case c : {Case{"empty.dat", "empty"}, Case{"truncated.dat", "unexpected end of data"},
                         Case{"wrong-root-horseinfo.dat", "the root object is a HorseInfo, not a LumoSaveData"}}) {
        const SaveFileReadResult r = ReadSaveFile(fixturePath(c.file));
        EXPECT_EQ(r.status, SaveFileReadResult::Status::ParseFailed) << c.file;
        EXPECT_FALSE(r.data) << c.file;
        EXPECT_NE(r.error.find(c.message), std::string::npos) << c.file << ": " << r.error;
    }
    // A file that isn't there has a status of its own, so a caller can tell a first start from a
    // damaged save.
    EXPECT_EQ(ReadSaveFile(fixturePath("no-such-file.dat")).status, SaveFileReadResult::Status::Missing);
    // An empty name gives the fixture directory itself. On Linux a directory can be opened for
    // reading and fails only at the first read, yet the result has to be OpenFailed with a message
    // that says why.
    const SaveFileReadResult dir = ReadSaveFile(fixturePath(""));
    EXPECT_EQ(dir.status, SaveFileReadResult::Status::OpenFailed);
    EXPECT_NE(dir.error.find("directory"), std::string::npos) << dir.error;
}

TEST(SaveFile, TamperedGraphsAreRefused) {
    using Mutation = std::function<void(nrbf::Graph&)>;
    struct Case {
        const char* what;
        Mutation mutate;
        const char* message;
    };
    // A list is an object that holds its array in _items, so reaching a horse takes two steps:
    // from the root to the list, then from the list to the array.
    auto horsesArray = [](nrbf::Graph& g) { return at(at(g.root, "horses"), "_items"); };
    auto firstHorse = [&](nrbf::Graph& g) { return horsesArray(g)->slots[0].value.object; };
    // Members given by number are positions in the fixture's classes: in HorseInfo 3 is hunger and
    // 18 is trophies, in the root 5 is speechActive, and in a list 1 is the count. A fixture with
    // another member order needs other numbers here.
    const std::vector<Case> cases = {
        {"enumeration out of range",
         [](nrbf::Graph& g) {
             // An enumeration value is stored as an object of its own class with the number as its
             // first member, so the nodes are picked by class name.
             g.forEachNode([](nrbf::Node& n) {
                 if (n.kind == nrbf::Node::Kind::Class && n.cls->name == "HorseCreatorItemType") n.members[0] = nrbf::Value::Int32(9);
             });
         },
         "HorseCreatorItemType value 9 is out of range"},
        {"one horse in two places",
         [&](nrbf::Graph& g) { horsesArray(g)->slots[1].value = horsesArray(g)->slots[0].value; },
         "is shared by two owners"},
        {"thirteen chapters",
         [](nrbf::Graph& g) {
             nrbf::Node* a = at(g.root, "audiobookChapters");
             // The length and the last stored slot go together; a slot left at index 13 would lie
             // outside an array of thirteen.
             a->length = 13;
             a->slots.pop_back();
         },
         "does not hold 14 elements"},
        {"a number of the wrong width",
         [&](nrbf::Graph& g) {
             // The declaration changes along with the value. The writer goes by the declared type,
             // so an Int64 under an Int32 declaration would not reach the reader as the
             // well-formed file this case needs.
             retype(g, firstHorse(g), 3, nrbf::TypeInfo::Primitive(nrbf::PrimitiveType::Int64), nrbf::Value::Int64(87));
         },
         "member hunger of HorseInfo is not an Int32"},
        {"a member missing",
         [&](nrbf::Graph& g) {
             nrbf::Node* h = firstHorse(g);
             nrbf::ClassInfo renamed = *h->cls;
             // Only the name changes. Position, type and value stay, so the records still read
             // correctly and just the search for hunger by name fails.
             renamed.memberNames[3] = "hungry";
             h->cls = g.addClass(renamed);
         },
         "member hunger of HorseInfo is missing"},
        {"a list larger than its array",
         [](nrbf::Graph& g) { at(g.root, "horses")->members[1] = nrbf::Value::Int32(100); },
         "claims 100 of 4 items"},
        {"a hole among the list's items",
         [&](nrbf::Graph& g) { horsesArray(g)->slots.erase(horsesArray(g)->slots.begin()); },
         "empty slots among its items"},
        {"no trophy table",
         [&](nrbf::Graph& g) { firstHorse(g)->members[18] = nrbf::Value::Null(); },
         "member trophies is missing or not an array"},
        {"a list of the wrong kind",
         [&](nrbf::Graph& g) { g.root->members[0] = firstHorse(g)->members[21]; },
         "not a list of HorseInfo"},
        {"a horse list that leads back to the root",
         [&](nrbf::Graph& g) { horsesArray(g)->slots[0].value = nrbf::Value::Ref(g.root); },
         "not a HorseInfo"},
        {"a string where a flag belongs",
         [&](nrbf::Graph& g) { retype(g, g.root, 5, nrbf::TypeInfo::String(), firstHorse(g)->members[1]); },
         "member speechActive of LumoSaveData is not a Boolean"},
    };
    const auto bytes = readBytes(fixturePath("three-horses.dat"));
    for (const auto& c : cases) {
        nrbf::Graph g;
        std::string error;
        // Read anew for each case, since the mutation changes the graph itself.
        ASSERT_TRUE(nrbf::Read(bytes, g, error)) << error;
        c.mutate(g);
        // The changed graph goes through the writer, so the parser gets a well-formed stream and
        // must object to its content. In the case that leads back to the root the graph has a
        // cycle, which the writer has to put down as a reference.
        auto data = ParseSaveData(nrbf::Write(*g.root), error);
        EXPECT_FALSE(data) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
    }
}

TEST(SaveFile, EveryFieldSurvivesAWriteAndARead) {
    LumoSaveData d;
    d.activeHorse = 7;
    d.tutorialState = 12;
    // The numbers sit at the ends of their ranges, here and in the two dates, so a field written
    // too narrow or read with the wrong sign doesn't come back the same.
    d.lastHorseID = INT32_MAX;
    d.lastSave = LLONG_MAX;
    d.speechActive = false;
    d.audiobookChapters[5]->unlocked = true;
    d.audiobookBadgeInfos[15]->done = true;
    d.audiobookBadgeProgress->smithVisits = -1;
    d.audiobookBadgeProgress->pickedUpAllPickups = true;
    auto h = std::make_shared<HorseInfo>();
    h->horseID = 7;
    // Quote, backslash and tab need escaping in JSON, and the last character takes four bytes in
    // UTF-8.
    h->name = "Quote \" Backslash \\ Tab \t Pferd \xf0\x9f\x90\xb4";
    h->maneColor = "";
    h->creationDate = LLONG_MIN;
    h->finishedCub = {true, false, true};
    h->trophies = NewTrophyTable();
    h->trophies[2][1][0]->amount = 3;
    // Two equal accessories as separate objects: they must come back as two entries and not be
    // merged.
    h->unlockedAccessories = {std::make_shared<HorseAccessory>(HorseCreatorItemType::Decoration, 54),
                              std::make_shared<HorseAccessory>(HorseCreatorItemType::Decoration, 54)};
    d.horses.push_back(h);
    for (int i = 0; i < 5; ++i) {  // six horses: an array of eight
        d.horses.push_back(std::make_shared<HorseInfo>());
        d.horses.back()->trophies = NewTrophyTable();
    }

    std::string error;
    auto back = ParseSaveData(SerializeSaveData(d), error);
    ASSERT_TRUE(back) << error;
    // Goes through JSON because the two saves hold different objects; comparing their pointers
    // would tell nothing.
    EXPECT_EQ(SaveDataToJson(*back), SaveDataToJson(d));
    EXPECT_FALSE(back->horses[0]->furColor.has_value()) << "a colour never set stays absent";
    EXPECT_EQ(back->horses[0]->maneColor, std::optional<std::string>("")) << "an empty colour is not an absent one";
    EXPECT_EQ(back->horses[0]->name, h->name);

    // A horse that never got a trophy table is written with an empty one, so the file stays readable.
    d.horses[1]->trophies.clear();
    back = ParseSaveData(SerializeSaveData(d), error);
    ASSERT_TRUE(back) << error;
    EXPECT_EQ(back->horses[1]->TrophyCount(TrophyType::Any, -1), 0);
    // Index 2 on each of the three levels exists and has its type set, so the table was filled in
    // with real trophies and not just with empty vectors.
    EXPECT_EQ(back->horses[1]->trophies[2][2][2]->type, TrophyType::Gold);
}

// The records of one read share their memory: whatever the game keeps of a save it has let
// go of (a horse, its trophies, one accessory) stays whole while other saves come and go.
TEST(SaveFile, RecordsKeptFromAReadOutliveTheSaveAndLaterReads) {
    const auto bytes = readBytes(fixturePath("forty-horses.dat"));
    std::string error;
    auto first = ParseSaveData(bytes, error);
    ASSERT_TRUE(first) << error;
    const std::string expected = SaveDataToJson(*first);
    // Three records from different depths of the save are kept: a whole horse, a trophy of another
    // horse and an accessory of a third. Each shared pointer alone has to keep its record's memory
    // alive.
    std::shared_ptr<HorseInfo> horse = first->horses[3];
    std::shared_ptr<Trophy> trophy = first->horses[7]->trophies[1][2][0];
    std::shared_ptr<HorseAccessory> accessory = first->horses[0]->unlockedAccessories.at(0);
    // The values are copied out now; compared later with the record itself, damaged memory would
    // simply agree with itself.
    const auto trophyWas = std::pair(trophy->amount, trophy->type);
    const auto accessoryWas = std::pair(accessory->itemType, accessory->itemID);
    const std::string horseWas = horse->name;
    const int32_t trophiesWere = horse->TrophyCount(TrophyType::Any, -1);
    ASSERT_GT(trophiesWere, 0);
    // The kept horse is also changed: its own accessories go and one allocated by the test comes
    // in, so records from the read and from outside hang on one horse and must each be released in
    // their own way.
    first->horses[3]->unlockedAccessories.clear();
    first->horses[3]->unlockedAccessories.push_back(std::make_shared<HorseAccessory>(HorseCreatorItemType::Decoration, 54));
    // From here on only the three kept pointers hold anything of the first save.
    first.reset();
    for (int i = 0; i < 4; ++i) {  // the freed memory is handed out again
        auto other = ParseSaveData(bytes, error);
        ASSERT_TRUE(other) << error;
        EXPECT_EQ(SaveDataToJson(*other), expected);
        // Writes over the new saves' names. 64 characters are more than common string types hold
        // in place, so this takes fresh memory too, and a kept record whose memory had been handed
        // out again would change.
        for (auto& h : other->horses) h->name.assign(64, 'x');
    }
    EXPECT_EQ(horse->name, horseWas);
    EXPECT_EQ(horse->TrophyCount(TrophyType::Any, -1), trophiesWere);
    ASSERT_EQ(horse->unlockedAccessories.size(), 1u);
    EXPECT_EQ(horse->unlockedAccessories[0]->itemID, 54);
    EXPECT_EQ(std::pair(trophy->amount, trophy->type), trophyWas);
    EXPECT_EQ(std::pair(accessory->itemType, accessory->itemID), accessoryWas);
}

TEST(SaveFile, AnyLibraryNameIsRead) {
    // An earlier build under another name: the classes are matched by their names alone.
    auto bytes = readBytes(fixturePath("three-horses.dat"));
    // Both names have eight letters. Strings carry their length in front, so only a name of equal
    // length can be written over the old one without shifting or breaking the records.
    const std::string from = "LumoGame", to = "OtherApp";
    int replaced = 0;
    // The search goes on from the place just overwritten; the new name doesn't contain the old
    // one, so each round moves forward and the loop ends.
    for (auto it = bytes.begin(); (it = std::search(it, bytes.end(), from.begin(), from.end())) != bytes.end(); ++replaced)
        std::copy(to.begin(), to.end(), it);
    ASSERT_GT(replaced, 1) << "the library record and the list class names";
    std::string error;
    auto data = ParseSaveData(bytes, error);
    ASSERT_TRUE(data) << error;
    EXPECT_EQ(SaveDataToJson(*data), readText(fixturePath("three-horses.json")));
}

TEST(SaveFile, BrokenCharactersReadAsReplacementCharacters) {
    auto bytes = readBytes(fixturePath("three-horses.dat"));
    const std::string name = "Vortem42";
    auto it = std::search(bytes.begin(), bytes.end(), name.begin(), name.end());
    // Without this check a fixture that no longer holds the name would make the next line write
    // past the end.
    ASSERT_NE(it, bytes.end());
    // Turns the r into a byte that can't occur in UTF-8. The stored length still counts eight
    // bytes, so the file stays readable and just this one character becomes U+FFFD.
    it[2] = 0xff;
    std::string error;
    auto data = ParseSaveData(bytes, error);
    ASSERT_TRUE(data) << error;
    EXPECT_EQ(data->horses[0]->name, "Vo\xef\xbf\xbdtem42");
    // Each bad byte gives one replacement character: two for c0 af, three for ed a0 80 and four
    // for f4 90 80 80. The literals are split before b and c because these are hex digits and
    // would be drawn into the escape before them.
    EXPECT_EQ(SanitizeUtf8("a\xc0\xaf" "b\xed\xa0\x80" "c\xf4\x90\x80\x80"),
              "a\xef\xbf\xbd\xef\xbf\xbd" "b\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd" "c\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd\xef\xbf\xbd")
        << "overlong forms, surrogates and code points past U+10FFFF";
}

TEST(SaveFile, AFailedWriteLeavesThePreviousFile) {
    const fs::path dir = freshDir("failed-write");
    // The saveData directory doesn't exist yet, so the first write has to create it.
    const std::string path = (dir / "saveData" / "save.dat").string();
    LumoSaveData first;
    first.tutorialState = 3;
    std::string error;
    ASSERT_TRUE(WriteSaveFile(path, first, error)) << error << " (creates the directory)";
    const auto before = readBytes(path);

    // The disk is full: the save stays as it was and the temporary file is gone.
    LumoSaveData second;
    second.tutorialState = 4;
    {
        // The disk counts as full only within this block, so the reads and the later write work
        // normally again.
        savetest::FullDisk full;
        EXPECT_FALSE(WriteSaveFile(path, second, error));
    }
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(readBytes(path), before);
    EXPECT_EQ(fs::directory_iterator(dir / "saveData")->path().filename(), "save.dat") << "nothing left beside";

    // The directory cannot be created because a file is in its place.
    const std::string blocked = (dir / "file" / "save.dat").string();
    // An ordinary file now has the name that the path needs as a directory.
    writeBytes((dir / "file").string(), {1, 2, 3});
    EXPECT_FALSE(WriteSaveFile(blocked, second, error));
    EXPECT_NE(error.find("cannot create the directory"), std::string::npos) << error;

    // With room again the next write goes through and leaves no temporary file.
    ASSERT_TRUE(WriteSaveFile(path, second, error)) << error;
    EXPECT_EQ(ReadSaveFile(path).data->tutorialState, 4);
    // Counts the entries, so a leftover would be noticed whatever its name.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir / "saveData"), fs::directory_iterator()), 1);
}

TEST(SaveFile, TheDirectWriterGivesTheSameBytesAsTheGraphWriter) {
    // Odd shapes the direct writer must number exactly as the graph writer: strings shared
    // between fields and horses (mane and tail colour side by side, a name equal to a
    // colour), absent records, empty lists sharing one array, lists of 300 (a long run of
    // nulls), null elements, trophy tables of other shapes.
    std::vector<std::function<void(LumoSaveData&)>> shapes = {
        [](LumoSaveData&) {},
        [](LumoSaveData& d) {
            // The name and the fur colour are one text in two fields, and so are mane and tail;
            // both writers must give a repeated string one id and refer back to it in the same
            // places.
            auto h = std::make_shared<HorseInfo>();
            h->name = "A1B2C3";
            h->furColor = "A1B2C3";
            h->maneColor = "FFFFFF";
            h->tailColor = "FFFFFF";
            h->trophies = NewTrophyTable();
            // One horse in two slots with a null between. A reader would refuse the shared horse,
            // but here only the bytes of the two writers are compared.
            d.horses = {h, nullptr, h};
        },
        [](LumoSaveData& d) {
            for (int i = 0; i < 300; ++i) {
                auto h = std::make_shared<HorseInfo>();
                // Two of three horses are called Blitz, which repeats one string across the list,
                // while the rest get names of their own, such as Stern 3, that each need a new id.
                h->name = i % 3 ? "Blitz" : "Stern " + std::to_string(i);
                h->maneColor = i % 2 ? std::optional<std::string>("00FF00") : std::nullopt;
                h->tailColor = h->maneColor;
                // Every fifth horse has no trophy table, so the writer's filled-in empty table is
                // compared too.
                if (i % 5) h->trophies = NewTrophyTable();
                // From none to six accessories: horses with i a multiple of 7 keep an empty list.
                for (int k = 0; k < i % 7; ++k)
                    h->accessories.push_back(std::make_shared<HorseAccessory>(HorseCreatorItemType::Saddle, k));
                if (i % 11 == 0) h->unlockedAccessories.push_back(nullptr);
                // The lists grow from 5 entries for the first horse to 304 for the last, with a
                // null in front where i is a multiple of 11, so the spare room at the end of the
                // arrays comes in many sizes.
                for (int k = 0; k < 5 + i % 300; ++k)
                    h->unlockedAccessories.push_back(std::make_shared<HorseAccessory>(HorseCreatorItemType::Bandage, k));
                d.horses.push_back(h);
            }
        },
        [](LumoSaveData& d) {
            d.audiobookChapters[3] = nullptr;
            d.audiobookBadgeInfos[0] = nullptr;
            d.audiobookBadgeProgress = nullptr;
            auto h = std::make_shared<HorseInfo>();
            // The first level holds one row of a trophy and a null, the second holds nothing:
            // neither the sizes nor the entries are those of a normal table.
            h->trophies = {{{std::make_shared<Trophy>(), nullptr}}, {}};
            h->name = d.audiobookChapters[0]->name;  // a string of the chapters' too
            d.horses.push_back(h);
        },
    };
    for (size_t i = 0; i < shapes.size(); ++i) {
        SCOPED_TRACE(i);
        LumoSaveData d;
        shapes[i](d);
        // The graph writer is the measure here, so a change to the file's layout has to be made in
        // both writers.
        EXPECT_EQ(SerializeSaveData(d), SerializeSaveDataThroughGraph(d));
    }
    for (const char* f : {"new-save.dat", "three-horses.dat", "forty-horses.dat", "fallback-state.dat"}) {
        std::string error;
        auto d = ParseSaveData(readBytes(fixturePath(f)), error);
        ASSERT_TRUE(d) << f << ": " << error;
        EXPECT_EQ(SerializeSaveData(*d), SerializeSaveDataThroughGraph(*d)) << f;
    }
}

TEST(SaveFile, TheDirectReaderAgreesWithTheGraphReaderOnEveryDamage) {
    // Whatever the bytes, both readers load the same save or both refuse; the message is
    // always the graph reader's. Every byte of the fixtures flipped in turn, and every cut.
    auto same = [](std::span<const uint8_t> bytes, const std::string& what) {
        std::string e1, e2;
        auto fast = ParseSaveData(bytes, e1);
        auto slow = ParseSaveDataThroughGraph(bytes, e2);
        ASSERT_EQ(bool(fast), bool(slow)) << what << ": " << e2;
        // Two loaded saves are compared by content; the error texts matter only when both readers
        // refuse.
        if (fast) EXPECT_EQ(SaveDataToJson(*fast), SaveDataToJson(*slow)) << what;
        else EXPECT_EQ(e1, e2) << what;
    };
    for (const char* f : {"new-save.dat", "three-horses.dat", "fallback-state.dat"}) {
        const auto bytes = readBytes(fixturePath(f));
        // The undamaged file goes first, so a basic disagreement is reported under the plain file
        // name.
        same(bytes, f);
        for (size_t i = 0; i < bytes.size(); ++i) {
            auto b = bytes;
            // Odd positions have all bits flipped, even ones just the lowest: 08 becomes f7 or 09.
            // The small change gives a neighbouring type or id that may still be valid, the large
            // one tends to give wild counts and unknown records.
            b[i] ^= (i % 2) ? 0xff : 0x01;
            same(b, std::string(f) + " byte " + std::to_string(i));
            // Cuts are taken from the undamaged bytes at lengths 0, 7, 14 and so on, beginning
            // with an empty input.
            if (i % 7 == 0) same(std::span<const uint8_t>(bytes.data(), i), std::string(f) + " cut at " + std::to_string(i));
        }
    }
}
