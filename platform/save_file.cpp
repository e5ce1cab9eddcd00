/*
 * Converts a LumoSaveData to and from MS-NRBF bytes and stores those bytes on disk. Each direction
 * has a direct path, DirectWriter and DirectReader, and a path through an nrbf::Graph,
 * GraphBuilder and RecordMapper, with the class layouts shared between them. Parsing tries the
 * direct reader and falls back to the graph when it gives up; saving uses the direct writer. The
 * file functions read with a size limit, replace a save through a temporary file and a rename,
 * move damaged saves aside and lock the data folder.
 */
#include "platform/save_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <bit>
#include <ctime>
#include <cerrno>
#include <cstring>
#include <deque>
#include <filesystem>
#include <unordered_map>
#include <unordered_set>

#include "platform/nrbf_reader.h"
#include "platform/nrbf_records.h"
#include "platform/nrbf_writer.h"
#include "platform/save_writer.h"

using nrbf::BinaryType;
using nrbf::ClassInfo;
using nrbf::Node;
using nrbf::PrimitiveType;
using nrbf::TypeInfo;
using nrbf::Value;

namespace {

// The two list names below are built from this string, and objects of one source file are
// initialized from top to bottom, so it has to stay above them.
const std::string kLib(kSaveLibraryName);
const std::string kHorseListClass = "System.Collections.Generic.List`1[[HorseInfo, " + kLib + "]]";
const std::string kAccessoryListClass = "System.Collections.Generic.List`1[[HorseAccessory, " + kLib + "]]";

// ---------------------------------------------------------------------------------------
// The class layouts we write: member names, order and types as the records declare them.

ClassInfo makeClass(std::string name, std::string lib, std::vector<std::pair<std::string, TypeInfo>> members,
                    bool valueType = false) {
    // Splits the pairs into parallel lists, so the name and the type of a member share one index.
    // Those indexes are what GraphBuilder fills in and the order in which DirectWriter writes.
    ClassInfo c;
    c.name = std::move(name);
    c.library = std::move(lib);
    for (auto& [n, t] : members) {
        c.memberNames.push_back(n);
        c.memberTypes.push_back(t);
    }
    c.valueType = valueType;
    return c;
}

// Members are initialized in the order they are declared, so the short type names must stay above
// the classes that copy them. Changing the order of a member list changes the stream, and the
// indexes in GraphBuilder and the write and read order in the direct classes have to change with
// it.
struct Layouts {
    TypeInfo i32 = TypeInfo::Primitive(PrimitiveType::Int32);
    TypeInfo i64 = TypeInfo::Primitive(PrimitiveType::Int64);
    TypeInfo boolean = TypeInfo::Primitive(PrimitiveType::Boolean);
    // The enumerations are value types, so they are written in place with a negative id and not as
    // references.
    TypeInfo str = TypeInfo::String();

    ClassInfo saveData = makeClass("LumoSaveData", kLib,
                                   {{"horses", TypeInfo::SystemClass(kHorseListClass)},
                                    {"activeHorse", i32},
                                    {"tutorialState", i32},
                                    {"lastHorseID", i32},
                                    {"lastSave", i64},
                                    {"speechActive", boolean},
                                    {"audiobookChapters", TypeInfo::Class("AudiobookChapter[]", kLib)},
                                    {"audiobookBadgeInfos", TypeInfo::Class("AudiobookBadgeInfo[]", kLib)},
                                    {"audiobookBadgeProgress", TypeInfo::Class("AudiobookBadgeProgress", kLib)}});
    ClassInfo horseList = makeClass(
        kHorseListClass, "", {{"_items", TypeInfo::Class("HorseInfo[]", kLib)}, {"_size", i32}, {"_version", i32}});
    ClassInfo accessoryList = makeClass(
        kAccessoryListClass, "", {{"_items", TypeInfo::Class("HorseAccessory[]", kLib)}, {"_size", i32}, {"_version", i32}});
    ClassInfo horse = makeClass("HorseInfo", kLib,
                                {{"horseID", i32},
                                 {"name", str},
                                 {"furColor", str},
                                 {"hunger", i32},
                                 {"horseshoeStatus", i32},
                                 {"level", i32},
                                 {"levelProgress", i32},
                                 {"jumpingLevel", i32},
                                 {"jumpingPlus", i32},
                                 {"speedLevel", i32},
                                 {"speedPlus", i32},
                                 {"staminaLevel", i32},
                                 {"staminaPlus", i32},
                                 {"maneID", i32},
                                 {"maneColor", str},
                                 {"tailID", i32},
                                 {"tailColor", str},
                                 {"creationDate", i64},
                                 {"trophies", TypeInfo::Class("Trophy[][][]", kLib)},
                                 {"finishedRaces", i32},
                                 {"finishedCub", TypeInfo::PrimitiveArray(PrimitiveType::Boolean)},
                                 {"accessories", TypeInfo::SystemClass(kAccessoryListClass)},
                                 {"unlockedAccessories", TypeInfo::SystemClass(kAccessoryListClass)}});
    ClassInfo trophy = makeClass("Trophy", kLib, {{"amount", i32}, {"type", TypeInfo::Class("TrophyType", kLib)}});
    ClassInfo trophyType = makeClass("TrophyType", kLib, {{"value__", i32}}, true);
    ClassInfo accessory = makeClass("HorseAccessory", kLib,
                                    {{"itemType", TypeInfo::Class("HorseCreatorItemType", kLib)}, {"itemID", i32}});
    ClassInfo itemType = makeClass("HorseCreatorItemType", kLib, {{"value__", i32}}, true);
    ClassInfo chapter = makeClass("AudiobookChapter", kLib, {{"name", str}, {"unlocked", boolean}});
    ClassInfo badge = makeClass("AudiobookBadgeInfo", kLib, {{"id", i32}, {"summary", str}, {"done", boolean}});
    ClassInfo progress = makeClass("AudiobookBadgeProgress", kLib,
                                   {{"collectedApples", i32},
                                    {"collectedCarrots", i32},
                                    {"smithVisits", i32},
                                    {"jumpingWithoutCrash", boolean},
                                    {"finishedLongTournament", boolean},
                                    {"pickedUpAllPickups", boolean}});
};

const Layouts& layouts() {
    // One instance for the whole program. Nodes point into it and DirectWriter finds classes by
    // address, so a second copy would not be recognized.
    static const Layouts l;
    return l;
}

// ---------------------------------------------------------------------------------------
// Records -> graph

class GraphBuilder {
public:
    explicit GraphBuilder(nrbf::Graph& g) : g_(g), l_(layouts()) {}

    // Null horses are left out, so the list can be shorter than d.horses. Null chapters, badges
    // and progress become default records instead, because the readers demand full arrays and a
    // progress object.
    Node* saveData(const LumoSaveData& d) {
        Node* n = object(l_.saveData);
        std::vector<const HorseInfo*> horses;
        for (const auto& h : d.horses)
            if (h) horses.push_back(h.get());
        set(n, 0, Value::Ref(list(l_.horseList, "HorseInfo", horses, [&](const HorseInfo* h) { return horse(*h); })));
        set(n, 1, Value::Int32(d.activeHorse));
        set(n, 2, Value::Int32(d.tutorialState));
        set(n, 3, Value::Int32(d.lastHorseID));
        set(n, 4, Value::Int64(d.lastSave));
        set(n, 5, Value::Bool(d.speechActive));
        Node* chapters = array("AudiobookChapter", static_cast<int32_t>(d.audiobookChapters.size()));
        for (const auto& c : d.audiobookChapters) chapters->append(Value::Ref(chapter(c ? *c : AudiobookChapter{})));
        set(n, 6, Value::Ref(chapters));
        Node* badges = array("AudiobookBadgeInfo", static_cast<int32_t>(d.audiobookBadgeInfos.size()));
        for (const auto& b : d.audiobookBadgeInfos) badges->append(Value::Ref(badge(b ? *b : AudiobookBadgeInfo{})));
        set(n, 7, Value::Ref(badges));
        set(n, 8, Value::Ref(progress(d.audiobookBadgeProgress ? *d.audiobookBadgeProgress : AudiobookBadgeProgress{})));
        return n;
    }

private:
    // The new node points at the layout rather than copying it, so c must outlive the graph;
    // callers pass classes from layouts(). Members are sized here, which makes set() valid for
    // each index of the layout.
    Node* object(const ClassInfo& c) {
        Node* n = g_.newNode(Node::Kind::Class);
        n->cls = &c;
        n->members.resize(c.memberNames.size());
        return n;
    }
    // i is the position in the layout's member list. Nothing here compares the value with the
    // declared type; nrbf::Write throws on a primitive of the wrong type.
    static void set(Node* n, size_t i, Value v) { n->members[i] = v; }

    // length is the declared length and may exceed the number of elements appended later. The
    // indexes without a slot are then written as nulls, which is how the spare capacity of a list
    // appears.
    Node* array(const std::string& elementClass, int32_t length, bool jagged = false) {
        Node* n = g_.newNode(Node::Kind::ObjectArray);
        n->elementType = TypeInfo::Class(elementClass, kLib);
        n->length = length;
        n->jagged = jagged;
        return n;
    }

    // Equal strings share one string object, as they do in the files of the reference game.
    Value string(const std::string& s) {
        // A new entry starts as null and gets its node right away, so later equal strings find it.
        // The writer tells nodes apart by address and turns the shared node into a reference.
        auto [it, inserted] = strings_.try_emplace(s, nullptr);
        if (inserted) it->second = g_.newString(s);
        return Value::Ref(it->second);
    }
    Value string(const std::optional<std::string>& s) { return s ? string(*s) : Value::Null(); }

    // An enumeration is an object with one member, and each use gets its own node.
    Value enumValue(const ClassInfo& c, int32_t v) {
        Node* n = object(c);
        set(n, 0, Value::Int32(v));
        return Value::Ref(n);
    }

