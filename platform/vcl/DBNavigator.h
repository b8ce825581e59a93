#pragma once
// TDBNavigator: a row of ten buttons that move through and edit the data source's dataset,
// each enabled only when its action makes sense in the dataset's state.
#include <QPointer>
#include <QWidget>
#include <array>

class QToolButton;
class TDataSource;

class TDBNavigator : public QWidget {
  Q_OBJECT
 public:
  enum Button { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
  static constexpr int ButtonCount = 10;

  explicit TDBNavigator(QWidget* parent = nullptr);

  void SetDataSource(TDataSource* source);
  TDataSource* DataSource() const { return source_; }

  // Named "<objectName><Kind>" ("DBNavigator1First"), renamed when the navigator is.
  QToolButton* ButtonOf(Button button) const { return buttons_[button]; }
  // Does what the button does, as a click does. Delete asks Confirm(Title(), "Delete record?").
  void BtnClick(Button button);

 private:
  void UpdateButtons();
  void NameButtons();

  QPointer<TDataSource> source_;
  std::array<QToolButton*, ButtonCount> buttons_{};  // owned by the navigator
};
