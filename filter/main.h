#pragma once
// Ollivane's main window: choose a multi-field index, restrict the table to a range of key
// values (in one call or bound by bound), filter it by an expression with two options, and step
// through the matching records, timing each operation.
//
// The handlers are split by concern: main.cpp (layout, start-up, open and closed states),
// IndexSelection.cpp, Ranges.cpp and Filters.cpp.
#include <QString>

#include "Exception.h"
#include "FormFrame.h"

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TStringGrid;

// The index dialog's answer names something that is not a field of the table.
class EBadFieldInIndex : public Exception {
 public:
  EBadFieldInIndex() : Exception("IndexFieldNames contains at least one invalid field name") {}
};

class TForm1 : public TFormFrame {
  Q_OBJECT
 public:
  // `tableFile` is the table named on the command line; empty opens the sample table.
  explicit TForm1(const QString& tableFile = {}, QWidget* parent = nullptr);

  // Controls, owned by their Qt parents.
  // Index selection (top of Panel2).
  QLabel* Label1 = nullptr;
  QLineEdit* IndexFieldNamesEdit = nullptr;
  QPushButton* SelectIndexBtn = nullptr;
  // Ranges (Panel2) and the range grid (Panel4).
  QPushButton* SetRangeBtn = nullptr;
  QPushButton* ApplyRangeBtn = nullptr;
  QPushButton* CancelRangeBtn = nullptr;
  QCheckBox* KeyExclusiveCheckBox = nullptr;
  TStringGrid* StringGrid1 = nullptr;
  QPushButton* ClearGridBtn = nullptr;
  // Filters and find navigation (lower Panel2).
  QLabel* Label2 = nullptr;
  QLineEdit* FilterExpressionEdit = nullptr;
  QPushButton* ApplyFilterExpressionBtn = nullptr;
  QPushButton* ApplyDropFilterBtn = nullptr;
  QGroupBox* GroupBox1 = nullptr;
  QCheckBox* CaseInsCheckBox = nullptr;
  QCheckBox* NoPartialCheckBox = nullptr;
  QPushButton* FirstBtn = nullptr;
  QPushButton* PriorBtn = nullptr;
  QPushButton* NextBtn = nullptr;
  QPushButton* LastBtn = nullptr;

  // Handlers. They let errors pass: the event bridge hands them to the application's handler.

  // Start-up and the open and closed states.
  void FormCreate();
  void ClientDataSet1AfterOpen();
  void ClientDataSet1AfterClose();
  void Open1Click() override;
  void Close1Click() override;

  // Index selection.
  // Asks for a new index list starting from `current`; returns `current` on Cancel, else the
  // answer with the spaces around each ';' removed. Throws EBadFieldInIndex when an item of the
  // answer names no field.
  QString AskIndexFieldNames(const QString& current);
  void ShowIndexFieldsInGrid();
  void SelectIndexBtnClick();
  void IndexFieldNamesEditChange();

  // Ranges.
  int CountRangeRows() const;
  void SetRangeBtnClick();
  void ApplyRangeBtnClick();
  void CancelRangeBtnClick();
  void ClearGridBtnClick();

  // Filters, find navigation and the record position in status panel 3.
  void ApplyFilterExpressionBtnClick();
  void ApplyDropFilterBtnClick();
  void CaseInsCheckBoxClick();
  void NoPartialCheckBoxClick();
  void FirstBtnClick();
  void PriorBtnClick();
  void NextBtnClick();
  void LastBtnClick();
  void DataSource1DataChange();

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void BuildIndexControls();
  void BuildRangeControls();
  void BuildFilterControls();
  void SetDesignedTabOrder();
  void PlaceStringGrid();  // top-aligned in Panel4: follows the pane's width
  // The inputs of the timed operations, as the Timings window shows them: the range grid's
  // first `rows` bounds with the index; an expression with the options, filtering and range in
  // force.
  QString RangeInput(int rows) const;
  QString FilterInput(const QString& expression) const;
  QString FilterInForce() const;
};