    // A generic list as it looks after adding its elements one by one: the array grows
    // 4, 8, 16, ... and the change counter equals the count.
    template <class T, class F>
    Node* list(const ClassInfo& listClass, const std::string& elementClass, const std::vector<T>& items, F make) {
        // bit_ceil rounds up to a power of two and 4 is the minimum: 1 item gives capacity 4, 5
        // items give 8, 8 stay at 8, and 0 items give 0.
        const auto size = static_cast<int32_t>(items.size());
        const int32_t capacity = size == 0 ? 0 : std::max<int32_t>(4, static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(size))));
        Node* n = object(listClass);
        // Like the runtime's lists, every empty list shares one empty array.
        Node*& shared = emptyArrays_[elementClass];
        // The empty array is made on first need and kept per element class, so empty horse lists
        // and empty accessory lists have separate ones.
        Node* a = capacity == 0 && shared ? shared : array(elementClass, capacity);
        if (capacity == 0) shared = a;
        for (const T& item : items) a->append(Value::Ref(make(item)));
        set(n, 0, Value::Ref(a));
        set(n, 1, Value::Int32(size));
        set(n, 2, Value::Int32(size));
        return n;
    }

    // The numbers follow the member order of Layouts::horse. An inserted member moves those behind
    // it, here as well as in DirectWriter::horse and DirectReader::horse.
    Node* horse(const HorseInfo& h) {
        Node* n = object(l_.horse);
        set(n, 0, Value::Int32(h.horseID));
        set(n, 1, string(h.name));
        set(n, 2, string(h.furColor));
        set(n, 3, Value::Int32(h.hunger));
        set(n, 4, Value::Int32(h.horseshoeStatus));
        set(n, 5, Value::Int32(h.level));
        set(n, 6, Value::Int32(h.levelProgress));
        set(n, 7, Value::Int32(h.jumpingLevel));
        set(n, 8, Value::Int32(h.jumpingPlus));
        set(n, 9, Value::Int32(h.speedLevel));
        set(n, 10, Value::Int32(h.speedPlus));
        set(n, 11, Value::Int32(h.staminaLevel));
        set(n, 12, Value::Int32(h.staminaPlus));
        set(n, 13, Value::Int32(h.maneID));
        set(n, 14, string(h.maneColor));
        set(n, 15, Value::Int32(h.tailID));
        set(n, 16, string(h.tailColor));
        set(n, 17, Value::Int64(h.creationDate));
        set(n, 18, Value::Ref(trophies(h.trophies.empty() ? emptyTrophies() : h.trophies)));
        set(n, 19, Value::Int32(h.finishedRaces));
        // The elements array is a primitive array, so it has no slots; its values sit in elements
        // and length is taken from their number.
        Node* cub = g_.newNode(Node::Kind::PrimitiveArray);
        cub->elementType = TypeInfo::Primitive(PrimitiveType::Boolean);
        for (bool b : h.finishedCub) cub->elements.push_back(Value::Bool(b));
        cub->length = static_cast<int32_t>(cub->elements.size());
        set(n, 20, Value::Ref(cub));
        set(n, 21, Value::Ref(accessories(h.accessories)));
        set(n, 22, Value::Ref(accessories(h.unlockedAccessories)));
        return n;
    }

    // A horse that never went through the new-horse recipe still gets a readable table.
    static TrophyTable emptyTrophies() {
        // Three by three lists with a bronze, a silver and a gold trophy in each, 27 in all, which
        // is the shape both readers demand. DirectWriter has a table of the same content, and the
        // two must agree for their bytes to match.
        TrophyTable t(3, std::vector<std::vector<std::shared_ptr<Trophy>>>(3));
        for (auto& byDifficulty : t)
            for (auto& slots : byDifficulty)
                for (TrophyType type : {TrophyType::Bronze, TrophyType::Silver, TrophyType::Gold}) {
                    auto tr = std::make_shared<Trophy>();
                    tr->type = type;
                    slots.push_back(std::move(tr));
                }
        return t;
    }

    // Builds one array node per level. The outer two hold arrays and are marked jagged, while the
    // inner one holds the trophies. A null trophy is written as amount 0 with type Any, so the
    // slot counts do not change.
    Node* trophies(const TrophyTable& t) {
        Node* outer = array("Trophy[][]", static_cast<int32_t>(t.size()), true);
        for (const auto& byDifficulty : t) {
            Node* middle = array("Trophy[]", static_cast<int32_t>(byDifficulty.size()), true);
            for (const auto& slots : byDifficulty) {
                Node* inner = array("Trophy", static_cast<int32_t>(slots.size()));
                for (const auto& tr : slots) {
                    Node* n = object(l_.trophy);
                    set(n, 0, Value::Int32(tr ? tr->amount : 0));
                    set(n, 1, enumValue(l_.trophyType, static_cast<int32_t>(tr ? tr->type : TrophyType::Any)));
                    inner->append(Value::Ref(n));
                }
                middle->append(Value::Ref(inner));
            }
            outer->append(Value::Ref(middle));
        }
        return outer;
    }

    Node* accessories(const AccessoryList& items) {
        // Null entries are dropped before list() sees the items, so size, change counter and
        // capacity all follow from the accessories that exist.
        std::vector<const HorseAccessory*> present;
        for (const auto& a : items)
            if (a) present.push_back(a.get());
        return list(l_.accessoryList, "HorseAccessory", present, [&](const HorseAccessory* a) {
            Node* n = object(l_.accessory);
            set(n, 0, enumValue(l_.itemType, static_cast<int32_t>(a->itemType)));
            set(n, 1, Value::Int32(a->itemID));
            return n;
        });
    }

    Node* chapter(const AudiobookChapter& c) {
        Node* n = object(l_.chapter);
        set(n, 0, string(c.name));
        set(n, 1, Value::Bool(c.unlocked));
        return n;
    }
    Node* badge(const AudiobookBadgeInfo& b) {
        Node* n = object(l_.badge);
        set(n, 0, Value::Int32(b.id));
        set(n, 1, string(b.summary));
        set(n, 2, Value::Bool(b.done));
        return n;
    }
    Node* progress(const AudiobookBadgeProgress& p) {
        Node* n = object(l_.progress);
        set(n, 0, Value::Int32(p.collectedApples));
        set(n, 1, Value::Int32(p.collectedCarrots));
        set(n, 2, Value::Int32(p.smithVisits));
        set(n, 3, Value::Bool(p.jumpingWithoutCrash));
        set(n, 4, Value::Bool(p.finishedLongTournament));
        set(n, 5, Value::Bool(p.pickedUpAllPickups));
        return n;
    }

    nrbf::Graph& g_;
    const Layouts& l_;
    // The key is the text, so two horses with the same colour string refer to one node.
    std::unordered_map<std::string, Node*> strings_;
    std::unordered_map<std::string, Node*> emptyArrays_;
};

// ---------------------------------------------------------------------------------------
// Graph -> records. Type-directed: each member must hold what the record declares, so a
// tampered graph cannot lead anywhere but to an error. Containers (lists, arrays, horses)
// may be reached only once, which keeps the result a tree and its size bounded by the file.

struct MapError {
    // Takes the first mismatch from any depth of the mapping to ParseSaveDataThroughGraph, which
    // returns its text as the error.
    std::string message;
};

class RecordMapper {
public:
    // root must not be null; nrbf::Read guarantees that when it succeeds. The two name checks are
    // separate so that the second can quote the class found.
    std::shared_ptr<LumoSaveData> saveData(const Node* root) {
        if (root->kind != Node::Kind::Class)
            fail("the root object is not a LumoSaveData");
        if (root->cls->name != "LumoSaveData")
            fail("the root object is a " + printable(root->cls->name) + ", not a LumoSaveData");
        enter(root);
        auto d = std::make_shared<LumoSaveData>();
        // A fresh LumoSaveData may bring contents of its own. The lists are emptied so that what
        // is appended from the file is all they hold.
        d->horses.clear();
        forList(*root, "horses", "HorseInfo", [&](const Node& h) { d->horses.push_back(horse(h)); });
        d->activeHorse = int32(*root, "activeHorse");
        d->tutorialState = int32(*root, "tutorialState");
        d->lastHorseID = int32(*root, "lastHorseID");
        d->lastSave = int64(*root, "lastSave");
        d->speechActive = boolean(*root, "speechActive");

        d->audiobookChapters.clear();
        // The array must have exactly the expected number of entries; a shorter or longer one is
        // refused, not padded or cut.
        forArray(*root, "audiobookChapters", kAudiobookChapterCount, [&](const Value& v) {
            const Node& c = classNode(v, "AudiobookChapter", "an audiobook chapter");
            auto ch = std::make_shared<AudiobookChapter>();
            ch->name = text(c, "name");
            ch->unlocked = boolean(c, "unlocked");
            d->audiobookChapters.push_back(std::move(ch));
        });
        d->audiobookBadgeInfos.clear();
        forArray(*root, "audiobookBadgeInfos", kAudiobookBadgeCount, [&](const Value& v) {
            const Node& b = classNode(v, "AudiobookBadgeInfo", "a badge");
            auto info = std::make_shared<AudiobookBadgeInfo>();
            info->id = int32(b, "id");
            info->summary = text(b, "summary");
            info->done = boolean(b, "done");
            d->audiobookBadgeInfos.push_back(std::move(info));
        });
        const Node& p = classNode(member(*root, "audiobookBadgeProgress"), "AudiobookBadgeProgress", "the badge progress");
        // Filled in place: this relies on a new LumoSaveData already owning a progress record.
        auto& pr = *d->audiobookBadgeProgress;
        pr.collectedApples = int32(p, "collectedApples");
        pr.collectedCarrots = int32(p, "collectedCarrots");
        pr.smithVisits = int32(p, "smithVisits");
        pr.jumpingWithoutCrash = boolean(p, "jumpingWithoutCrash");
        pr.finishedLongTournament = boolean(p, "finishedLongTournament");
        pr.pickedUpAllPickups = boolean(p, "pickedUpAllPickups");
        return d;
    }

private:
    [[noreturn]] static void fail(const std::string& m) { throw MapError{m}; }

    // Class names from the file go into messages; keep them short and printable.
    static std::string printable(const std::string& s) {
        // Cuts at 80 bytes and puts '?' for bytes outside 0x20 to 0x7e, so a name from the file
        // cannot break the one-line message. Bytes above 0x7f count as unprintable whether char is
        // signed or not.
        std::string out;
        for (char c : s.substr(0, 80)) out += (c >= 0x20 && c < 0x7f) ? c : '?';
        return out;
    }

    void enter(const Node* container) {
        // Empty arrays hold nothing, so sharing them costs nothing (the runtime's empty
        // lists all share one).
        if (container->kind == Node::Kind::ObjectArray && container->length == 0) return;
        // insert() reports false when the node was seen before. Without this, a small file whose
        // arrays refer to the same inner array many times could unfold into far more records than
        // it has bytes for, and a cycle would have no end.
        if (!visited_.insert(container).second) fail("object " + std::to_string(container->id) + " is shared by two owners");
    }

    // Members are found by name, so the order in the file does not matter on this path and extra
    // members are ignored. DirectReader, in contrast, accepts just our own order.
    static const Value& member(const Node& n, std::string_view name) {
        const int i = n.cls->memberIndex(name);
        if (i < 0) fail("member " + std::string(name) + " of " + printable(n.cls->name) + " is missing");
        return n.members[static_cast<size_t>(i)];
    }
    static int32_t int32(const Node& n, std::string_view name) {
        const Value& v = member(n, name);
        if (!v.is(PrimitiveType::Int32)) fail("member " + std::string(name) + " of " + n.cls->name + " is not an Int32");
        return v.asInt32();
    }
    static int64_t int64(const Node& n, std::string_view name) {
        const Value& v = member(n, name);
        if (!v.is(PrimitiveType::Int64)) fail("member " + std::string(name) + " of " + n.cls->name + " is not an Int64");
        return v.asInt64();
    }
    static bool boolean(const Node& n, std::string_view name) {
        const Value& v = member(n, name);
        if (!v.is(PrimitiveType::Boolean)) fail("member " + std::string(name) + " of " + n.cls->name + " is not a Boolean");
        return v.asBool();
    }
    // Null and a string are both valid; nullopt keeps the difference. Broken UTF-8 is replaced on
    // the way in, so the records do not carry it.
    static std::optional<std::string> optText(const Node& n, std::string_view name) {
        const Value& v = member(n, name);
        if (v.isNull()) return std::nullopt;
        if (v.kind != Value::Kind::Object || v.object->kind != Node::Kind::String)
            fail("member " + std::string(name) + " of " + n.cls->name + " is not a string");
        return SanitizeUtf8(v.object->text);
    }
    // Texts the game never leaves unset; a null one reads as empty.
    static std::string text(const Node& n, std::string_view name) { return optText(n, name).value_or(std::string()); }

    // The object's own class name is what counts here. The reader's type check does not compare
    // names, so this is where an object of the wrong class is caught.
    static const Node& classNode(const Value& v, std::string_view className, const char* what) {
        if (v.kind != Value::Kind::Object || v.object->kind != Node::Kind::Class || v.object->cls->name != className)
            fail(std::string(what) + " is missing or not a " + std::string(className));
        return *v.object;
    }

    // The value sits in an inner object, in its member value__. It must lie between 0 and count -
    // 1 before the caller casts it to the enumeration.
    static int32_t enumeration(const Node& n, std::string_view name, std::string_view enumClass, int32_t count) {
        const Node& e = classNode(member(n, name), enumClass, "an enumeration value");
        const int32_t v = int32(e, "value__");
        if (v < 0 || v >= count) fail(std::string(enumClass) + " value " + std::to_string(v) + " is out of range");
        return v;
    }

    // Registers the array as visited, so asking twice for the same array that is not empty fails.
    // Callers ask once per place that refers to it.
    const Node& arrayNode(const Value& v, const std::string& what) {
        if (v.kind != Value::Kind::Object || v.object->kind != Node::Kind::ObjectArray)
            fail(what + " is missing or not an array");
        enter(v.object);
        return *v.object;
    }

