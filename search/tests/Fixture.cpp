#include "Fixture.h"

#include "store/ColumnStore.h"

namespace {

struct Customer {
  const char* lastName;
  int custNo;
  const char* state;
  const char* city;  // nullptr: blank
  double balance;
};

constexpr Customer kCustomers[] = {
    {"Smith", 30, "MA", "Boston", 10.5}, {"Jones", 10, "TX", nullptr, 20},
    {"Smith", 5, "TX", "Austin", 30.25}, {"Adams", 20, "CO", "Denver", 5},
    {"Brown", 40, "TX", "Austin", 0},
};

}  // namespace

QString TProgramFolder::ExePath() const { return scratch_.ExeName("Tarnwick"); }
QString TProgramFolder::ExeFolder() const { return scratch_.Root() + "/bin/"; }
QString TProgramFolder::TablePath() const { return scratch_.DataPath(); }

void TProgramFolder::WriteTable() const {
  ColumnStore store;
  store.AddField({"LastName", TFieldType::ftString, 20});
  store.AddField({"CustNo", TFieldType::ftInteger});
  store.AddField({"State", TFieldType::ftString, 2});
  store.AddField({"City", TFieldType::ftString, 20});
  store.AddField({"Balance", TFieldType::ftFloat});
  for (const Customer& customer : kCustomers) {
    const std::uint32_t row = store.AppendRow();
    store.SetString(0, row, customer.lastName);
    store.SetInt(1, row, customer.custNo);
    store.SetString(2, row, customer.state);
    if (customer.city) store.SetString(3, row, customer.city);
    store.SetFloat(4, row, customer.balance);
  }
  scratch_.Write(store);
}
