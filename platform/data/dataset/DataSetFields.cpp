// Fields: name lookup, and reads and writes through the buffer the dataset's state selects.
#include <algorithm>
#include <cstring>

#include "DBErrors.h"
#include "dataset/DataSetEngine.h"
#include "store/FieldNames.h"

std::vector<int> TClientDataSet::Engine::FieldList(std::string_view names) const {
  std::vector<int> result;
  for (const std::string& name : SplitFieldNames(names)) {
    const int field = store_.FieldIndex(name);
    if (field < 0) Error("Field '" + name + "' not found");
    result.push_back(field);
  }
  return result;
}

int TClientDataSet::Engine::IndexPosition(int field) const {
  const std::vector<int>& indexFields = view_.Order().Fields();
  const auto it = std::find(indexFields.begin(), indexFields.end(), field);
  return it == indexFields.end() ? -1 : static_cast<int>(it - indexFields.begin());
}

Variant TClientDataSet::Engine::Read(int field) const {
  const auto f = static_cast<std::size_t>(field);
  switch (state) {
    case TDataSetState::dsBrowse:
      if (Count() == 0) return Variant();
      return StoredVariant(store_.Col(field), RowAt(cursor));
    case TDataSetState::dsEdit:
    case TDataSetState::dsInsert:
      return CellToVariant(store_.Field(field).type, edit_[f]);
    case TDataSetState::dsSetKey:
      return CellToVariant(store_.Field(field).type, keys_.Edited().cells[f]);
    case TDataSetState::dsInactive:
      break;
  }
  return Variant();
}

bool TClientDataSet::Engine::ReadIsNull(int field) const {
  const auto f = static_cast<std::size_t>(field);
  switch (state) {
    case TDataSetState::dsBrowse:
      return Count() == 0 || StoredIsEmpty(store_.Col(field), RowAt(cursor));
    case TDataSetState::dsEdit:
    case TDataSetState::dsInsert:
      return edit_[f].null;
    case TDataSetState::dsSetKey:
      return keys_.Edited().cells[f].null;
    case TDataSetState::dsInactive:
      break;
  }
  return true;
}

int TClientDataSet::Engine::KeyPosition(int field) const {
  const int position = IndexPosition(field);
  // With no index there is no key to guard: the write is kept and no search uses it.
  if (position < 0 && Indexed())
    throw EDatabaseError("Field '" + store_.Field(field).name +
                         "' is not indexed and cannot be modified");
  return position;
}

Cell& TClientDataSet::Engine::RecordCell(int field) {
  if (state != TDataSetState::dsEdit && state != TDataSetState::dsInsert)
    Error("Dataset not in edit or insert mode");
  return edit_[static_cast<std::size_t>(field)];
}

void TClientDataSet::Engine::RecordWritten() {
  modified_ = true;
  Notify(TDataEvent::deRecordChange);
}

// Every write, to the record or to a key, keeps to the field's size.
void TClientDataSet::Engine::Write(int field, std::string_view text) {
  if (state == TDataSetState::dsSetKey) return keys_.Write(field, KeyPosition(field), text);
  Cell& cell = RecordCell(field);
  TextToCell(store_.Field(field), text, cell);
  CutToFieldSize(store_.Field(field), cell);
  RecordWritten();
}

void TClientDataSet::Engine::Write(int field, const Variant& value) {
  if (state == TDataSetState::dsSetKey) return keys_.Write(field, KeyPosition(field), value);
  Cell& cell = RecordCell(field);
  VariantToCell(store_.Field(field), value, cell);
  CutToFieldSize(store_.Field(field), cell);
  RecordWritten();
}

// --- TField ---------------------------------------------------------------------------------

const std::string& TField::FieldName() const { return owner_->engine_->Store().Field(index_).name; }

TFieldType TField::DataType() const { return owner_->engine_->Store().Field(index_).type; }

int TField::Size() const {
  const FieldDef& def = owner_->engine_->Store().Field(index_);
  return def.type == TFieldType::ftString ? def.size : 0;
}

int TField::DisplayWidth() const {
  const FieldDef& def = owner_->engine_->Store().Field(index_);
  switch (def.type) {
    case TFieldType::ftString:
      return def.size;
    case TFieldType::ftBoolean:
      return 5;
    default:
      return 10;
  }
}

