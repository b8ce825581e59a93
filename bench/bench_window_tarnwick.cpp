// Tarnwick's four key searches through its real window: the index chosen in the combo box, a
// LastName typed into the edit box and each search button clicked, each click's time read from
// the Timings window.
//   bench_window_tarnwick [--records N] [--clicks N]
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <stdexcept>
#include <string>

#include "ClientDataSet.h"
#include "WindowBench.h"
#include "WindowCalls.h"
#include "main.h"

namespace {

// LastNames of records spread over the table in its physical order, none blank, so that each
// search moves the cursor far from where the one before left it.
QStringList SpreadLastNames(TClientDataSet& dataSet, int count) {
  const int column = dataSet.FieldByName("LastName").Index();
  const int records = dataSet.RecordCount();
  QStringList names;
  for (int i = 0; names.size() < count && i < 2 * count; ++i) {
    const std::string name = dataSet.CellText(1 + i * (records / (2 * count)), column);
    if (!name.empty()) names << QString::fromStdString(name);
  }
  if (names.size() < count) throw std::runtime_error("too few LastNames in the table");
  return names;
}

// The call each button makes (WindowCalls.h), for a LastName.
void Call(TForm1& form, QPushButton* button, int field, const std::string& name) {
  TClientDataSet& dataSet = form.ClientDataSet1;
  if (button == form.FindKeyBtn)
    window_calls::FindKey(dataSet, name);
  else if (button == form.FindNearestBtn)
    window_calls::FindNearest(dataSet, name);
  else if (button == form.GotoKeyBtn)
    window_calls::GotoKey(dataSet, field, name);
  else
    window_calls::GotoNearest(dataSet, field, name);
}

void DriveSearches(TForm1& form, int clicks, TClickFigures& figures) {
  const QStringList names = SpreadLastNames(form.ClientDataSet1, clicks);
  const int lastName = form.IndexOnComboBox->findText("LastName");
  form.IndexOnComboBox->setCurrentIndex(lastName);
  emit form.IndexOnComboBox->activated(lastName);
  Settle();
  for (QPushButton* button :
       {form.FindKeyBtn, form.FindNearestBtn, form.GotoKeyBtn, form.GotoNearestBtn}) {
    for (const QString& name : names) {
      form.ScanForEdit->setText(name);
      figures.Add(button->text(), ClickTimed(form, *button));
    }
    // The same searches again, from the program, in another order so that each still moves.
    for (qsizetype i = 0; i < names.size(); ++i) {
      const std::string name = names[(i + names.size() / 2) % names.size()].toStdString();
      figures.AddCall(button->text(), CallTimed(form, [&] { Call(form, button, lastName, name); }));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  return RunWindowBench<TForm1>("Tarnwick", argc, argv, DriveSearches);
}
