/*
 * Turns the bytes of one MS-NRBF stream into a graph of nodes. Read empties the graph and runs one
 * Parser over the bytes. The Parser moves a single cursor forward, registers each object under its
 * id before its contents are read, and leaves references as bare ids, because they may point to
 * objects that come later. After the end record a second pass swaps those ids for node pointers
 * and checks them against the declared types, and then the root is looked up. Format errors are
 * thrown as ParseError, which Read turns into a message and an emptied graph.
 */
#include "platform/nrbf_reader.h"

#include <cstring>
#include <limits>
#include <new>
#include <unordered_map>

#include "platform/nrbf_records.h"

namespace nrbf {
namespace {

// Carries the text of the first problem from fail(), however deep in nested records, straight up
// to Read, so the parsing methods need no error returns.
struct ParseError {
    std::string message;
};

class Parser {
public:
    Parser(std::span<const uint8_t> data, Graph& graph, const ReadOptions& options)
        : begin_(data.data()), p_(data.data()), end_(data.data() + data.size()), graph_(graph), options_(options) {
        // Streams number their objects from 1 up (value types from -1 down), so ids within
        // the stream's size go into flat tables; others, if any, into a map.
        flatLimit_ = static_cast<int64_t>(data.size()) / 4 + 16;
    }

    void run() {
        // Tested first so that an empty span gets this message and not the end-of-data one from
        // u8().
        if (p_ == end_) fail("the file is empty");
        if (u8() != RecordType::SerializedStreamHeader) fail("no serialization header at the start");
        const int32_t rootId = i32();
        i32();  // header id: not used by object graphs
        const int32_t major = i32();
        const int32_t minor = i32();
        if (major != 1 || minor != 0) fail("unsupported format version " + std::to_string(major) + "." + std::to_string(minor));
        if (rootId == 0) fail("the header names no root object");

        // Library and object records may alternate freely until MessageEnd. The node returned by
        // readObject can be dropped here, because newObject has already entered it under its id.
        // Data that stops before MessageEnd fails in u8().
        for (;;) {
            const size_t at = offset();
            const uint8_t t = u8();
            if (t == RecordType::MessageEnd) break;
            if (t == RecordType::BinaryLibrary) {
                readLibrary();
                continue;
            }
            if (!isObjectRecord(t)) fail("unexpected record type " + std::to_string(t) + " at byte " + std::to_string(at));
            readObject(t, 0);
        }
        // This has to wait for MessageEnd, when each object of the stream has its slot; run
        // earlier, it would report forward references as missing objects.
        resolve();
        graph_.root = object(rootId);
        if (!graph_.root) fail("the root object " + std::to_string(rootId) + " is missing");
    }

private:
    // ---- bytes ----
    size_t offset() const { return static_cast<size_t>(p_ - begin_); }
    size_t remaining() const { return static_cast<size_t>(end_ - p_); }
    [[noreturn]] void fail(const std::string& what) { throw ParseError{what}; }
    // Called before the cursor moves. Comparing n with the bytes left avoids computing p_ + n,
    // which for a large n would point beyond the buffer.
    void need(size_t n) {
        if (remaining() < n) fail("unexpected end of data at byte " + std::to_string(offset()));
    }
    uint8_t u8() {
        need(1);
        return *p_++;
    }
    uint8_t peek() {
        need(1);
        return *p_;
    }
    // Builds the number from its lowest byte up, so the result does not depend on the machine's
    // byte order: 2C 01 gives 0x2C | 0x01 << 8 = 300. n must not exceed 8, the width of the
    // result.
    uint64_t le(size_t n) {
        need(n);
        uint64_t v = 0;
        for (size_t i = 0; i < n; ++i) v |= static_cast<uint64_t>(p_[i]) << (8 * i);
        p_ += n;
        return v;
    }
    int32_t i32() { return static_cast<int32_t>(static_cast<uint32_t>(le(4))); }
    // A count read from the stream that must be covered by at least `bytesEach` bytes per item.
    int32_t count(const char* what, size_t bytesEach) {
        // With bytesEach 0 only the sign is checked. The array cases pass 0: primitive arrays are
        // measured later, when the element type is known, and in object arrays one null-run record
        // can stand for many elements, so their length says little about the bytes needed. The
        // product is taken in 64 bits and cannot wrap.
        const int32_t n = i32();
        if (n < 0) fail(std::string("negative ") + what);
        if (static_cast<uint64_t>(n) * bytesEach > remaining())
            fail(std::string(what) + " " + std::to_string(n) + " exceeds the data at byte " + std::to_string(offset()));
        return n;
    }
    // The length comes in groups of seven bits, lowest first, with the top bit set on each byte
    // but the last: AC 02 is 0x2C + (2 << 7) = 300. A fifth byte may add just three more bits,
    // hence the 0xf8 test. That mask includes the continuation bit, so the loop ends there at the
    // latest.
    std::string lengthPrefixedString() {
        uint32_t len = 0;
        for (int i = 0;; ++i) {
            const uint8_t b = u8();
            if (i == 4 && (b & 0xf8) != 0) fail("bad string length at byte " + std::to_string(offset()));
            len |= static_cast<uint32_t>(b & 0x7f) << (7 * i);
            if (!(b & 0x80)) break;
        }
        need(len);
        std::string s(reinterpret_cast<const char*>(p_), len);
        p_ += len;
        return s;
    }

