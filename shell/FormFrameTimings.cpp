// The stopwatch of the frame and the record of timed operations that View > Timings shows.
#include <QStringList>
#include <QTime>
#include <utility>

#include "Application.h"
#include "FormFrame.h"
#include "SearchHow.h"
#include "Stopwatch.h"
#include "TimingsWindow.h"

namespace {

// The caption as shown: "&x" shows x, "&&" shows '&'.
QString PlainCaption(const QString& caption) {
  QString plain;
  for (qsizetype i = 0; i < caption.size(); ++i) {
    // The first '&' of a pair is skipped and the character after it is copied unexamined, so "Save
    // && &Exit" gives "Save & Exit". A lone '&' at the very end has nothing after it and is kept.
    if (caption[i] == u'&' && i + 1 < caption.size()) ++i;
    plain += caption[i];
  }
  return plain;
}

}  // namespace

void TFormFrame::Timings1Click() {
  if (!timingsWindow_) timingsWindow_ = new TTimingsWindow(Timings, this);
  timingsWindow_->ShowBeside(this, Panel1);
}

// Called by a handler running inside RunTimed. Outside one, running_ is not active, and only the
// stopwatch runs.
void TFormFrame::StartTiming() {
  // Posted ahead, the controls' update costs the operation nothing but the marks of its events.
  DataSource1.PostDelivery();
  if (running_.active) {
    running_.started = true;
    running_.row.clock = QTime::currentTime();
    // The number of the latest search before the timed work; AddTimedRow compares it with the
    // number at the end to tell whether a search ran in between.
    running_.searchCall = ClientDataSet1.LastSearch().call;
  }
  ::StartTiming();
}

void TFormFrame::EndTiming() {
  // The stopwatch is stopped before anything is recorded, so the bookkeeping below is not part of
  // the measured time.
  const TMeasurement measured = ::EndTiming(*StatusBar1);
  if (!running_.active || !running_.started) return;
  running_.ended = true;
  running_.row.milliseconds = measured.milliseconds;
  running_.row.nanoseconds = measured.nanoseconds;
  running_.search = ClientDataSet1.LastSearch();
}

void TFormFrame::NoteInput(const QString& input) { running_.row.input = input; }

void TFormFrame::NoteHow(const QString& how, TTimedMethod method) {
  running_.how = how;
  running_.method = method;
}

void TFormFrame::Notice(const QString& text) {
  // Takes the place of the status bar's text as the outcome of the row.
  running_.notice = text;
  ShowMessage(text);
}

void TFormFrame::ApplyIndex(const QString& fieldNames) {
  TTimedOperation row;
  row.clock = QTime::currentTime();
  row.operation = QStringLiteral("Index On");
  row.input = fieldNames.isEmpty() ? QStringLiteral("no index") : fieldNames;
  row.method = TTimedMethod::tmIndexBuild;
  const TIndexBuildNote& note = ClientDataSet1.LastIndexBuild();
  // Copied before the call, because the note is read again afterwards and the two numbers
  // compared.
  const std::uint64_t build = note.build;
  const std::uint64_t start = FineClockNanoseconds();
  try {
    ClientDataSet1.SetIndexFieldNames(fieldNames.toStdString());
  } catch (const std::exception& error) {
    row.failed = true;
    row.outcome = QStringLiteral("Error: ") + ErrorBoxText(QString::fromUtf8(error.what()));
    Timings.Append(std::move(row));
    throw;
  }
  const std::uint64_t end = FineClockNanoseconds();
  // An unchanged number means that no index was built, so there is no row. A failed call has
  // already added its row above, whatever the number.
  if (note.build == build) return;
  row.nanoseconds = end - start;
  row.outcome = fieldNames.isEmpty() ? QStringLiteral("the table's own order")
                                     : QStringLiteral("ordered by ") + fieldNames;
  QStringList names;
  for (int field = 0; field < ClientDataSet1.FieldCount(); ++field)
    names << QString::fromStdString(ClientDataSet1.Fields(field).FieldName());
  row.how = IndexBuildHowText(note, names);
  Timings.Append(std::move(row));
}

QString TFormFrame::IndexInForce() const {
  const std::string& names = ClientDataSet1.IndexFieldNames();
  return names.empty() ? QStringLiteral("no index")
                       : QStringLiteral("index ") + QString::fromStdString(names);
}

// Gives the handler a blank running_ and turns what it noted into one row. The row is added before
// the outer operation is put back, since AddTimedRow reads running_; an exception is passed on
// after both.
void TFormFrame::RunTimed(const QString& caption, const std::function<void()>& handler) {
  // A click inside a click (a nested event loop) keeps its own row.
  const TRunningOperation outer = std::exchange(running_, TRunningOperation{});
  running_.active = true;
  running_.row.operation = PlainCaption(caption);
  try {
    handler();
  } catch (const std::exception& error) {
    AddTimedRow(&error);
    running_ = outer;
    throw;
  }
  AddTimedRow(nullptr);
  running_ = outer;
}

void TFormFrame::AddTimedRow(const std::exception* error) {
  // A handler that ended before StartTiming, for instance because the user cancelled, leaves no
  // row.
  if (!running_.started) return;
  TTimedOperation row = std::move(running_.row);
  if (error) {
    row.failed = true;
    row.outcome = QStringLiteral("Error: ") + ErrorBoxText(QString::fromUtf8(error->what()));
  } else {
    row.outcome = running_.notice.isEmpty() ? StatusBar1->PanelText(3) : running_.notice;
  }
  // Work that started but never reached EndTiming gets a row without a method. Otherwise the
  // handler's own NoteHow comes first, then the search: with 7 noted at the start, 8 at the end
  // describes that search, while 7 again means nothing was searched.
  if (running_.ended) {
    if (!running_.how.isEmpty()) {
      row.how = running_.how;
      row.method = running_.method;
    } else if (running_.search.call != running_.searchCall) {
      row.how = HowText(running_.search, QString::fromStdString(ClientDataSet1.IndexFieldNames()));
      row.method = MethodOf(running_.search);
    } else {
      row.how = NothingSearchedText();
    }
  }
  Timings.Append(std::move(row));
}
