// The MS-NRBF record format itself: what the reader accepts, what it refuses (and that
// refusing never costs more than the bytes justify), and the writer's record forms.
#include <gtest/gtest.h>

#include <chrono>

#include "platform/nrbf_reader.h"
#include "platform/nrbf_writer.h"
#include "tests/platform/save_test_util.h"

using namespace nrbf;
using savetest::Bytes;

namespace {

// One row of the refusal table: the stream to feed in and a piece of the error it must give. The
// message is searched for inside the reader's text, so it needs only the words and numbers that
// tell this refusal from the others.
struct BadStream {
    const char* what;
    Bytes bytes;
    const char* message;  // part of the expected error
};

// The objects get the ids 1 to levels, all different, so a refusal can come only from the depth
// and not from a repeated id.
Bytes deepNesting(int levels) {
    Bytes b;
    b.header().library(2);
    for (int i = 1; i <= levels; ++i) b.oneMemberClass(i, 2);  // each member holds the next object inline
    // The innermost object still waits for its one member; this null record closes it, so the
    // stream is complete and well formed apart from its depth.
    b.u8(10);
    return b.end();
}

}  // namespace

TEST(NrbfReader, RefusesDamagedAndHostileStreams) {
    // Record types seen here: 5 class with member types, 6 string, 8 typed primitive, 9 reference,
    // 10 null, 13 run of nulls with a one-byte count, 15 and 16 primitive and object arrays.
    // String lengths come in groups of seven bits: ff ff ff ff 07 is 0x7fffffff, a legal length
    // with no data behind it, while a fifth byte of ff announces a sixth and is refused as a
    // length. Rows without end() stop right after the bad field, so a huge count must be weighed
    // against the bytes left before anything is reserved for it.
    const std::vector<BadStream> cases = {
        {"empty", Bytes{}, "empty"},
        {"no header", Bytes{}.u8(5).i32(1), "no serialization header"},
        {"other version", Bytes{}.header(1, 2).end(), "unsupported format version 2.0"},
        {"no message end", Bytes{}.header(), "unexpected end of data"},
        {"unknown record", Bytes{}.header().u8(0x42), "unexpected record type 66"},
        {"member reference at top level", Bytes{}.header().u8(9).i32(1), "unexpected record type 9"},
        {"root never defined", Bytes{}.header(5).u8(6).i32(1).str("x").end(), "root object 5 is missing"},
        {"reference to nothing", Bytes{}.header().library(2).oneMemberClass(1, 2).u8(9).i32(99).end(),
         "missing object 99"},
        {"string member holding a class", Bytes{}.header().library(2).oneMemberClass(1, 1).u8(9).i32(3).oneMemberClass(3, 2).u8(10).end(),
         "does not match the declared type"},
        {"id used twice", Bytes{}.header().u8(6).i32(1).str("a").u8(6).i32(1).str("b").end(), "used twice"},
        {"string longer than the data", Bytes{}.header().u8(6).i32(1).u8(0xff).u8(0xff).u8(0xff).u8(0xff).u8(0x07), "unexpected end of data"},
        {"string length of six bytes", Bytes{}.header().u8(6).i32(1).u8(0xff).u8(0xff).u8(0xff).u8(0xff).u8(0xff), "bad string length"},
        {"huge primitive array", Bytes{}.header().u8(15).i32(1).i32(0x7fffffff).u8(8), "exceeds the data"},
        {"negative array length", Bytes{}.header().u8(16).i32(1).i32(-1), "negative array length"},
        {"huge member count", Bytes{}.header().library(2).u8(5).i32(1).str("C").i32(0x7fffffff), "exceeds the data"},
        {"nulls past the end", Bytes{}.header().u8(16).i32(1).i32(3).u8(13).u8(4).end(), "bad run of nulls"},
        {"empty run of nulls", Bytes{}.header().u8(16).i32(1).i32(3).u8(13).u8(0).end(), "bad run of nulls"},
        {"nesting without end", deepNesting(200), "nested too deep"},
        {"metadata never defined", Bytes{}.header().u8(1).i32(1).i32(7).end(), "metadata 7 not defined"},
        {"unknown library", Bytes{}.header().oneMemberClass(1, 2).u8(10).end(), "unknown library 2"},
        {"library defined twice", Bytes{}.header().library(2).library(2).end(), "defined twice"},
        {"bad primitive type", Bytes{}.header().library(2).u8(5).i32(1).str("C").i32(1).str("m").u8(0).u8(17).i32(2),
         "bad primitive type 17"},
        {"bad member type", Bytes{}.header().library(2).u8(5).i32(1).str("C").i32(1).str("m").u8(9), "bad member type 9"},
        {"two-dimensional array", Bytes{}.header().u8(7).i32(1).u8(2).i32(2).i32(1).i32(1).u8(2).u8(10).end(),
         "unsupported array shape 2"},
        {"primitive where a string is declared", Bytes{}.header().library(2).oneMemberClass(1, 1).u8(8).u8(8).i32(5).end(),
         "primitive value where an object is declared"},
    };
    for (const auto& c : cases) {
        // A fresh graph for each row, so the null root checked below can't be left over from the
        // row before.
        Graph g;
        std::string error;
        EXPECT_FALSE(Read(c.bytes.b, g, error)) << c.what;
        EXPECT_NE(error.find(c.message), std::string::npos) << c.what << ": " << error;
        // Several rows fail after objects have already been read, such as the string in the row
        // whose root 5 is missing. Even then no half-built root may be handed out.
        EXPECT_EQ(g.root, nullptr) << c.what;
    }
}

