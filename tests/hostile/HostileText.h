#pragma once
// Texts a hostile or careless user might type, drawn from a seeded generator so that every run
// types the same sequence: empty and blank texts, control characters, quotes and doubled quotes,
// brackets nested thousands deep, numbers past every integer and float limit, dates that do not
// exist, the wildcards '*' and '%', what undecodable bytes become on the way into a text box,
// texts of several thousand characters, and values close to real ones from the table.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <functional>

#include "Random.h"

class THostileText {
 public:
  // A real value of the named field as the dataset shows it, or "" when there is none.
  using SampleOf = std::function<QString(const QString& fieldName)>;

  explicit THostileText(std::uint64_t seed) : random_(seed) {}

  bool Chance(double probability) { return random_.Chance(probability); }
  int Below(int bound);
  // REQUIRES: !items.isEmpty().
  QString PickFrom(const QStringList& items) {
    return items[Below(static_cast<int>(items.size()))];
  }

  // Any one of the kinds below, or several run together.
  QString Any();
  // A real value as it is, or bent: padded, cut, case-flipped, extended, doubled, quoted, or
  // replaced by a hostile text now and then. An empty `sample` gives Any().
  QString Near(const QString& sample);
  // A field name as typed: the real name (in any case), with spaces, bracketed, quoted, cut,
  // or no field at all.
  QString FieldName(const QStringList& fieldNames);
  // The index dialog's answer: field names joined by ';' with stray spaces and separators,
  // quoted names, names with spaces, or anything else; at most 255 characters, as the dialog
  // takes no more.
  QString IndexList(const QStringList& fieldNames);
  // A filter expression: mostly grammatical (comparisons of fields with literals, and/or/not,
  // functions, like, in, is null) with hostile literals and names, sometimes broken on purpose,
  // sometimes nested or chained past what the parser accepts.
  QString FilterExpression(const QStringList& fieldNames, const SampleOf& sampleOf);

  QString Blank();        // empty, spaces, tabs, or a mix
  QString Controls();     // control characters, NUL included, around a word
  QString Quotes();       // single and double quotes, doubled and unbalanced
  QString Brackets();     // (, [, { nested up to a few thousand deep, balanced or not
  QString Number();       // huge, tiny, signed, malformed, hexadecimal, NaN and infinity
  QString Date();         // dates that do not exist, odd formats, out-of-range years
  QString Wildcards();    // '*', '%', '_' alone and around words
  QString Undecodable();  // replacement characters, lone surrogates, BOM, bidi marks, emoji
  QString Long();         // 256 to 4,096 characters

 private:
  // Clean: real names and properly quoted literals, so that the expression may well parse.
  QString Expression(const QStringList& fieldNames, const SampleOf& sampleOf, bool clean,
                     int depth);
  QString Comparison(const QStringList& fieldNames, const SampleOf& sampleOf, bool clean);
  QString Literal(const QString& sample, bool clean);
  QString Printable(int length);

  Random random_;
};
