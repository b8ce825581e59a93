// Fields: lookup by name, typed reads, and the text and variant conversions of writes.
#include <cmath>
#include <functional>

#include "DataSetTestTable.h"
#include "store/TextEncodings.h"

namespace {

class FieldTest : public DataSetTest {};

TEST_F(FieldTest, LookupIgnoresCase) {
  OpenCustomers();
  EXPECT_EQ(ds.FieldCount(), 7);
  EXPECT_EQ(&ds.FieldByName("lastNAME"), &ds.Fields(1));
  EXPECT_EQ(ds.FindField("credit limit"), &ds.Fields(6));
  EXPECT_EQ(ds.FindField("Nope"), nullptr);
  EXPECT_EQ(MessageOf([&] { ds.FieldByName("Nope"); }), "ClientDataSet1: Field 'Nope' not found");
  EXPECT_EQ(MessageOf([&] { ds.Fields(7); }), "ClientDataSet1: List index out of bounds (7)");
  EXPECT_EQ(ds.Fields(2).FieldName(), "State");
  EXPECT_EQ(ds.Fields(2).DisplayWidth(), 2);
  ds.Close();
  EXPECT_EQ(MessageOf([&] { ds.FieldCount(); }),
            "ClientDataSet1: Cannot perform this operation on a closed dataset");
}

TEST_F(FieldTest, ReadsAreTyped) {
  OpenCustomers();
  EXPECT_EQ(ds.FieldByName("CustNo").AsVariant().AsInteger(), 1005);
  EXPECT_EQ(ds.FieldByName("LastName").AsVariant().AsStringRef(), "Smith");
  EXPECT_EQ(ds.FieldByName("Balance").AsVariant().AsFloat(), 120.5);
  EXPECT_EQ(ds.FieldByName("Joined").AsVariant().Type(), VarType::Date);
  EXPECT_EQ(ds.FieldByName("Joined").AsString(), "2020-03-01");
  EXPECT_EQ(ds.FieldByName("Active").AsVariant().AsBoolean(), true);
  ds.SetRecNo(3);
  EXPECT_TRUE(ds.FieldByName("Credit Limit").IsNull());
  EXPECT_TRUE(ds.FieldByName("Credit Limit").AsVariant().IsNull());
  EXPECT_EQ(ds.FieldByName("Credit Limit").AsString(), "");
}

struct Conversion {
  const char* field;
  const char* input;
  const char* result;  // the stored value as text, or the error message
};

class TextConversionTest : public DataSetTest, public testing::WithParamInterface<Conversion> {};

TEST_P(TextConversionTest, WritesConvertOrRefuse) {
  OpenCustomers();
  ds.Edit();
  TField& field = ds.FieldByName(GetParam().field);
  const std::string error = MessageOf([&] { field.SetAsString(GetParam().input); });
  EXPECT_EQ(error == "no error" ? field.AsString() : error, GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextConversionTest,
    testing::Values(
        Conversion{"CustNo", "42", "42"}, Conversion{"CustNo", "-7", "-7"},
        Conversion{"CustNo", "", ""},
        Conversion{"CustNo", "12x", "'12x' is not a valid integer value for field 'CustNo'"},
        Conversion{"CustNo", " 5", "' 5' is not a valid integer value for field 'CustNo'"},
        Conversion{"CustNo", "3000000000",
                   "'3000000000' is not a valid integer value for field 'CustNo'"},
        Conversion{"Balance", "1.25", "1.25"},
        Conversion{"Balance", "abc", "'abc' is not a valid float value for field 'Balance'"},
        Conversion{"Joined", "2024-02-29", "2024-02-29"},
        Conversion{"Joined", "2023-02-29",
                   "'2023-02-29' is not a valid date value for field 'Joined'"},
        Conversion{"Active", "false", "False"},
        Conversion{"Active", "maybe", "'maybe' is not a valid boolean value for field 'Active'"},
        Conversion{"LastName", " spaced ", " spaced "}, Conversion{"LastName", "", ""}));

class VariantConversionTest : public DataSetTest, public testing::WithParamInterface<Conversion> {};

TEST_P(VariantConversionTest, WritesConvertOrRefuse) {
  OpenCustomers();
  ds.Edit();
  TField& field = ds.FieldByName(GetParam().field);
  const std::string error = MessageOf([&] { field.SetAsVariant(Variant(GetParam().input)); });
  EXPECT_EQ(error == "no error" ? field.AsString() : error, GetParam().result);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VariantConversionTest,
    testing::Values(Conversion{"CustNo", "42", "42"},
                    Conversion{"CustNo", "", "Invalid value for field 'CustNo'"},
                    Conversion{"CustNo", "x", "Invalid value for field 'CustNo'"},
                    Conversion{"Balance", "", "Invalid value for field 'Balance'"},
                    Conversion{"Joined", "", "Invalid value for field 'Joined'"},
                    Conversion{"Joined", "2021-13-01", "Invalid value for field 'Joined'"},
                    Conversion{"Joined", "3000000", "Invalid value for field 'Joined'"},
                    Conversion{"Active", "True", "True"}, Conversion{"LastName", "", ""},
                    Conversion{"LastName", "Text", "Text"}));

TEST_F(FieldTest, VariantWritesTakeTypedValuesAndNull) {
  OpenCustomers();
  ds.Edit();
  ds.FieldByName("CustNo").SetAsVariant(Variant(12.6));
  EXPECT_EQ(ds.FieldByName("CustNo").AsString(), "13");
  ds.FieldByName("LastName").SetAsVariant(Variant(7));
  EXPECT_EQ(ds.FieldByName("LastName").AsString(), "7");
  ds.FieldByName("Balance").SetAsVariant(Variant());
  EXPECT_TRUE(ds.FieldByName("Balance").IsNull());
  EXPECT_EQ(MessageOf([&] { ds.FieldByName("CustNo").SetAsVariant(Variant::CreateArray(1)); }),
            "Invalid value for field 'CustNo'");
}

// State has a size of 2, LastName of 20. A write is cut after the last whole character that
// fits, through either conversion, and what is posted is what the file keeps.
class SizeTest : public DataSetTest, public testing::WithParamInterface<Conversion> {};

TEST_P(SizeTest, LongerTextIsCutAtACharacterBoundary) {
  OpenCustomers();
  TField& field = ds.FieldByName(GetParam().field);
  ds.Edit();
  field.SetAsString(GetParam().input);
  EXPECT_EQ(field.AsString(), GetParam().result);
  field.SetAsVariant(Variant(GetParam().input));
  EXPECT_EQ(field.AsString(), GetParam().result);
  ds.Post();
  ds.Close();
  ds.Open();
  EXPECT_EQ(Current(GetParam().field), GetParam().result);
  EXPECT_EQ(ds.FieldByName(GetParam().field).Size(),
            GetParam().field == std::string("State") ? 2 : 20);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SizeTest,
    testing::Values(Conversion{"State", "CAX", "CA"}, Conversion{"State", "CA", "CA"},
                    Conversion{"State", "\u00C5\u00C4\u00D6", "\u00C5\u00C4"},  // 2-byte characters
                    Conversion{"State", "\u65E5\u672C\u8A9E", "\u65E5\u672C"},  // 3-byte
                    Conversion{"State", "\U0001F600\U0001F601!", "\U0001F600\U0001F601"},
                    Conversion{"State", "e\u0301x", "e\u0301"},  // a combining mark counts
                    Conversion{"LastName", "Abcdefghijklmnopqrstuvwxyz", "Abcdefghijklmnopqrst"}));

// Stray bytes stay with the character they follow when a write is cut; text that is not UTF-8
// is then refused by Post (a table file cannot hold it), and the record stays being edited.
TEST_F(FieldTest, TextThatIsNotUtf8IsCutButNotPosted) {
  OpenCustomers();
  TField& state = ds.FieldByName("State");
  ds.Edit();
  state.SetAsString(
      "A\x80\x80"
      "BC");
  EXPECT_EQ(state.AsString(),
            "A\x80\x80"
            "B");
  EXPECT_EQ(MessageOf([&] { ds.Post(); }), "Field 'State' cannot hold text that is not UTF-8");
  EXPECT_EQ(ds.State(), TDataSetState::dsEdit);
  ds.Cancel();
  EXPECT_EQ(Current("State"), "CA");
  EXPECT_FALSE(ds.ChangesPending());
}

TEST_F(FieldTest, SizeIsForTextFieldsAlone) {
  OpenCustomers();
  EXPECT_EQ(ds.FieldByName("LastName").Size(), 20);
  EXPECT_EQ(ds.FieldByName("LastName").DisplayWidth(), 20);
  EXPECT_EQ(ds.FieldByName("CustNo").Size(), 0);
  ds.Edit();
  ds.FieldByName("CustNo").SetAsString("123456789");
  EXPECT_EQ(Current("CustNo"), "123456789");
}

TEST_F(FieldTest, WritesNeedAnEditingState) {
  OpenCustomers();
  EXPECT_EQ(MessageOf([&] { ds.FieldByName("CustNo").SetAsString("1"); }),
            "ClientDataSet1: Dataset not in edit or insert mode");
  EXPECT_EQ(Current("CustNo"), "1005");
}

TEST_F(FieldTest, ARefusedWriteKeepsTheFieldsValue) {
  OpenCustomers();
  ds.Edit();
  ds.FieldByName("CustNo").SetAsString("77");
  EXPECT_NE(MessageOf([&] { ds.FieldByName("CustNo").SetAsString("bad"); }), "no error");
  EXPECT_EQ(Current("CustNo"), "77");
}

}  // namespace

namespace {

std::string Outcome(const std::function<bool()>& compare) {
  try {
    return compare() ? "equal" : "unequal";
  } catch (const std::exception& error) {
    return error.what();
  }
}

// Values that hit and miss each field of the customers, texts that convert to each type and
// that do not, and typed values of each kind, nulls and arrays among them.
std::vector<Variant> Probes() {
  return {Variant("Smith"),
          Variant(""),
          Variant("smith"),
          Variant("Smithers"),
          Variant("Smitherz"),
          Variant("Smithson-Longname"),
          Variant("Smithson-Longnamf"),
          Variant("CA"),
          Variant("1005"),
          Variant(" 1005"),
          Variant("42"),
          Variant("120.5"),
          Variant("-3.25"),
          Variant("2020-03-01"),
          Variant("True"),
          Variant("false"),
          Variant("0"),
          Variant("-1"),
          Variant("x"),
          Variant(1005),
          Variant(std::int64_t{5000}),
          Variant(120.5),
          Variant(-3.25),
          Variant(0.0),
          Variant(-0.0),
          Variant(std::nan("")),
          Variant(true),
          Variant(false),
          Variant(0),
          Variant(-1),
          Variant::FromDate(VarToDate(Variant("2020-03-01"))),
          Variant(),
          Variant::CreateArray(1)};
}

}  // namespace

// ValueEquals is the variant equality of the field's value, results and errors alike, for every
// field type and encoding: asked of every record as a walk asks it (the same value again and
// again, which it prepares once), with one variant given each value in turn in the same place,
// and again after edits, in an index's order and in a filtered view.
TEST_F(FieldTest, ValueEqualsIsTheVariantEqualityOfTheValue) {
  ColumnStore table = Customers();
  EncodeAsFixed(table.Col(2), table.RowCount(), 2);  // State: fixed width
  OpenTable(table);
  const std::vector<Variant> probes = Probes();
  const auto walkEach = [&](const std::string& view) {
    for (int field = 0; field < ds.FieldCount(); ++field) {
      const TField& f = ds.Fields(field);
      for (const Variant& probe : probes)
        for (ds.First(); !ds.Eof(); ds.Next())
          ASSERT_EQ(Outcome([&] { return f.ValueEquals(probe); }),
                    Outcome([&] { return VarEquals(f.AsVariant(), probe); }))
              << view << ": " << f.FieldName() << " at " << ds.RecNo() << ", " << VarToStr(probe);
    }
  };
  const auto inPlace = [&](const std::string& view) {
    Variant sought;
    for (ds.First(); !ds.Eof(); ds.Next())
      for (int field = 0; field < ds.FieldCount(); ++field)
        for (const Variant& probe : probes) {
          sought = probe;
          const TField& f = ds.Fields(field);
          ASSERT_EQ(Outcome([&] { return f.ValueEquals(sought); }),
                    Outcome([&] { return VarEquals(f.AsVariant(), sought); }))
              << view << " in place: " << f.FieldName() << " at " << ds.RecNo() << ", "
              << VarToStr(sought);
        }
  };
  walkEach("physical");
  inPlace("physical");

  // Edits under a value already prepared: the record gets the value sought, then loses it.
  const TField& lastName = ds.FieldByName("LastName");
  const Variant sought("Zed");
  ds.Last();
  EXPECT_FALSE(lastName.ValueEquals(sought));
  ds.Edit();
  ds.FieldByName("LastName").SetAsString("Zed");
  EXPECT_TRUE(lastName.ValueEquals(sought));  // the record being edited
  ds.Post();
  EXPECT_TRUE(lastName.ValueEquals(sought));
  ds.Edit();
  ds.FieldByName("State").SetAsString("NYC");  // past the fixed width: cut to "NY"
  ds.FieldByName("Balance").SetAsString("42");
  ds.FieldByName("Active").Clear();
  ds.Post();
  walkEach("edited");
  ds.SetIndexFieldNames("Balance");
  walkEach("indexed");
  ds.SetFilter("Balance > 0");
  ds.SetFiltered(true);
  walkEach("filtered");
  inPlace("filtered");
}

// Fixed-width text of 8 to 16 bytes is compared where it lies: values of its width that differ
// in the first or the last byte, other widths, empty cells.
TEST_F(FieldTest, ValueEqualsOnFixedWidthText) {
  ColumnStore table =
      MakeStore({{"Id", TFieldType::ftInteger}, {"Phone", TFieldType::ftString, 14}},
                {{"1", "(555) 010-1234"},
                 {"2", ""},
                 {"3", "(555) 010-1235"},
                 {"4", "X555) 010-1234"},
                 {"5", "(555) 010-1234"}});
  if (table.Col(1).text.encoding != TextEncoding::kHeap)
    EncodeAsFixed(table.Col(1), table.RowCount(), 14);
  OpenTable(table);
  const TField& phone = ds.FieldByName("Phone");
  for (const char* text : {"(555) 010-1234", "(555) 010-1235", "X555) 010-1234", "(555) 010-123",
                           "(555) 010-12345", "", "(555) 010-9999"}) {
    const Variant probe(text);
    std::vector<int> found, expected;
    for (ds.First(); !ds.Eof(); ds.Next()) {
      if (phone.ValueEquals(probe)) found.push_back(ds.RecNo());
      if (VarEquals(phone.AsVariant(), probe)) expected.push_back(ds.RecNo());
    }
    EXPECT_EQ(found, expected) << text;
  }
}
