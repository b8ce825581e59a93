#pragma once
// The values the benchmarks search for, picked once from the table itself so that every run and
// both peers look for the same things.
#include <cstdint>
#include <string>
#include <vector>

#include "ClientDataSet.h"

namespace workload {

inline constexpr const char* kCustNo = "CustNo";
inline constexpr const char* kLastName = "LastName";
inline constexpr const char* kFirstName = "FirstName";
inline constexpr const char* kCity = "City";
inline constexpr const char* kState = "State";
inline constexpr const char* kPhone = "Phone";
inline constexpr const char* kBalance = "Balance";

inline constexpr const char* kThreeFieldIndex = "State;City;LastName";
inline constexpr const char* kStateBalanceFilter = "State = 'CA' and Balance > 1000";
inline constexpr const char* kPrefixFilter = "LastName = 'Sm*'";

struct Workload {
  // LastName keys of random records (none blank), every second one made absent from the table.
  std::vector<std::string> lastNameKeys;
  std::uint32_t presentKeys = 0;
  // A phone number no record holds.
  std::string absentPhone;
  // A City and FirstName pair whose first record in physical order lies near the end.
  std::string locateCity;
  std::string locateFirstName;
  int locateRecNo = 0;
  // Bounds on State;LastName that hold about 5% of the records.
  std::vector<std::string> rangeStart;
  std::vector<std::string> rangeEnd;
};

// Reads the table once in physical order. REQUIRES: dataSet open; leaves it without an index.
Workload Pick(TClientDataSet& dataSet, std::uint32_t keyCount = 1000);

}  // namespace workload
