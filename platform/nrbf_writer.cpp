/*
 * Lays a graph of nodes out as the records of one MS-NRBF stream. Write runs one Writer, which
 * gives the root the first id, puts it in a queue and writes queued objects until the queue is
 * empty. Writing a member hands out the id of the object it refers to and queues that object if it
 * is new, so the order of requests fixes both ids and record order. Strings and value types are
 * written in place instead. A run of nulls is held back and must be flushed before any other
 * record goes out.
 */
#include "platform/nrbf_writer.h"

#include <deque>
#include <map>
#include <set>
#include <stdexcept>
#include <string>
#include <unordered_map>

#include "platform/nrbf_records.h"

namespace nrbf {
namespace {

class Writer {
public:
    explicit Writer(std::vector<uint8_t>& out) : out_(out) { ids_.reserve(4096); }

    void run(const Node& root) {
        bool isNew = false;
        const int32_t rootId = objectId(&root, isNew);
        u8(RecordType::SerializedStreamHeader);
        i32(rootId);
        i32(-1);
        i32(1);
        i32(0);
        queue_.push_back(&root);
        while (!queue_.empty()) {
            const Node* n = queue_.front();
            queue_.pop_front();
            // The id was handed out when the object was queued. Reading it from ids_ leaves the
            // counter alone, where another objectId call could advance it and shift the ids that
            // follow.
            writeObject(*n, ids_.at(n));
        }
        u8(RecordType::MessageEnd);
    }

private:
    // ---- bytes ----
    void u8(uint8_t v) { out_.push_back(v); }
    void le(uint64_t v, size_t n) {
        for (size_t i = 0; i < n; ++i) out_.push_back(static_cast<uint8_t>(v >> (8 * i)));
    }
    void i32(int32_t v) { le(static_cast<uint32_t>(v), 4); }
    // Writes the length in groups of seven bits, lowest first: 300 becomes AC 02. The do loop
    // makes an empty string produce its single zero byte.
    void lps(const std::string& s) {
        auto len = static_cast<uint32_t>(s.size());
        do {
            uint8_t b = len & 0x7f;
            len >>= 7;
            if (len) b |= 0x80;
            u8(b);
        } while (len);
        out_.insert(out_.end(), s.begin(), s.end());
    }

    // ---- ids, as the reference serializer hands them out ----
    // Every request advances the counter, except one for the object asked for just before.
    int32_t objectId(const void* obj, bool& isNew) {
        // Asking for A, B, A returns 1, 2, 1 but uses up 3, so the next new object gets 4. Asking
        // for A, A, B returns 1, 1, 2 with nothing used up. These gaps are part of the output, so
        // an extra or a dropped request changes later ids.
        if (obj == previous_) {
            isNew = false;
            return previousId_;
        }
        const int32_t candidate = counter_++;
        auto [it, inserted] = ids_.try_emplace(obj, candidate);
        isNew = inserted;
        previous_ = obj;
        previousId_ = it->second;
        return it->second;
    }
    // Takes its number from the shared counter, so with the counter at 7 the result is -7 and the
    // next object gets 8. previous_ is left alone: an object asked for before and after a value
    // type still counts as a repeat.
    int32_t valueTypeId() { return -(counter_++); }

    int32_t libraryId(const std::string& name) {
        auto it = libraries_.find(name);
        if (it != libraries_.end()) return it->second;
        // The library record must come after nulls already counted, or they would move behind it.
        // The name's address in libraryNames_ serves as its identity in ids_; elements of a
        // std::set keep their address when others are added.
        flushNulls();
        bool isNew = false;
        const int32_t id = objectId(&*libraryNames_.insert(name).first, isNew);
        libraries_.emplace(name, id);
        u8(RecordType::BinaryLibrary);
        i32(id);
        lps(name);
        return id;
    }

