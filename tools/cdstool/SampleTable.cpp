/*
 * Makes a table of invented customers from a record count and a seed. The fields are added first,
 * the customer numbers are shuffled, and then one row is appended and filled for each number. All
 * random choices come from a single generator in a fixed sequence, so adding, dropping or
 * reordering one draw changes what follows it for the same seed. Names, cities and states are
 * picked by weight, and the zip code, phone and city follow from the state chosen.
 */
#include "SampleTable.h"

#include <charconv>
#include <cmath>
#include <numeric>
#include <string>
#include <unordered_set>
#include <vector>

#include "Random.h"
#include "SampleVocabulary.h"
#include "SysUtils.h"

namespace {

// Used as column indexes into the store, so the order here must match the AddField calls below,
// one for one.
enum Field {
  kCustNo,
  kFirstName,
  kLastName,
  kCompany,
  kAddress,
  kCity,
  kState,
  kZip,
  kPhone,
  kEmail,
  kJoinDate,
  kBalance,
  kCreditLimit,
  kActive
};

void AddFields(ColumnStore& store) {
  store.AddField({"CustNo", TFieldType::ftInteger, 0});
  store.AddField({"FirstName", TFieldType::ftString, 15});
  store.AddField({"LastName", TFieldType::ftString, 20});
  store.AddField({"Company", TFieldType::ftString, 30});
  store.AddField({"Address", TFieldType::ftString, 30});
  store.AddField({"City", TFieldType::ftString, 20});
  store.AddField({"State", TFieldType::ftString, 2});
  store.AddField({"Zip", TFieldType::ftString, 10});
  store.AddField({"Phone", TFieldType::ftString, 15});
  store.AddField({"Email", TFieldType::ftString, 40});
  store.AddField({"JoinDate", TFieldType::ftDate, 0});
  store.AddField({"Balance", TFieldType::ftFloat, 0});
  store.AddField({"Credit Limit", TFieldType::ftInteger, 0});
  store.AddField({"Active", TFieldType::ftBoolean, 0});
}

// The real surnames first, then made-up ones from stems and endings, each name once.
std::vector<std::string> Surnames() {
  std::vector<std::string> names;
  std::unordered_set<std::string> seen;
  auto add = [&](std::string name) {
    // insert() copies the name, so it can still be moved into the list; a repeated name is
    // dropped.
    if (seen.insert(name).second) names.push_back(std::move(name));
  };
  for (std::string_view name : CommonSurnames()) add(std::string(name));
  // Order matters, because surnames are later weighted by their position: names added first are
  // the most common.
  for (std::string_view ending : SurnameEndings())
    for (std::string_view stem : SurnameStems()) add(std::string(stem) + std::string(ending));
  return names;
}

// Pads with zeros on the left up to `width`: 7 with width 2 gives "07". A number already wider is
// written whole, as the padding is clamped at 0.
void AppendNumber(std::string& out, long value, int width = 0) {
  char digits[24];
  const auto end = std::to_chars(digits, digits + sizeof digits, value).ptr;
  out.append(static_cast<std::size_t>(std::max<long>(0, width - (end - digits))), '0');
  out.append(digits, end);
}

std::string MailName(std::string_view name) {
  std::string out;
  // The casts are needed because the character functions are undefined for negative char values.
  // "O'Brien" becomes "obrien".
  for (char c : name)
    if (std::isalnum(static_cast<unsigned char>(c)))
      out += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return out;
}

class Generator {
 public:
  // The larger the Zipf offset, the flatter the top of the list: with offset 10 the first surname
  // weighs 1/10 and the eleventh 1/20, so it is only twice as common.
  explicit Generator(std::uint64_t seed)
      : random_(seed),
        surnames_(Surnames()),
        pickSurname_(WeightedPick::Zipf(surnames_.size(), 1.0, 10.0)),
        pickFirstName_(WeightedPick::Zipf(FirstNames().size(), 1.0, 5.0)),
        pickState_(StateWeights()),
        firstDay_(static_cast<std::int32_t>(*EncodeDate(1995, 1, 1))),
        lastDay_(static_cast<std::int32_t>(*EncodeDate(2024, 12, 31))) {
    // One picker for each state, in the order of States(), so that a single state index serves
    // both lists.
    for (const StateInfo& state : States())
      pickCity_.push_back(WeightedPick::Zipf(state.cities.size(), 1.0, 1.5));
  }

