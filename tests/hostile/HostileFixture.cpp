/*
 * Builds the table that the hostile-input runs work on, types text into edit boxes and grid cells,
 * and checks the window after an input. The folder's constructor generates sample rows, overwrites
 * some text cells and writes the file; TableBytes and FigureOfView then give before-and-after
 * pictures of the file and of the view. InputFault drives one input: it runs the caller's step,
 * then WindowFault, then the caller's own check, and stops at the first fault. Faults travel as
 * strings, an empty one meaning that all held. Table contents and sample picks come from fixed
 * seeds and hashes, so they repeat from run to run.
 */
#include "HostileFixture.h"

#include <QApplication>
#include <QFile>
#include <QLineEdit>
#include <QMetaObject>
#include <QTest>
#include <algorithm>
#include <memory>
#include <string_view>

#include "Application.h"
#include "ClientDataSet.h"
#include "DataSetModel.h"
#include "FormFrame.h"
#include "StringGrid.h"

namespace {

// Separate from the input seed: setting HOSTILE_SEED changes what is typed but leaves the
// generated table the same.
constexpr std::uint64_t kTableSeed = 20240607;
constexpr std::uint64_t kDefaultInputSeed = 0x5eed0f0dd;
constexpr int kSamplesPerField = 24;

// Within every text field's width. Text that is not UTF-8 is not among them: a table file cannot
// hold it, and the windows only ever pass UTF-8 on.
constexpr std::string_view kHostileCells[] = {
    "",
    " ",
    "O'Brien",
    "\"Quoted\"",
    "Sm*",
    "%",
    "_",
    "[x]",
    "a;b",
    "a ; b",
    "\t",
    "x\ny",
    "'",
    "''",
    "*",
    "Sm%th",
    "(((",
    "M\xc3\xbcller",
    "\xf0\x9f\x98\x80",
};

std::uint64_t Mix(std::uint64_t value) {  // SplitMix64's finaliser
  value = (value ^ (value >> 30)) * 0xbf58476d1ce4e5b9ULL;
  value = (value ^ (value >> 27)) * 0x94d049bb133111ebULL;
  return value ^ (value >> 31);
}

std::uint64_t HashText(std::string_view text) {  // FNV-1a
  std::uint64_t hash = 0xcbf29ce484222325ULL;
  // The cast keeps bytes from 0x80 up from being sign-extended where char is signed, which would
  // flip the hash's upper bits too.
  for (const char c : text) hash = (hash ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
  return hash;
}

// Keys QTest can type one by one: printable ASCII, and not so many that typing is slow.
bool TypableKeyByKey(const QString& text) {
  constexpr int kMaxTyped = 40;
  return text.size() <= kMaxTyped &&
         std::all_of(text.begin(), text.end(), [](QChar c) { return c >= ' ' && c < QChar(127); });
}

// An unset variable and one that does not parse both give the fallback. Parsing is decimal, so
// "0x10" or "-1" counts as not a number.
std::uint64_t EnvNumber(const char* name, std::uint64_t fallback) {
  bool ok = false;
  const std::uint64_t value = qEnvironmentVariable(name).toULongLong(&ok);
  return ok ? value : fallback;
}

}  // namespace

int InputCount(int fallback) {
  return static_cast<int>(EnvNumber("HOSTILE_INPUTS", static_cast<std::uint64_t>(fallback)));
}

std::uint64_t InputSeed() { return EnvNumber("HOSTILE_SEED", kDefaultInputSeed); }

THostileFolder::THostileFolder(const QString& programName, std::uint32_t records)
    : programName_(programName) {
  TTableRows table = SampleCustomers(records, kTableSeed);
  std::size_t next = 0;
  // Rows 3, 40, 77 and so on get planted cells; the rest keep their sample values. The step is
  // odd, so the planted rows alternate between odd and even numbers.
  for (std::size_t row = 3; row < table.rows.size(); row += 37) {
    for (std::size_t field = 0; field < table.fields.size(); ++field) {
      if (table.fields[field].type != TFieldType::ftString) continue;
      // The counter runs on across fields and rows, so successive text fields take successive
      // entries, wrapping at the end. An entry too long for its field uses up its turn and leaves
      // the sample value in place.
      const std::string_view cell = kHostileCells[next++ % std::size(kHostileCells)];
      // The empty entry plants two kinds of blank: a null Variant in an odd row, empty text in an
      // even one.
      if (cell.empty() && row % 2)
        table.rows[row][field] = Variant();
      else if (cell.size() <= static_cast<std::size_t>(table.fields[field].size))
        table.rows[row][field] = Variant(cell);
    }
  }
  scratch_.Write(table);
}

QString THostileFolder::ExePath() const { return scratch_.ExeName(programName_); }
QString THostileFolder::TablePath() const { return scratch_.DataPath(); }

QByteArray THostileFolder::TableBytes() const {
  QFile file(TablePath());
  // A file that cannot be opened gives the same empty array as an empty file.
  return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

std::vector<TRecordingDialogs::Shown> BoxesSince(std::size_t from) {
  std::vector<TRecordingDialogs::Shown> boxes;
  const auto& shown = Recorder().shown;
  for (std::size_t i = from; i < shown.size(); ++i)
    if (shown[i].kind != TRecordingDialogs::Shown::Input) boxes.push_back(shown[i]);
  return boxes;
}

// Each row's hash is chained through its fields with the field number mixed in, so swapping two
// cells of a record changes the figure. Rows are added, wrapping at 64 bits, rather than XORed, so
// two identical records do not cancel out. Record numbers count from 1, fields from 0.
TTableFigure FigureOfView(const TClientDataSet& dataSet) {
  TTableFigure figure;
  figure.records = dataSet.RecordCount();
  const int fields = dataSet.FieldCount();
  for (int recNo = 1; recNo <= figure.records; ++recNo) {
    std::uint64_t row = 0;
    for (int field = 0; field < fields; ++field)
      row = Mix(row ^ HashText(dataSet.CellText(recNo, field)) ^ static_cast<std::uint64_t>(field));
    figure.hash += Mix(row);  // a sum: the order of the records does not count
  }
  return figure;
}

TSampleValues::TSampleValues(TClientDataSet& dataSet) {
  const int records = dataSet.RecordCount();
  for (int field = 0; field < dataSet.FieldCount(); ++field) {
    names_ << QString::fromStdString(dataSet.Fields(field).FieldName());
    QStringList values;
    for (int i = 0; i < kSamplesPerField && records > 0; ++i) {
      // Spreads the picks over the table yet repeats them each run. The multiplier exceeds
      // kSamplesPerField, so no two fields share an input: field 2, sample 5 hashes 2005. The
      // remainder plus 1 lies in 1..records, and the loop's test on records prevents a division by
      // zero.
      const int recNo = 1 + static_cast<int>(Mix(static_cast<std::uint64_t>(field * 1000 + i)) %
                                             static_cast<std::uint64_t>(records));
      const QString value = QString::fromStdString(dataSet.CellText(recNo, field));
      if (!value.isEmpty()) values << value;
    }
    // Pushed even when no value was found, because Of uses a name's position in names_ as the
    // index here.
    values_.push_back(values);
  }
}

QString TSampleValues::Of(const QString& fieldName, int pick) const {
  const auto found = std::find_if(names_.begin(), names_.end(), [&](const QString& name) {
    return name.compare(fieldName, Qt::CaseInsensitive) == 0;
  });
  if (found == names_.end()) return {};
  const auto field = static_cast<std::size_t>(found - names_.begin());
  const QStringList& values = values_[field];
  // `pick` wraps round the values kept, so with 24 of them pick 30 gives index 6. It must not be
  // negative.
  return values.isEmpty() ? QString() : values[pick % values.size()];
}

QString WindowFault(TFormFrame& form, QSize size) {
  bool answered = false;
  // Queued, so the flag can only be set by the event loop delivering the call; a direct call would
  // run at once and prove nothing.
  QMetaObject::invokeMethod(
      &form, [&answered] { answered = true; }, Qt::QueuedConnection);
  QCoreApplication::processEvents();
  if (!answered) return QStringLiteral("the window did not answer a queued event");
  if (!form.isVisible()) return QStringLiteral("the window is gone");
  if (form.size() != size)
    return QStringLiteral("the window grew from %1 x %2 to %3 x %4")
        .arg(size.width())
        .arg(size.height())
        .arg(form.width())
        .arg(form.height());

  const TClientDataSet& data = form.ClientDataSet1;
  if (!data.Active()) return {};
  if (data.ControlsDisabled()) return QStringLiteral("grid updates left off");
  const int recNo = data.RecNo();
  const int count = data.RecordCount();
  // An empty view must report RecNo -1; otherwise the range is 1..count.
  if (count == 0 ? recNo != -1 : recNo < 1 || recNo > count)
    return QStringLiteral("RecNo %1 outside 1..RecordCount %2").arg(recNo).arg(count);
  if (data.State() != TDataSetState::dsBrowse) return {};
  // The rows on screen: from the window's first record on, as many as fit or are left.
  const TDataSetModel& rows = *form.DBGrid1->Model();
  // With 100 records, a window of 20 rows and Top() at 90, the grid must hold min(20, 10) = 10
  // rows.
  if (rows.RecordCount() != count || rows.Top() < 0 ||
      rows.rowCount() != std::min(rows.WindowRows(), count - rows.Top()))
    return QStringLiteral("the data grid shows %1 rows from record %2 of %3")
        .arg(rows.rowCount())
        .arg(rows.Top() + 1)
        .arg(count);
  // Top() and the grid's row count from 0, RecNo from 1: Top() 90 with current row 4 is record 95.
  if (count > 0 && rows.Top() + form.DBGrid1->currentIndex().row() != recNo - 1)
    return QStringLiteral("the data grid's current row shows record %1, not %2")
        .arg(rows.Top() + form.DBGrid1->currentIndex().row() + 1)
        .arg(recNo);
  return {};
}

// `what` is a reference that the step may fill in while it runs, so it is read only afterwards.
QString InputFault(TFormFrame& form, QSize size, const QString& what,
                   const std::function<QString()>& step, const std::function<QString()>& after) {
  QString fault;
  try {
    fault = step();
  } catch (const std::exception& error) {
    return (what.isEmpty() ? QStringLiteral("an input") : what) +
           ": an error escaped a handler: " + error.what();
  }
  if (fault.isEmpty()) fault = WindowFault(form, size);
  if (fault.isEmpty() && after) fault = after();
  // The name is not put in front twice. An empty `what` also passes startsWith, so the fault then
  // comes back without a stray ": ".
  return fault.isEmpty() || fault.startsWith(what) ? fault : what + ": " + fault;
}

void TOutcomeTally::Count(const QString& action, int outcome) {
  std::vector<int>& counts = counts_[action];
  // Gives a new action a zero for every outcome, which Lines relies on when it indexes them all.
  // An outcome number outside the list makes at() throw.
  counts.resize(static_cast<std::size_t>(outcomes_.size()));
  ++counts.at(static_cast<std::size_t>(outcome));
}

QStringList TOutcomeTally::Lines() const {
  QStringList lines;
  for (const auto& [action, counts] : counts_) {
    QStringList outcomes;
    for (int i = 0; i < outcomes_.size(); ++i)
      outcomes
          << QStringLiteral("%1 %2").arg(counts[static_cast<std::size_t>(i)]).arg(outcomes_[i]);
    lines << action + ": " + outcomes.join(", ");
  }
  return lines;
}

QString TypeInto(QLineEdit& edit, const QString& text, bool keyByKey) {
  if (keyByKey && TypableKeyByKey(text)) {
    // Clearing first matters for empty text, where no key follows to replace the selection.
    edit.selectAll();
    edit.del();
    QTest::keyClicks(&edit, text);
  } else {
    edit.setText(text);
  }
  return edit.text();
}

void TypeCell(TStringGrid& grid, int col, int row, const QString& text, bool keyByKey) {
  if (grid.Cell(col, row) == text) return;  // already there: the user types nothing
  if (keyByKey && TypableKeyByKey(text)) {
    grid.setFocus();
    grid.SetCurrentCell(col, row);
    // If no line edit has the focus by now, the text goes straight into the cell below.
    if (auto* editor = qobject_cast<QLineEdit*>(QApplication::focusWidget())) {
      editor->selectAll();
      QTest::keyClicks(editor, text);
      QTest::keyClick(editor, Qt::Key_Return);
      // Enter commits and closes the editor through a queued call: let it run, as it runs
      // before a user's next keystroke.
      QCoreApplication::processEvents();
      return;
    }
  }
  grid.SetCell(col, row, text);
}

QString Quoted(const QString& text) {
  constexpr int kShownLength = 160;
  QString shown;
  for (const QChar c : text.left(kShownLength)) {
    if (c.unicode() >= 32 && c.unicode() < 127)
      shown += c;
    else
      shown += QStringLiteral("\\u{%1}").arg(c.unicode(), 0, 16);
  }
  if (text.size() > kShownLength) shown += QStringLiteral("... (%1 characters)").arg(text.size());
  return '"' + shown + '"';
}
