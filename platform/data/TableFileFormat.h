#pragma once
// Constants and helpers shared by the table file's reader and writer. The layout is described at
// the top of TableFile.cpp.
#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "ColumnStore.h"

namespace tablefile {

// Blocks are the in-memory arrays themselves, so the file is little-endian like the machines
// that read it straight into memory.
static_assert(std::endian::native == std::endian::little);
static_assert(sizeof(StrRef) == 8 && sizeof(double) == 8 && sizeof(std::int32_t) == 4);

// The first byte is not ASCII and the CR LF, ^Z, LF tail shows line-end conversion, as PNG does.
inline constexpr char kMagic[8] = {'\x89', 'C', 'D', 'T', '\r', '\n', '\x1a', '\n'};
inline constexpr std::uint32_t kVersion = 1;

inline constexpr std::size_t kPrefixSize = 16;        // magic, version, descriptor section length
inline constexpr std::size_t kChecksumSize = 8;       // XXH3-64 after the descriptor section
inline constexpr std::size_t kDescriptorMinSize = 5;  // type, size, name length, then the name
inline constexpr std::size_t kBlockHeaderSize = 16;   // payload length, payload XXH3-64

inline bool IsKnownType(std::uint8_t type) {
  return type >= static_cast<std::uint8_t>(TFieldType::ftString) &&
         type <= static_cast<std::uint8_t>(TFieldType::ftBoolean);
}

// Bytes per record of a column's value block.
inline std::size_t ValueSize(TFieldType type) {
  switch (type) {
    case TFieldType::ftString:
      return sizeof(StrRef);
    case TFieldType::ftFloat:
      return sizeof(double);
    default:
      return sizeof(std::int32_t);
  }
}

inline const char* TypeName(TFieldType type) {
  switch (type) {
    case TFieldType::ftString:
      return "String";
    case TFieldType::ftInteger:
      return "Integer";
    case TFieldType::ftFloat:
      return "Float";
    case TFieldType::ftDate:
      return "Date";
    case TFieldType::ftBoolean:
      return "Boolean";
  }
  return "unknown";
}

template <class T>
T LoadLE(const char* bytes) {
  T value;
  std::memcpy(&value, bytes, sizeof value);
  return value;
}

template <class T>
void AppendLE(std::string& out, T value) {
  char bytes[sizeof value];
  std::memcpy(bytes, &value, sizeof value);
  out.append(bytes, sizeof value);
}

}  // namespace tablefile