  void Fill(ColumnStore& store, std::uint32_t row, std::int32_t custNo) {
    store.SetInt(kCustNo, row, custNo);
    const std::string_view first = FirstNames()[pickFirstName_(random_)];
    const std::string& last = surnames_[pickSurname_(random_)];
    const std::size_t stateIndex = pickState_(random_);
    const StateInfo& state = States()[stateIndex];

    SetText(store, kFirstName, row, first, 0.002);
    SetText(store, kLastName, row, last, 0.0005);
    // The chance is drawn before the value is composed, so a null cell uses up no draws for its
    // content. A cell that is skipped stays null as the new row left it.
    if (!random_.Chance(0.03)) store.SetString(kCompany, row, Company(last));
    if (!random_.Chance(0.004)) store.SetString(kAddress, row, Address());
    // Here the city is drawn even when the cell ends up null, since arguments are evaluated before
    // SetText draws its chance.
    SetText(store, kCity, row, state.cities[pickCity_[stateIndex](random_)], 0.001);
    store.SetString(kState, row, state.code);
    if (!random_.Chance(0.002)) store.SetString(kZip, row, Zip(state));
    if (!random_.Chance(0.005)) store.SetString(kPhone, row, Phone(state));
    if (!random_.Chance(0.01)) store.SetString(kEmail, row, Email(first, last));
    if (!random_.Chance(0.001)) store.SetInt(kJoinDate, row, JoinDay());
    if (!random_.Chance(0.001)) store.SetFloat(kBalance, row, Balance());
    store.SetInt(kCreditLimit, row, CreditLimit());
    store.SetInt(kActive, row, random_.Chance(0.87) ? 1 : 0);
  }

  // CustNo values: 1001 upwards, shuffled, so that neither they nor the physical order sort.
  std::vector<std::int32_t> ShuffledNumbers(std::uint32_t count) {
    std::vector<std::int32_t> numbers(count);
    std::iota(numbers.begin(), numbers.end(), 1001);
    // A Fisher-Yates shuffle from the end: place i - 1 is swapped with one of the places 0 to i -
    // 1, itself included, so each number is kept exactly once. Counts of 0 and 1 skip the loop.
    for (std::uint32_t i = count; i > 1; --i) std::swap(numbers[i - 1], numbers[random_.Below(i)]);
    return numbers;
  }

 private:
  static std::vector<double> StateWeights() {
    std::vector<double> weights;
    for (const StateInfo& state : States()) weights.push_back(state.population);
    return weights;
  }

  void SetText(ColumnStore& store, int field, std::uint32_t row, std::string_view text,
               double nullChance) {
    if (!random_.Chance(nullChance)) store.SetString(field, row, text);
  }

  template <class List>
  std::string_view Any(const List& list) {
    // The list must not be empty, because Below needs a bound above 0.
    return list[random_.Below(static_cast<std::uint32_t>(list.size()))];
  }

  const std::string& Company(const std::string& last) {
    text_.clear();
    // About three companies in ten carry the customer's own surname; the others start with a word
    // from the list.
    if (random_.Chance(0.3)) {
      (text_ += last) += ' ';
    } else {
      (text_ += Any(CompanyWords())) += ' ';
    }
    (text_ += Any(CompanyTrades())) += ' ';
    text_ += Any(CompanyForms());
    return text_;
  }

  const std::string& Address() {
    text_.clear();
    AppendNumber(text_, random_.Between(1, 9999));
    ((text_ += ' ') += Any(StreetNames())) += ' ';
    text_ += Any(StreetKinds());
    if (random_.Chance(0.1)) AppendNumber(text_ += ", Apt ", random_.Between(1, 450));
    return text_;
  }

  const std::string& Zip(const StateInfo& state) {
    text_.clear();
    // The state's range covers the first three digits and the last two are drawn apart, both
    // zero-padded: 7 and 5 give "00705".
    AppendNumber(text_, random_.Between(state.zipLow, state.zipHigh), 3);
    AppendNumber(text_, random_.Between(1, 99), 2);
    return text_;
  }

