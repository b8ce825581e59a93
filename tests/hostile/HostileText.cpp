/*
 * Builds awkward input strings out of random draws. Small generators each yield one kind of text,
 * and Any picks among them or strings several together; Near bends a given value and falls back on
 * Any. For filters, FilterExpression starts the recursive Expression, whose leaves are Comparisons
 * made from a field name and a Literal, with one clean flag handed down to choose between
 * well-formed and careless pieces. The draws all come from the one generator in random_, so
 * adding, removing or reordering a draw changes the texts that follow it for the same seed. Lists
 * of field names must not be empty, since PickFrom indexes into them.
 */
#include "HostileText.h"

#include <QChar>

namespace {

constexpr int kDialogLimit = 255;  // the index dialog's edit box takes no more

// Works on a copy, so the caller's text stays as it was. Characters without case pass through
// toUpper unchanged: "CustNo 1" becomes "cUSTnO 1".
QString CaseFlipped(const QString& text) {
  QString flipped = text;
  for (QChar& c : flipped) c = c.isUpper() ? c.toLower() : c.toUpper();
  return flipped;
}

}  // namespace

// Needs a positive bound: a negative one would turn into a huge unsigned number in the cast.
// PickFrom uses the result as an index, so it has to stay within 0 to bound - 1.
int THostileText::Below(int bound) {
  return static_cast<int>(random_.Below(static_cast<std::uint32_t>(bound)));
}

QString THostileText::Printable(int length) {
  QString text;
  text.reserve(length);
  // Below(95) gives 0 to 94, so the codes run from 32, the space, to 126, the tilde. A length of 0
  // gives an empty text.
  for (int i = 0; i < length; ++i) text += QChar(32 + Below(95));
  return text;
}

QString THostileText::Blank() {
  // The whole list is built before PickFrom chooses, so the run of 1 to 40 spaces costs a draw
  // even when another entry is taken.
  return PickFrom({"", " ", "  ", "\t", " \t ", QString(Below(40) + 1, ' '), "\u00a0", "\u3000"});
}

QString THostileText::Controls() {
  const QString word = PickFrom({"", "Smith", "CA", "1", "2020-01-01"});
  QString controls;
  // One to four characters with codes 0 to 31; DEL, at 0x7f, lies outside that range and is added
  // separately.
  for (int i = Below(4) + 1; i > 0; --i) controls += QChar(Below(32));
  if (Chance(0.2)) controls += QChar(0x7f);
  switch (Below(3)) {
    case 0:
      return controls + word;
    case 1:
      return word + controls;
    default:
      // Splits the word after its first letter, as in "S", controls, "mith". With an empty word
      // both halves are empty and the controls stand alone.
      return word.left(1) + controls + word.mid(1);
  }
}

QString THostileText::Quotes() {
  return PickFrom({"'",          "''",       "'''",       "\"",
                   "\"\"",       "\"\"\"",   "'Smith",    "Smith'",
                   "O'Brien",    "O''Brien", "\"State\"", "\"Sta\"\"te\"",
                   "\"unclosed", "'a'b'",    "`x`",       "\u2018curly\u2019",
                   "'' or ''='", "\"'\"",    "'\"'",      "\\'",
                   "'\\"});
}

QString THostileText::Brackets() {
  // Depths are written as texts because PickFrom deals only in strings; toInt turns the choice
  // back into a number.
  const int depth = PickFrom({"1", "2", "50", "199", "200", "201", "1000", "3000"}).toInt();
  const QString open = PickFrom({"(", "[", "{", "(["});
  // The two-character opener needs its closer in mirrored order: "([" repeated twice is "([([",
  // which "])])" closes correctly.
  const QString close = open == "(" ? ")" : open == "[" ? "]" : open == "{" ? "}" : "])";
  const QString core = PickFrom({"", "x", "CustNo", "1"});
  switch (Below(4)) {
    case 0:
      return open.repeated(depth) + core + close.repeated(depth);
    case 1:
      return open.repeated(depth) + core;
    case 2:
      return core + close.repeated(depth);
    default:
      // Pairs side by side instead of nested: a depth of 3 gives "()()()", long but never more
      // than one pair deep, or two for "([".
      return (open + close).repeated(depth);
  }
}

