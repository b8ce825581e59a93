/*
 * Builds a small window on TFormFrame from one of two layouts and connects it to the dataset's
 * open and close events. The constructor makes the controls, sets the event handlers and only then
 * runs the start-up, because the start-up may open the table at once and so call those handlers.
 * From then on each opening or closing of the table switches the menu items and the buttons.
 */
#include "TestForm.h"

TFrameLayout SearchFrame() {
  return {"ClientDataSet Search Demonstration",
          QSize(667, 410),
          false,
          141,
          {120, 120, 225, 50},
          "Tarnwick",
          "Demonstration of how to search a ClientDataSet for data.",
          ""};
}

TFrameLayout FilterFrame() {
  return {"ClientDataSet Filter Demonstration",
          QSize(667, 460),
          true,
          292,
          {120, 120, 180, 50},
          "Ollivane",
          "Demonstration of how to filter a ClientDataSet based on its data.",
          ""};
}

TTestForm::TTestForm(const TFrameLayout& variant, const QString& tableFile)
    : TFormFrame(variant, tableFile) {
  // Created in an order unlike the tab order, as a program's controls may be.
  LocateBtn = AddButton(Panel4, "LocateBtn", "Locate", 6);
  ScanForEdit = new QLineEdit(Panel2);
  ScanForEdit->setObjectName("ScanForEdit");
  ScanForEdit->setGeometry(10, 74, 153, 21);
  ScanBtn = AddButton(Panel2, "ScanBtn", "Start Scan", 13);
  FindKeyBtn = AddButton(Panel2, "FindKeyBtn", "Find Key", 174);
  CancelRangeBtn = AddButton(Panel4, "CancelRangeBtn", "Cancel Range", 98);
  ClientDataSet1.AfterOpen = [this] { ClientDataSet1AfterOpen(); };
  ClientDataSet1.AfterClose = [this] { ClientDataSet1AfterClose(); };
  FormCreate();
}

QPushButton* TTestForm::AddButton(QWidget* pane, const char* name, const QString& caption,
                                  int left) {
  auto* button = new QPushButton(caption, pane);
  button->setObjectName(name);
  button->setGeometry(left, 105, 75, 25);
  // Stays disabled until the table opens, so a window whose table never opened offers no searches.
  button->setEnabled(false);
  return button;
}

void TTestForm::FormCreate() {
  // The count shows whether the start-up got as far as its continuation, and how often.
  RunStartUp([this] { ++continuations; });
}

void TTestForm::ClientDataSet1AfterOpen() {
  Close1->setEnabled(true);
  Open1->setEnabled(false);
  EnableButtons("CancelRangeBtn");
}

void TTestForm::ClientDataSet1AfterClose() {
  Close1->setEnabled(false);
  Open1->setEnabled(true);
  DisableButtons();
}
