#include "main.h"

#include <algorithm>
#include <iterator>

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

#include "ClientDataSet.h"
#include "EventBridge.h"
#include "StatusBar.h"
#include "StringGrid.h"
#include "SysUtils.h"

namespace {

const TFrameVariant kTarnwick{
    .caption = "ClientDataSet Search Demonstration",
    .clientSize = QSize(667, 410),
    .centred = false,
    .panel1Height = 141,
    .statusPanelWidths = {120, 120, 225, 50},
    .programName = "Tarnwick",
    .aboutLine = "Demonstration of how to search a ClientDataSet for data.",
};

constexpr int kOutcomePanel = 3;
// The criteria columns are read down to this row at most; the grid itself ends sooner.
constexpr int kLastCriteriaRow = 20;
constexpr int kKeyFieldCol = 0;
constexpr int kKeyValueCol = 1;
constexpr int kResultFieldCol = 2;

QPushButton* MakeButton(QWidget* parent, const char* name, const QString& caption, QRect place) {
  auto* button = new QPushButton(caption, parent);
  button->setObjectName(name);
  button->setGeometry(place);
  button->setEnabled(false);  // until the table opens
  return button;
}

// Labels size themselves to their caption, as the designed sizes did at the designed font, so
// that a wider font on the user's desktop does not cut the caption.
QLabel* MakeLabel(QWidget* parent, const char* name, const QString& caption, QRect place) {
  auto* label = new QLabel(caption, parent);
  label->setObjectName(name);
  label->setGeometry(QRect(place.topLeft(), label->sizeHint().expandedTo(place.size())));
  return label;
}

struct NameList {
  std::string names;  // joined by ';'
  int count = 0;
};

// Names from a grid column, row 1 down to the first empty cell or `lastRow`.
NameList ReadNameColumn(const TStringGrid& grid, int col, int lastRow) {
  NameList list;
  for (int row = 1; row <= lastRow; ++row) {
    const QString cell = grid.Cell(col, row);
    if (cell.isEmpty()) break;
    if (list.count++ > 0) list.names += ';';
    list.names += cell.toStdString();
  }
  return list;
}

// The grid's updates stay off for the scan and come back however it ends.
class ControlsDisabledScope {
 public:
  explicit ControlsDisabledScope(TClientDataSet& dataSet) : dataSet_(dataSet) {
    dataSet_.DisableControls();
  }
  ~ControlsDisabledScope() { dataSet_.EnableControls(); }
  ControlsDisabledScope(const ControlsDisabledScope&) = delete;
  ControlsDisabledScope& operator=(const ControlsDisabledScope&) = delete;

 private:
  TClientDataSet& dataSet_;
};

}  // namespace

TForm1::TForm1(QWidget* parent) : TFormFrame(kTarnwick, parent) {
  CreateIndexControls();
  CreateCriteriaControls();
  SetTabOrder();
  ConnectHandlers();
  FormCreate();
}

void TForm1::CreateIndexControls() {
  Label1 = MakeLabel(Panel2, "Label1", "Index On ", QRect(10, 5, 46, 13));
  IndexOnComboBox = new QComboBox(Panel2);  // not editable: a drop-down list, choice only
  IndexOnComboBox->setObjectName("IndexOnComboBox");
  IndexOnComboBox->setGeometry(9, 24, 157, 21);
  IndexOnComboBox->setAccessibleName("Index On");
  Label1->setBuddy(IndexOnComboBox);

  Label2 = MakeLabel(Panel2, "Label2", "Scan For (on indexed field)", QRect(10, 51, 126, 13));
  ScanForEdit = new QLineEdit(Panel2);
  ScanForEdit->setObjectName("ScanForEdit");
  ScanForEdit->setGeometry(10, 74, 153, 21);
  ScanForEdit->setAccessibleName("Scan For (on indexed field)");
  Label2->setBuddy(ScanForEdit);

  // Created in the designed component order, which is the order in which they are switched.
  ScanBtn = MakeButton(Panel2, "ScanBtn", "Start Scan", QRect(13, 105, 75, 25));
  FindKeyBtn = MakeButton(Panel2, "FindKeyBtn", "Find Key", QRect(174, 73, 75, 25));
  FindNearestBtn = MakeButton(Panel2, "FindNearestBtn", "Find Nearest", QRect(173, 108, 75, 25));
  GotoNearestBtn = MakeButton(Panel2, "GotoNearestBtn", "Goto Nearest", QRect(253, 108, 75, 25));
  GotoKeyBtn = MakeButton(Panel2, "GotoKeyBtn", "Goto Key", QRect(254, 72, 75, 25));
}

