// Ollivane's filter switched on and off through its real window: the expression typed and
// handed to the dataset, then Apply Filter and Drop Filter clicked in turn, each click's time
// read from the Timings window.
//   bench_window_ollivane [--records N] [--clicks N]
#include <QLineEdit>
#include <QPushButton>

#include "WindowBench.h"
#include "main.h"

namespace {

void DriveFilter(TForm1& form, int clicks, TClickFigures& figures) {
  form.FilterExpressionEdit->setText("State = 'CA'");
  ClickTimed(form, *form.ApplyFilterExpressionBtn);
  for (int click = 0; click < clicks; ++click) {
    // The caption as clicked names the row: Apply Filter, then Drop Filter.
    for (int turn = 0; turn < 2; ++turn) {
      const QString caption = form.ApplyDropFilterBtn->text();
      figures.Add(caption, ClickTimed(form, *form.ApplyDropFilterBtn));
    }
  }
  for (int call = 0; call < clicks; ++call) {
    for (const bool on : {true, false}) {
      figures.AddCall(on ? "Apply Filter" : "Drop Filter",
                      CallTimed(form, [&] { form.ClientDataSet1.SetFiltered(on); }));
    }
  }
}

}  // namespace

int main(int argc, char** argv) {
  return RunWindowBench<TForm1>("Ollivane", argc, argv, DriveFilter);
}
