// Tarnwick's window: its layout, start-up and the open and closed states.
#include "main.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <iterator>

#include "StringGrid.h"

namespace {

// Designated initialisers must follow the order in which TFrameLayout declares its members, so a
// new entry has to go in its declared place.
TFrameLayout TarnwickFrame() {
  return TFrameLayout{
      .caption = QStringLiteral("ClientDataSet Search Demonstration"),
      .clientSize = QSize(667, 410),
      .centred = false,
      .panel1Height = 141,
      .statusPanelWidths = {120, 120, 225, 50},
      .programName = QStringLiteral("Tarnwick"),
      .aboutLine = QStringLiteral("Demonstration of how to search a ClientDataSet for data."),
      .icon = QStringLiteral(":/icons/tarnwick.svg"),
  };
}

}  // namespace

TForm1::TForm1(const QString& tableFile, QWidget* parent)
    : TFormFrame(TarnwickFrame(), tableFile, parent) {
  // The control pointers start out null, so both builders run before the tab order and the
  // handlers use them.
  BuildSearchControls();
  BuildCriteriaControls();
  SetDesignedTabOrder();
  // Attached ahead of FormCreate, so that a table opened during start-up already reaches these
  // handlers.
  ClientDataSet1.AfterOpen = [this] { ClientDataSet1AfterOpen(); };
  ClientDataSet1.AfterClose = [this] { ClientDataSet1AfterClose(); };
  FormCreate();
}

void TForm1::FormCreate() {
  RunStartUp([this] {
    // SetCell takes the column first, then the row: these three headings fill row 0, and criteria
    // start at row 1.
    StringGrid1->SetCell(0, 0, QStringLiteral("Search in Field"));
    StringGrid1->SetCell(1, 0, QStringLiteral("Search For (in Field)"));
    StringGrid1->SetCell(2, 0, QStringLiteral("Return Field (Lookup only)"));
  });
}

void TForm1::ClientDataSet1AfterOpen() {
  Close1->setEnabled(true);
  Open1->setEnabled(false);
  EnableButtons();
  // Without clearing, reopening a table would list its fields twice.
  IndexOnComboBox->clear();
  // Entry i names field i, the order ChosenField counts on.
  for (int i = 0; i < ClientDataSet1.FieldCount(); ++i)
    IndexOnComboBox->addItem(QString::fromStdString(ClientDataSet1.Fields(i).FieldName()));
  IndexOnComboBox->setCurrentIndex(0);
}

void TForm1::ClientDataSet1AfterClose() {
  Close1->setEnabled(false);
  Open1->setEnabled(true);
  DisableButtons();
}

// In the designed order; the frame then puts Panel2 before Panel4 before Panel3. Labels take no
// focus.
void TForm1::SetDesignedTabOrder() {
  QWidget* const chain[] = {IndexOnComboBox, ScanForEdit,    ScanBtn,    FindKeyBtn,
                            FindNearestBtn,  GotoNearestBtn, GotoKeyBtn, LocateBtn,
                            LookupBtn,       ClearGridBtn,   StringGrid1};
  // Each call links one pair, front to back as Qt requires: 11 widgets make 10 links.
  for (size_t i = 1; i < std::size(chain); ++i) setTabOrder(chain[i - 1], chain[i]);
}
