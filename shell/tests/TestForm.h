#pragma once
// A small window on the frame, shaped as the programs' windows are: buttons and an edit box in
// the input pane, buttons in the grid pane, open and closed switching in the dataset's events.
#include <QLineEdit>
#include <QPushButton>

#include "FormFrame.h"

// The two programs' frames.
TFrameLayout SearchFrame();
TFrameLayout FilterFrame();

class TTestForm : public TFormFrame {
  Q_OBJECT
 public:
  explicit TTestForm(const TFrameLayout& variant = SearchFrame(), const QString& tableFile = {});

  QLineEdit* ScanForEdit;
  QPushButton* ScanBtn;
  QPushButton* FindKeyBtn;
  QPushButton* LocateBtn;
  QPushButton* CancelRangeBtn;
  int continuations = 0;  // times the start-up continuation ran

 private:
  void FormCreate();
  void ClientDataSet1AfterOpen();
  void ClientDataSet1AfterClose();
  QPushButton* AddButton(QWidget* pane, const char* name, const QString& caption, int left);
};
