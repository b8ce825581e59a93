// Ollivane's window: its layout, start-up and the open and closed states.
#include "main.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <iterator>

#include "StringGrid.h"

namespace {

TFrameLayout OllivaneFrame() {
  return TFrameLayout{
      .caption = QStringLiteral("ClientDataSet Filter Demonstration"),
      .clientSize = QSize(667, 460),
      .centred = true,
      .panel1Height = 292,
      .statusPanelWidths = {120, 120, 180, 50},
      .programName = QStringLiteral("Ollivane"),
      .aboutLine =
          QStringLiteral("Demonstration of how to filter a ClientDataSet based on its data."),
      .icon = QStringLiteral(":/icons/ollivane.svg"),
  };
}

}  // namespace

TForm1::TForm1(const QString& tableFile, QWidget* parent)
    : TFormFrame(OllivaneFrame(), tableFile, parent) {
  BuildIndexControls();
  BuildRangeControls();
  BuildFilterControls();
  SetDesignedTabOrder();
  ClientDataSet1.AfterOpen = [this] { ClientDataSet1AfterOpen(); };
  ClientDataSet1.AfterClose = [this] { ClientDataSet1AfterClose(); };
  DataSource1.OnDataChange = [this] { DataSource1DataChange(); };
  FormCreate();
}

void TForm1::FormCreate() {
  RunStartUp([this] {
    StringGrid1->SetRowCount(2);
    StringGrid1->SetColCount(3);
    StringGrid1->SetCell(0, 0, QStringLiteral("Field Name"));
    StringGrid1->SetCell(1, 0, QStringLiteral("Start Range"));
    StringGrid1->SetCell(2, 0, QStringLiteral("End Range"));
    StringGrid1->SetFixedRows(1);
    StringGrid1->SetFixedCols(1);  // column 0 holds the index field names, not values
  });
}

void TForm1::ClientDataSet1AfterOpen() {
  Open1->setEnabled(false);
  Close1->setEnabled(true);
  // Only a range that has been set enables Cancel Range.
  EnableButtons(QStringLiteral("CancelRangeBtn"));
}

void TForm1::ClientDataSet1AfterClose() {
  Open1->setEnabled(true);
  Close1->setEnabled(false);
  DisableButtons();
}

void TForm1::Open1Click() {
  TFormFrame::Open1Click();
  ClearGridBtnClick();
}

void TForm1::Close1Click() {
  TFormFrame::Close1Click();
  ClearGridBtnClick();
}

// Within each pane, in the designed order; the frame then puts Panel2 before Panel4 before
// Panel3. Group boxes and labels take no focus, so the group box's two check boxes stand in its
// place.
void TForm1::SetDesignedTabOrder() {
  QWidget* const input[] = {IndexFieldNamesEdit,
                            SelectIndexBtn,
                            SetRangeBtn,
                            ApplyRangeBtn,
                            FilterExpressionEdit,
                            ApplyFilterExpressionBtn,
                            FirstBtn,
                            PriorBtn,
                            NextBtn,
                            LastBtn,
                            CancelRangeBtn,
                            CaseInsCheckBox,
                            NoPartialCheckBox,
                            ApplyDropFilterBtn,
                            KeyExclusiveCheckBox};
  for (size_t i = 1; i < std::size(input); ++i) setTabOrder(input[i - 1], input[i]);
  setTabOrder(ClearGridBtn, StringGrid1);
}