void TForm1::CreateCriteriaControls() {
  LocateBtn = MakeButton(Panel4, "LocateBtn", "Locate", QRect(6, 5, 83, 28));
  LookupBtn = MakeButton(Panel4, "LookupBtn", "Lookup", QRect(98, 5, 83, 28));
  ClearGridBtn = MakeButton(Panel4, "ClearGridBtn", "Clear Grid", QRect(194, 7, 75, 25));

  StringGrid1 = new TStringGrid(Panel4);
  StringGrid1->setObjectName("StringGrid1");
  StringGrid1->setAccessibleName("Search criteria");
  StringGrid1->SetColCount(3);
  StringGrid1->SetRowCount(10);
  StringGrid1->SetFixedRows(1);
  StringGrid1->SetFixedCols(0);
  StringGrid1->SetColWidths({88, 95, 127});
  // Bottom-aligned at its designed height, as wide as the pane: the layout manages only the
  // grid, so the buttons keep their absolute places above it.
  StringGrid1->setFixedHeight(100);
  auto* gridPlace = new QVBoxLayout(Panel4);
  gridPlace->setContentsMargins(0, 0, 0, 0);
  gridPlace->addStretch();
  gridPlace->addWidget(StringGrid1);
}

void TForm1::SetTabOrder() {
  QWidget* const chain[] = {IndexOnComboBox, ScanForEdit, ScanBtn,     FindKeyBtn,
                            FindNearestBtn,  GotoNearestBtn, GotoKeyBtn, LocateBtn,
                            LookupBtn,       ClearGridBtn,   StringGrid1};
  for (size_t i = 1; i < std::size(chain); ++i) QWidget::setTabOrder(chain[i - 1], chain[i]);
}

void TForm1::ConnectHandlers() {
  ClientDataSet1.AfterOpen = [this] { ClientDataSet1AfterOpen(); };
  ClientDataSet1.AfterClose = [this] { ClientDataSet1AfterClose(); };
  // activated, not currentIndexChanged: only the user's choice changes the index, not the
  // program selecting the first entry after the table opens.
  ConnectHandler(IndexOnComboBox, &QComboBox::activated, this, &TForm1::IndexOnComboBoxChange);
  ConnectHandler(ScanBtn, &QPushButton::clicked, this, &TForm1::ScanBtnClick);
  ConnectHandler(FindKeyBtn, &QPushButton::clicked, this, &TForm1::FindKeyBtnClick);
  ConnectHandler(FindNearestBtn, &QPushButton::clicked, this, &TForm1::FindNearestBtnClick);
  ConnectHandler(GotoNearestBtn, &QPushButton::clicked, this, &TForm1::GotoNearestBtnClick);
  ConnectHandler(GotoKeyBtn, &QPushButton::clicked, this, &TForm1::GotoKeyBtnClick);
  ConnectHandler(LocateBtn, &QPushButton::clicked, this, &TForm1::LocateBtnClick);
  ConnectHandler(LookupBtn, &QPushButton::clicked, this, &TForm1::LookupBtnClick);
  ConnectHandler(ClearGridBtn, &QPushButton::clicked, this, &TForm1::ClearGridBtnClick);
}

void TForm1::FormCreate() {
  RunStartUp([this] {
    StringGrid1->SetCell(kKeyFieldCol, 0, "Search in Field");
    StringGrid1->SetCell(kKeyValueCol, 0, "Search For (in Field)");
    StringGrid1->SetCell(kResultFieldCol, 0, "Return Field (Lookup only)");
  });
}

void TForm1::ClientDataSet1AfterOpen() {
  Close1->setEnabled(true);
  Open1->setEnabled(false);
  EnableButtons();
  IndexOnComboBox->clear();
  for (int i = 0; i < ClientDataSet1.FieldCount(); ++i)
    IndexOnComboBox->addItem(QString::fromStdString(ClientDataSet1.Fields(i).FieldName()));
  IndexOnComboBox->setCurrentIndex(0);
}

void TForm1::ClientDataSet1AfterClose() {
  Close1->setEnabled(false);
  Open1->setEnabled(true);
  DisableButtons();
}

void TForm1::IndexOnComboBoxChange() {
  ClientDataSet1.SetIndexFieldNames(IndexOnComboBox->currentText().toStdString());
}

TField& TForm1::ChosenField() { return ClientDataSet1.Fields(IndexOnComboBox->currentIndex()); }