bool TField::IsNull() const { return owner_->engine_->ReadIsNull(index_); }

Variant TField::AsVariant() const {
  const TClientDataSet::Engine& engine = *owner_->engine_;
  if (engine.State() == TDataSetState::dsBrowse && engine.Count() > 0) {  // a scan's every read
    engine.NoteRead(index_);
    return StoredVariant(engine.Store().Col(index_), engine.RowAt(engine.Cursor()));
  }
  return engine.Read(index_);
}

std::string TField::AsString() const { return VarToStr(owner_->engine_->Read(index_)); }

namespace {

// Equal bytes of two texts of length n: up to 16 as two overlapping 8-byte words (or a few
// bytes), without a call.
bool SameBytes(const char* a, const char* b, std::size_t n) {
  if (n > 16) return std::memcmp(a, b, n) == 0;
  std::uint64_t a1 = 0, b1 = 0, a2 = 0, b2 = 0;
  if (n >= 8) {
    std::memcpy(&a1, a, 8);
    std::memcpy(&b1, b, 8);
    std::memcpy(&a2, a + n - 8, 8);
    std::memcpy(&b2, b + n - 8, 8);
  } else {
    for (std::size_t i = 0; i < n; ++i) {
      a1 |= std::uint64_t{static_cast<unsigned char>(a[i])} << (8 * i);
      b1 |= std::uint64_t{static_cast<unsigned char>(b[i])} << (8 * i);
    }
  }
  return ((a1 ^ b1) | (a2 ^ b2)) == 0;
}

bool EqualText(std::string_view a, std::string_view b) {
  return a.size() == b.size() && SameBytes(a.data(), b.data(), a.size());
}

// Out of line, so that the comparisons made in place need no room for a variant.
[[gnu::noinline]] bool VariantEquals(const TField& field, const Variant& value) {
  return VarEquals(field.AsVariant(), value);
}

}  // namespace

bool TField::CodedValueEquals(const Column& column, std::uint32_t row,
                              const std::string& sought) const {
  const Dictionary& dict = column.text.dict;
  if (soughtInSize_ == 0 || !EqualText(sought, soughtText_) ||
      (soughtCode_ == 0 && soughtInSize_ != dict.Size())) {
    soughtText_ = sought;
    soughtCode_ = dict.Lookup(sought).value_or(0);
    soughtInSize_ = dict.Size();
  }
  return soughtCode_ != 0 && column.text.Code(row) == soughtCode_;
}

// Text against a string where it lies: its bytes neither copied nor, for a coded field, read.
// An empty text reads as null, and null equals nothing, so an empty sought text matches no
// record and a null cell matches no sought text.
bool TField::ValueEquals(const Variant& value) const {
  const TClientDataSet::CursorState& walk = *owner_->walk_;
  const std::string* sought = value.StringIf();
  if (walk.state != TDataSetState::dsBrowse || sought == nullptr)
    return VariantEquals(*this, value);
  const TClientDataSet::Engine& engine = *owner_->engine_;
  const Column& column = engine.Store().Col(index_);
  if (column.type != TFieldType::ftString || walk.cursor >= engine.Count())  // or an empty view
    return VariantEquals(*this, value);
  engine.NoteRead(index_);
  if (sought->empty()) return false;
  const std::uint32_t row = engine.RowAt(walk.cursor);
  const TextStore& text = column.text;
  switch (text.encoding) {
    case TextEncoding::kDictionary:
      return CodedValueEquals(column, row, *sought);
    case TextEncoding::kFixed:
      // A null cell's bytes are not a value: asked only when the bytes match.
      return sought->size() == text.width &&
             SameBytes(text.bytes.data() + std::size_t{row} * text.width, sought->data(),
                       text.width) &&
             !column.IsNull(row);
    case TextEncoding::kHeap:
      return !column.IsNull(row) && EqualText(text.HeapOrFixedValue(row), *sought);
  }
  return false;
}

void TField::SetAsString(std::string_view text) { owner_->engine_->Write(index_, text); }

void TField::SetAsVariant(const Variant& value) { owner_->engine_->Write(index_, value); }

void TField::Clear() { owner_->engine_->Write(index_, Variant()); }
