/*
 * Turns the two header slots of a version 3 file into one committed state, and a state back into
 * slot bytes. A slot is four 64-bit numbers and then their XXH3 checksum, and DecodeSlot and
 * EncodeSlot must keep to the same order. ChooseSlot decodes both slots, and NoteCommittedState
 * copies its choice into the identity of an open file.
 */
#include "tablefile/TableFileSlots.h"

#include <xxhash.h>

#include <cstring>

#include "tablefile/PosixFile.h"
#include "tablefile/TableFileFormat.h"

namespace tablefile {
namespace {

constexpr std::size_t kSlotChecked = kSlotSize - 8;

}  // namespace

std::optional<SlotState> DecodeSlot(const char* bytes, std::size_t index) {
  if (XXH3_64bits(bytes, kSlotChecked) != LoadLE<std::uint64_t>(bytes + kSlotChecked)) return {};
  SlotState state;
  state.generation = LoadLE<std::uint64_t>(bytes);
  state.baseEnd = LoadLE<std::uint64_t>(bytes + 8);
  state.committedEnd = LoadLE<std::uint64_t>(bytes + 16);
  state.records = LoadLE<std::uint64_t>(bytes + 24);
  // Generation 6 belongs at index (6 + 1) % 2 = 1 and is turned down at index 0. Two valid slots
  // therefore differ in parity, and ChooseSlot never meets a tie.
  if (state.generation == 0 || SlotIndexFor(state.generation) != index) return {};
  return state;
}

std::string EncodeSlot(const SlotState& state) {
  std::string bytes;
  AppendLE<std::uint64_t>(bytes, state.generation);
  AppendLE<std::uint64_t>(bytes, state.baseEnd);
  AppendLE<std::uint64_t>(bytes, state.committedEnd);
  AppendLE<std::uint64_t>(bytes, state.records);
  AppendLE<std::uint64_t>(bytes, XXH3_64bits(bytes.data(), bytes.size()));
  return bytes;
}

std::optional<ChosenSlot> ChooseSlot(const char* first, const char* second) {
  const std::optional<SlotState> one = DecodeSlot(first, 0), two = DecodeSlot(second, 1);
  if (one && (!two || one->generation > two->generation)) return ChosenSlot{*one, 1};
  if (two) return ChosenSlot{*two, 2};
  return {};
}

void NoteCommittedState(int fd, TableFileIdentity& identity) {
  // Cleared before anything is read, so that the early returns below leave zeros and no older
  // state.
  identity.generation = identity.baseEnd = identity.committedEnd = 0;
  char prefix[kPrefixSize];
  if (ReadAt(fd, 0, prefix, sizeof prefix) != 0 ||
      std::memcmp(prefix, kMagic, sizeof kMagic) != 0 || LoadLE<std::uint32_t>(prefix + 8) != 3)
    return;
  char slots[2][kSlotSize];
  for (std::size_t index = 0; index < 2; ++index)
    if (ReadAt(fd, kSlotAt[index], slots[index], kSlotSize) != 0) return;
  if (const auto chosen = ChooseSlot(slots[0], slots[1])) {
    identity.generation = chosen->state.generation;
    identity.baseEnd = chosen->state.baseEnd;
    identity.committedEnd = chosen->state.committedEnd;
  }
}

}  // namespace tablefile