    // An array of exactly `length` non-null elements.
    template <class F>
    void forFixed(const Node& a, int32_t length, const std::string& what, F each) {
        // Slots hold the non-null elements at distinct indexes, so when the slot count equals the
        // length as well, no element is missing and the slots are in element order.
        if (a.length != length || static_cast<int32_t>(a.slots.size()) != length)
            fail(what + " does not hold " + std::to_string(length) + " elements");
        for (const auto& s : a.slots) each(s.value);
    }
    template <class F>
    void forArray(const Node& n, std::string_view name, int32_t length, F each) {
        const std::string what = "member " + std::string(name);
        forFixed(arrayNode(member(n, name), what), length, what, each);
    }

    // A generic list: its first _size slots, all set to objects of `elementClass`.
    template <class F>
    void forList(const Node& owner, std::string_view name, std::string_view elementClass, F each) {
        const Value& v = member(owner, name);
        // The part after the comma names the library and is not compared, so a list class
        // qualified with another library passes here too.
        const std::string prefix = "System.Collections.Generic.List`1[[" + std::string(elementClass) + ", ";
        if (v.kind != Value::Kind::Object || v.object->kind != Node::Kind::Class ||
            !v.object->cls->name.starts_with(prefix) || !v.object->cls->name.ends_with("]]"))
            fail("member " + std::string(name) + " is missing or not a list of " + std::string(elementClass));
        const Node& list = *v.object;
        // Both the list object and its items array are entered. Two lists may share an empty items
        // array but not one with room in it.
        enter(&list);
        const Node& items = arrayNode(member(list, "_items"), "the items of " + std::string(name));
        const int32_t size = int32(list, "_size");
        // size counts the items in use and items.length is the capacity, so size may be smaller
        // but not larger.
        if (size < 0 || size > items.length)
            fail("list " + std::string(name) + " claims " + std::to_string(size) + " of " + std::to_string(items.length) + " items");
        // Slot indexes ascend, so if slot number size - 1 has index size - 1, the ones before it
        // fill 0 to size - 2. With size 3 and indexes 0, 1, 3 the third slot has index 3, not 2,
        // and the list is refused. Slots beyond size are ignored.
        if (static_cast<int32_t>(items.slots.size()) < size || (size > 0 && items.slots[size - 1].index != size - 1))
            fail("list " + std::string(name) + " has empty slots among its items");
        for (int32_t i = 0; i < size; ++i) {
            const Value& e = items.slots[i].value;
            each(classNode(e, elementClass, "a list element"));
        }
    }

    std::shared_ptr<HorseInfo> horse(const Node& n) {
        // A horse met a second time is refused, so each horse of the save has its own lists and
        // trophies.
        enter(&n);
        auto h = std::make_shared<HorseInfo>();
        h->horseID = int32(n, "horseID");
        // text() repairs the UTF-8 first, so the limit then counts whole characters.
        h->name = LimitHorseName(text(n, "name"));
        h->furColor = optText(n, "furColor");
        h->hunger = int32(n, "hunger");
        h->horseshoeStatus = int32(n, "horseshoeStatus");
        h->level = int32(n, "level");
        h->levelProgress = int32(n, "levelProgress");
        h->jumpingLevel = int32(n, "jumpingLevel");
        h->jumpingPlus = int32(n, "jumpingPlus");
        h->speedLevel = int32(n, "speedLevel");
        h->speedPlus = int32(n, "speedPlus");
        h->staminaLevel = int32(n, "staminaLevel");
        h->staminaPlus = int32(n, "staminaPlus");
        h->maneID = int32(n, "maneID");
        h->maneColor = optText(n, "maneColor");
        h->tailID = int32(n, "tailID");
        h->tailColor = optText(n, "tailColor");
        h->creationDate = int64(n, "creationDate");

        // trophies[discipline][difficulty][slot], always 3 x 3 x 3 in a stored horse.
        h->trophies.clear();
        // Each level adds a list to the table and fills it before the next is added. The
        // references byDifficulty and slots are used only inside their own callback, so a growing
        // outer vector cannot leave them dangling.
        forFixed(arrayNode(member(n, "trophies"), "member trophies"), 3, "member trophies", [&](const Value& d) {
            auto& byDifficulty = h->trophies.emplace_back();
            forFixed(arrayNode(d, "a trophy row"), 3, "a trophy row", [&](const Value& s) {
                auto& slots = byDifficulty.emplace_back();
                forFixed(arrayNode(s, "a trophy slot list"), 3, "a trophy slot list", [&](const Value& t) {
                    const Node& tn = classNode(t, "Trophy", "a trophy");
                    auto tr = std::make_shared<Trophy>();
                    tr->amount = int32(tn, "amount");
                    // Values 0 to 3 pass; anything else ends the mapping with an error.
                    tr->type = static_cast<TrophyType>(enumeration(tn, "type", "TrophyType", 4));
                    slots.push_back(std::move(tr));
                });
            });
        });

        h->finishedRaces = int32(n, "finishedRaces");
        const Value& cub = member(n, "finishedCub");
        // The kind and the type are tested before asBool() is used, and the count before the three
        // elements are copied into the fixed array.
        if (cub.kind != Value::Kind::Object || cub.object->kind != Node::Kind::PrimitiveArray ||
            cub.object->elementType.primitive != PrimitiveType::Boolean || cub.object->elements.size() != 3)
            fail("member finishedCub is not an array of three Booleans");
        for (size_t i = 0; i < 3; ++i) h->finishedCub[i] = cub.object->elements[i].asBool();

        // Shared by both accessory lists. Accessories are not entered as visited: one referred to
        // twice simply becomes two records.
        auto accessory = [](const Node& a) {
            return std::make_shared<HorseAccessory>(
                static_cast<HorseCreatorItemType>(enumeration(a, "itemType", "HorseCreatorItemType", kHorseCreatorItemTypeCount)),
                int32(a, "itemID"));
        };
        forList(n, "accessories", "HorseAccessory", [&](const Node& a) { h->accessories.push_back(accessory(a)); });
        forList(n, "unlockedAccessories", "HorseAccessory",
                [&](const Node& a) { h->unlockedAccessories.push_back(accessory(a)); });
        return h;
    }

    // Containers already mapped during this call. A mapper is made for each parse, so nothing
    // carries over.
    std::unordered_set<const Node*> visited_;
};

// ---------------------------------------------------------------------------------------
// Records -> bytes, straight. The same stream as GraphBuilder + nrbf::Write produce (ids,
// record forms, order, shared strings and empty arrays), without building the graph: the
// objects are visited in the same breadth-first order and every id is handed out at the
// same request, so both give the same bytes (the tests compare them).

class DirectWriter {
public:
    explicit DirectWriter(std::vector<uint8_t>& out) : out_(out), l_(layouts()) {}

    // Collects the non-null horses first, since the list, its array and its capacity all need
    // their number. d must stay unchanged until run() returns, because the queue and the string
    // table point into it.
    void run(const LumoSaveData& d) {
        for (const auto& h : d.horses)
            if (h) horses_.push_back(h.get());
        // The root takes id 1 and the library id 2. The root's members then get 3 for the horse
        // list, 4 for the chapters, 5 for the badges and 6 for the progress, just as the graph
        // path numbers them.
        const int32_t rootId = freshId();
        u8(nrbf::RecordType::SerializedStreamHeader);
        i32(rootId);
        i32(-1);
        i32(1);
        i32(0);
        writeRoot(d, rootId);
        for (size_t i = 0; i < queue_.size(); ++i) {
            // Copied, not referenced: writeEntry appends to queue_, which may move its elements.
            // The size is read again on each round, so objects queued meanwhile get their turn.
            const Entry e = queue_[i];
            writeEntry(e);
        }
        u8(nrbf::RecordType::MessageEnd);
        // Cuts off the unused room. Before this line the vector is longer than the stream.
        out_.resize(pos_);
    }

private:
    enum class Q : uint8_t {
        HorseList, HorseArray, Horse, Chapters, Chapter, Badges, Badge, Progress,
        TrophyOuter, TrophyMiddle, TrophyInner, Trophy, Cub, AccList, AccArray, Accessory, EmptyArray
    };
    // An object that has its id but not yet its record. kind says what p points to, and writeEntry
    // casts by it alone, so the two must match where the entry is queued.
    struct Entry {
        Q kind;
        int32_t id;
        const void* p;
    };
    using Accessories = std::vector<const HorseAccessory*>;

    // ---- bytes: straight into the buffer, grown as needed, cut to size at the end ----
    [[gnu::always_inline]] uint8_t* room(size_t n) {
        // Growing at least doubles the buffer, and the extra 4096 spare small buffers repeated
        // growth. The pointer returned is valid until the next call, which may move the buffer, so
        // callers fill it before asking again.
        if (pos_ + n > out_.size()) out_.resize(std::max(out_.size() * 2, pos_ + n + 4096));
        uint8_t* p = out_.data() + pos_;
        pos_ += n;
        return p;
    }
    [[gnu::always_inline]] void u8(uint8_t v) { *room(1) = v; }
    [[gnu::always_inline]] void i32(int32_t v) {
        const auto u = static_cast<uint32_t>(v);
        uint8_t* p = room(4);
        p[0] = static_cast<uint8_t>(u);
        p[1] = static_cast<uint8_t>(u >> 8);
        p[2] = static_cast<uint8_t>(u >> 16);
        p[3] = static_cast<uint8_t>(u >> 24);
    }
    void i64(int64_t v) {
        const auto u = static_cast<uint64_t>(v);
        uint8_t* p = room(8);
        for (int i = 0; i < 8; ++i) p[i] = static_cast<uint8_t>(u >> (8 * i));
    }
    void boolean(bool v) { u8(v ? 1 : 0); }
    void bytes(const uint8_t* b, size_t n) {
        // Skips the empty case, where the source pointer may be null.
        if (n) std::memcpy(room(n), b, n);
    }
    void lps(std::string_view s) {
        auto len = static_cast<uint32_t>(s.size());
        do {
            uint8_t b = len & 0x7f;
            len >>= 7;
            if (len) b |= 0x80;
            u8(b);
        } while (len);
        bytes(reinterpret_cast<const uint8_t*>(s.data()), s.size());
    }

    // ---- ids: every request advances the counter, except a repeat of the one just before ----
    int32_t freshId() {
        // Keys of shared objects start at 1, so 0 matches none of them. A shared object asked for
        // after this counts as a new request, as it does in nrbf's Writer.
        previous_ = 0;  // an object of the tree: asked for once
        return counter_++;
    }
    // Objects asked for more than once (shared strings, the shared empty arrays, the
    // library) are known by a key; isNew tells whether this is the first request.
    int32_t sharedId(uint64_t key, int32_t& slot, bool& isNew) {
        // slot keeps the id between calls and 0 means none yet. If the key was asked for before,
        // but not last, the old id is returned while the counter still moves on, which leaves the
        // same gap as the graph path. When both accessory lists of a horse are empty, their two
        // requests follow each other directly and use one number.
        if (key == previous_) {
            isNew = false;
            return slot;
        }
        const int32_t candidate = counter_++;
        previous_ = key;
        isNew = slot == 0;
        if (isNew) slot = candidate;
        return slot;
    }