  const std::string& Phone(const StateInfo& state) {
    text_.assign(1, '(');
    AppendNumber(
        text_, state.areaCodes[random_.Below(static_cast<std::uint32_t>(state.areaCodes.size()))]);
    text_ += ") ";
    // Starting at 200 keeps this part at three digits without padding; the last part is padded, so
    // 42 becomes "0042".
    AppendNumber(text_, random_.Between(200, 999));
    text_ += '-';
    AppendNumber(text_, random_.Between(0, 9999), 4);
    return text_;
  }

  const std::string& Email(std::string_view first, const std::string& last) {
    const std::string firstPart = MailName(first), lastPart = MailName(last);
    // For Mary Smith the three forms are "mary.smith", "msmith" and "marysmith", with a number
    // added half of the time.
    switch (random_.Below(3)) {
      case 0:
        text_ = firstPart + "." + lastPart;
        break;
      case 1:
        text_ = firstPart.substr(0, 1) + lastPart;
        break;
      default:
        text_ = firstPart + lastPart;
        break;
    }
    if (random_.Chance(0.5)) AppendNumber(text_, random_.Between(1, 999));
    (text_ += '@') += Any(MailDomains());
    return text_;
  }

  // Later years have more customers.
  std::int32_t JoinDay() {
    // The square root pushes uniform draws towards 1: only a quarter of them, those below 0.25,
    // land in the first half of the period. Unit() stays below 1, so the + 1 makes the last day
    // reachable without passing it.
    return firstDay_ +
           static_cast<std::int32_t>(std::sqrt(random_.Unit()) * (lastDay_ - firstDay_ + 1));
  }

  // Mostly small positive balances with a long tail; a few accounts in credit.
  double Balance() {
    // Worked out in whole cents, so that balances have at most two decimals. The usual case is an
    // exponential draw with a mean near 900.00: a Unit() of 0.5 gives 62383 cents, or 623.83.
    // Taking the logarithm of 1 - Unit() avoids log(0), as Unit() can be 0 but not 1.
    long cents;
    if (random_.Chance(0.04))
      cents = -static_cast<long>(random_.Below(50'000));
    else
      cents = std::min(9'999'999L, static_cast<long>(-std::log(1.0 - random_.Unit()) * 90'000.0));
    return static_cast<double>(cents) / 100.0;
  }

  std::int32_t CreditLimit() {
    static constexpr std::int32_t kLimits[] = {500,  1000,  1500,  2000,  2500, 5000,
                                               7500, 10000, 15000, 25000, 50000};
    // The weights pair with kLimits by position and add up to 100, so each reads as a percentage:
    // 5000 comes up 20 times in 100. Both lists must keep the same length.
    static const WeightedPick pick({6, 14, 8, 12, 16, 20, 8, 9, 4, 2, 1});
    return kLimits[pick(random_)];
  }

  Random random_;
  // Members are initialised in the order declared here, and pickSurname_ needs the size of
  // surnames_, so this one must stay ahead of it.
  std::vector<std::string> surnames_;
  WeightedPick pickSurname_, pickFirstName_, pickState_;
  std::vector<WeightedPick> pickCity_;
  std::int32_t firstDay_, lastDay_;
  // Shared by the functions that compose text and return a reference to it. Each result must be
  // stored before the next one is composed, as that overwrites it.
  std::string text_;
};

}  // namespace

ColumnStore GenerateSampleTable(std::uint32_t records, std::uint64_t seed,
                                const TProgressEvent& progress) {
  ColumnStore store;
  AddFields(store);
  Generator generator(seed);
  store.Reserve(records);
  // The shuffle draws first, and its number of draws depends on `records`, so a smaller table is
  // not simply the beginning of a larger one with the same seed.
  const std::vector<std::int32_t> custNos = generator.ShuffledNumbers(records);
  for (std::uint32_t i = 0; i < records; ++i) {
    generator.Fill(store, store.AppendRow(), custNos[i]);
    if (progress && (i + 1) % 65536 == 0) progress(i + 1, records);
  }
  // Reports completion for any count: 100,000 records give a call at 65,536 and this one, and an
  // empty table gives (0, 0).
  if (progress) progress(records, records);
  return store;
}
