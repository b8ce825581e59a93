#pragma once
// TDBNavigator: a row of ten buttons that move through and edit the data source's dataset,
// each enabled only when its action makes sense in the dataset's state.
//
// The row is one Tab stop: one enabled button at a time takes the focus from Tab (the first
// enabled one at first, then the last one moved to), Left and Right move the focus among the
// enabled buttons, and Space presses the focused one. A click presses a button without taking
// the focus from where it is, so a cell being edited in the grid stays open for Post to write.
#include <QPointer>
#include <QWidget>
#include <array>

class QToolButton;
class TDataSource;

class TDBNavigator : public QWidget {
  Q_OBJECT
 public:
  enum Button {
    nbFirst,
    nbPrior,
    nbNext,
    nbLast,
    nbInsert,
    nbDelete,
    nbEdit,
    nbPost,
    nbCancel,
    nbRefresh
  };
  static constexpr int ButtonCount = 10;

  explicit TDBNavigator(QWidget* parent = nullptr);

  void SetDataSource(TDataSource* source);
  TDataSource* DataSource() const { return source_; }

  // Named "<objectName><Kind>" ("DBNavigator1First"), renamed when the navigator is.
  QToolButton* ButtonOf(Button button) const { return buttons_[button]; }
  // The button that takes the focus when Tab reaches the navigator; nullptr when none is enabled.
  QToolButton* TabStop() const;
  // Does what the button does, as a click does. Every button but Cancel and Delete first has the
  // data source's pending values written (UpdateRecord) and does nothing when one is refused;
  // Cancel drops them. Delete asks Confirm(Title(), "Delete record?").
  void BtnClick(Button button);

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void UpdateButtons();
  void NameButtons();
  // Moves the Tab stop (and the focus, when a button has it) to `button`.
  void MoveStop(int button);
  // The nearest enabled button to `from` in `step` direction (-1 or 1), or -1.
  int NextEnabled(int from, int step) const;

  QPointer<TDataSource> source_;
  std::array<QToolButton*, ButtonCount> buttons_{};  // owned by the navigator
  int stop_ = nbFirst;
};
