// Unicode case mapping and folding, and the properties of Unicode's tables that the comparisons
// built on them rely on.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "UnicodeCase.h"

namespace {

// Pads to at least four hex digits. The longest code point, U+10FFFF, takes 8 characters and the
// terminator, well within the buffer.
std::string CodeName(char32_t code) {
  char name[16];
  std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(code));
  return name;
}

// AppendMapped adds to the string it is given, so the result starts out empty.
std::string Mapped(std::string_view text, CaseMap map) {
  std::string out;
  AppendMapped(out, text, map);
  return out;
}

// Folding may change the number of characters and bytes, which the rows with 'ß', 'İ', the Kelvin
// sign and the ligature cover. Both lower-case sigmas fold to 'σ', so a word's ending does not
// affect a match.
TEST(UnicodeCaseTest, FoldsEveryLetter) {
  const struct {
    const char* text;
    const char* folded;
  } cases[] = {
      {"Boston", "boston"},
      {"Ørsted", "ørsted"},
      {"ÄNGELHOLM", "ängelholm"},
      {"Łódź", "łódź"},
      {"ΣΊΣΥΦΟΣ ς", "σίσυφοσ σ"},
      {"МОСКВА", "москва"},
      {"Straße", "strasse"},         // one character to two
      {"İzmir", "i\u0307zmir"},      // to a letter and a combining dot
      {"\u212A", "k"},               // the Kelvin sign: three bytes to one
      {"\uFB01le", "file"},          // a ligature
      {"a\xC3z\xFF", "a\xC3z\xFF"},  // bytes that are no UTF-8 stand for themselves
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(FoldCase(c.text), c.folded) << c.text;
}

// Unlike folding, these maps turn one character into exactly one and ignore its neighbours: the
// last 'Σ' becomes 'σ', not the final form 'ς'.
TEST(UnicodeCaseTest, MapsEachCharacterToOne) {
  EXPECT_EQ(Mapped("Müller-Łódź", CaseMap::Upper), "MÜLLER-ŁÓDŹ");
  EXPECT_EQ(Mapped("ΣΊΣΥΦΟΣ", CaseMap::Lower), "σίσυφοσ");
  EXPECT_EQ(Mapped("ı", CaseMap::Upper), "I");  // fewer bytes
  EXPECT_EQ(Mapped("\u212A", CaseMap::Upper), "\u212A");
  // The Kelvin sign is already upper case, so Upper keeps it; lowering first gives 'k', whose
  // upper case is the plain 'K'.
  EXPECT_EQ(Mapped("\u212A", CaseMap::UpperOfLower), "K");
  EXPECT_EQ(Mapped("x\xC3", CaseMap::Upper), "X\xC3");
}

// Only the second text is folded beforehand; the first is passed as it stands. A match can
// therefore end in the middle of a character: "stras" stops after the first 's' that 'ß' folds to.
// "İzmir" does not even begin with "izmir", because its folded form has a combining dot after the
// 'i'.
TEST(UnicodeCaseTest, ComparesFoldedTexts) {
  const struct {
    const char* text;
    const char* other;  // folded before the comparison
    bool equal, startsWith;
  } cases[] = {
      {"Smith", "SMITH", true, true},
      {"Smith", "smi", false, true},
      {"Smith", "smithers", false, false},
      {"Smith", "smyth", false, false},
      {"Ørsted", "ØRSTED", true, true},
      {"ørsted", "Ørs", false, true},
      {"Straße", "STRASSE", true, true},
      {"STRASSE", "straße", true, true},
      {"Straße", "stras", false, true},  // ends inside the folded 'ß'
      {"Strasse", "Straßen", false, false},
      {"İzmir", "i\u0307ZMIR", true, true},
      {"İzmir", "izmir", false, false},
      {"\u212A", "k", true, true},
      {"k", "\u212A", true, true},
      {"σοφός", "ΣΟΦΌΣ", true, true},
      {"a\xC3", "A\xC3", true, true},
      {"", "", true, true},
      {"", "a", false, false},
      {"abc", "", false, true},
  };
  for (const auto& c : cases) {
    const std::string folded = FoldCase(c.other);
    EXPECT_EQ(FoldedEquals(c.text, folded), c.equal) << c.text << " = " << c.other;
    EXPECT_EQ(FoldedStartsWith(c.text, folded), c.startsWith) << c.text << " begins " << c.other;
  }
}

TEST(UnicodeCaseTest, OrdersByFoldedForms) {
  const struct {
    const char* a;
    const char* b;
    // The exact result is compared, so CompareForms has to return -1, 0 or 1 and not just a value
    // of the right sign.
    int order;
  } cases[] = {
      {"abc", "ABD", -1},
      {"ÅNGSTRÖM", "ångström", 0},
      {"STRASSE", "Straße", 0},
      {"Ärger", "ärgerlich", -1},
      {"Ärgerlich", "ärger", 1},
      {"Σ", "ς", 0},
      {"Zebra", "älg", -1},
      {"xK", "XJ", 1},
      {"", "a", -1},
      {"straßb", "STRASSA", 1},  // decided inside the folded 'ß' and after it
  };
  for (const auto& c : cases) {
    EXPECT_EQ(CompareForms(c.a, CaseMap::None, c.b, CaseMap::None, true), c.order)
        << c.a << " vs " << c.b;
    // Swapping the sides must negate the result, otherwise a sort using it would be inconsistent.
    EXPECT_EQ(CompareForms(c.b, CaseMap::None, c.a, CaseMap::None, true), -c.order)
        << c.b << " vs " << c.a;
  }
  EXPECT_EQ(CompareForms("ı", CaseMap::Upper, "I", CaseMap::None, false), 0);
  // Without folding the code points decide: 'é' (U+00E9) comes after 'É' (U+00C9).
  EXPECT_EQ(CompareForms("é", CaseMap::None, "É", CaseMap::None, false), 1);
}

// The filter's lazy mappings, its like matcher and its column scans depend on these.
TEST(UnicodeCaseTest, UnicodeTablesHaveThePropertiesTheComparisonsUse) {
  const CaseMap maps[] = {CaseMap::None, CaseMap::Upper, CaseMap::Lower, CaseMap::UpperOfLower,
                          CaseMap::LowerOfUpper};
  int failures = 0;
  // The scan covers all of Unicode and stops after the code point that brings the failures to
  // five, so a broken table does not flood the log.
  for (char32_t code = 0; code < 0x110000 && failures < 5; ++code) {
    // Surrogates are not characters and have no valid UTF-8 form.
    if (code >= 0xD800 && code <= 0xDFFF) continue;
    // A character that both mappings keep is kept by every chain of them.
    const bool mapped =
        MapChar(code, CaseMap::Upper) != code || MapChar(code, CaseMap::Lower) != code;
    // For all 25 pairs, applying inner and then outer must equal the single map ComposeCaseMaps
    // returns. For the Kelvin sign, Lower then Upper gives 'k' then 'K', so the composed map must
    // give 'K' too.
    for (const CaseMap outer : maps)
      for (const CaseMap inner : maps)
        if (mapped &&
            MapChar(MapChar(code, inner), outer) != MapChar(code, ComposeCaseMaps(outer, inner))) {
          ADD_FAILURE() << "composing maps " << int(outer) << " and " << int(inner) << " at "
                        << CodeName(code);
          ++failures;
        }
    char32_t folded[kMaxFoldedChars];
    const int count = FoldChar(code, folded);
    char bytes[4];
    std::size_t foldedBytes = 0;
    for (int i = 0; i < count; ++i) {
      char32_t again[kMaxFoldedChars];
      // Each folded character must fold to itself alone, so text that is already folded can be
      // folded again without changing.
      if (FoldChar(folded[i], again) != 1 || again[0] != folded[i]) {
        ADD_FAILURE() << "folding twice changes " << CodeName(code);
        ++failures;
      }
      // A character that is itself a wildcard or blank may stay so, but no other may turn into
      // one; a like pattern would otherwise gain a wildcard by folding.
      if ((folded[i] == '%' || folded[i] == '_' || folded[i] <= ' ') && folded[i] != code) {
        ADD_FAILURE() << CodeName(code) << " folds to a wildcard or a blank";
        ++failures;
      }
      if (code < 0x80 && folded[i] >= 0x80) {
        ADD_FAILURE() << "ASCII folds beyond ASCII at " << CodeName(code);
        ++failures;
      }
      // Only the returned length matters here; the bytes written are scratch.
      foldedBytes += EncodeChar(folded[i], bytes);
    }
    const std::size_t ownBytes = EncodeChar(code, bytes);
    // Folding may shrink or grow a character's UTF-8 form at most threefold. The Kelvin sign,
    // three bytes to one, sits exactly on the limit and passes. Multiplying avoids the truncation
    // of an integer division.
    if (foldedBytes * 3 < ownBytes || foldedBytes > 3 * ownBytes) {
      ADD_FAILURE() << CodeName(code) << " folds to " << foldedBytes << " bytes from " << ownBytes;
      ++failures;
    }
  }
}

}  // namespace
