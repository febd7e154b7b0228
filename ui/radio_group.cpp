/*
 * Builds one radio button per text and gives it its index in the list as its group id, so that ids
 * and indexes can be used interchangeably. A button that becomes checked, by the user or through
 * setItemIndex(), moves the Tab stop to itself before itemChosen goes out. Each resize lays the
 * buttons out again.
 */
#include "ui/radio_group.h"

#include <QButtonGroup>
#include <QFontMetrics>
#include <QRadioButton>

namespace quorvane::ui {

namespace {

// Space between the group's frame and its items, left and right.
constexpr int kSideMargin = 4;

}  // namespace

RadioGroup::RadioGroup(const QString& caption, const QStringList& items, int columns, QWidget* parent)
    : GroupBox(caption, parent), group_(new QButtonGroup(this)), columns_(columns) {
  for (const QString& text : items) {
    auto* button = new QRadioButton(text, this);
    group_->addButton(button, static_cast<int>(items_.size()));
    items_.push_back(button);
  }
  connect(group_, &QButtonGroup::idToggled, this, [this](int id, bool checked) {
    // The button being switched off is reported too; only the newly checked one counts.
    if (!checked) return;
    letTabReachOnly(id);
    emit itemChosen(id);
  });
  letTabReachOnly(-1);
}

// Gives -1 while nothing is chosen.
int RadioGroup::itemIndex() const { return group_->checkedId(); }

void RadioGroup::setItemIndex(int index) { item(index)->setChecked(true); }

void RadioGroup::letTabReachOnly(int chosen) {
  for (int i = 0; i < count(); ++i) item(i)->setFocusPolicy(i == chosen ? Qt::StrongFocus : Qt::ClickFocus);
}

void RadioGroup::resizeEvent(QResizeEvent* event) {
  GroupBox::resizeEvent(event);
  arrangeItems();
}

// The items fill the area below the caption, column by column, in equal cells.
void RadioGroup::arrangeItems() {
  if (items_.empty()) return;
  // Rounded up: 7 items in 3 columns make 3 rows, filled 3, 3 and 1; columns_ must not be 0.
  const int rows = (count() + columns_ - 1) / columns_;
  const int captionHeight = QFontMetrics(font()).height();
  const int top = captionHeight;
  const int cellWidth = (width() - 2 * kSideMargin) / columns_;
  const int cellHeight = (height() - top - 2) / rows;
  for (int i = 0; i < count(); ++i) {
    const int column = i / rows;
    const int row = i % rows;
    item(i)->setGeometry(kSideMargin + column * cellWidth, top + row * cellHeight, cellWidth, cellHeight);
  }
}

}  // namespace quorvane::ui
