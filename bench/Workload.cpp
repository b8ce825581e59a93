#include "Workload.h"

#include <algorithm>
#include <random>
#include <stdexcept>
#include <unordered_map>
#include <unordered_set>

#include "ViewSetup.h"

namespace workload {

namespace {

struct Columns {
  int lastName, firstName, city, state, phone;
};

// The phone of record 1 with every digit turned to 0, which the generator never writes.
std::string AbsentPhoneLike(const std::string& phone) {
  std::string absent = phone.empty() ? "000-000-0000" : phone;
  for (char& c : absent)
    if (c >= '0' && c <= '9') c = '0';
  return absent;
}

}  // namespace

Workload Pick(TClientDataSet& dataSet, std::uint32_t keyCount) {
  Plain(dataSet);
  const Columns col{dataSet.FieldByName(kLastName).Index(), dataSet.FieldByName(kFirstName).Index(),
                    dataSet.FieldByName(kCity).Index(), dataSet.FieldByName(kState).Index(),
                    dataSet.FieldByName(kPhone).Index()};
  const int records = dataSet.RecordCount();
  if (records == 0) throw std::runtime_error("the table is empty");

  Workload work;
  work.absentPhone = AbsentPhoneLike(dataSet.CellText(1, col.phone));

  std::unordered_set<std::string> lastNames;
  std::unordered_map<std::string, int> firstRecNoOfPair;  // City '\x1f' FirstName
  std::unordered_map<std::string, std::vector<std::string>> lastNamesByState;
  for (int recNo = 1; recNo <= records; ++recNo) {
    const std::string lastName = dataSet.CellText(recNo, col.lastName);
    lastNames.insert(lastName);
    firstRecNoOfPair.try_emplace(
        dataSet.CellText(recNo, col.city) + '\x1f' + dataSet.CellText(recNo, col.firstName), recNo);
    if (!lastName.empty()) lastNamesByState[dataSet.CellText(recNo, col.state)].push_back(lastName);
    if (dataSet.CellText(recNo, col.phone) == work.absentPhone)
      throw std::runtime_error("the table holds the phone " + work.absentPhone);
  }

  std::mt19937 random(20240611);
  std::uniform_int_distribution<int> anyRecord(1, records);
  for (std::uint32_t i = 0; i < keyCount; ++i) {
    // A blank cell is skipped: an empty key means a null key, which SQLite's "=" never matches.
    std::string key;
    while (key.empty()) key = dataSet.CellText(anyRecord(random), col.lastName);
    if (i % 2 == 1) {
      do key += 'q';
      while (lastNames.count(key) != 0);
    } else {
      ++work.presentKeys;
    }
    work.lastNameKeys.push_back(std::move(key));
  }

  // Latest first match that still lies within the first 99% of the table.
  const int latest = std::max(1, records - records / 100);
  for (const auto& [pair, recNo] : firstRecNoOfPair) {
    if (recNo <= latest && recNo > work.locateRecNo) {
      work.locateRecNo = recNo;
      const std::size_t split = pair.find('\x1f');
      work.locateCity = pair.substr(0, split);
      work.locateFirstName = pair.substr(split + 1);
    }
  }

  // The most common state, cut at the LastName that leaves about 5% of all records.
  auto biggest = std::max_element(
      lastNamesByState.begin(), lastNamesByState.end(),
      [](const auto& a, const auto& b) { return a.second.size() < b.second.size(); });
  std::vector<std::string>& names = biggest->second;
  std::sort(names.begin(), names.end());
  const std::size_t wanted = std::clamp<std::size_t>(records / 20, 1, names.size());
  work.rangeStart = {biggest->first, names.front()};
  work.rangeEnd = {biggest->first, names[wanted - 1]};
  return work;
}

}  // namespace workload