    // ---- class records: the first object of a class carries its metadata ----
    struct ClassState {
        const ClassInfo* cls = nullptr;
        int32_t metaId = 0;  // id of the first object of the class; 0 until it is written
    };
    // Each class of the layout has its slot; the most frequent are asked first.
    ClassState& state(const ClassInfo& c) {
        // Classes are compared by address, so c has to be a member of layouts(). The position in
        // this list is also the index into classes_, and a class added here needs a larger array.
        const ClassInfo* order[] = {&l_.trophy, &l_.trophyType, &l_.accessory, &l_.itemType, &l_.accessoryList,
                                    &l_.horse, &l_.chapter, &l_.badge, &l_.horseList, &l_.progress, &l_.saveData};
        for (size_t i = 0; i < std::size(order); ++i)
            if (order[i] == &c) return classes_[i];
        return classes_[std::size(order)];  // not a class of ours: never asked for
    }
    // The first object of a class writes names and types in full, and later ones name its id. For
    // enumerations that id is negative, which works as well because just 0 means not written.
    void classHeader(const ClassInfo& c, int32_t id) {
        ClassState& k = state(c);
        if (k.metaId != 0) {
            u8(nrbf::RecordType::ClassWithId);
            i32(id);
            i32(k.metaId);
            return;
        }
        k.metaId = id;
        u8(c.library.empty() ? nrbf::RecordType::SystemClassWithMembersAndTypes : nrbf::RecordType::ClassWithMembersAndTypes);
        i32(id);
        lps(c.name);
        i32(static_cast<int32_t>(c.memberNames.size()));
        for (const auto& m : c.memberNames) lps(m);
        for (const TypeInfo& t : c.memberTypes) u8(static_cast<uint8_t>(t.type));
        for (const TypeInfo& t : c.memberTypes) typeInfo(t);
        // The class's library id comes after the types, and system classes have none. It is known
        // by now because writeRoot settles it before the first class header.
        if (!c.library.empty()) i32(libraryId_);
    }
    void typeInfo(const TypeInfo& t) {
        switch (t.type) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray: u8(static_cast<uint8_t>(t.primitive)); break;
        case BinaryType::SystemClass: lps(t.className); break;
        case BinaryType::Class:
            lps(t.className);
            i32(libraryId_);
            break;
        default: break;
        }
    }

    // ---- member values ----
    void ref(Q kind, const void* p) {
        // The id is taken before the reference is written and the object waits in the queue. p
        // must stay valid until then, so it may not point to a temporary.
        const int32_t id = freshId();
        queue_.push_back({kind, id, p});
        u8(nrbf::RecordType::MemberReference);
        i32(id);
    }
    void string(const std::string& s) {
        // Each distinct text gets a key of its own. The first use writes the text in place and
        // later ones refer to its id, so two horses with equal fur colours store it once.
        auto [it, inserted] = strings_.try_emplace(s, StringId{nextKey_, 0});
        if (inserted) ++nextKey_;
        bool isNew = false;
        const int32_t id = sharedId(it->second.key, it->second.id, isNew);
        if (isNew) {
            u8(nrbf::RecordType::BinaryObjectString);
            i32(id);
            lps(s);
        } else {
            u8(nrbf::RecordType::MemberReference);
            i32(id);
        }
    }
    void string(const std::optional<std::string>& s) {
        if (s) string(*s);
        else u8(nrbf::RecordType::ObjectNull);
    }
    void enumValue(const ClassInfo& c, int32_t v) {
        // Takes a number from the counter without touching previous_, as valueTypeId does in
        // nrbf's Writer. Using freshId here would change the ids of repeated strings and empty
        // arrays.
        classHeader(c, -(counter_++));
        i32(v);
    }
    // Same three forms as flushNulls in nrbf's Writer. The spare capacity is one run at the end: 5
    // horses in an array of 8 give one run of 3.
    void nulls(int32_t n) {
        if (n <= 0) return;
        if (n == 1) {
            u8(nrbf::RecordType::ObjectNull);
        } else if (n < 256) {
            u8(nrbf::RecordType::ObjectNullMultiple256);
            u8(static_cast<uint8_t>(n));
        } else {
            u8(nrbf::RecordType::ObjectNullMultiple);
            i32(n);
        }
    }
    void arrayHeader(int32_t id, std::string_view elementClass, int32_t length, bool jagged) {
        u8(nrbf::RecordType::BinaryArray);
        i32(id);
        u8(jagged ? nrbf::ArrayShape::Jagged : nrbf::ArrayShape::Single);
        // The rank: these arrays have one dimension, and deeper tables are arrays of arrays.
        i32(1);
        i32(length);
        u8(static_cast<uint8_t>(BinaryType::Class));
        lps(elementClass);
        i32(libraryId_);
    }
    // Must give the same result as the capacity in GraphBuilder::list: 0 for none, 4 for 1 to 4
    // items, 8 for 5 to 8.
    static int32_t capacityFor(size_t size) {
        return size == 0 ? 0 : std::max<int32_t>(4, static_cast<int32_t>(std::bit_ceil(static_cast<uint32_t>(size))));
    }
    // A list object: its items array (the shared empty one when it has no items).
    void listBody(const ClassInfo& c, int32_t id, Q arrayKind, const void* items, size_t size, int emptyIndex) {
        // emptyIndex picks the shared empty array: 0 for horses, 1 for accessories. That array is
        // queued just once, at the first request. The two numbers at the end are the size and the
        // change counter, both equal to the count.
        classHeader(c, id);
        if (size == 0) {
            bool isNew = false;
            const int32_t aid = sharedId(kEmptyArrayKey + emptyIndex, emptyArrayIds_[emptyIndex], isNew);
            if (isNew) queue_.push_back({Q::EmptyArray, aid, &kEmptyClasses[emptyIndex]});
            u8(nrbf::RecordType::MemberReference);
            i32(aid);
        } else {
            ref(arrayKind, items);
        }
        i32(static_cast<int32_t>(size));
        i32(static_cast<int32_t>(size));
    }

    // ---- objects ----
    void writeRoot(const LumoSaveData& d, int32_t id) {
        // The library goes first, when the root's class asks for it.
        bool isNew = false;
        // A local slot is enough because the library id is asked for once and kept in libraryId_.
        // The key still has to differ from the others, as it becomes previous_.
        int32_t slot = 0;
        libraryId_ = sharedId(kLibraryKey, slot, isNew);
        u8(nrbf::RecordType::BinaryLibrary);
        i32(libraryId_);
        lps(kLib);
        classHeader(l_.saveData, id);
        ref(Q::HorseList, &horses_);
        i32(d.activeHorse);
        i32(d.tutorialState);
        i32(d.lastHorseID);
        i64(d.lastSave);
        boolean(d.speechActive);
        ref(Q::Chapters, &d.audiobookChapters);
        ref(Q::Badges, &d.audiobookBadgeInfos);
        // A missing progress record is replaced by a default one that belongs to the writer, so
        // its address holds until the queue reaches it.
        ref(Q::Progress, d.audiobookBadgeProgress ? d.audiobookBadgeProgress.get() : &defaultProgress_);
    }

    // Writes the one record of an entry and queues what it refers to. The order of ref() and
    // string() calls in each case decides the ids, so reordering them breaks the match with the
    // graph path even if the bytes of the record still make sense.
    void writeEntry(const Entry& e) {
        switch (e.kind) {
        // The horses come from horses_ directly; e.p is the same vector and is just passed on to
        // the array entry.
        case Q::HorseList: listBody(l_.horseList, e.id, Q::HorseArray, e.p, horses_.size(), 0); break;
        case Q::HorseArray: {
            const int32_t cap = capacityFor(horses_.size());
            arrayHeader(e.id, "HorseInfo", cap, false);
            for (const HorseInfo* h : horses_) ref(Q::Horse, h);
            // The remaining capacity follows the references as nulls; at 4 or 8 horses none are
            // left and nothing is written.
            nulls(cap - static_cast<int32_t>(horses_.size()));
            break;
        }
        case Q::Horse: horse(*static_cast<const HorseInfo*>(e.p), e.id); break;
        case Q::Chapters: {
            const auto& cs = *static_cast<const std::vector<std::shared_ptr<AudiobookChapter>>*>(e.p);
            arrayHeader(e.id, "AudiobookChapter", static_cast<int32_t>(cs.size()), false);
            for (const auto& c : cs) ref(Q::Chapter, c ? c.get() : &defaultChapter_);
            break;
        }
        case Q::Chapter: {
            const auto& c = *static_cast<const AudiobookChapter*>(e.p);
            classHeader(l_.chapter, e.id);
            string(c.name);
            boolean(c.unlocked);
            break;
        }
        case Q::Badges: {
            const auto& bs = *static_cast<const std::vector<std::shared_ptr<AudiobookBadgeInfo>>*>(e.p);
            arrayHeader(e.id, "AudiobookBadgeInfo", static_cast<int32_t>(bs.size()), false);
            for (const auto& b : bs) ref(Q::Badge, b ? b.get() : &defaultBadge_);
            break;
        }
        case Q::Badge: {
            const auto& b = *static_cast<const AudiobookBadgeInfo*>(e.p);
            classHeader(l_.badge, e.id);
            i32(b.id);
            string(b.summary);
            boolean(b.done);
            break;
        }
        case Q::Progress: {
            const auto& p = *static_cast<const AudiobookBadgeProgress*>(e.p);
            classHeader(l_.progress, e.id);
            i32(p.collectedApples);
            i32(p.collectedCarrots);
            i32(p.smithVisits);
            boolean(p.jumpingWithoutCrash);
            boolean(p.finishedLongTournament);
            boolean(p.pickedUpAllPickups);
            break;
        }
        case Q::TrophyOuter: {
            const auto& t = *static_cast<const TrophyTable*>(e.p);
            arrayHeader(e.id, "Trophy[][]", static_cast<int32_t>(t.size()), true);
            for (const auto& m : t) ref(Q::TrophyMiddle, &m);
            break;
        }
        case Q::TrophyMiddle: {
            const auto& m = *static_cast<const std::vector<std::vector<std::shared_ptr<Trophy>>>*>(e.p);
            arrayHeader(e.id, "Trophy[]", static_cast<int32_t>(m.size()), true);
            for (const auto& slots : m) ref(Q::TrophyInner, &slots);
            break;
        }
        case Q::TrophyInner: {
            const auto& slots = *static_cast<const std::vector<std::shared_ptr<Trophy>>*>(e.p);
            arrayHeader(e.id, "Trophy", static_cast<int32_t>(slots.size()), false);
            for (const auto& tr : slots) ref(Q::Trophy, tr ? tr.get() : &nullTrophy_);
            break;
        }
        case Q::Trophy: {
            const auto& tr = *static_cast<const Trophy*>(e.p);
            classHeader(l_.trophy, e.id);
            i32(tr.amount);
            enumValue(l_.trophyType, static_cast<int32_t>(tr.type));
            break;
        }
        case Q::Cub: {
            const auto& cub = *static_cast<const std::array<bool, 3>*>(e.p);
            u8(nrbf::RecordType::ArraySinglePrimitive);
            i32(e.id);
            i32(static_cast<int32_t>(cub.size()));
            u8(static_cast<uint8_t>(PrimitiveType::Boolean));
            for (bool b : cub) boolean(b);
            break;
        }
        case Q::AccList: {
            const auto& a = *static_cast<const Accessories*>(e.p);
            listBody(l_.accessoryList, e.id, Q::AccArray, e.p, a.size(), 1);
            break;
        }
        case Q::AccArray: {
            const auto& a = *static_cast<const Accessories*>(e.p);
            const int32_t cap = capacityFor(a.size());
            arrayHeader(e.id, "HorseAccessory", cap, false);
            for (const HorseAccessory* x : a) ref(Q::Accessory, x);
            nulls(cap - static_cast<int32_t>(a.size()));
            break;
        }
        case Q::Accessory: {
            const auto& a = *static_cast<const HorseAccessory*>(e.p);
            classHeader(l_.accessory, e.id);
            enumValue(l_.itemType, static_cast<int32_t>(a.itemType));
            i32(a.itemID);
            break;
        }
        case Q::EmptyArray: arrayHeader(e.id, *static_cast<const std::string_view*>(e.p), 0, false); break;
        }
    }

    // Writes the fields in the order of Layouts::horse with no names or types in between, so
    // leaving one out or swapping two would make the reader take the wrong bytes.
    void horse(const HorseInfo& h, int32_t id) {
        classHeader(l_.horse, id);
        i32(h.horseID);
        string(h.name);
        string(h.furColor);
        i32(h.hunger);
        i32(h.horseshoeStatus);
        i32(h.level);
        i32(h.levelProgress);
        i32(h.jumpingLevel);
        i32(h.jumpingPlus);
        i32(h.speedLevel);
        i32(h.speedPlus);
        i32(h.staminaLevel);
        i32(h.staminaPlus);
        i32(h.maneID);
        string(h.maneColor);
        i32(h.tailID);
        string(h.tailColor);
        i64(h.creationDate);
        // The table for a horse without trophies is static, so the pointers queued into it stay
        // good.
        ref(Q::TrophyOuter, h.trophies.empty() ? &emptyTrophies() : &h.trophies);
        i32(h.finishedRaces);
        ref(Q::Cub, &h.finishedCub);
        ref(Q::AccList, &present(h.accessories));
        ref(Q::AccList, &present(h.unlockedAccessories));
    }
    // Makes a list without nulls and returns a reference that goes into the queue. It stays valid
    // because a deque does not move its elements when more are added at the end.
    const Accessories& present(const AccessoryList& items) {
        Accessories& a = accessoryLists_.emplace_back();
        a.reserve(items.size());
        for (const auto& x : items)
            if (x) a.push_back(x.get());
        return a;
    }
    // The table a horse without trophies is written with (as GraphBuilder does).
    static const TrophyTable& emptyTrophies() {
        static const TrophyTable t = [] {
            TrophyTable t(3, std::vector<std::vector<std::shared_ptr<Trophy>>>(3));
            for (auto& byDifficulty : t)
                for (auto& slots : byDifficulty)
                    for (TrophyType type : {TrophyType::Bronze, TrophyType::Silver, TrophyType::Gold}) {
                        auto tr = std::make_shared<Trophy>();
                        tr->type = type;
                        slots.push_back(std::move(tr));
                    }
            return t;
        }();
        return t;
    }

    // Keys of shared objects must differ from each other and from 0, which means a fresh object in
    // previous_. The fixed ones use 1 to 3.
    static constexpr uint64_t kLibraryKey = 1;
    static constexpr uint64_t kEmptyArrayKey = 2;  // + 0 horses, + 1 accessories
    static inline const std::string_view kEmptyClasses[2] = {"HorseInfo", "HorseAccessory"};
    struct StringId {
        uint64_t key;
        int32_t id;
    };

    std::vector<uint8_t>& out_;
    const Layouts& l_;
    int32_t counter_ = 1;
    uint64_t previous_ = 0;
    // Strings count up from here, above the fixed keys.
    uint64_t nextKey_ = 16;
    int32_t libraryId_ = 0;
    int32_t emptyArrayIds_[2] = {0, 0};
    std::vector<Entry> queue_;
    std::vector<const HorseInfo*> horses_;
    std::deque<Accessories> accessoryLists_;
    // The keys are views into the strings of the data being written, not copies, so that data must
    // outlive the writer's run.
    std::unordered_map<std::string_view, StringId> strings_;
    // Eleven classes of the layout and one spare that state() returns for an unknown class.
    ClassState classes_[12];
    size_t pos_ = 0;
    AudiobookChapter defaultChapter_;
    AudiobookBadgeInfo defaultBadge_;
    AudiobookBadgeProgress defaultProgress_;
    Trophy nullTrophy_;  // amount 0, type Any
};

