#pragma once
// The two header slots of a version 3 file (TableFileFormat.h): what one holds, how the state of
// the file is chosen from them, and where the next commit goes.
#include <cstdint>
#include <optional>
#include <string>

#include "tablefile/TableFile.h"

namespace tablefile {

// One committed state of a file.
struct SlotState {
  std::uint64_t generation = 0;
  std::uint64_t baseEnd = 0;
  std::uint64_t committedEnd = 0;
  std::uint64_t records = 0;  // change records committed
};

// The kSlotSize bytes of a slot holding `state`.
std::string EncodeSlot(const SlotState& state);

// The slot that takes `generation`, from 0: slot 1 (index 0) the odd ones.
inline std::size_t SlotIndexFor(std::uint64_t generation) {
  return static_cast<std::size_t>((generation + 1) % 2);
}

// The state a slot's kSlotSize bytes hold, when they are valid in the slot of that index.
std::optional<SlotState> DecodeSlot(const char* bytes, std::size_t index);

struct ChosenSlot {
  SlotState state;
  int number = 0;  // 1 or 2, for messages
};
// The state of the file whose slots are `first` and `second` (kSlotSize bytes each): the valid
// slot with the higher generation. A slot is valid when its checksum is right, its generation is
// above 0 and it is in the slot that takes its generation. Nothing when neither is.
std::optional<ChosenSlot> ChooseSlot(const char* first, const char* second);

// Notes in `identity` the committed state of the file open as `fd`, when it is a table file of
// version 3 with a valid slot; leaves the state at 0 for anything else, or when it cannot be read.
void NoteCommittedState(int fd, TableFileIdentity& identity);

}  // namespace tablefile