// Entries stay text because many are not numbers at all. Several sit on both sides of a limit,
// such as 2147483647 and 2147483648 for a signed 32-bit integer. Of the long ones, 1 with 300
// zeros still fits a double, while 2000 nines do not.
QString THostileText::Number() {
  return PickFrom({"0",
                   "-0",
                   "+0",
                   "1",
                   "-1",
                   "2147483647",
                   "2147483648",
                   "-2147483648",
                   "-2147483649",
                   "4294967296",
                   "9223372036854775807",
                   "9223372036854775808",
                   "-9223372036854775809",
                   "99999999999999999999999999999999999999",
                   "1e308",
                   "1.7976931348623157e308",
                   "1e309",
                   "-1e309",
                   "1e-400",
                   "4.9e-324",
                   "0.1",
                   ".5",
                   "5.",
                   ".",
                   "-",
                   "+",
                   "--1",
                   "+-1",
                   "1e",
                   "1e+",
                   "e5",
                   "1.2.3",
                   "1,5",
                   "1 000",
                   " 12",
                   "12 ",
                   "0x1F",
                   "0b101",
                   "1_000",
                   "NaN",
                   "nan",
                   "inf",
                   "-Infinity",
                   "\u0661\u0662",
                   "\uff11\uff12",
                   "1" + QString(300, '0'),
                   "0." + QString(400, '0') + "1",
                   QString(2000, '9')});
}

// Real dates stand beside near misses, so that accepting too little shows up as well as accepting
// too much: 2020-02-29 exists, 2021-02-29 does not.
QString THostileText::Date() {
  return PickFrom({"2020-02-29",
                   "2021-02-29",
                   "2020-02-30",
                   "2020-13-01",
                   "2020-00-10",
                   "2020-01-32",
                   "0000-00-00",
                   "0001-01-01",
                   "9999-12-31",
                   "10000-01-01",
                   "-0001-01-01",
                   "1899-12-30",
                   "1899-12-29",
                   "2020-1-1",
                   "20200101",
                   "31/12/2020",
                   "12/31/2020",
                   "2020/12/31",
                   "2020-12-31T10:00",
                   "2020-12-31 25:00",
                   "2020-12-31 23:59:60",
                   "2020-12-31 10:00:00.5",
                   "2020-12-31 ",
                   " 2020-12-31",
                   "2020-\u0661\u0662-01",
                   "today",
                   "0",
                   "-693594",
                   "2958466"});
}

QString THostileText::Wildcards() {
  return PickFrom({"*",     "**",  "%",   "%%",  "_",   "__",   "Sm*", "*th", "S*h", "Sm%", "%mi%",
                   "S_ith", "*%_", "\\*", "[*]", "'*'", "Sm* ", " *",  "*'",  "%'",  "'%"});
}

// Malformed UTF-8 passes through fromUtf8, which puts replacement characters where it can't
// decode, while fromLatin1 turns its bytes into ordinary letters. The low surrogate comes before
// the high one on purpose, as the other order would form a valid pair. The last entry is a text of
// one NUL, not an empty text.
QString THostileText::Undecodable() {
  static const QString kLoneHigh(QChar(0xd800));
  static const QString kLoneLow(QChar(0xdc00));
  const QString word = PickFrom({"", "Smith", "CA"});
  const QString odd =
      PickFrom({QString::fromUtf8("\xc3\x28"), QString::fromUtf8("\xff\xfe\xfd"),
                QString::fromUtf8("\xe2\x82"), QString::fromUtf8("\xf0\x9f\x98"),
                QString::fromLatin1("\xe9\xe8\xff"), kLoneHigh, kLoneLow, kLoneLow + kLoneHigh,
                "\ufeff", "\u200b", "\u202e", "\u0301", "\ufffd", "\U0001F600", "\U0010FFFF",
                "M\u00fcller", "Mu\u0308ller", QString(QChar(0))});
  return Chance(0.5) ? odd + word : word + odd;
}

QString THostileText::Long() {
  // Below(3841) gives 0 to 3840, so the length runs from 256 to 4096, both included.
  const int length = 256 + Below(4096 - 256 + 1);
  switch (Below(4)) {
    case 0:
      return QString(length, PickFrom({"a", " ", "'", ";", "*", "("})[0]);
    case 1:
      return Printable(length);
    case 2:
      return "Smith" + QString(length - 5, ' ');
    default: {
      // Any may return an empty text, so the loop goes by the size reached and not by a number of
      // pieces. The last piece can overshoot by up to 63 characters, which the final cut removes.
      QString text;
      while (text.size() < length) text += Any().left(64);
      return text.left(length);
    }
  }
}