    // ---- values ----
    void raw(const Value& v, PrimitiveType declared) {
        // A value of another type could have another width and would shift the bytes behind it, so
        // a mismatch stops the write.
        if (v.kind != Value::Kind::Primitive || v.primitive != declared)
            throw std::invalid_argument("member value does not match its declared primitive type");
        switch (declared) {
        case PrimitiveType::Decimal: lps(v.object ? v.object->text : std::string("0")); break;
        case PrimitiveType::Char: utf8(static_cast<uint32_t>(v.bits)); break;
        default: le(v.bits, primitiveSize(static_cast<uint8_t>(declared)));
        }
    }
    void utf8(uint32_t cp) {
        if (cp < 0x80) {
            u8(static_cast<uint8_t>(cp));
        } else if (cp < 0x800) {
            u8(static_cast<uint8_t>(0xc0 | (cp >> 6)));
            u8(static_cast<uint8_t>(0x80 | (cp & 0x3f)));
        } else if (cp < 0x10000) {
            u8(static_cast<uint8_t>(0xe0 | (cp >> 12)));
            u8(static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3f)));
            u8(static_cast<uint8_t>(0x80 | (cp & 0x3f)));
        } else {
            u8(static_cast<uint8_t>(0xf0 | (cp >> 18)));
            u8(static_cast<uint8_t>(0x80 | ((cp >> 12) & 0x3f)));
            u8(static_cast<uint8_t>(0x80 | ((cp >> 6) & 0x3f)));
            u8(static_cast<uint8_t>(0x80 | (cp & 0x3f)));
        }
    }

    // Picks the shortest form: 1 null takes one byte, 2 to 255 take two, 256 and more take five.
    // With nothing pending it writes nothing, so it can be called ahead of any record.
    void flushNulls() {
        if (nullRun_ == 0) return;
        if (nullRun_ == 1) {
            u8(RecordType::ObjectNull);
        } else if (nullRun_ < 256) {
            u8(RecordType::ObjectNullMultiple256);
            u8(static_cast<uint8_t>(nullRun_));
        } else {
            u8(RecordType::ObjectNullMultiple);
            i32(nullRun_);
        }
        nullRun_ = 0;
    }

    void value(const TypeInfo* declared, const Value& v, bool inArray) {
        if (declared && declared->type == BinaryType::Primitive) {
            raw(v, declared->primitive);
            return;
        }
        if (v.isNull()) {
            // Nulls in arrays are folded into runs; a null member is always one record.
            if (inArray) {
                ++nullRun_;
            } else {
                u8(RecordType::ObjectNull);
            }
            return;
        }
        flushNulls();
        // A primitive where no primitive is declared carries its type code with it, as the reader
        // cannot know the type from the class.
        if (v.kind == Value::Kind::Primitive) {
            u8(RecordType::MemberPrimitiveTyped);
            u8(static_cast<uint8_t>(v.primitive));
            raw(v, v.primitive);
            return;
        }
        const Node& o = *v.object;
        if (o.kind == Node::Kind::String) {
            bool isNew = false;
            const int32_t id = objectId(&o, isNew);
            if (isNew) {
                u8(RecordType::BinaryObjectString);
                i32(id);
                lps(o.text);
            } else {
                u8(RecordType::MemberReference);
                i32(id);
            }
            return;
        }
        // Value types never enter ids_ or the queue, so one reached from two places is written out
        // in full at both.
        if (o.kind == Node::Kind::Class && o.cls->valueType) {
            writeObject(o, valueTypeId());
            return;
        }
        bool isNew = false;
        const int32_t id = objectId(&o, isNew);
        // The reference goes out now and the object's record later, when its turn in the queue
        // comes. An object met before is not queued again.
        if (isNew) queue_.push_back(&o);
        u8(RecordType::MemberReference);
        i32(id);
    }

    // ---- objects ----
    void writeObject(const Node& n, int32_t id) {
        flushNulls();
        switch (n.kind) {
        case Node::Kind::Class: writeClass(n, id); break;
        // Strings met as members are written in value(), so this case serves a string that is
        // itself the root.
        case Node::Kind::String:
            u8(RecordType::BinaryObjectString);
            i32(id);
            lps(n.text);
            break;
        case Node::Kind::PrimitiveArray:
            u8(RecordType::ArraySinglePrimitive);
            i32(id);
            i32(static_cast<int32_t>(n.elements.size()));
            u8(static_cast<uint8_t>(n.elementType.primitive));
            for (const Value& e : n.elements) raw(e, n.elementType.primitive);
            break;
        case Node::Kind::ObjectArray: writeObjectArray(n, id); break;
        }
    }

    static bool sameLayout(const ClassInfo& a, const ClassInfo& b) {
        return &a == &b || (a.library == b.library && a.memberNames == b.memberNames && a.memberTypes == b.memberTypes);
    }

