#pragma once
// The sample customer table: deterministic, realistic and skewed values.
//
// Fields, in order: CustNo (integer, unique, in shuffled order), FirstName, LastName, Company,
// Address, City, State, Zip, Phone, Email (text), JoinDate (date), Balance (float, whole cents),
// "Credit Limit" (integer) and Active (boolean). Surnames follow a Zipf-like law over a few
// thousand names, "Smith" the most common; cities belong to their states and states are weighted
// by population, so 'CA' is the most common; a few cells of most fields are null.
#include <cstdint>

#include "DBTypes.h"
#include "store/ColumnStore.h"

inline constexpr std::uint32_t kDefaultSampleRecords = 1'000'000;
inline constexpr std::uint64_t kDefaultSampleSeed = 19950101;

// Builds the table. The same records and seed always give the same table. `progress`, when set,
// is told now and then how many of the records are made, and last that all are.
ColumnStore GenerateSampleTable(std::uint32_t records, std::uint64_t seed,
                                const TProgressEvent& progress = {});
