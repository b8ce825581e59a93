// Fields: name lookup, and reads and writes through the buffer the dataset's state selects.
#include <algorithm>
#include <cstring>

#include "DBErrors.h"
#include "Exception.h"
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

// Out of line, so that the comparisons made in place need no room for a variant.
[[gnu::noinline]] bool VariantEquals(const TField& field, const Variant& value) {
  return VarEquals(field.AsVariant(), value);
}

// The number a non-text field's every value is compared with, as the variant equality compares
// them (VarEquals): a text converted to the field's type (a boolean's as -1 or 0), another value
// as a number (a boolean as -1 or 0). False when the text does not convert: the variant equality
// then raises its error at each filled value.
bool SoughtNumber(TFieldType type, const Variant& value, double& number) {
  try {
    if (value.StringIf() == nullptr)
      number = VarToFloat(value);
    else if (type == TFieldType::ftDate)
      number = VarToDate(value);
    else if (type == TFieldType::ftBoolean)
      number = VarToBoolean(value) ? -1.0 : 0.0;
    else
      number = VarToFloat(value);
    return true;
  } catch (const EVariantError&) {
    return false;
  }
}

}  // namespace

// The test for `value` on the column as it stands. A null, an array, and a typed value sought in
// a text field (each text converted to the value's type) are left to the variant equality.
void TField::Prepare(const Variant& value, const Column& column) const {
  Probe probe;
  probe.changes = *storeChanges_;
  probe.nulls = column.nulls.Words();
  const std::string* text = value.StringIf();
  if (value.IsNull() || value.IsArray()) {
    probe.kind = Probe::kNone;
  } else if (column.type != TFieldType::ftString) {
    if (SoughtNumber(column.type, value, probe.number)) {
      probe.sought = value;
      switch (column.type) {
        case TFieldType::ftFloat:
          probe.kind = Probe::kFloats;
          probe.floats = column.floats.data();
          break;
        case TFieldType::ftBoolean:
          probe.kind = Probe::kBools;
          probe.ints = column.ints.data();
          break;
        default:
          probe.kind = Probe::kInts;
          probe.ints = column.ints.data();
          break;
      }
    }
  } else if (text == nullptr) {
    probe.kind = Probe::kNone;
  } else if (text->empty()) {
    // An empty text reads as null, and null equals nothing.
    probe.kind = Probe::kNever;
    probe.sought = value;
  } else {
    const TextStore& store = column.text;
    switch (store.encoding) {
      case TextEncoding::kFixed:
        probe.kind = store.width >= 8 && store.width <= 16 ? Probe::kFixedText
                     : store.width > 0                     ? Probe::kFixedOther
                                                           : Probe::kNone;
        probe.bytes = store.bytes.data();
        probe.width = store.width;
        break;
      case TextEncoding::kHeap:
        probe.kind = Probe::kHeapText;
        probe.bytes = store.bytes.data();
        probe.offsets = store.offsets.data();
        break;
      case TextEncoding::kDictionary:
        probe.kind = store.codeWidth == 1   ? Probe::kCodes8
                     : store.codeWidth == 2 ? Probe::kCodes16
                                            : Probe::kCodes32;
        probe.sought = value;
        probe.codes = store.WithCodes([](const auto* codes) -> const void* { return codes; });
        // A text the dictionary lacks: a code no cell holds.
        probe.code = store.dict.CodeOf(*text);
        break;
    }
  }
  probe_ = std::move(probe);
}

bool TField::PreparedEquals(const Variant& value) const {
  const TClientDataSet::CursorState& walk = *walk_;
  const TClientDataSet::Engine& engine = *owner_->engine_;
  if (walk.state != TDataSetState::dsBrowse || walk.cursor >= engine.Count())  // or an empty view
    return VariantEquals(*this, value);
  engine.NoteRead(index_);
  const Column& column = engine.Store().Col(index_);
  if (probe_.changes != *storeChanges_ || !probe_.MadeFor(value)) Prepare(value, column);
  // The record is current in browse state, its read noted: on an unfiltered view the inline test
  // holds until the cursor state's epoch moves on.
  const TClientDataSet::ViewBounds& view = *view_;
  probe_.epoch = view.filtering ? ~std::uint64_t{0} : walk.epoch;
  probe_.rows = view.rows;
  probe_.low = view.low;
  const bool direct = probe_.kind == Probe::kFixedText && view.rows == nullptr;
  probe_.directEpoch = direct ? probe_.epoch : ~std::uint64_t{0};
  probe_.direct = direct ? probe_.bytes + std::size_t{view.low} * probe_.width : nullptr;
  probe_.directWidth = direct ? probe_.width : 0;
  const std::uint32_t row = engine.RowAt(walk.cursor);
  if (probe_.kind == Probe::kHeapText) {
    if (column.IsNull(row)) return false;
    const std::string& text = *value.StringIf();
    const std::string_view held = HeapValue(probe_.bytes + probe_.offsets[row]);
    return held.size() == text.size() && SameBytes(held.data(), text.data(), held.size());
  }
  const int equal = probe_.Test(row, value);
  return equal >= 0 ? equal != 0 : VariantEquals(*this, value);
}

void TField::SetAsString(std::string_view text) { owner_->engine_->Write(index_, text); }

void TField::SetAsVariant(const Variant& value) { owner_->engine_->Write(index_, value); }

void TField::Clear() { owner_->engine_->Write(index_, Variant()); }