    // ---- primitives ----
    PrimitiveType primitiveType() {
        const uint8_t t = u8();
        // A size of 0 marks a code that is no primitive type. Rejecting it here lets primitive()
        // and readPrimitiveElements() work with known codes. The cursor is already past the byte,
        // so the message uses offset() - 1.
        if (primitiveSize(t) == 0)
            fail("bad primitive type " + std::to_string(t) + " at byte " + std::to_string(offset() - 1));
        return static_cast<PrimitiveType>(t);
    }
    Value primitive(PrimitiveType t) {
        // Char and Decimal vary in length and need their own reading; the other types are kept as
        // raw bits of their fixed width. A Decimal travels as text, so it becomes a string node
        // hung on the value, one that is not entered under any object id.
        switch (t) {
        case PrimitiveType::Char: return Value::Raw(t, utf8Char());
        case PrimitiveType::Decimal: {
            Value v = Value::Raw(t, 0);
            v.object = graph_.newString(lengthPrefixedString());
            return v;
        }
        default: return Value::Raw(t, le(primitiveSize(static_cast<uint8_t>(t))));
        }
    }
    uint32_t utf8Char() {
        const uint8_t lead = u8();
        // The lead byte gives the number of continuation bytes, or -1 if it cannot start a
        // character. The mask 0x3f >> extra keeps the lead's payload bits. For E2 82 AC extra is
        // 2, the mask 0x0f leaves 2, and two rounds of six bits give 0x20AC.
        int extra = lead < 0x80 ? 0 : (lead & 0xe0) == 0xc0 ? 1 : (lead & 0xf0) == 0xe0 ? 2 : (lead & 0xf8) == 0xf0 ? 3 : -1;
        if (extra < 0) fail("bad character at byte " + std::to_string(offset() - 1));
        uint32_t cp = extra == 0 ? lead : lead & (0x3f >> extra);
        for (int i = 0; i < extra; ++i) {
            const uint8_t b = u8();
            if ((b & 0xc0) != 0x80) fail("bad character at byte " + std::to_string(offset() - 1));
            cp = (cp << 6) | (b & 0x3f);
        }
        return cp;
    }

    // ---- records ----
    static bool isObjectRecord(uint8_t t) {
        switch (t) {
        case RecordType::ClassWithId:
        case RecordType::SystemClassWithMembers:
        case RecordType::ClassWithMembers:
        case RecordType::SystemClassWithMembersAndTypes:
        case RecordType::ClassWithMembersAndTypes:
        case RecordType::BinaryObjectString:
        case RecordType::BinaryArray:
        case RecordType::ArraySinglePrimitive:
        case RecordType::ArraySingleObject:
        case RecordType::ArraySingleString: return true;
        default: return false;
        }
    }

    void readLibrary() {
        const int32_t id = i32();
        std::string name = lengthPrefixedString();
        // emplace does not overwrite, so a repeated id shows up as a failed insertion.
        if (!libraries_.emplace(id, std::move(name)).second) fail("library " + std::to_string(id) + " defined twice");
    }
    // Library ids are resolved on the spot, unlike object references, so a library record has to
    // come before the first record that names it.
    const std::string& library(int32_t id) {
        auto it = libraries_.find(id);
        if (it == libraries_.end()) fail("unknown library " + std::to_string(id) + " at byte " + std::to_string(offset()));
        return it->second;
    }