void TForm1::ReportSearch(bool found) {
  const QString text = ScanForEdit->text();
  StatusBar1->SetPanelText(kOutcomePanel,
                           found ? text + " found at record " + QString::number(ClientDataSet1.RecNo())
                                 : text + " not found");
}

void TForm1::ReportNearest() {
  StatusBar1->SetPanelText(kOutcomePanel, "The nearest match to " + ScanForEdit->text() +
                                              " found at record " +
                                              QString::number(ClientDataSet1.RecNo()));
}

void TForm1::ScanBtnClick() {
  bool found = false;
  {
    const ControlsDisabledScope controlsOff(ClientDataSet1);
    StartTiming();
    ClientDataSet1.First();
    const TField& field = ChosenField();
    const Variant searchFor(ScanForEdit->text().toStdString());
    while (!ClientDataSet1.Eof()) {
      if (field.ValueEquals(searchFor)) {
        found = true;
        break;
      }
      ClientDataSet1.Next();
    }
    EndTiming();
  }
  ReportSearch(found);
}

void TForm1::FindKeyBtnClick() {
  StartTiming();
  const bool found = ClientDataSet1.FindKey({Variant(ScanForEdit->text().toStdString())});
  EndTiming();
  ReportSearch(found);
}

void TForm1::FindNearestBtnClick() {
  StartTiming();
  ClientDataSet1.FindNearest({Variant(ScanForEdit->text().toStdString())});
  EndTiming();
  ReportNearest();
}

void TForm1::GotoKeyBtnClick() {
  StartTiming();
  ClientDataSet1.SetKey();
  ChosenField().SetAsString(Trim(ScanForEdit->text().toStdString()));
  const bool found = ClientDataSet1.GotoKey();
  EndTiming();
  ReportSearch(found);
}

void TForm1::GotoNearestBtnClick() {
  StartTiming();
  ClientDataSet1.SetKey();
  ChosenField().SetAsString(ScanForEdit->text().toStdString());
  ClientDataSet1.GotoNearest();
  EndTiming();
  ReportNearest();
}

int TForm1::GetKeyFields(std::string& keyFields) const {
  NameList list = ReadNameColumn(*StringGrid1, kKeyFieldCol, kLastCriteriaRow);
  keyFields = std::move(list.names);
  return list.count;
}

Variant TForm1::GetKeyValues(int count) const {
  Variant values = Variant::CreateArray(count);
  for (int i = 0; i < count; ++i)
    values[i] = Variant(StringGrid1->Cell(kKeyValueCol, i + 1).toStdString());
  return values;
}

std::string TForm1::GetResultFields() const {
  return ReadNameColumn(*StringGrid1, kResultFieldCol, StringGrid1->RowCount() - 1).names;
}

void TForm1::LocateBtnClick() {
  std::string keyFields;
  const int count = GetKeyFields(keyFields);
  const Variant keyValues = GetKeyValues(count);
  StartTiming();
  const bool found = ClientDataSet1.Locate(keyFields, keyValues, TLocateOptions{});
  EndTiming();
  StatusBar1->SetPanelText(kOutcomePanel, found ? "Match located at record " +
                                                      QString::number(ClientDataSet1.RecNo())
                                                : QString("No match located"));
}

void TForm1::LookupBtnClick() {
  std::string keyFields;
  const int count = GetKeyFields(keyFields);
  const Variant keyValues = GetKeyValues(count);
  const std::string resultFields = GetResultFields();
  StartTiming();
  const Variant result = ClientDataSet1.Lookup(keyFields, keyValues, resultFields);
  EndTiming();
  std::string report;
  if (result.IsNull()) {
    report = "Lookup record not found";
  } else if (result.IsArray()) {
    report = "Lookup result: " + VarToStr(result[0]);
    for (int i = 1; i <= result.HighBound(); ++i) report += ";" + VarToStr(result[i]);
  } else {
    report = VarToStr(result);
  }
  StatusBar1->SetPanelText(kOutcomePanel, QString::fromStdString(report));
}

void TForm1::ClearGridBtnClick() {
  const int lastRow = std::min(StringGrid1->RowCount() - 1, kLastCriteriaRow - 1);
  for (int col = kKeyFieldCol; col <= kResultFieldCol; ++col)
    for (int row = 1; row <= lastRow; ++row) StringGrid1->SetCell(col, row, QString());
  StringGrid1->SetCurrentCell(kKeyFieldCol, 1);
}