TEST(NrbfReader, NullRunsCostNoMemory) {
    // Two billion empty slots in ten bytes: legal, and stored as nothing.
    Bytes b;
    // Record 16 opens object array 1 with 0x7fffffff slots, and record 14, whose count has four
    // bytes, fills them in a single run. The run ends exactly at the array's length; one more
    // would be a bad run of nulls.
    b.header().u8(16).i32(1).i32(0x7fffffff).u8(14).i32(0x7fffffff).end();
    Graph g;
    std::string error;
    const auto t0 = std::chrono::steady_clock::now();
    ASSERT_TRUE(Read(b.b, g, error)) << error;
    // Bounds the time as well: a reader that did work for each empty slot could pass the memory
    // checks and still be far too slow.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
    EXPECT_EQ(g.root->length, 0x7fffffff);
    // The length and the stored slots are separate things: slots holds only what is not null, and
    // slot(i) answers with a null value for an index that isn't stored. Code that walks slots must
    // not take its size for the array's length.
    EXPECT_TRUE(g.root->slots.empty());
    EXPECT_TRUE(g.root->slot(12345).isNull());
}

TEST(NrbfReader, ReadsTheRecordFormsOtherWritersUse) {
    // Untyped class members, a library record in the middle of a member list, a forward
    // reference, a string array with a back reference, and a primitive in an object slot.
    Bytes b;
    b.header();
    // With no types declared, the reader can't know how wide a member is, so each of the three
    // values has to bring a record of its own.
    b.u8(2).i32(1).str("Sys").i32(3).str("a").str("b").str("c");  // system class, no member types
    b.u8(8).u8(8).i32(42);                                           // a: Int32 42
    // Object 5 is defined only after the root's member list is complete, so the reference has to
    // be kept open and filled in later.
    b.u8(9).i32(5);                                                  // b: forward reference
    // The library record stands where the third member's value is expected. It is not a value
    // itself: the reader has to register library 7 and go on to the class that names it, still
    // filling the same member.
    b.library(7, "Other").u8(5).i32(-3).str("Inner").i32(1).str("v").u8(0).u8(1).i32(7).u8(1);  // c: inline, bool true
    // Array 5 has four elements: string 6, a reference back to it, a null, and an Int32 that a
    // string array may not hold.
    b.u8(17).i32(5).i32(4).u8(6).i32(6).str("hi").u8(9).i32(6).u8(10).u8(8).u8(8).i32(1);
    b.end();
    Graph g;
    std::string error;
    ASSERT_FALSE(Read(b.b, g, error)) << "a primitive is no element of a string array";
    EXPECT_NE(error.find("primitive value where an object is declared"), std::string::npos) << error;

    // Seven bytes: the primitive element takes one for its record, one for its type and four for
    // the number, and the end record takes one.
    b.b.resize(b.b.size() - 7);  // drop the primitive element and the end
    // The null takes the place of the dropped element, so the array still gets the four elements
    // it announced.
    b.u8(10).end();
    // Reads into the same graph as the refused attempt, so what that one left behind must not show
    // in the result.
    ASSERT_TRUE(Read(b.b, g, error)) << error;
    const Node& root = *g.root;
    EXPECT_EQ(root.cls->name, "Sys");
    EXPECT_TRUE(root.cls->memberTypes.empty());
    EXPECT_EQ(root.members[0].asInt32(), 42);
    const Node& arr = *root.members[1].object;
    ASSERT_EQ(arr.kind, Node::Kind::ObjectArray);
    EXPECT_EQ(arr.length, 4);
    // Four elements but two stored slots: the two nulls at the end are counted in length only.
    ASSERT_EQ(arr.slots.size(), 2u);
    EXPECT_EQ(arr.slots[0].value.object, arr.slots[1].value.object) << "the back reference is the same string";
    EXPECT_EQ(arr.slots[0].value.object->text, "hi");
    EXPECT_TRUE(arr.slot(2).isNull());
    const Node& inner = *root.members[2].object;
    EXPECT_EQ(inner.cls->library, "Other");
    EXPECT_TRUE(inner.members[0].asBool());
}