    // Enters the node under its id before its contents are read, so a nested object claiming the
    // same id is refused. The slot reference stays valid because nothing touches the tables before
    // the assignment; another objectSlot call could grow them and move the slot.
    Node* newObject(Node::Kind kind, int32_t id) {
        if (id == 0) fail("object without id at byte " + std::to_string(offset()));
        Node*& slot = objectSlot(id);
        if (slot) fail("object id " + std::to_string(id) + " used twice");
        Node* n = graph_.newNode(kind);
        n->id = id;
        slot = n;
        return n;
    }
    Node*& objectSlot(int32_t id) {
        // Widened before the sign is dropped, since the lowest int32_t has no positive
        // counterpart. A table that must grow at least doubles: with 8 entries, id 9 gives max(10,
        // 16) = 16.
        const int64_t magnitude = id < 0 ? -static_cast<int64_t>(id) : id;
        if (magnitude < flatLimit_) {
            auto& table = id < 0 ? negative_ : positive_;
            if (table.size() <= static_cast<size_t>(magnitude)) table.resize(std::max<size_t>(magnitude + 1, table.size() * 2));
            return table[magnitude];
        }
        return sparse_[id];
    }
    // Looks up without growing anything: an id beyond its table or absent from the map yields
    // null. It must split ids by the same limit as objectSlot, or it would search the wrong place.
    Node* object(int32_t id) const {
        const int64_t magnitude = id < 0 ? -static_cast<int64_t>(id) : id;
        const auto& table = id < 0 ? negative_ : positive_;
        if (magnitude < flatLimit_) return static_cast<size_t>(magnitude) < table.size() ? table[magnitude] : nullptr;
        auto it = sparse_.find(id);
        return it == sparse_.end() ? nullptr : it->second;
    }

    // Types that reach the default carry no extra bytes, so the cursor stays where it is for them.
    TypeInfo additionalInfo(BinaryType bt) {
        TypeInfo t;
        t.type = bt;
        switch (bt) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray: t.primitive = primitiveType(); break;
        case BinaryType::SystemClass: t.className = lengthPrefixedString(); break;
        case BinaryType::Class:
            t.className = lengthPrefixedString();
            t.library = library(i32());
            break;
        default: break;
        }
        return t;
    }
    BinaryType binaryType() {
        const uint8_t b = u8();
        if (b > static_cast<uint8_t>(BinaryType::PrimitiveArray))
            fail("bad member type " + std::to_string(b) + " at byte " + std::to_string(offset() - 1));
        return static_cast<BinaryType>(b);
    }

    Node* readObject(uint8_t t, int depth) {
        // Top-level records have depth 0 and value() adds one for each object written inside
        // another, so with the default of 32 the 33rd nested level fails. This bounds the
        // recursion through readMembers, readSlots and value(), and with it the call stack.
        if (depth > options_.maxDepth) fail("objects nested too deep at byte " + std::to_string(offset()));
        switch (t) {
        case RecordType::ClassWithId: {
            const int32_t id = i32();
            const int32_t metaId = i32();
            // metaId is the id of an earlier object whose record spelled out the class. It must
            // have been read already; there is no later pass for it as there is for references.
            auto it = metadata_.find(metaId);
            if (it == metadata_.end()) fail("class metadata " + std::to_string(metaId) + " not defined before use");
            return readMembers(newObject(Node::Kind::Class, id), it->second, depth);
        }
        case RecordType::SystemClassWithMembers:
        case RecordType::ClassWithMembers:
        case RecordType::SystemClassWithMembersAndTypes:
        case RecordType::ClassWithMembersAndTypes: {
            const bool typed = t == RecordType::SystemClassWithMembersAndTypes || t == RecordType::ClassWithMembersAndTypes;
            const bool system = t == RecordType::SystemClassWithMembers || t == RecordType::SystemClassWithMembersAndTypes;
            const int32_t id = i32();
            ClassInfo c;
            c.name = lengthPrefixedString();
            const int32_t n = count("member count", 1);
            c.memberNames.reserve(n);
            for (int32_t i = 0; i < n; ++i) c.memberNames.push_back(lengthPrefixedString());
            if (typed) {
                need(static_cast<size_t>(n));
                // The type codes of all members come first and their additional data follows as a
                // second list, which is why this takes two loops.
                std::vector<BinaryType> kinds(n);
                for (auto& k : kinds) k = binaryType();
                c.memberTypes.reserve(n);
                for (BinaryType k : kinds) c.memberTypes.push_back(additionalInfo(k));
            }
            if (!system) c.library = library(i32());
            const ClassInfo* cls = graph_.addClass(std::move(c));
            Node* node = newObject(Node::Kind::Class, id);
            // Entered before the members are read, so an object nested in this one can already use
            // the class through ClassWithId.
            metadata_[id] = cls;
            return readMembers(node, cls, depth);
        }
        case RecordType::BinaryObjectString: {
            Node* n = newObject(Node::Kind::String, i32());
            n->text = lengthPrefixedString();
            return n;
        }
        case RecordType::ArraySinglePrimitive: {
            Node* n = newObject(Node::Kind::PrimitiveArray, i32());
            n->length = count("array length", 0);
            n->elementType = TypeInfo::Primitive(primitiveType());
            readPrimitiveElements(n);
            return n;
        }
        case RecordType::ArraySingleObject:
        case RecordType::ArraySingleString: {
            Node* n = newObject(Node::Kind::ObjectArray, i32());
            n->length = count("array length", 0);
            n->elementType.type = t == RecordType::ArraySingleObject ? BinaryType::Object : BinaryType::String;
            readSlots(n, depth);
            return n;
        }
        case RecordType::BinaryArray: {
            const int32_t id = i32();
            const uint8_t shape = u8();
            const int32_t rank = i32();
            if (shape != ArrayShape::Single && shape != ArrayShape::Jagged)
                fail("unsupported array shape " + std::to_string(shape) + " at byte " + std::to_string(offset()));
            if (rank != 1) fail("unsupported array rank " + std::to_string(rank) + " at byte " + std::to_string(offset()));
            const int32_t length = count("array length", 0);
            // The element type decides the kind of the node, so it is read before the node is
            // made.
            TypeInfo et = additionalInfo(binaryType());
            Node* n = newObject(et.type == BinaryType::Primitive ? Node::Kind::PrimitiveArray : Node::Kind::ObjectArray, id);
            n->length = length;
            n->jagged = shape == ArrayShape::Jagged;
            n->elementType = std::move(et);
            if (n->kind == Node::Kind::PrimitiveArray) readPrimitiveElements(n);
            else readSlots(n, depth);
            return n;
        }
        default: fail("unexpected record type " + std::to_string(t) + " at byte " + std::to_string(offset() - 1));
        }
    }

