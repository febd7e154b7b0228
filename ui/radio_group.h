#pragma once

#include <QStringList>
#include <vector>

#include "ui/group_box.h"

class QButtonGroup;
class QRadioButton;

namespace quorvane::ui {

// A captioned group of radio buttons laid out in columns, of which exactly one is chosen.
// Tab reaches only the chosen item; the arrow keys move the choice.
class RadioGroup : public GroupBox {
  Q_OBJECT

 public:
  RadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent);

  int itemIndex() const;
  void setItemIndex(int index);
  QRadioButton* item(int index) const { return items_.at(static_cast<std::size_t>(index)); }
  int count() const { return static_cast<int>(items_.size()); }

 signals:
  // Another item has become the chosen one.
  void itemChosen(int index);

 protected:
  void resizeEvent(QResizeEvent* event) override;

 private:
  void arrangeItems();
  void letTabReachOnly(int chosen);

  QButtonGroup* group_;
  std::vector<QRadioButton*> items_;
  int columns_;
};

}  // namespace quorvane::ui
