#pragma once
// Record and array kinds of the MS-NRBF stream, shared by the reader and the writer.
#include <cstddef>
#include <cstdint>

namespace nrbf {

namespace RecordType {
inline constexpr uint8_t SerializedStreamHeader = 0;
inline constexpr uint8_t ClassWithId = 1;
inline constexpr uint8_t SystemClassWithMembers = 2;
inline constexpr uint8_t ClassWithMembers = 3;
inline constexpr uint8_t SystemClassWithMembersAndTypes = 4;
inline constexpr uint8_t ClassWithMembersAndTypes = 5;
inline constexpr uint8_t BinaryObjectString = 6;
inline constexpr uint8_t BinaryArray = 7;
inline constexpr uint8_t MemberPrimitiveTyped = 8;
inline constexpr uint8_t MemberReference = 9;
inline constexpr uint8_t ObjectNull = 10;
inline constexpr uint8_t MessageEnd = 11;
inline constexpr uint8_t BinaryLibrary = 12;
inline constexpr uint8_t ObjectNullMultiple256 = 13;
inline constexpr uint8_t ObjectNullMultiple = 14;
inline constexpr uint8_t ArraySinglePrimitive = 15;
inline constexpr uint8_t ArraySingleObject = 16;
inline constexpr uint8_t ArraySingleString = 17;
}  // namespace RecordType

namespace ArrayShape {
inline constexpr uint8_t Single = 0;
inline constexpr uint8_t Jagged = 1;
}  // namespace ArrayShape

// Bytes of a fixed-size primitive; 1 for Char (1 to 4 in UTF-8) and Decimal (a string);
// 0 for codes that are not primitive types.
constexpr size_t primitiveSize(uint8_t t) {
    switch (t) {
    case 1: case 2: case 3: case 5: case 10: return 1;  // Boolean, Byte, Char, Decimal, SByte
    case 7: case 14: return 2;                           // Int16, UInt16
    case 8: case 11: case 15: return 4;                  // Int32, Single, UInt32
    case 6: case 9: case 12: case 13: case 16: return 8; // Double, Int64, TimeSpan, DateTime, UInt64
    default: return 0;
    }
}

}  // namespace nrbf