    Node* readMembers(Node* node, const ClassInfo* cls, int depth) {
        node->cls = cls;
        const size_t n = cls->memberNames.size();
        // Every member costs at least one byte, so this is covered by the data.
        need(n);
        // A class without member types passes null for each member, and value() then expects a
        // whole record in that place.
        node->members.resize(n);
        for (size_t i = 0; i < n; ++i)
            node->members[i] = value(cls->memberTypes.empty() ? nullptr : &cls->memberTypes[i], depth);
        return node;
    }

    void readPrimitiveElements(Node* n) {
        const PrimitiveType p = n->elementType.primitive;
        // Makes the size check that count() skipped, before reserve() sees the length: 1000 Int32
        // elements with 600 bytes left fail here. Char and Decimal count as one byte, their
        // shortest form.
        const size_t each = std::max<size_t>(1, primitiveSize(static_cast<uint8_t>(p)));
        if (static_cast<uint64_t>(n->length) * each > remaining())
            fail("array length " + std::to_string(n->length) + " exceeds the data at byte " + std::to_string(offset()));
        n->elements.reserve(static_cast<size_t>(n->length));
        for (int32_t i = 0; i < n->length; ++i) n->elements.push_back(primitive(p));
    }

    void readSlots(Node* n, int depth) {
        // Nulls only move k, so a huge length followed by one run of nulls takes no memory. With
        // length 8, two objects and a run of 6 leave slots 0 and 1. A run may end exactly at the
        // length but not pass it; k is 64 bits wide so that k + run cannot overflow.
        int64_t k = 0;
        while (k < n->length) {
            const uint8_t t = peek();
            if (t == RecordType::ObjectNullMultiple256 || t == RecordType::ObjectNullMultiple) {
                ++p_;
                const int64_t run = t == RecordType::ObjectNullMultiple256 ? u8() : i32();
                if (run <= 0 || k + run > n->length)
                    fail("bad run of nulls at byte " + std::to_string(offset()));
                k += run;
                continue;
            }
            Value v = value(&n->elementType, depth);
            if (!v.isNull()) n->slots.push_back({static_cast<int32_t>(k), v});
            ++k;
        }
    }

