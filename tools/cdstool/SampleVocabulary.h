#pragma once
// The words the sample table is made of. Lists run from the most common entry to the least.
#include <span>
#include <string_view>

struct StateInfo {
  std::string_view code;
  double population;    // millions, the weight of the state
  int zipLow, zipHigh;  // range of the first three zip digits
  std::span<const std::string_view> cities;
  std::span<const int> areaCodes;
};

std::span<const StateInfo> States();
std::span<const std::string_view> FirstNames();
// Real surnames, "Smith" first. The generator adds made-up ones after them.
std::span<const std::string_view> CommonSurnames();
std::span<const std::string_view> SurnameStems();
std::span<const std::string_view> SurnameEndings();
std::span<const std::string_view> CompanyWords();
std::span<const std::string_view> CompanyTrades();
std::span<const std::string_view> CompanyForms();
std::span<const std::string_view> StreetNames();
std::span<const std::string_view> StreetKinds();
std::span<const std::string_view> MailDomains();