TEST(NrbfWriter, WritesWhatItReadsUnchanged) {
    // A graph that uses the writer's other record forms: object and string arrays, long
    // runs of nulls, primitives in object slots, untyped members, a shared string.
    Graph g;
    ClassInfo typed;
    typed.name = "Holder";
    typed.library = "Lib, Version=1.0.0.0";
    typed.memberNames = {"objects", "texts", "count", "flags"};
    TypeInfo object, strings;
    strings.type = BinaryType::StringArray;
    // Types stand in the order of memberNames, one for each name; the values in root->members
    // below follow the same order.
    typed.memberTypes = {object, strings, TypeInfo::Primitive(PrimitiveType::Int64),
                         TypeInfo::PrimitiveArray(PrimitiveType::Int16)};
    ClassInfo untyped;
    // No memberTypes here, so the writer can't put bare values and has to give each member its own
    // record.
    untyped.name = "System.Untyped";
    untyped.memberNames = {"x", "y"};
    const ClassInfo* holderCls = g.addClass(typed);
    const ClassInfo* untypedCls = g.addClass(untyped);

    Node* shared = g.newString("geteilt");
    Node* objects = g.newNode(Node::Kind::ObjectArray);
    objects->elementType.type = BinaryType::Object;
    objects->length = 700;
    // Slots are listed by rising index with the gaps left out. Once index 2 is added below, the
    // gaps are 3 to 299 (297 nulls) and 301 to 698 (398 nulls), both too long for a run record
    // with a one-byte count.
    objects->slots = {{0, Value::Int32(-7)}, {1, Value::Ref(shared)}, {300, Value::Ref(shared)}, {699, Value::Bool(true)}};
    Node* texts = g.newNode(Node::Kind::ObjectArray);
    texts->elementType.type = BinaryType::String;
    texts->length = 3;
    texts->slots = {{2, Value::Ref(g.newString("ä\nß"))}};
    Node* flags = g.newNode(Node::Kind::PrimitiveArray);
    flags->elementType = TypeInfo::Primitive(PrimitiveType::Int16);
    // Raw keeps the bit pattern: 0xfffe is -2 as an Int16, and the check at the end expects those
    // bits back without sign extension.
    flags->elements = {Value::Raw(PrimitiveType::Int16, 0xfffe), Value::Raw(PrimitiveType::Int16, 3)};
    flags->length = 2;
    Node* u = g.newNode(Node::Kind::Class);
    u->cls = untypedCls;
    u->members = {Value::Raw(PrimitiveType::Double, 0x3ff0000000000000ULL), Value::Ref(shared)};
    // Inserted at its place and not appended, so the indices stay in rising order: 0, 1, 2, 300,
    // 699.
    objects->slots.insert(objects->slots.begin() + 2, {2, Value::Ref(u)});
    Node* root = g.newNode(Node::Kind::Class);
    root->cls = holderCls;
    root->members = {Value::Ref(objects), Value::Ref(texts), Value::Int64(-5000000000LL), Value::Ref(flags)};

    const std::vector<uint8_t> first = Write(*root);
    Graph back;
    std::string error;
    ASSERT_TRUE(Read(first, back, error)) << error;
    // Comparing bytes covers what the checks below don't look at, such as the ids, the order of
    // the records and how runs of nulls are split.
    EXPECT_EQ(Write(*back.root), first);

    const Node& r = *back.root;
    // The number doesn't fit in 32 bits, so a value cut to an Int32 on the way would show here.
    EXPECT_EQ(r.members[2].asInt64(), -5000000000LL);
    const Node& o = *r.members[0].object;
    EXPECT_EQ(o.length, 700);
    EXPECT_EQ(o.slot(0).asInt32(), -7);
    // Compares pointers, not texts: both slots must lead to one string node, as they did before
    // writing.
    EXPECT_EQ(o.slot(1).object, o.slot(300).object);
    EXPECT_TRUE(o.slot(699).asBool());
    EXPECT_TRUE(o.slot(500).isNull());
    EXPECT_EQ(o.slot(2).object->members[1].object, o.slot(1).object) << "strings are shared across objects";
    EXPECT_EQ(r.members[1].object->slot(2).object->text, "ä\nß");
    EXPECT_EQ(r.members[3].object->elements[0].bits, 0xfffeu);
}