// The result may be empty, for instance from Blank or from Printable(0), so callers that need a
// character must check.
QString THostileText::Any() {
  switch (Below(12)) {
    case 0:
      return Blank();
    case 1:
      return Controls();
    case 2:
      return Quotes();
    case 3:
      return Brackets();
    case 4:
      return Number();
    case 5:
      return Date();
    case 6:
      return Wildcards();
    case 7:
      return Undecodable();
    case 8:
      return Chance(0.25) ? Long() : Printable(Below(30) + 1);
    case 9:
      return Printable(Below(12));
    default: {  // several kinds run together, each kept short
      QString text;
      // Two to five parts. Brackets and Long are not among the choices here.
      for (int parts = Below(4) + 2; parts > 0; --parts) {
        switch (Below(8)) {
          case 0:
            text += Blank();
            break;
          case 1:
            text += Controls();
            break;
          case 2:
            text += Quotes();
            break;
          case 3:
            text += Number();
            break;
          case 4:
            text += Date();
            break;
          case 5:
            text += Wildcards();
            break;
          case 6:
            text += Undecodable();
            break;
          default:
            text += Printable(Below(8) + 1);
            break;
        }
      }
      return text;
    }
  }
}

QString THostileText::Near(const QString& sample) {
  // The empty test must come first: the cut further down asks Below for a number under the
  // sample's length, which has to be above zero.
  if (sample.isEmpty() || Chance(0.2)) return Any();
  switch (Below(12)) {
    case 0:
    case 1:
    case 2:
      return sample;
    case 3:
      return " " + sample;
    case 4:
      return sample + PickFrom({" ", "\t", "  "});
    case 5:
      return CaseFlipped(sample);
    case 6:
      // Keeps at least one character and at most the whole sample: "CA" gives "C" or "CA".
      return sample.left(Below(static_cast<int>(sample.size())) + 1);
    case 7:
      return sample + PickFrom({"*", "%", "x", "0", "'", ";", "\u00e9"});
    case 8:
      return sample + sample;
    case 9:
      // Quotes inside the sample are not doubled, so O'Brien becomes 'O'Brien' with an odd quote
      // in the middle.
      return "'" + sample + "'";
    case 10:
      return "\"" + sample + "\"";
    default:
      return sample.left(1) + Controls() + sample.mid(1);
  }
}

QString THostileText::FieldName(const QStringList& fieldNames) {
  const QString name = PickFrom(fieldNames);
  switch (Below(10)) {
    case 0:
    case 1:
    case 2:
    case 3:
      return name;
    case 4:
      return CaseFlipped(name);
    case 5:
      return PickFrom({" ", "\t"}) + name + PickFrom({"", " "});
    case 6:
      return "[" + name + "]";
    case 7:
      return "\"" + name + "\"";
    case 8:
      // Keeps 1 to all characters of the name, so the names passed in must not be empty.
      return name.left(Below(static_cast<int>(name.size())) + 1);
    default:
      return Any().left(40);
  }
}

QString THostileText::IndexList(const QStringList& fieldNames) {
  QString list;
  // Of 100 values, 0 to 14 give any text, 15 to 64 a clean list and 65 to 99 a messy one.
  const int kind = Below(100);
  if (kind < 15) {
    list = Any();
  } else {
    // Mostly real names, so that indexes get set and ranges have something to work on.
    const bool clean = kind < 65;
    // Usually one to four names; one list in ten draws from 1 to 40, which can run past the
    // dialog's limit.
    for (int count = Below(Chance(0.1) ? 40 : 4) + 1; count > 0; --count) {
      const QString name = PickFrom(fieldNames);
      list += clean ? (Chance(0.8) ? name : CaseFlipped(name))
                    : (Chance(0.8) ? FieldName(fieldNames) : Any().left(20));
      // The last name, reached at count 1, gets no separator. In the clean choices ';' is listed
      // twice to come up in two cases of five.
      if (count > 1)
        list += clean ? PickFrom({";", ";", " ; ", "; ", " ;"})
                      : PickFrom({";", " ; ", ";;", " ", ",", ";\t", "  ;  ;  "});
    }
    if (!clean && Chance(0.2)) list += PickFrom({";", " ;", "; ", ";;"});
    if (!clean && Chance(0.2)) list = PickFrom({";", " ", "\""}) + list;
  }
  // The cut applies to clean lists too, so a long one may end in the middle of a name.
  return list.left(kDialogLimit);
}

QString THostileText::Literal(const QString& sample, bool clean) {
  // Even a clean literal may hold a hostile value through Near; what keeps it well formed is the
  // quoting below.
  QString value = clean         ? (Chance(0.8) ? sample : Near(sample))
                  : Chance(0.6) ? Near(sample)
                                : Any();
  // Cutting before the quotes go on keeps the closing quote. The result can still be longer than
  // 300: a value of 300 quotes doubles to 600, plus the two around it.
  if (value.size() > 300) value = value.left(300);
  // Clean literals go straight to the default branch, without a draw, where quotes are doubled.
  switch (clean ? 2 : Below(6)) {
    case 0:
      return value;  // bare: a number, a name, or a syntax error
    case 1:
      return "'" + value + "'";  // quotes left undoubled
    default:
      // replace changes the string it is called on, hence the copy. O'Brien becomes 'O''Brien',
      // and an empty value becomes ''.
      return "'" + QString(value).replace("'", "''") + "'";
  }
}

