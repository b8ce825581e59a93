#pragma once
// Tarnwick's main window: the frame of the shell plus the search controls. The left pane orders
// the table by a chosen field and finds one typed value five ways (a scan and the dataset's four
// key searches); the right pane's criteria grid drives Locate and Lookup. Every search is timed
// and its outcome goes to status panel 3.
//
// The handlers are split by concern: main.cpp (layout, start-up, open and closed states),
// Searches.cpp (the index choice and the five searches for one value) and Criteria.cpp (the
// criteria grid, Locate and Lookup).
#include <QString>
#include <string>

#include "FormFrame.h"
#include "Variant.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class TStringGrid;

class TForm1 : public TFormFrame {
  Q_OBJECT
 public:
  // `tableFile` is the table named on the command line; empty opens the sample table.
  explicit TForm1(const QString& tableFile = {}, QWidget* parent = nullptr);

  // Controls, owned by their Qt parents.
  // The index choice and the searches for one value (Panel2).
  QLabel* Label1 = nullptr;
  QComboBox* IndexOnComboBox = nullptr;
  QLabel* Label2 = nullptr;
  QLineEdit* ScanForEdit = nullptr;
  QPushButton* ScanBtn = nullptr;
  QPushButton* FindKeyBtn = nullptr;
  QPushButton* FindNearestBtn = nullptr;
  QPushButton* GotoNearestBtn = nullptr;
  QPushButton* GotoKeyBtn = nullptr;
  // The criteria grid and its buttons (Panel4).
  QPushButton* LocateBtn = nullptr;
  QPushButton* LookupBtn = nullptr;
  QPushButton* ClearGridBtn = nullptr;
  TStringGrid* StringGrid1 = nullptr;

  // Handlers. They let errors pass: the event bridge hands them to the application's handler.

  // Start-up and the open and closed states.
  void FormCreate();
  void ClientDataSet1AfterOpen();
  void ClientDataSet1AfterClose();

  // The index choice and the searches for one value.
  void IndexOnComboBoxChange();
  void ScanBtnClick();
  void FindKeyBtnClick();
  void FindNearestBtnClick();
  void GotoKeyBtnClick();
  void GotoNearestBtnClick();

  // The criteria grid. Column 0 (key field names) and column 2 (result field names) are read
  // from row 1 down to the first empty cell; column 1 (key values) for as many rows as column 0
  // gave names, empty cells included.
  void LocateBtnClick();
  void LookupBtnClick();
  void ClearGridBtnClick();
  // Returns the number of key names and sets `keyFields` to them joined by ';'.
  int GetKeyFields(std::string& keyFields) const;
  // An array with bounds 0 .. count - 1 of the value cells' texts as strings.
  Variant GetKeyValues(int count) const;
  std::string GetResultFields() const;

 private:
  // The status panel that shows every search's outcome.
  static constexpr int kOutcomePanel = 3;

  void BuildSearchControls();
  void BuildCriteriaControls();
  void SetDesignedTabOrder();

  // The field named in the combo box: its list holds the field names in field order.
  TField& ChosenField();
  // The inputs of the timed operations, as the Timings window shows them: the search text in
  // quotes, the field shown, the index in force; or the criteria.
  QString SearchInput() const;
  QString CriteriaInput(const std::string& keyFields, const Variant& keyValues,
                        const std::string& resultFields) const;
  // Panel 3 after Start Scan, Find Key and Goto Key; the text is read again, as typed.
  void ReportSearch(bool found);
  // Panel 3 after Find Nearest and Goto Nearest, which always find.
  void ReportNearest();
};