    // A member or element value of declared type `declared` (null: untyped, a record).
    Value value(const TypeInfo* declared, int depth) {
        if (declared && declared->type == BinaryType::Primitive) return primitive(declared->primitive);
        const size_t at = offset();
        uint8_t t = u8();
        // A library record may stand between two values, just ahead of the object that needs it.
        // It yields no value, so reading goes on to the next type byte.
        while (t == RecordType::BinaryLibrary) {
            readLibrary();
            t = u8();
        }
        switch (t) {
        case RecordType::ObjectNull: return Value::Null();
        case RecordType::MemberReference: {
            const int32_t ref = i32();
            if (ref == 0) fail("reference to object 0 at byte " + std::to_string(at));
            // Resolved once the whole stream is read: references may point forward.
            Value v;
            // The id is parked in bits while object stays unset, which is how resolveValue tells a
            // pending reference from an inline object. Going through uint32_t lets a negative id
            // come back unchanged.
            v.kind = Value::Kind::Object;
            v.bits = static_cast<uint32_t>(ref);
            return v;
        }
        case RecordType::MemberPrimitiveTyped: {
            if (declared && declared->type != BinaryType::Object)
                fail("primitive value where an object is declared at byte " + std::to_string(at));
            return primitive(primitiveType());
        }
        default:
            if (!isObjectRecord(t)) fail("unexpected record type " + std::to_string(t) + " at byte " + std::to_string(at));
            return Value::Ref(readObject(t, depth + 1));
        }
    }

    // ---- references ----
    static bool fits(const TypeInfo* declared, const Node& n) {
        // Class and SystemClass accept anything but a string, because arrays of class objects are
        // declared under a class name too, as with "Trophy[][][]". Names are not compared here.
        if (!declared) return true;
        switch (declared->type) {
        case BinaryType::Object: return true;
        case BinaryType::String: return n.kind == Node::Kind::String;
        case BinaryType::SystemClass:
        case BinaryType::Class: return n.kind != Node::Kind::String;
        case BinaryType::ObjectArray: return n.kind == Node::Kind::ObjectArray && n.elementType.type == BinaryType::Object;
        case BinaryType::StringArray: return n.kind == Node::Kind::ObjectArray && n.elementType.type == BinaryType::String;
        case BinaryType::PrimitiveArray:
            return n.kind == Node::Kind::PrimitiveArray && n.elementType.primitive == declared->primitive;
        case BinaryType::Primitive: return false;
        }
        return false;
    }
    // Inline objects already have their pointer and go just through the type check; pending
    // references are looked up first.
    void resolveValue(Value& v, const TypeInfo* declared) {
        if (v.kind != Value::Kind::Object) return;
        if (!v.object) {
            const auto ref = static_cast<int32_t>(static_cast<uint32_t>(v.bits));
            v.object = object(ref);
            if (!v.object) fail("reference to missing object " + std::to_string(ref));
            v.bits = 0;
        }
        if (!fits(declared, *v.object))
            fail("object " + std::to_string(v.object->id) + " does not match the declared type of its member");
    }
    // Goes over the nodes of the graph instead of following references from the root, so cycles
    // need no care and objects that nothing refers to are checked as well.
    void resolve() {
        graph_.forEachNode([this](Node& n) {
            if (n.kind == Node::Kind::Class) {
                for (size_t i = 0; i < n.members.size(); ++i)
                    resolveValue(n.members[i], n.cls->memberTypes.empty() ? nullptr : &n.cls->memberTypes[i]);
            } else if (n.kind == Node::Kind::ObjectArray) {
                for (auto& s : n.slots) resolveValue(s.value, &n.elementType);
            }
        });
    }

    const uint8_t* begin_;
    const uint8_t* p_;
    const uint8_t* end_;
    Graph& graph_;
    ReadOptions options_;
    std::unordered_map<int32_t, std::string> libraries_;
    // Ids below this magnitude live in the flat tables: 4000 bytes give 4000 / 4 + 16 = 1016. A
    // single huge id therefore costs one map entry, not a huge table.
    int64_t flatLimit_ = 0;
    std::vector<Node*> positive_, negative_;
    std::unordered_map<int32_t, Node*> sparse_;
    std::unordered_map<int32_t, const ClassInfo*> metadata_;
};

}  // namespace

bool Read(std::span<const uint8_t> data, Graph& graph, std::string& error, const ReadOptions& options) {
    // Emptied here so that old nodes do not mix with new ones, and again after a failure so that
    // the caller gets no half-read graph with pending references. On success error is left as it
    // was.
    graph = Graph();
    try {
        Parser(data, graph, options).run();
        return true;
    } catch (const ParseError& e) {
        error = e.message;
    } catch (const std::bad_alloc&) {
        error = "out of memory";
    }
    graph = Graph();
    return false;
}

}  // namespace nrbf
