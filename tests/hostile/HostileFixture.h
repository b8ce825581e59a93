#pragma once
// What both hostile-input runs share: a program folder holding a generated sample table with a
// few hostile cells planted in it, the run's size and seed, the recorder, and the checks made
// after every input through either window (both windows are a TFormFrame).
#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QtTest>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

#include "Application.h"
#include "ClientDataSet.h"
#include "HostileText.h"
#include "RecordingDialogs.h"
#include "Stopwatch.h"
#include "TestTable.h"

class QLineEdit;
class TClientDataSet;
class TFormFrame;
class TStringGrid;

// How many inputs a run types: HOSTILE_INPUTS, else `fallback`.
int InputCount(int fallback);
// The generator's seed: HOSTILE_SEED, else a fixed one, so that a run is repeatable.
std::uint64_t InputSeed();

class THostileFolder {
 public:
  // <root>/bin/ and <root>/bigcds/bigcds.cds with `records` sample records, among them records
  // whose text cells hold quotes, wildcards, separators, control characters, bytes that are not
  // UTF-8, and blanks.
  THostileFolder(const QString& programName, std::uint32_t records);

  QString ExePath() const;
  QString TablePath() const;
  QByteArray TableBytes() const;

 private:
  TScratchTable scratch_;
  QString programName_;
};

// Boxes (messages and errors, not input dialogs) shown from `from` on.
std::vector<TRecordingDialogs::Shown> BoxesSince(std::size_t from);

// Every cell of the view as text, as a multiset: the same records give the same figure in any
// order. With the record count, what "the table is unchanged" compares.
struct TTableFigure {
  int records = 0;
  std::uint64_t hash = 0;
  bool operator==(const TTableFigure&) const = default;
};
TTableFigure FigureOfView(const TClientDataSet& dataSet);

// A real value of every field of the table as the dataset shows it (a few per field).
class TSampleValues {
 public:
  explicit TSampleValues(TClientDataSet& dataSet);
  QStringList FieldNames() const { return names_; }
  // A value of the field (its name matched without regard to case), or "" for no such field.
  QString Of(const QString& fieldName, int pick) const;

 private:
  QStringList names_;
  std::vector<QStringList> values_;  // per field, in field order
};

// After an input: the window answers queued events and keeps `size` (what it shows never
// widens it), its dataset's cursor lies in the view, the data grid shows the view and follows
// the cursor, and the grid updates are not left off. Returns what is wrong, or "" when all holds.
QString WindowFault(TFormFrame& form, QSize size);

// Puts `text` into an edit box: key by key when `keyByKey` and the text is short and plain,
// else whole, as a paste puts it. Returns the box's text afterwards, which is what the window
// reads.
QString TypeInto(QLineEdit& edit, const QString& text, bool keyByKey);
// Puts `text` into an editable grid cell: through the cell's editor, key by key and ended with
// Enter, when `keyByKey` and the text is short and plain; else straight into the cell.
void TypeCell(TStringGrid& grid, int col, int row, const QString& text, bool keyByKey);

// One input, typed and checked: `step` types it and returns what it found wrong, or "", naming
// the input in `what` as soon as it knows which it typed; an error that escapes a handler is a
// fault too. Where the step found nothing, the window's faults (WindowFault) and then `after`'s
// are looked for. Returns the fault, which begins with the input's name, or "" when all held.
QString InputFault(TFormFrame& form, QSize size, const QString& what,
                   const std::function<QString()>& step,
                   const std::function<QString()>& after = {});

// How the inputs of each action ended, for the line a run ends with: "Locate: 120 worked,
// 3 refused; Lookup: ...", the actions in order of name.
class TOutcomeTally {
 public:
  // The words of the outcomes, in the order of their numbers: {"worked", "refused"}.
  explicit TOutcomeTally(QStringList outcomes) : outcomes_(std::move(outcomes)) {}
  void Count(const QString& action, int outcome);
  QStringList Lines() const;  // one an action

 private:
  QStringList outcomes_;
  std::map<QString, std::vector<int>> counts_;  // per action, per outcome
};

// A text fit to print in a failure message: control and non-ASCII characters escaped, long
// texts cut with their length given.
QString Quoted(const QString& text);

// A whole run through one program's window: the window opens its hostile folder's table, the
// driver types `inputs` inputs, each checked as it goes (Driver::Step returns a fault or ""), and
// then, once `restoreView` has brought the whole table back into view, the table in memory, the
// file, and the closing of the window are as they were: nothing changed, nothing shown.
template <class Form, class Driver, class RestoreView>
void RunHostileInputs(const QString& programName, std::uint32_t records, int inputs,
                      RestoreView restoreView) {
  THostileFolder folder(programName, records);
  const QByteArray fileBefore = folder.TableBytes();
  Application().SetExeName(folder.ExePath());
  Recorder().Clear();
  SetTickSource([next = std::uint32_t{1000}]() mutable { return next++; });
  auto form = std::make_unique<Form>();
  form->show();
  QVERIFY(QTest::qWaitForWindowActive(form.get()));
  QVERIFY(Recorder().shown.empty());
  const TTableFigure figureBefore = FigureOfView(form->ClientDataSet1);
  QCOMPARE(figureBefore.records, static_cast<int>(records));

  THostileText typed(InputSeed());
  Driver driver(*form, typed);
  for (int input = 0; input < inputs; ++input) {
    const QString fault = driver.Step();
    if (!fault.isEmpty()) QFAIL(qPrintable(QStringLiteral("input %1: %2").arg(input).arg(fault)));
  }
  qInfo("%d inputs (seed %llu): %s", inputs, static_cast<unsigned long long>(InputSeed()),
        qPrintable(driver.Tally()));

  restoreView(*form);
  QCOMPARE(FigureOfView(form->ClientDataSet1), figureBefore);
  QVERIFY(!form->ClientDataSet1.ChangesPending());
  const std::size_t boxes = Recorder().shown.size();
  form.reset();  // closes the table as the program's end does
  QVERIFY(BoxesSince(boxes).empty());
  QVERIFY(folder.TableBytes() == fileBefore);
  SetTickSource({});
}