// ---------------------------------------------------------------------------------------
// Bytes -> records, straight, for the streams the game and the reference serializer write:
// every object after the reference that asks for it, strings inline at their first use,
// enumerations inline, each class record laid out as ours. Anything else (another record
// form, another member layout, an object shared by two owners, a damaged stream) is not
// judged here: the reader gives up and the general reader, which knows every form and
// names every fault, reads the bytes instead. So this reader only ever agrees with it.

struct NotStraight {};

// The records of one read share a few large blocks instead of a small allocation each (a save
// holds thousands of trophies and accessories). The blocks go when the last of those records
// goes; a record replaced later keeps its share of the blocks until then, at most the size of
// the file read.
class RecordBlocks {
public:
    // The object has to be created with new, because it deletes itself when its count runs out.
    explicit RecordBlocks(size_t blockSize) : blockSize_(blockSize) {}
    RecordBlocks(const RecordBlocks&) = delete;
    RecordBlocks& operator=(const RecordBlocks&) = delete;

    // Only the reader's thread asks for room.
    void* take(size_t bytes, size_t align) {
        // pad is the gap up to the next aligned address: at address 20 with alignment 16 it is 12.
        // At the start left_ is 0, so the first request opens a block.
        size_t pad = (align - reinterpret_cast<uintptr_t>(at_) % align) % align;
        if (pad + bytes > left_) {
            // bytes + align leaves room for any padding, so the request fits after the second
            // computation of pad. What was left in the old block is not used again, but the block
            // stays, since records live in it.
            const size_t size = std::max(blockSize_, bytes + align);
            blocks_.push_back(std::make_unique_for_overwrite<std::byte[]>(size));
            at_ = blocks_.back().get();
            left_ = size;
            pad = (align - reinterpret_cast<uintptr_t>(at_) % align) % align;
        }
        void* p = at_ + pad;
        at_ += pad + bytes;
        left_ -= pad + bytes;
        // Counted without an atomic, as readerDone runs on the same thread and is the one place
        // that reads it.
        ++handedOut_;
        return p;
    }
    // A record is gone (on any thread).
    void give() {
        // Memory of a single record is not reused. The old value 1 means this was the last share,
        // and acquire and release ordering makes the work of other threads on their records
        // complete before the blocks are freed.
        if (users_.fetch_sub(1, std::memory_order_acq_rel) == 1) delete this;
    }
    // The read is over: from now on the blocks live exactly as long as their records. Until
    // then the count holds a share that no number of records given back can use up.
    void readerDone() {
        // Takes back what the large starting count holds beyond the records handed out. With 3
        // handed out and 1 already given back, the count goes from 2^40 - 1 to 2. With all 3 given
        // back, the old value equals unused and the blocks go at once.
        const int64_t unused = kReaderShare - handedOut_;
        if (users_.fetch_sub(unused, std::memory_order_acq_rel) == unused) delete this;
    }

private:
    static constexpr int64_t kReaderShare = int64_t(1) << 40;
    std::atomic<int64_t> users_{kReaderShare};
    int64_t handedOut_ = 0;
    size_t blockSize_;
    std::vector<std::unique_ptr<std::byte[]>> blocks_;
    std::byte* at_ = nullptr;
    size_t left_ = 0;
};

// Lets allocate_shared place a record and its reference count together in the shared blocks. The
// copy for another element type keeps the same pointer, which allocate_shared needs because it
// allocates a type of its own.
template <class T>
struct BlockAllocator {
    using value_type = T;
    RecordBlocks* blocks;
    explicit BlockAllocator(RecordBlocks* b) : blocks(b) {}
    template <class U>
    BlockAllocator(const BlockAllocator<U>& o) : blocks(o.blocks) {}
    T* allocate(size_t n) { return static_cast<T*>(blocks->take(n * sizeof(T), alignof(T))); }
    // Frees nothing by itself; it hands back one share. One allocate matches one deallocate
    // whatever n is, and take() counts in the same way.
    void deallocate(T*, size_t) { blocks->give(); }
    template <class U>
    bool operator==(const BlockAllocator<U>& o) const { return blocks == o.blocks; }
};

class DirectReader {
public:
    // The slot table is shared by the readers of a thread and emptied here, so one thread may have
    // just one DirectReader at work at a time. Emptying keeps its memory, and later resizes fill
    // it with fresh slots.
    explicit DirectReader(std::span<const uint8_t> bytes)
        : begin_(bytes.data()), p_(bytes.data()), end_(bytes.data() + bytes.size()), l_(layouts()), idLimit_(bytes.size() / 4 + 16),
          // The records take about as much room as their bytes in the file.
          blocks_(new RecordBlocks(std::clamp<size_t>(bytes.size() + 4096, 16u << 10, 1u << 20))) {
        // Ids count objects, and every object costs at least four bytes.
        slots_.clear();
    }
    // Runs after a finished read and after giving up alike. In the second case the records made so
    // far have already been destroyed, so the blocks are freed here.
    ~DirectReader() { blocks_->readerDone(); }
    DirectReader(const DirectReader&) = delete;
    DirectReader& operator=(const DirectReader&) = delete;

    std::shared_ptr<LumoSaveData> run() {
        // Fills the new record as the stream goes by. When anything throws, d goes away with its
        // half-filled contents and the caller starts over with the graph reader.
        if (u8() != nrbf::RecordType::SerializedStreamHeader) giveUp();
        rootId_ = i32();
        i32();
        // The two calls read the major and the minor version in turn; || evaluates left to right,
        // so they are not swapped.
        if (i32() != 1 || i32() != 0 || rootId_ <= 0) giveUp();
        auto d = std::make_shared<LumoSaveData>();
        d_ = d.get();
        d_->horses.clear();
        for (;;) {
            const uint8_t t = u8();
            if (t == nrbf::RecordType::MessageEnd) break;
            if (t == nrbf::RecordType::BinaryLibrary) {
                const int32_t id = i32();
                skipString();
                if (id <= 0 || !libraries_.insert(id).second) giveUp();
                continue;
            }
            record(t);
        }
        // open_ goes up with each object expected and down with each one defined, so a value other
        // than 0 means a dangling reference. The root is expected by nobody and has its own flag.
        if (!rootSeen_ || open_ != 0) giveUp();  // a reference to an object that never came
        return d;
    }

private:
    // What an id stands for, set by the place that refers to it. From the kind follows the type
    // behind Slot::target, so the casts in object() and array() depend on expect() being given
    // matching pairs.
    enum class K : uint8_t {
        None, Root, HorseList, HorseArray, Horse, Chapters, Chapter, Badges, Badge, Progress,
        TrophyOuter, TrophyMiddle, TrophyInner, Trophy, Cub, AccList, AccArray, Accessory, String
    };
    // All that is known of one id. A reference sets kind and target, the object's record sets
    // defined; strings are entered and defined in one step.
    struct Slot {
        K kind = K::None;
        bool defined = false;
        bool shared = false;   // an empty array asked for by more than one list
        void* target = nullptr;
        int32_t size = 0;      // arrays of lists: the list's _size
        int32_t length = 0;    // arrays, once read
        uint32_t textAt = 0, textSize = 0;  // strings: where the text is in the bytes
    };
    // The order must equal that of the table in layoutOf, which turns an index into a value of
    // this type. LNone stays last.
    enum L : uint8_t { LSave, LHorseList, LAccList, LHorse, LTrophy, LTrophyType, LAccessory, LItemType, LChapter, LBadge, LProgress, LNone };

    [[noreturn]] static void giveUp() { throw NotStraight{}; }

    // ---- bytes ----
    [[gnu::always_inline]] void need(size_t n) const {
        // Compares with the bytes left, so a large n cannot carry a pointer beyond the end.
        if (static_cast<size_t>(end_ - p_) < n) giveUp();
    }
    [[gnu::always_inline]] uint8_t u8() {
        need(1);
        return *p_++;
    }
    [[gnu::always_inline]] int32_t i32() {
        need(4);
        const uint32_t v = uint32_t(p_[0]) | uint32_t(p_[1]) << 8 | uint32_t(p_[2]) << 16 | uint32_t(p_[3]) << 24;
        p_ += 4;
        return static_cast<int32_t>(v);
    }
    int64_t i64() {
        need(8);
        uint64_t v = 0;
        for (int i = 0; i < 8; ++i) v |= uint64_t(p_[i]) << (8 * i);
        p_ += 8;
        return static_cast<int64_t>(v);
    }
    bool boolean() { return u8() != 0; }
    // Returns a view into the input, without a copy. The fifth length byte may use just its low
    // three bits, as in the graph reader, so both accept the same lengths.
    std::string_view lps() {
        uint32_t len = 0;
        for (int i = 0;; ++i) {
            const uint8_t b = u8();
            if (i == 4 && (b & 0xf8) != 0) giveUp();
            len |= static_cast<uint32_t>(b & 0x7f) << (7 * i);
            if (!(b & 0x80)) break;
        }
        need(len);
        std::string_view s(reinterpret_cast<const char*>(p_), len);
        p_ += len;
        return s;
    }
    void skipString() { (void)lps(); }

