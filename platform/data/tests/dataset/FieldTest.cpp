// Fields: lookup by name, typed reads, and the text and variant conversions of writes.
#include "DataSetTestTable.h"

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

// ValueEquals is the variant equality of the field's value, record by record: every record's
// value of every field against texts that hit, miss, are empty or do not convert.
TEST_F(FieldTest, ValueEqualsIsTheVariantEqualityOfTheValue) {
  OpenCustomers();
  const Variant probes[] = {Variant("Smith"),
                            Variant(""),
                            Variant("smith"),
                            Variant("Smithers"),
                            Variant("Smitherz"),
                            Variant("Smithson-Longname"),
                            Variant("Smithson-Longnamf"),
                            Variant("CA"),
                            Variant("1005"),
                            Variant("42"),
                            Variant("x"),
                            Variant(1005),
                            Variant()};
  for (int recNo = 1; recNo <= ds.RecordCount(); ++recNo) {
    ds.SetRecNo(recNo);
    for (int field = 0; field < ds.FieldCount(); ++field)
      for (const Variant& probe : probes) {
        const TField& f = ds.Fields(field);
        const auto outcome = [](auto&& compare) {
          try {
            return std::string(compare() ? "equal" : "unequal");
          } catch (const std::exception& error) {
            return std::string(error.what());
          }
        };
        EXPECT_EQ(outcome([&] { return f.ValueEquals(probe); }),
                  outcome([&] { return VarEquals(f.AsVariant(), probe); }))
            << f.FieldName() << " " << recNo << " " << VarToStr(probe);
      }
  }
}
