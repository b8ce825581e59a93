/*
 * Turns a byte offset into a character position and throws the error that reports it.
 */
#include "filter/FilterError.h"

#include "DBErrors.h"

std::size_t CharacterPosition(std::string_view text, std::size_t offset) {
  std::size_t position = 1;
  // Continuation bytes (10xxxxxx) are not counted: in 'é=' the '=' is byte 2 and position 2.
  for (std::size_t i = 0; i < offset && i < text.size(); ++i)
    if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80) ++position;
  return position;
}

void ThrowFilterError(std::string_view text, std::size_t offset, const std::string& what) {
  throw EDBClient("Filter expression: " + what + " at position " +
                  std::to_string(CharacterPosition(text, offset)));
}