    // ---- ids ----
    Slot& slot(int32_t id) {
        // The limit is tested before the table grows, so a wild id in a small file cannot ask for
        // much memory. Growth goes to about twice the id. A reference to a slot is valid only
        // until the next call, which may move the table.
        if (id <= 0 || static_cast<size_t>(id) >= idLimit_) giveUp();
        if (static_cast<size_t>(id) >= slots_.size()) slots_.resize(std::min(idLimit_, static_cast<size_t>(id) * 2 + 64));
        return slots_[static_cast<size_t>(id)];
    }
    // Value types have ids of their own, below zero; each is used once.
    void valueTypeId(int32_t id) {
        // Widened first because the lowest int32_t cannot be negated. The graph reader refuses a
        // repeated id, so this one has to notice it too.
        const size_t k = static_cast<size_t>(-static_cast<int64_t>(id));
        if (id >= 0 || k >= idLimit_) giveUp();
        if (k >= negative_.size()) negative_.resize(std::min(idLimit_, k * 2 + 64));
        if (negative_[k]) giveUp();
        negative_[k] = true;
    }
    // A reference from a member or an array element to an object still to come.
    void expect(int32_t id, K kind, void* target, int32_t size = 0) {
        // The first reference to an id decides what it is and where its contents go. target must
        // keep its address until the object's record arrives.
        Slot& s = slot(id);
        if (s.kind != K::None) {
            // Only an empty list array may have several owners (and then holds nothing).
            if (s.kind != kind || (kind != K::AccArray && kind != K::HorseArray) || size != 0 || s.size != 0 ||
                (s.defined && s.length != 0))
                giveUp();
            // The second owner's target is not kept: its list simply stays empty. open_ does not
            // rise either, because one record will settle both references. array() later checks
            // that the array really has length 0.
            s.shared = true;
            return;
        }
        s.kind = kind;
        s.target = target;
        s.size = size;
        ++open_;
    }
    // Accepts a record just if something asked for its id before and with the same kind, and once.
    // A record that comes ahead of its first reference therefore sends the read to the graph
    // reader.
    Slot& define(int32_t id, K kind) {
        Slot& s = slot(id);
        if (s.kind != kind || s.defined) giveUp();
        s.defined = true;
        --open_;
        return s;
    }

    // ---- class records ----
    // Which of our layouts a class record with members and types describes, if exactly.
    L layoutOf(const ClassInfo& c, bool system) const {
        // Names and types must agree in number, order and kind, because the fields are afterwards
        // read in a fixed order. The class names of member types are not compared; the kinds of
        // the referenced objects are checked when their records come.
        auto is = [&](const ClassInfo& ours) {
            if (ours.library.empty() != system || c.memberNames != ours.memberNames) return false;
            for (size_t i = 0; i < c.memberTypes.size(); ++i)
                if (c.memberTypes[i].type != ours.memberTypes[i].type || c.memberTypes[i].primitive != ours.memberTypes[i].primitive)
                    return false;
            return true;
        };
        const ClassInfo* all[] = {&l_.saveData, &l_.horseList, &l_.accessoryList, &l_.horse, &l_.trophy, &l_.trophyType,
                                  &l_.accessory, &l_.itemType, &l_.chapter, &l_.badge, &l_.progress};
        for (size_t i = 0; i < std::size(all); ++i) {
            const ClassInfo& ours = *all[i];
            bool named = c.name == ours.name;
            if (i == LHorseList || i == LAccList) {
                const std::string prefix = i == LHorseList ? "System.Collections.Generic.List`1[[HorseInfo, "
                                                           : "System.Collections.Generic.List`1[[HorseAccessory, ";
                // List names carry the name of the library, which may differ from ours, so just
                // the start and the end are compared.
                named = c.name.starts_with(prefix) && c.name.ends_with("]]");
            }
            // The first class with this name decides. If its layout differs, the search ends with
            // LNone instead of trying others.
            if (named) return is(ours) ? static_cast<L>(i) : LNone;
        }
        return LNone;
    }
    // The header of a class record; returns its layout. Metadata is kept by id for ClassWithId.
    L classRecord(uint8_t t, int32_t& id) {
        id = i32();
        if (t == nrbf::RecordType::ClassWithId) {
            const int32_t meta = i32();
            // Records alternate between a few classes (a trophy, its kind, the next trophy):
            // the last one asked for of each layout is tried first.
            for (const auto& [mid, l] : recent_)
                if (mid == meta && l != LNone) return l;
            for (const auto& [mid, l] : metadata_)
                if (mid == meta) {
                    // Replaces the four entries in turn, so the oldest goes first.
                    recent_[next_++ % recent_.size()] = {mid, l};
                    return l;
                }
            giveUp();
        }
        const bool system = t == nrbf::RecordType::SystemClassWithMembersAndTypes;
        if (!system && t != nrbf::RecordType::ClassWithMembersAndTypes) giveUp();
        ClassInfo c;
        c.name = std::string(lps());
        const int32_t n = i32();
        // Larger counts are left to the graph reader. This keeps the vectors below small whatever
        // the stream claims.
        if (n < 0 || n > 64) giveUp();
        for (int32_t i = 0; i < n; ++i) c.memberNames.emplace_back(lps());
        need(static_cast<size_t>(n));
        c.memberTypes.resize(static_cast<size_t>(n));
        for (auto& m : c.memberTypes) {
            const uint8_t b = u8();
            if (b > static_cast<uint8_t>(BinaryType::PrimitiveArray)) giveUp();
            m.type = static_cast<BinaryType>(b);
        }
        // The extra data of the types follows in one list after all the type codes. It has to be
        // read even where it is not compared, to bring the cursor to the next member.
        for (auto& m : c.memberTypes) {
            switch (m.type) {
            case BinaryType::Primitive:
            case BinaryType::PrimitiveArray: {
                const uint8_t pt = u8();
                if (nrbf::primitiveSize(pt) == 0) giveUp();
                m.primitive = static_cast<PrimitiveType>(pt);
                break;
            }
            case BinaryType::SystemClass: skipString(); break;
            case BinaryType::Class:
                skipString();
                if (!libraries_.count(i32())) giveUp();
                break;
            default: break;
            }
        }
        if (!system && !libraries_.count(i32())) giveUp();
        const L l = layoutOf(c, system);
        if (l == LNone) giveUp();
        // A second class record under the same id would make ClassWithId ambiguous. There are few
        // entries, so a plain search will do.
        for (const auto& m : metadata_)
            if (m.first == id) giveUp();
        metadata_.emplace_back(id, l);
        return l;
    }

    // ---- member values ----
    // A string member: inline, a reference to one read before, or null.
    std::optional<std::string> optString() {
        const uint8_t t = u8();
        if (t == nrbf::RecordType::ObjectNull) return std::nullopt;
        std::string_view text;
        if (t == nrbf::RecordType::BinaryObjectString) {
            const int32_t id = i32();
            Slot& s = slot(id);
            // The id must be new: it may not have been expected as another object nor used by an
            // earlier string.
            if (s.kind != K::None) giveUp();
            s.kind = K::String;
            s.defined = true;
            text = lps();
            // Remembers where the text lies rather than a copy of it. A later reference builds its
            // string from the same bytes, which works because the input stays in place during the
            // read.
            s.textAt = static_cast<uint32_t>(reinterpret_cast<const uint8_t*>(text.data()) - begin_);
            s.textSize = static_cast<uint32_t>(text.size());
        } else if (t == nrbf::RecordType::MemberReference) {
            const Slot& s = slot(i32());
            // A reference to a string not yet read has kind None and gives up; the graph reader
            // can resolve it.
            if (s.kind != K::String) giveUp();
            text = std::string_view(reinterpret_cast<const char*>(begin_ + s.textAt), s.textSize);
        } else {
            giveUp();
        }
        // As the general reader: broken UTF-8 becomes U+FFFD; most texts have none.
        for (unsigned char c : text)
            if (c >= 0x80) return SanitizeUtf8(text);
        return std::string(text);
    }
    std::string text() { return optString().value_or(std::string()); }
    // target must have the type that belongs to kind, as the record is later written through it
    // without another check.
    void ref(K kind, void* target) {
        if (u8() != nrbf::RecordType::MemberReference) giveUp();
        expect(i32(), kind, target);
    }
    // An enumeration member, written inline as a value-type object.
    int32_t enumValue(L which, int32_t count) {
        // The inline object needs its class record first, which must be the enumeration wanted,
        // then its negative id, then the number. Values from 0 to count - 1 pass.
        const uint8_t t = u8();
        if (t != nrbf::RecordType::ClassWithId && t != nrbf::RecordType::ClassWithMembersAndTypes) giveUp();
        int32_t id = 0;
        if (classRecord(t, id) != which) giveUp();
        valueTypeId(id);
        const int32_t v = i32();
        if (v < 0 || v >= count) giveUp();
        return v;
    }

    // ---- objects ----
    void record(uint8_t t) {
        switch (t) {
        case nrbf::RecordType::ClassWithId:
        case nrbf::RecordType::ClassWithMembersAndTypes:
        case nrbf::RecordType::SystemClassWithMembersAndTypes: {
            int32_t id = 0;
            const L l = classRecord(t, id);
            object(l, id);
            return;
        }
        case nrbf::RecordType::BinaryArray: array(); return;
        case nrbf::RecordType::ArraySinglePrimitive: {
            // The slot must have been expected as a Cub, which is what makes the cast of target
            // valid. Length and type are tested before the three bytes are stored.
            Slot& s = define(i32(), K::Cub);
            if (i32() != 3 || u8() != static_cast<uint8_t>(PrimitiveType::Boolean)) giveUp();
            auto& cub = *static_cast<std::array<bool, 3>*>(s.target);
            for (bool& b : cub) b = boolean();
            return;
        }
        default: giveUp();
        }
    }

    void object(L l, int32_t id) {
        // Checked before the other classes, because nobody refers to the root and define() would
        // refuse it. An id that was already expected as something else gives up.
        if (id == rootId_) {
            Slot& s = slot(id);
            if (l != LSave || s.kind != K::None) giveUp();
            s.kind = K::Root;
            s.defined = true;
            rootSeen_ = true;
            root(*d_);
            return;
        }
        switch (l) {
        // define() checks that the id was asked for as this kind of object before its target is
        // used. The fields are then read in the order the layout lists them.
        case LHorseList: list(define(id, K::HorseList), K::HorseArray); return;
        case LAccList: list(define(id, K::AccList), K::AccArray); return;
        case LHorse: horse(*static_cast<HorseInfo*>(define(id, K::Horse).target)); return;
        case LTrophy: {
            auto& tr = *static_cast<Trophy*>(define(id, K::Trophy).target);
            tr.amount = i32();
            tr.type = static_cast<TrophyType>(enumValue(LTrophyType, 4));
            return;
        }
        case LAccessory: {
            auto& a = *static_cast<HorseAccessory*>(define(id, K::Accessory).target);
            a.itemType = static_cast<HorseCreatorItemType>(enumValue(LItemType, kHorseCreatorItemTypeCount));
            a.itemID = i32();
            return;
        }
        case LChapter: {
            auto& c = *static_cast<AudiobookChapter*>(define(id, K::Chapter).target);
            c.name = text();
            c.unlocked = boolean();
            return;
        }
        case LBadge: {
            auto& b = *static_cast<AudiobookBadgeInfo*>(define(id, K::Badge).target);
            b.id = i32();
            b.summary = text();
            b.done = boolean();
            return;
        }
        case LProgress: {
            auto& p = *static_cast<AudiobookBadgeProgress*>(define(id, K::Progress).target);
            p.collectedApples = i32();
            p.collectedCarrots = i32();
            p.smithVisits = i32();
            p.jumpingWithoutCrash = boolean();
            p.finishedLongTournament = boolean();
            p.pickedUpAllPickups = boolean();
            return;
        }
        default: giveUp();  // the root's class elsewhere, an enumeration on its own
        }
    }

