/*
 * Reads CSV records from a stream and writes them to a sink, with a buffer on each side. Next
 * builds a record field by field: NewField picks the slot, ReadQuoted or ReadUnquoted fills it
 * through Append and returns what ended it, and CheckUtf8 vets the text before the next field
 * starts. The reading methods share pos_ and end_, the bounds of the unread bytes, which Fill
 * replaces once they are used up. The writer gathers text until EndRecord finds enough of it or
 * Flush is called.
 */
#include "Csv.h"

#include <algorithm>

#include "Utf8.h"

namespace {

constexpr std::size_t kBufferSize = std::size_t{1} << 20;
constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

bool IsLineBreak(int c) { return c == '\r' || c == '\n'; }

// Line breaks in `text`, a CR LF pair counting once.
std::uint64_t LineBreaks(std::string_view text) {
  std::uint64_t breaks = 0;
  // "a\r\nb\rc" gives 2: the first CR is passed over for its LF, the second counts itself.
  for (std::size_t at = 0; at < text.size(); ++at)
    breaks +=
        text[at] == '\n' || (text[at] == '\r' && (at + 1 == text.size() || text[at + 1] != '\n'));
  return breaks;
}

}  // namespace

CsvReader::CsvReader(std::istream& input, char delimiter)
    : input_(input), delimiter_(delimiter), buffer_(kBufferSize) {
  Fill();
  if (std::string_view(buffer_.data(), end_).starts_with(kByteOrderMark))
    pos_ = kByteOrderMark.size();
}

bool CsvReader::Fill() {
  // Added before end_ is reset, so that BytesRead stays right across refills.
  consumed_ += end_;
  pos_ = end_ = 0;
  input_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
  end_ = static_cast<std::size_t>(input_.gcount());
  // A short read at the end of the input also sets failbit, so only badbit counts as an error.
  if (input_.bad()) throw CsvError("the file cannot be read");
  return end_ > 0;
}

int CsvReader::Peek() {
  if (pos_ == end_ && !Fill()) return kEnd;
  // Without the cast a byte 0xFF could come out as -1, which is kEnd.
  return static_cast<unsigned char>(buffer_[pos_]);
}

int CsvReader::Get() {
  const int c = Peek();
  if (c != kEnd) ++pos_;
  return c;
}

std::string CsvReader::Where(std::uint64_t line) const {
  // NewField has already counted the current field, so columns start from 1.
  return "line " + std::to_string(line) + ", column " + std::to_string(count_);
}

CsvField& CsvReader::NewField() {
  CsvField* field = &overflow_;
  if (count_ < limit_) {
    // Slots are reused from record to record; the vector grows only for the widest one so far.
    if (count_ == fields_.size()) fields_.emplace_back();
    field = &fields_[count_];
  }
  ++count_;
  field->text.clear();
  field->quoted = false;
  field->line = line_;
  return *field;
}

bool CsvReader::Next() {
  if (Peek() == kEnd) return false;
  count_ = 0;
  recordLine_ = line_;
  // "a," at the end of the input gives two fields: the delimiter forces another round, which finds
  // an empty one.
  for (;;) {
    CsvField& field = NewField();
    const int next = Peek() == '"' ? ReadQuoted(field) : ReadUnquoted(field);
    CheckUtf8(field);
    if (next != delimiter_) return true;
  }
}

void CsvReader::Append(CsvField& field, const char* begin, const char* end) {
  const auto length = static_cast<std::size_t>(end - begin);
  if (field.text.size() + length > kMaxFieldBytes)
    throw CsvError(Where(field.line) +
                   (field.quoted ? ": a quoted field runs on past 64 MiB; is its closing quote "
                                   "missing?"
                                 : ": a field is longer than 64 MiB"));
  if (&field != &overflow_) field.text.append(begin, length);
}

void CsvReader::AfterTerminator(int c) {
  if (c == '\r' && Peek() == '\n') Get();
  if (IsLineBreak(c)) ++line_;
}

// Returns what ended the field (the delimiter, CR, LF or kEnd), consumed.
int CsvReader::ReadUnquoted(CsvField& field) {
  for (;;) {
    if (pos_ == end_ && !Fill()) return kEnd;
    const char* begin = buffer_.data() + pos_;
    const char* end = buffer_.data() + end_;
    const char* stop = std::find_if(
        begin, end, [this](char c) { return c == delimiter_ || c == '\n' || c == '\r'; });
    // Must come before Get and AfterTerminator, which may refill the buffer that begin and stop
    // point into.
    Append(field, begin, stop);
    pos_ += static_cast<std::size_t>(stop - begin);
    if (stop != end) {
      const int c = Get();
      AfterTerminator(c);
      return c;
    }
  }
}

int CsvReader::ReadQuoted(CsvField& field) {
  field.quoted = true;
  Get();
  for (;;) {
    if (pos_ == end_ && !Fill())
      throw CsvError("line " + std::to_string(field.line) + ": a quoted field is not closed");
    const char* begin = buffer_.data() + pos_;
    const char* end = buffer_.data() + end_;
    const char* stop = std::find_if(begin, end, [](char c) { return c == '"' || IsLineBreak(c); });
    Append(field, begin, stop);
    pos_ += static_cast<std::size_t>(stop - begin);
    if (stop == end) continue;
    const int c = Get();
    if (IsLineBreak(c)) {
      // A copy, because the Peek below may refill the buffer.
      const char lineBreak[] = {static_cast<char>(c), '\n'};
      const bool pair = c == '\r' && Peek() == '\n';
      if (pair) Get();
      Append(field, lineBreak, lineBreak + (pair ? 2 : 1));
      ++line_;
    } else if (Peek() == '"') {
      Get();
      Append(field, stop, stop + 1);
    } else {
      break;
    }
  }
  const int next = Get();
  if (next != delimiter_ && next != kEnd && !IsLineBreak(next))
    throw CsvError(Where(line_) +
                   ": text follows the closing quote of a quoted field (a quote inside one is "
                   "written twice)");
  AfterTerminator(next);
  return next;
}

void CsvReader::CheckUtf8(const CsvField& field) const {
  const std::size_t bad = FindInvalidUtf8(field.text);
  if (bad == std::string_view::npos) return;
  throw CsvError(Where(field.line + LineBreaks(std::string_view(field.text).substr(0, bad))) +
                 ": the text is not UTF-8; save the file as UTF-8");
}

void CsvWriter::StartField() {
  if (!atRecordStart_) buffer_ += delimiter_;
  atRecordStart_ = false;
}

void CsvWriter::Blank() { StartField(); }

void CsvWriter::Text(std::string_view text) {
  StartField();
  // Not null-terminated, hence the explicit length of 4 below.
  const char mustQuote[] = {delimiter_, '"', '\r', '\n'};
  const bool quote = text.empty() || text.starts_with(kByteOrderMark) ||
                     text.find_first_of(std::string_view(mustQuote, 4)) != std::string_view::npos;
  if (!quote) {
    buffer_ += text;
    return;
  }
  buffer_ += '"';
  for (char c : text) {
    if (c == '"') buffer_ += '"';
    buffer_ += c;
  }
  buffer_ += '"';
}

void CsvWriter::EndRecord() {
  buffer_ += '\n';
  atRecordStart_ = true;
  // Checked only between records, so the buffer can outgrow kBufferSize by the rest of a record.
  if (buffer_.size() >= kBufferSize) Flush();
}

void CsvWriter::Flush() {
  if (!buffer_.empty()) sink_(buffer_);
  buffer_.clear();
}
