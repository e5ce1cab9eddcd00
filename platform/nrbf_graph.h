#pragma once
// The object graph of an MS-NRBF stream (the .NET binary serialization format), as the
// reader produces it and the writer consumes it. It knows nothing of the game: classes
// are names with member lists, objects are nodes that point at each other.
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace nrbf {

enum class PrimitiveType : uint8_t {
    Boolean = 1,
    Byte = 2,
    Char = 3,
    Decimal = 5,
    Double = 6,
    Int16 = 7,
    Int32 = 8,
    Int64 = 9,
    SByte = 10,
    Single = 11,
    TimeSpan = 12,
    DateTime = 13,
    UInt16 = 14,
    UInt32 = 15,
    UInt64 = 16,
    Null = 17,
    String = 18,
};

enum class BinaryType : uint8_t {
    Primitive = 0,
    String = 1,
    Object = 2,
    SystemClass = 3,
    Class = 4,
    ObjectArray = 5,
    StringArray = 6,
    PrimitiveArray = 7,
};

// Declared type of a member or of the elements of an array.
struct TypeInfo {
    BinaryType type = BinaryType::Object;
    PrimitiveType primitive = PrimitiveType::Null;  // Primitive, PrimitiveArray
    std::string className;                          // SystemClass, Class
    std::string library;                            // Class: full name of its library

    static TypeInfo Primitive(PrimitiveType p) { return {BinaryType::Primitive, p, {}, {}}; }
    static TypeInfo String() { return {BinaryType::String, PrimitiveType::Null, {}, {}}; }
    static TypeInfo Class(std::string name, std::string lib) {
        return {BinaryType::Class, PrimitiveType::Null, std::move(name), std::move(lib)};
    }
    static TypeInfo SystemClass(std::string name) {
        return {BinaryType::SystemClass, PrimitiveType::Null, std::move(name), {}};
    }
    static TypeInfo PrimitiveArray(PrimitiveType p) { return {BinaryType::PrimitiveArray, p, {}, {}}; }
    bool operator==(const TypeInfo&) const = default;
};

struct ClassInfo {
    std::string name;
    std::string library;  // full library name; empty for the system library
    std::vector<std::string> memberNames;
    std::vector<TypeInfo> memberTypes;  // empty when the stream carried no member types
    // Value types (enumerations) are written inline where they are used, with their own
    // negative ids, instead of by reference.
    bool valueType = false;

    // Index of the first member called `name`, or -1.
    int memberIndex(std::string_view member) const {
        for (size_t i = 0; i < memberNames.size(); ++i)
            if (memberNames[i] == member) return static_cast<int>(i);
        return -1;
    }
};

struct Node;

// A member or array slot: null, a primitive, or an object.
struct Value {
    enum class Kind : uint8_t { Null, Primitive, Object };
    Kind kind = Kind::Null;
    PrimitiveType primitive = PrimitiveType::Null;
    uint64_t bits = 0;       // payload of fixed-size primitives, zero-extended; Char: code point
    Node* object = nullptr;  // Object; Decimal: a String node with the number's text

    static Value Null() { return {}; }
    static Value Raw(PrimitiveType p, uint64_t b) { return {Kind::Primitive, p, b, nullptr}; }
    static Value Int32(int32_t v) { return Raw(PrimitiveType::Int32, static_cast<uint32_t>(v)); }
    static Value Int64(int64_t v) { return Raw(PrimitiveType::Int64, static_cast<uint64_t>(v)); }
    static Value Bool(bool v) { return Raw(PrimitiveType::Boolean, v ? 1 : 0); }
    static Value Ref(Node* n) { return {Kind::Object, PrimitiveType::Null, 0, n}; }

    bool isNull() const { return kind == Kind::Null; }
    bool is(PrimitiveType p) const { return kind == Kind::Primitive && primitive == p; }
    int32_t asInt32() const { return static_cast<int32_t>(static_cast<uint32_t>(bits)); }
    int64_t asInt64() const { return static_cast<int64_t>(bits); }
    bool asBool() const { return bits != 0; }
};

struct Node {
    enum class Kind : uint8_t { Class, String, PrimitiveArray, ObjectArray };
    Kind kind = Kind::Class;
    int32_t id = 0;  // the id in the stream that was read; the writer assigns its own

    // Class: its metadata and one value per member.
    const ClassInfo* cls = nullptr;
    std::vector<Value> members;

    // String
    std::string text;  // UTF-8 as stored

    // Arrays. Object arrays keep only their non-null slots (a run of nulls costs a few
    // bytes in the stream, so slots are never allocated for them); primitive arrays keep
    // every element.
    TypeInfo elementType;  // ObjectArray: Object, String or a class; PrimitiveArray: the primitive
    bool jagged = false;   // ObjectArray whose elements are arrays
    int32_t length = 0;
    struct Slot {
        int32_t index;
        Value value;
    };
    std::vector<Slot> slots;      // ObjectArray, ascending index
    std::vector<Value> elements;  // PrimitiveArray, `length` of them

    // The value at `index` of an object array (null when absent).
    Value slot(int32_t index) const;
    // Appends at the next index after the last slot (for building dense arrays).
    void append(Value v) { slots.push_back({slots.empty() ? 0 : slots.back().index + 1, v}); }
};

// Owns the nodes and class records of one graph.
class Graph {
public:
    Graph() = default;
    Graph(Graph&&) = default;
    Graph& operator=(Graph&&) = default;
    Graph(const Graph&) = delete;
    Graph& operator=(const Graph&) = delete;

    Node* root = nullptr;

    Node* newNode(Node::Kind kind) {
        // Nodes live in fixed chunks: their addresses never change, and a graph of
        // thousands of objects costs a handful of allocations.
        if (chunks_.empty() || chunks_.back().size() == kChunk) chunks_.emplace_back().reserve(kChunk);
        Node& n = chunks_.back().emplace_back();
        n.kind = kind;
        ++count_;
        return &n;
    }
    Node* newString(std::string text) {
        Node* n = newNode(Node::Kind::String);
        n->text = std::move(text);
        return n;
    }
    const ClassInfo* addClass(ClassInfo c) { return &classes_.emplace_back(std::move(c)); }
    size_t nodeCount() const { return count_; }
    // Calls fn(Node&) for every node, in creation order.
    template <class F>
    void forEachNode(F fn) {
        for (auto& chunk : chunks_)
            for (Node& n : chunk) fn(n);
    }

private:
    static constexpr size_t kChunk = 256;
    std::vector<std::vector<Node>> chunks_;
    size_t count_ = 0;
    std::deque<ClassInfo> classes_;
};

inline Value Node::slot(int32_t index) const {
    // Slots are sorted; arrays of the save are small, but a binary search keeps crafted
    // ones cheap too.
    size_t lo = 0, hi = slots.size();
    while (lo < hi) {
        size_t mid = (lo + hi) / 2;
        if (slots[mid].index < index) lo = mid + 1;
        else hi = mid;
    }
    return lo < slots.size() && slots[lo].index == index ? slots[lo].value : Value::Null();
}

}  // namespace nrbf