    // The order is that of Layouts::saveData. Nested objects are just announced here, with the
    // address where each is to be filled in.
    void root(LumoSaveData& d) {
        ref(K::HorseList, &d.horses);
        d.activeHorse = i32();
        d.tutorialState = i32();
        d.lastHorseID = i32();
        d.lastSave = i64();
        d.speechActive = boolean();
        ref(K::Chapters, &d.audiobookChapters);
        ref(K::Badges, &d.audiobookBadgeInfos);
        ref(K::Progress, d.audiobookBadgeProgress.get());
    }

    // Passes the owner's vector and the item count on to the items array, which comes later as a
    // record of its own. The change counter is read and dropped, since the records have no field
    // for it.
    void list(const Slot& s, K arrayKind) {
        if (u8() != nrbf::RecordType::MemberReference) giveUp();
        const int32_t items = i32();
        const int32_t size = i32();
        i32();  // _version
        if (size < 0) giveUp();
        // s.target and size are copied into the call before expect() can grow the slot table that
        // s refers to.
        expect(items, arrayKind, s.target, size);
    }

    // Has to mirror DirectWriter::horse field by field. The name passes the same repair and limit
    // as on the graph path, so both give equal records.
    void horse(HorseInfo& h) {
        h.horseID = i32();
        h.name = LimitHorseName(text());
        h.furColor = optString();
        h.hunger = i32();
        h.horseshoeStatus = i32();
        h.level = i32();
        h.levelProgress = i32();
        h.jumpingLevel = i32();
        h.jumpingPlus = i32();
        h.speedLevel = i32();
        h.speedPlus = i32();
        h.staminaLevel = i32();
        h.staminaPlus = i32();
        h.maneID = i32();
        h.maneColor = optString();
        h.tailID = i32();
        h.tailColor = optString();
        h.creationDate = i64();
        ref(K::TrophyOuter, &h.trophies);
        h.finishedRaces = i32();
        ref(K::Cub, &h.finishedCub);
        ref(K::AccList, &h.accessories);
        ref(K::AccList, &h.unlockedAccessories);
    }

    // The elements of an object array: `dense` references first, then only nulls.
    template <class F>
    void elements(int32_t length, int32_t dense, F each) {
        // With length 4 and dense 1 the stream must hold one reference and then three nulls, in
        // one run or several. A null among the first dense places or a reference after them gives
        // up. The run is compared with length - k, which cannot overflow as k + run could.
        int32_t k = 0;
        while (k < length) {
            const uint8_t t = u8();
            if (t == nrbf::RecordType::MemberReference) {
                if (k >= dense) giveUp();
                each(k, i32());
                ++k;
                continue;
            }
            int32_t run = 0;
            if (t == nrbf::RecordType::ObjectNull) run = 1;
            else if (t == nrbf::RecordType::ObjectNullMultiple256) run = u8();
            else if (t == nrbf::RecordType::ObjectNullMultiple) run = i32();
            else giveUp();
            if (k < dense || run <= 0 || run > length - k) giveUp();
            k += run;
        }
    }

    // Reads the part common to all object arrays, then lets the expected kind decide what to fill.
    // The element class name is skipped, because the elements are checked when their own records
    // come.
    void array() {
        const int32_t id = i32();
        const uint8_t shape = u8();
        if ((shape != nrbf::ArrayShape::Single && shape != nrbf::ArrayShape::Jagged) || i32() != 1) giveUp();
        const int32_t length = i32();
        if (length < 0 || u8() != static_cast<uint8_t>(BinaryType::Class)) giveUp();
        skipString();
        if (!libraries_.count(i32())) giveUp();
        Slot& s = slot(id);
        // An id that nobody asked for has kind None and ends in the default case. s must not be
        // used once elements() runs, since expect() may move the slots; the calls below take their
        // values from it beforehand.
        const K kind = s.kind;
        switch (kind) {
        case K::HorseArray:
        case K::AccArray: {
            define(id, kind);
            // Stored so that a later reference to this array can see whether it is empty. An array
            // already asked for by two lists must be empty as well.
            s.length = length;
            if (s.size > length || (s.shared && length != 0)) giveUp();
            if (kind == K::HorseArray) {
                auto& horses = *static_cast<std::vector<std::shared_ptr<HorseInfo>>*>(s.target);
                horses.reserve(static_cast<size_t>(s.size));
                // Each reference creates its record at once, and expect() gets the address of the
                // record, not of the shared_ptr in the vector, so later growth of the vector does
                // no harm.
                elements(length, s.size, [&](int32_t, int32_t e) {
                    expect(e, K::Horse, horses.emplace_back(std::allocate_shared<HorseInfo>(BlockAllocator<HorseInfo>(blocks_))).get());
                });
            } else {
                auto& list = *static_cast<AccessoryList*>(s.target);
                list.reserve(static_cast<size_t>(s.size));
                elements(length, s.size, [&](int32_t, int32_t e) {
                    expect(e, K::Accessory,
                           list.emplace_back(std::allocate_shared<HorseAccessory>(BlockAllocator<HorseAccessory>(blocks_), HorseCreatorItemType::Color, 0)).get());
                });
            }
            return;
        }
        case K::Chapters:
        case K::Badges: {
            define(id, kind);
            const int32_t count = kind == K::Chapters ? kAudiobookChapterCount : kAudiobookBadgeCount;
            if (length != count) giveUp();
            if (kind == K::Chapters) {
                auto& cs = *static_cast<std::vector<std::shared_ptr<AudiobookChapter>>*>(s.target);
                // These records are not created here: the k-th reference fills the k-th record
                // that a new LumoSaveData already holds.
                elements(length, length, [&](int32_t k, int32_t e) { expect(e, K::Chapter, cs.at(static_cast<size_t>(k)).get()); });
            } else {
                auto& bs = *static_cast<std::vector<std::shared_ptr<AudiobookBadgeInfo>>*>(s.target);
                elements(length, length, [&](int32_t k, int32_t e) { expect(e, K::Badge, bs.at(static_cast<size_t>(k)).get()); });
            }
            return;
        }
        case K::TrophyOuter: {
            define(id, kind);
            if (length != 3) giveUp();
            auto& t = *static_cast<TrophyTable*>(s.target);
            // The table gets its full size before the addresses of its rows are handed out;
            // resizing it afterwards would leave the waiting slots with dead pointers.
            t.assign(3, {});
            elements(3, 3, [&](int32_t k, int32_t e) { expect(e, K::TrophyMiddle, &t[static_cast<size_t>(k)]); });
            return;
        }
        case K::TrophyMiddle: {
            define(id, kind);
            if (length != 3) giveUp();
            auto& m = *static_cast<std::vector<std::vector<std::shared_ptr<Trophy>>>*>(s.target);
            m.assign(3, {});
            elements(3, 3, [&](int32_t k, int32_t e) { expect(e, K::TrophyInner, &m[static_cast<size_t>(k)]); });
            return;
        }
        case K::TrophyInner: {
            define(id, kind);
            if (length != 3) giveUp();
            // What the slots of the next level point to are the trophies themselves, which do not
            // move.
            auto& slots = *static_cast<std::vector<std::shared_ptr<Trophy>>*>(s.target);
            slots.reserve(3);
            elements(3, 3, [&](int32_t, int32_t e) {
                expect(e, K::Trophy, slots.emplace_back(std::allocate_shared<Trophy>(BlockAllocator<Trophy>(blocks_))).get());
            });
            return;
        }
        default: giveUp();
        }
    }

    const uint8_t* begin_;
    const uint8_t* p_;
    const uint8_t* end_;
    const Layouts& l_;
    LumoSaveData* d_ = nullptr;
    int32_t rootId_ = 0;
    bool rootSeen_ = false;
    int64_t open_ = 0;  // objects asked for and not yet read
    size_t idLimit_;
    RecordBlocks* blocks_;  // the reader's share, given up when it ends
    // Kept from one read to the next (per thread): a save is read often in the tests and
    // the benchmarks, and a fresh table would cost more than the reading.
    static inline thread_local std::vector<Slot> slots_;
    // Indexed by the magnitude of a negative id: true once a value type has used it.
    std::vector<bool> negative_;
    std::unordered_set<int32_t> libraries_;
    std::vector<std::pair<int32_t, L>> metadata_;  // a handful: one per class
    // Four entries searched before metadata_, which saves time when many records repeat a few
    // classes.
    std::array<std::pair<int32_t, L>, 4> recent_{{{0, LNone}, {0, LNone}, {0, LNone}, {0, LNone}}};
    uint32_t next_ = 0;
};

std::string errnoText(const std::string& what, const std::string& path) {
    // Reads errno, so it must be called right after the failed call, before a close() or unlink()
    // can change it.
    return what + " " + path + ": " + std::strerror(errno);
}

}  // namespace

// -----------------------------------------------------------------------------------------

std::string SanitizeUtf8(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        const auto b = static_cast<unsigned char>(s[i]);
        // The lead byte alone tells the length; 0 stands for a byte that cannot start a character.
        // The sum i + len is compared with the size before any following byte is read, so a
        // character cut off at the end counts as broken.
        size_t len = b < 0x80 ? 1 : (b & 0xe0) == 0xc0 ? 2 : (b & 0xf0) == 0xe0 ? 3 : (b & 0xf8) == 0xf0 ? 4 : 0;
        bool ok = len > 0 && i + len <= s.size();
        // The mask drops the length bits: for C3 A9, len is 2, 0x7f >> 2 is 0x1f, 0xC3 gives 3,
        // and 3 << 6 | 0x29 is 0xE9.
        uint32_t cp = len == 1 ? b : b & (0x7f >> len);
        for (size_t k = 1; ok && k < len; ++k) {
            const auto c = static_cast<unsigned char>(s[i + k]);
            if ((c & 0xc0) != 0x80) ok = false;
            cp = (cp << 6) | (c & 0x3f);
        }
        // No overlong forms, no surrogates, nothing past U+10FFFF.
        if (ok && ((len == 2 && cp < 0x80) || (len == 3 && cp < 0x800) || (len == 4 && cp < 0x10000) ||
                   (cp >= 0xd800 && cp <= 0xdfff) || cp > 0x10ffff))
            ok = false;
        if (ok) {
            out.append(s.substr(i, len));
            i += len;
        } else {
            // Writes the replacement character and moves on by one byte, so what follows a broken
            // lead byte is judged anew: C3 41 becomes U+FFFD and 'A'.
            out += "\xef\xbf\xbd";
            ++i;
        }
    }
    return out;
}

std::shared_ptr<LumoSaveData> ParseSaveData(std::span<const uint8_t> bytes, std::string& error) {
    if (bytes.size() > kMaxSaveFileSize) {
        error = "the file is too large for a save (" + std::to_string(bytes.size()) + " bytes)";
        return nullptr;
    }
    // Running out of memory here is not final either. Both handlers are empty on purpose, and
    // control falls through to the graph reader, which sets the error if it fails as well.
    try {
        return DirectReader(bytes).run();
    } catch (const NotStraight&) {
        // Another form, or damaged: the general reader takes it and says what is wrong.
    } catch (const std::bad_alloc&) {
    }
    return ParseSaveDataThroughGraph(bytes, error);
}

std::shared_ptr<LumoSaveData> ParseSaveDataThroughGraph(std::span<const uint8_t> bytes, std::string& error) {
    if (bytes.size() > kMaxSaveFileSize) {
        error = "the file is too large for a save (" + std::to_string(bytes.size()) + " bytes)";
        return nullptr;
    }
    // The graph lives just for this call; the mapper copies what it needs into the records. Read
    // has set error itself when it returns false.
    nrbf::Graph graph;
    if (!nrbf::Read(bytes, graph, error)) return nullptr;
    try {
        return RecordMapper().saveData(graph.root);
    } catch (const MapError& e) {
        error = e.message;
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    }
    return nullptr;
}

std::vector<uint8_t> SerializeSaveData(const LumoSaveData& data) {
    std::vector<uint8_t> out;
    // A first guess that spares most growth: 2 horses give 16384 + 6144 = 22528 bytes. A wrong
    // guess does no harm, because the writer grows the buffer and cuts it to size.
    out.resize(16 * 1024 + data.horses.size() * 3 * 1024);
    DirectWriter(out).run(data);
    return out;
}