    void writeClass(const Node& n, int32_t id) {
        const ClassInfo& c = *n.cls;
        const bool system = c.library.empty();
        // A class without members has no types either; it counts as typed, so it gets the record
        // form with types.
        const bool typed = !c.memberTypes.empty() || c.memberNames.empty();
        // Most objects repeat a class already written: that answer is kept per class record.
        if (auto seen = written_.find(&c); seen != written_.end()) {
            u8(RecordType::ClassWithId);
            i32(id);
            i32(seen->second);
            for (size_t i = 0; i < n.members.size(); ++i) value(typed ? &c.memberTypes[i] : nullptr, n.members[i], false);
            return;
        }
        const int32_t libId = system ? 0 : libraryId(c.library);
        auto known = metadata_.find(c.name);
        // Another ClassInfo with the same name and layout reuses the metadata already written, and
        // written_ remembers that answer under its address. The name alone is not enough, since
        // two layouts may share it.
        if (known != metadata_.end() && sameLayout(*known->second.first, c)) {
            written_.emplace(&c, known->second.second);
            u8(RecordType::ClassWithId);
            i32(id);
            i32(known->second.second);
        } else {
            // libraryId may write a record of its own, so the libraries named by member types are
            // settled before this class record starts. typeInfo then finds them known and gets
            // just the id.
            if (typed)
                for (const TypeInfo& t : c.memberTypes)
                    if (t.type == BinaryType::Class) libraryId(t.library);
            u8(typed ? (system ? RecordType::SystemClassWithMembersAndTypes : RecordType::ClassWithMembersAndTypes)
                     : (system ? RecordType::SystemClassWithMembers : RecordType::ClassWithMembers));
            i32(id);
            lps(c.name);
            i32(static_cast<int32_t>(c.memberNames.size()));
            for (const auto& m : c.memberNames) lps(m);
            if (typed) {
                for (const TypeInfo& t : c.memberTypes) u8(static_cast<uint8_t>(t.type));
                for (const TypeInfo& t : c.memberTypes) typeInfo(t);
            }
            if (!system) i32(libId);
            // metadata_ keeps the first layout of a name. A second layout is not entered in either
            // table, so each of its objects is written with full metadata.
            if (metadata_.try_emplace(c.name, &c, id).second) written_.emplace(&c, id);
        }
        for (size_t i = 0; i < n.members.size(); ++i) value(typed ? &c.memberTypes[i] : nullptr, n.members[i], false);
    }

    void typeInfo(const TypeInfo& t) {
        switch (t.type) {
        case BinaryType::Primitive:
        case BinaryType::PrimitiveArray: u8(static_cast<uint8_t>(t.primitive)); break;
        case BinaryType::SystemClass: lps(t.className); break;
        case BinaryType::Class:
            lps(t.className);
            i32(libraryId(t.library));
            break;
        default: break;
        }
    }

    void writeObjectArray(const Node& n, int32_t id) {
        const TypeInfo& et = n.elementType;
        if (et.type == BinaryType::Object && !n.jagged) {
            u8(RecordType::ArraySingleObject);
            i32(id);
            i32(n.length);
        } else if (et.type == BinaryType::String && !n.jagged) {
            u8(RecordType::ArraySingleString);
            i32(id);
            i32(n.length);
        } else {
            // As in writeClass, the library has to be out before the array record begins.
            if (et.type == BinaryType::Class) libraryId(et.library);
            u8(RecordType::BinaryArray);
            i32(id);
            u8(n.jagged ? ArrayShape::Jagged : ArrayShape::Single);
            i32(1);
            i32(n.length);
            u8(static_cast<uint8_t>(et.type));
            typeInfo(et);
        }
        // next is the first index not yet covered. With length 8 and slots 0, 1 and 4, a run of 2
        // goes out before slot 4 and a run of 3 at the end. Slots must ascend without repeats, or
        // the gap would be negative.
        int32_t next = 0;
        for (const auto& s : n.slots) {
            if (s.index < next || s.index >= n.length) throw std::invalid_argument("array slots out of order");
            nullRun_ += s.index - next;
            value(&et, s.value, true);
            next = s.index + 1;
        }
        nullRun_ += n.length - next;
        flushNulls();
    }

    std::vector<uint8_t>& out_;
    int32_t counter_ = 1;
    const void* previous_ = nullptr;
    int32_t previousId_ = 0;
    int32_t nullRun_ = 0;
    // Keyed by address, so the nodes must stay in place for the whole run.
    std::unordered_map<const void*, int32_t> ids_;
    std::map<std::string, int32_t> libraries_;
    std::set<std::string> libraryNames_;
    std::unordered_map<std::string, std::pair<const ClassInfo*, int32_t>> metadata_;
    std::unordered_map<const ClassInfo*, int32_t> written_;  // metadata id to reuse for a class record
    std::deque<const Node*> queue_;
};

}  // namespace

std::vector<uint8_t> Write(const Node& root) {
    std::vector<uint8_t> out;
    out.reserve(4096);
    Writer(out).run(root);
    return out;
}

}  // namespace nrbf