QString THostileText::Comparison(const QStringList& fieldNames, const SampleOf& sampleOf,
                                 bool clean) {
  const QString field = PickFrom(fieldNames);
  const QString sample = sampleOf(field);
  // An unclean name is drawn afresh by FieldName, so the sample may belong to a different field
  // from the one compared.
  QString name = clean ? field : FieldName(fieldNames);
  // A name with a space needs brackets to read as one name; one that already starts with '[' is
  // left as it is.
  if (name.contains(' ') && !name.startsWith('[')) name = "[" + name + "]";
  switch (Below(8)) {
    case 0:
      return name + " is null";
    case 1:
      return name + " is not null";
    case 2:
      return name + PickFrom({" like ", " not like "}) + Literal(sample, clean);
    case 3:
      return name + " in (" + Literal(sample, clean) + ", " + Literal(sampleOf(field), clean) + ")";
    case 4:
      // The function is chosen without regard to the field's type, so year( may be applied to a
      // text field.
      return PickFrom({"upper(", "lower(", "trim(", "year(", "month(", "day("}) + name + ") " +
             PickFrom({"=", "<>", ">"}) + " " + Literal(sample, clean);
    case 5:
      return "substring(" + name + ", " + (clean ? QString::number(Below(5)) : Number()) + ", " +
             (clean ? QString::number(Below(5)) : Number()) + ") = " + Literal(sample, clean);
    default: {
      const QString op = clean ? PickFrom({"=", "<>", "<", "<=", ">", ">="})
                               : PickFrom({"=", "<>", "<", "<=", ">", ">=", "==", "=<", "!", ""});
      return name + " " + op + " " + Literal(sample, clean);
    }
  }
}

QString THostileText::Expression(const QStringList& fieldNames, const SampleOf& sampleOf,
                                 bool clean, int depth) {
  // Past depth 3 only a Comparison is possible, which ends the recursion. Clean text draws from 0
  // to 6 and so never reaches the cases from 7 up; its two-way joins give at most 2 x 2 x 2 x 2 =
  // 16 comparisons.
  switch (depth > 3 ? 0 : Below(clean ? 7 : 10)) {
    case 0:
    case 1:
    case 2:
      return Comparison(fieldNames, sampleOf, clean);
    case 3:
    case 4:
      // The two sides are joined without parentheses, so the grouping is left to the parser's
      // precedence.
      return Expression(fieldNames, sampleOf, clean, depth + 1) +
             PickFrom({" and ", " or ", " AND ", " and not ", " or\t"}) +
             Expression(fieldNames, sampleOf, clean, depth + 1);
    case 5:
      return "not " + Expression(fieldNames, sampleOf, clean, depth + 1);
    case 6:
      return "(" + Expression(fieldNames, sampleOf, clean, depth + 1) + ")";
    case 7: {  // nested or chained past the parser's limit, or just short of it
      const int count = PickFrom({"2", "199", "200", "201", "1000", "4000"}).toInt();
      // Built clean, so that the nesting or chaining around it is the main strain on the parser.
      const QString inner = Comparison(fieldNames, sampleOf, true);
      switch (Below(4)) {
        case 0:
          return QString(count, '(') + inner + QString(count, ')');
        case 1:
          return QString("not ").repeated(count) + inner;
        case 2:
          return QString("upper(").repeated(count) + "LastName" + QString(count, ')') + " = 'A'";
        default: {
          QString chain = inner;
          // The chain already holds one comparison, so i starts at 1. The size check may stop it
          // before count: with an inner text of 20 characters each round adds 24, and it ends at
          // 8012 characters with 334 comparisons.
          for (int i = 1; i < count && chain.size() < 8000; ++i) chain += " or " + inner;
          return chain;
        }
      }
    }
    case 8: {  // grammatical text broken at a random place
      const QString text = Expression(fieldNames, sampleOf, true, depth + 1);
      if (text.isEmpty()) return Any();
      // The position is always before the last character's end, so the cut form loses at least one
      // character and may be empty.
      const int at = Below(static_cast<int>(text.size()));
      return Chance(0.5) ? text.left(at) : text.left(at) + Any() + text.mid(at);
    }
    default:
      return Any();
  }
}

QString THostileText::FilterExpression(const QStringList& fieldNames, const SampleOf& sampleOf) {
  // The choice between clean and careless is made once, here, and holds for the expression's
  // ordinary branches.
  return Expression(fieldNames, sampleOf, Chance(0.5), 0);
}