std::vector<uint8_t> SerializeSaveDataThroughGraph(const LumoSaveData& data) {
    nrbf::Graph graph;
    Node* root = GraphBuilder(graph).saveData(data);
    // root belongs to graph, which therefore has to live until Write returns.
    return nrbf::Write(*root);
}

SaveFileReadResult ReadSaveFile(const std::string& path) {
    // Comes before the open, so that the file read is the one this call leaves at the path.
    SaveWriter::flushWritersOf(path);
    SaveFileReadResult r;
    // Not blocking: a pipe at the path would otherwise wait for a writer for ever.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        // Callers can tell a missing save from one that exists but cannot be opened. ENOTDIR means
        // that a part of the path is not a folder, so there is no save either.
        if (errno == ENOENT || errno == ENOTDIR) {  // nothing there: a first start
            r.status = SaveFileReadResult::Status::Missing;
        } else {
            r.status = SaveFileReadResult::Status::OpenFailed;
            r.error = errnoText("cannot open", path);
        }
        return r;
    }
    struct stat st {};
    // Asks about the open descriptor, not the path, so the file examined is the one that is read.
    if (::fstat(fd, &st) != 0) {
        r.status = SaveFileReadResult::Status::OpenFailed;
        r.error = errnoText("cannot open", path);
        ::close(fd);
        return r;
    }
    // Folders, pipes and devices are refused before the first read; the loop below counts on data
    // that comes to an end.
    if (!S_ISREG(st.st_mode)) {
        r.status = SaveFileReadResult::Status::OpenFailed;
        r.error = "cannot open " + path + (S_ISDIR(st.st_mode) ? ": it is a directory" : ": it is not a regular file");
        ::close(fd);
        return r;
    }
    // A regular file reads the same either way; blocking reads keep the loop below simple.
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    std::vector<uint8_t> bytes;
    bool tooLarge = false;
    uint8_t buf[65536];
    for (;;) {
        // One call may return less than the buffer holds; 0 marks the end of the file. A call
        // interrupted by a signal is repeated.
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0) {
            if (errno == EINTR) continue;
            r.status = SaveFileReadResult::Status::OpenFailed;
            r.error = errnoText("cannot read", path);
            ::close(fd);
            return r;
        }
        if (n == 0) break;
        // Tested before the chunk is added, so the vector never exceeds the limit, even if the
        // file grows while it is read.
        if (bytes.size() + static_cast<size_t>(n) > kMaxSaveFileSize) {
            tooLarge = true;
            break;
        }
        bytes.insert(bytes.end(), buf, buf + n);
    }
    ::close(fd);
    // From here on the file has been read, so a failure is one of content. The status changes to
    // Loaded only once ParseSaveData has returned a record.
    r.status = SaveFileReadResult::Status::ParseFailed;
    if (tooLarge) {
        r.error = "the file is too large for a save";
        return r;
    }
    r.data = ParseSaveData(bytes, r.error);
    if (r.data) r.status = SaveFileReadResult::Status::Loaded;
    return r;
}

bool WriteFileAtomically(const std::string& path, std::span<const uint8_t> bytes, std::string& error) {
    const std::filesystem::path target(path);
    // A bare file name has no parent path; the current folder is meant then.
    const std::filesystem::path dir = target.has_parent_path() ? target.parent_path() : std::filesystem::path(".");
    std::error_code ec;
    std::filesystem::create_directories(dir, ec);
    if (ec) {
        error = "cannot create the directory " + dir.string() + ": " + ec.message();
        return false;
    }
    // A larger file would be refused by ReadSaveFile, so the existing save is kept rather than
    // replaced by one that cannot be loaded.
    if (bytes.size() > kMaxSaveFileSize) {
        error = "the save would be " + std::to_string(bytes.size()) + " bytes, more than a save may hold";
        return false;
    }
    // A name of our own, created here and nowhere else: another process writing beside us
    // (it should not, the data folder is locked) cannot truncate what we are writing.
    static std::atomic<uint32_t> serial{0};
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        // The process id separates processes and the counter separates threads and calls. The name
        // extends the path itself, so the file lies in the same folder and the rename stays within
        // one file system.
        tmp = path + std::string(kTemporarySuffix) + std::to_string(::getpid()) + "-" + std::to_string(serial++);
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        // A name already taken, perhaps left by an earlier process with the same id, leads to the
        // next number. Other errors would not go away by trying again.
        if (fd < 0 && errno != EEXIST) break;
    }
    if (fd < 0) {
        error = errnoText("cannot create", tmp);
        return false;
    }
    // The message is built by the caller before this runs, so close() and unlink() cannot
    // overwrite the errno it reports.
    auto abandon = [&](const std::string& why) {
        error = why;
        ::close(fd);
        ::unlink(tmp.c_str());
        return false;
    };
    size_t done = 0;
    // write() may take fewer bytes than offered, so the loop continues behind the last byte
    // written.
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return abandon(errnoText("cannot write", tmp));
        }
        done += static_cast<size_t>(n);
    }
    // The data must be on the disk before the rename makes it the save.
    if (::fsync(fd) != 0) return abandon(errnoText("cannot sync", tmp));
    // Does not use abandon(), which would close the descriptor a second time.
    if (::close(fd) != 0) {
        error = errnoText("cannot close", tmp);
        ::unlink(tmp.c_str());
        return false;
    }
    // rename() replaces the old save in one step, so a reader finds the old file or the new one
    // and no mixture. If it fails, the old save is still there.
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        error = errnoText("cannot replace", path);
        ::unlink(tmp.c_str());
        return false;
    }
    // Make the rename itself durable; the new file is in place either way.
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // Failing to open or sync the folder is not reported, as the function has already done its
    // replacement.
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool WriteSaveFile(const std::string& path, const LumoSaveData& data, std::string& error) {
    // The bytes are complete in memory before any file is touched.
    const std::vector<uint8_t> bytes = SerializeSaveData(data);
    return WriteFileAtomically(path, bytes, error);
}

std::string LimitHorseName(std::string_view name) {
    // A character is counted at its first byte, and the cut happens at the first byte of the one
    // too many, so its predecessor keeps all its bytes. With a limit of 2, the bytes 61 C3 A9 62
    // would be cut before 62. Characters here are code points, so a base letter and a combining
    // accent count as two.
    size_t chars = 0, i = 0;
    while (i < name.size()) {
        const auto b = static_cast<unsigned char>(name[i]);
        if ((b & 0xc0) != 0x80) {  // the first byte of a character
            if (chars == kMaxHorseNameLength) break;
            ++chars;
        }
        ++i;
    }
    return std::string(name.substr(0, i));
}

namespace {
// Local time, as the grown-up who finds the copy reads the clock.
std::string stampNow() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    ::localtime_r(&t, &tm);
    char buf[32];
    // Year to second in fixed width, 15 characters, so comparing the names as text also compares
    // their times.
    std::strftime(buf, sizeof buf, "%Y%m%d-%H%M%S", &tm);
    return buf;
}

// The files in the folder of `path` whose names start with the file's name and `suffix`.
std::vector<std::filesystem::path> siblings(const std::string& path, std::string_view suffix) {
    namespace fs = std::filesystem;
    const fs::path target(path);
    const fs::path dir = target.has_parent_path() ? target.parent_path() : fs::path(".");
    const std::string prefix = target.filename().string() + std::string(suffix);
    std::vector<fs::path> out;
    std::error_code ec;
    // An error, such as a folder that cannot be read, ends the loop, and the result holds what was
    // found until then. Callers take an empty result as nothing to do.
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec))
        if (it->path().filename().string().starts_with(prefix)) out.push_back(it->path());
    return out;
}
}  // namespace

bool MoveDamagedSaveAside(const std::string& path, std::string& keptAs, std::string& error) {
    keptAs.clear();
    struct stat st {};
    // lstat() looks at the name itself, so a symbolic link at the path is moved aside even if its
    // target is gone.
    if (::lstat(path.c_str(), &st) != 0) {
        // Success with keptAs left empty tells the caller that nothing was there.
        if (errno == ENOENT) return true;  // nothing to keep
        error = errnoText("cannot look at", path);
        return false;
    }
    const std::string base = path + ".damaged-" + stampNow();
    std::string name = base;
    // link() never replaces an existing name, so two copies within a second both stay.
    for (int n = 2;; ++n) {
        // The file has both names for a moment and loses the old one next, so it is never without
        // a name.
        if (::link(path.c_str(), name.c_str()) == 0) {
            if (::unlink(path.c_str()) != 0) {
                // Without removing the old name the damaged save would still be in place, so the
                // new name is taken back and the file stays as it was.
                error = errnoText("cannot remove", path);
                ::unlink(name.c_str());
                return false;
            }
            break;
        }
        // Tries the plain name, then "-2", "-3" and so on up to "-99", and then reports an error.
        if (errno == EEXIST && n < 100) {
            name = base + "-" + std::to_string(n);
            continue;
        }
        // Some file systems (and folders, pipes on others) cannot be linked: rename, after
        // making sure the name is free.
        if (errno != EEXIST && ::access(name.c_str(), F_OK) != 0 && ::rename(path.c_str(), name.c_str()) == 0) break;
        error = errnoText("cannot keep a copy of", path);
        return false;
    }
    keptAs = name;
    // The copies' names sort by their time; the oldest go first.
    auto copies = siblings(path, ".damaged-");
    std::sort(copies.begin(), copies.end());
    std::error_code ec;
    // Keeps the last kMaxDamagedCopies names: with a limit of 3 and 5 copies, indexes 0 and 1 are
    // removed. remove_all also handles a folder that was moved aside. A copy that cannot be
    // removed does not turn the move into a failure.
    for (size_t i = 0; i + kMaxDamagedCopies < copies.size(); ++i) std::filesystem::remove_all(copies[i], ec);
    return true;
}

void RemoveStaleTemporaryFiles(const std::string& path) {
    std::error_code ec;
    // Takes each file with the temporary suffix, whoever made it. It must not run while a save to
    // this path is being written, because that file would vanish before its rename.
    for (const auto& p : siblings(path, kTemporarySuffix)) std::filesystem::remove(p, ec);
}

DataFolderLock LockDataFolder(const std::string& dir, std::string& error) {
    // Held once per process and folder. A forked process does not own its parent's lock:
    // it asks again, on a file description of its own.
    static std::string heldDir;
    static int heldFd = -1;
    static pid_t heldPid = 0;
    // Asking again for the same folder succeeds without a second lock. A second descriptor would
    // be refused by flock() even within this process, because the lock belongs to the open file.
    if (heldFd >= 0 && heldDir == dir && heldPid == ::getpid()) return DataFolderLock::Held;
    // One folder is held at a time: asking for another gives up the first, even if the new lock
    // then fails.
    if (heldFd >= 0 && heldPid == ::getpid()) ::close(heldFd);
    heldFd = -1;

    std::error_code ec;
    // An error here is not looked at; if the folder is missing, the open below fails and reports
    // it.
    std::filesystem::create_directories(dir, ec);
    const std::string file = dir + "/lumo.lock";
    const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0) {
        error = errnoText("cannot create", file);
        return DataFolderLock::Unavailable;
    }
    // LOCK_NB returns at once instead of waiting. EWOULDBLOCK means someone else holds the lock,
    // while other errors mean that no lock can be had here, and the two results keep these apart.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        const bool busy = errno == EWOULDBLOCK;
        error = busy ? "another copy of the game uses " + dir : errnoText("cannot lock", file);
        ::close(fd);
        return busy ? DataFolderLock::AlreadyOpen : DataFolderLock::Unavailable;
    }
    // The descriptor is kept open, as closing it would release the lock. When the process ends,
    // the system closes it, so a crash leaves no lock behind; the file itself may stay.
    heldDir = dir;
    heldFd = fd;
    heldPid = ::getpid();
    return DataFolderLock::Held;
}
