// The index choice and the five searches for one typed value: Start Scan walks the cursor, Find
// Key and Find Nearest pass the value in one call, Goto Key and Goto Nearest write it in the
// dataset's key-editing state.
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "ClientDataSet.h"
#include "Controls.h"
#include "DesktopValues.h"
#include "EventBridge.h"
#include "SearchHow.h"
#include "StatusBar.h"
#include "SysUtils.h"
#include "main.h"

void TForm1::BuildSearchControls() {
  Label1 = NewLabel(Panel2, "Label1", QStringLiteral("Index On "), QRect(10, 5, 46, 13));
  IndexOnComboBox = NewComboBox(Panel2, "IndexOnComboBox", Label1, QRect(9, 24, 157, 21));
  Label2 = NewLabel(Panel2, "Label2", QStringLiteral("Scan For (on indexed field)"),
                    QRect(10, 51, 126, 13));
  ScanForEdit = NewEdit(Panel2, "ScanForEdit", Label2, QRect(10, 74, 153, 21));

  // Created in the designed component order, which is the order in which they are switched.
  ScanBtn = NewButton(Panel2, "ScanBtn", QStringLiteral("Start Scan"), QRect(13, 105, 75, 25));
  FindKeyBtn = NewButton(Panel2, "FindKeyBtn", QStringLiteral("Find Key"), QRect(174, 73, 75, 25));
  FindNearestBtn =
      NewButton(Panel2, "FindNearestBtn", QStringLiteral("Find Nearest"), QRect(173, 108, 75, 25));
  GotoNearestBtn =
      NewButton(Panel2, "GotoNearestBtn", QStringLiteral("Goto Nearest"), QRect(253, 108, 75, 25));
  GotoKeyBtn = NewButton(Panel2, "GotoKeyBtn", QStringLiteral("Goto Key"), QRect(254, 72, 75, 25));

  // activated, not currentIndexChanged: only the user's choice changes the index, not the
  // program selecting the first entry after the table opens.
  ConnectHandler(IndexOnComboBox, &QComboBox::activated, this, &TForm1::IndexOnComboBoxChange);
  ConnectTimed(ScanBtn, this, &TForm1::ScanBtnClick);
  ConnectTimed(FindKeyBtn, this, &TForm1::FindKeyBtnClick);
  ConnectTimed(FindNearestBtn, this, &TForm1::FindNearestBtnClick);
  ConnectTimed(GotoNearestBtn, this, &TForm1::GotoNearestBtnClick);
  ConnectTimed(GotoKeyBtn, this, &TForm1::GotoKeyBtnClick);
}

void TForm1::IndexOnComboBoxChange() { ApplyIndex(IndexOnComboBox->currentText()); }

TField& TForm1::ChosenField() { return ClientDataSet1.Fields(IndexOnComboBox->currentIndex()); }

QString TForm1::SearchInput() const {
  return '"' + ScanForEdit->text() + '"' + " in " + IndexOnComboBox->currentText() + "; " +
         IndexInForce();
}

void TForm1::ReportSearch(bool found) {
  const QString text = ScanForEdit->text();
  StatusBar1->SetPanelText(
      kOutcomePanel, found ? text + " found at record " + QString::number(ClientDataSet1.RecNo())
                           : text + " not found");
}

void TForm1::ReportNearest() {
  StatusBar1->SetPanelText(kOutcomePanel, "The nearest match to " + ScanForEdit->text() +
                                              " found at record " +
                                              QString::number(ClientDataSet1.RecNo()));
}

void TForm1::ScanBtnClick() {
  NoteInput(SearchInput());
  bool found = false;
  {
    const TControlsDisabledScope controlsOff(ClientDataSet1);
    StartTiming();
    ClientDataSet1.First();
    const TField& field = ChosenField();
    // Dates and numbers may be typed as the desktop writes them: converted once, here, and
    // compared with each record by the runtime's equality.
    const Variant searchFor = ComparedValue(field, ScanForEdit->text());
    while (!ClientDataSet1.Eof()) {
      if (field.ValueEquals(searchFor)) {
        found = true;
        break;
      }
      ClientDataSet1.Next();
    }
    EndTiming();
  }
  NoteHow(CursorScanHowText(found ? ClientDataSet1.RecNo() : ClientDataSet1.RecordCount()),
          TTimedMethod::tmScan);
  ReportSearch(found);
}

// Which field the value is typed for is known before the search starts: reading the text and the
// search are timed.
void TForm1::FindKeyBtnClick() {
  NoteInput(SearchInput());
  const TField* keyField = IndexKeyField(ClientDataSet1, 0);
  StartTiming();
  const bool found = ClientDataSet1.FindKey({KeyValue(keyField, ScanForEdit->text())});
  EndTiming();
  ReportSearch(found);
}

void TForm1::FindNearestBtnClick() {
  NoteInput(SearchInput());
  const TField* keyField = IndexKeyField(ClientDataSet1, 0);
  StartTiming();
  ClientDataSet1.FindNearest({KeyValue(keyField, ScanForEdit->text())});
  EndTiming();
  ReportNearest();
}

void TForm1::GotoKeyBtnClick() {
  NoteInput(SearchInput());
  StartTiming();
  ClientDataSet1.SetKey();
  TField& keyField = ChosenField();
  keyField.SetAsString(
      FieldValueText(keyField, QString::fromStdString(Trim(ScanForEdit->text().toStdString()))));
  const bool found = ClientDataSet1.GotoKey();
  EndTiming();
  ReportSearch(found);
}

void TForm1::GotoNearestBtnClick() {
  NoteInput(SearchInput());
  StartTiming();
  ClientDataSet1.SetKey();
  TField& keyField = ChosenField();
  keyField.SetAsString(FieldValueText(keyField, ScanForEdit->text()));
  ClientDataSet1.GotoNearest();
  EndTiming();
  ReportNearest();
}
