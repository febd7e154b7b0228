#include "ui/load_indicator.h"

#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>
#include <algorithm>
#include <cmath>

namespace quorvane::ui {
namespace {

constexpr int kSteps = 1000;

}  // namespace

LoadIndicator::LoadIndicator(const QString& fileName, QWidget* statusLine)
    : QWidget(statusLine->parentWidget()), statusLine_(statusLine) {
  setObjectName(QStringLiteral("LoadIndicator"));
  setFont(statusLine->font());
  setAutoFillBackground(true);
  const QString shownName = QDir::toNativeSeparators(fileName);
  caption_ = new QLabel(this);
  // A file's name is shown as it is, never read as markup.
  caption_->setTextFormat(Qt::PlainText);
  caption_->setText(QStringLiteral("Loading ") + QFileInfo(fileName).fileName());
  caption_->setToolTip(shownName);
  bar_ = new QProgressBar(this);
  bar_->setRange(0, kSteps);
  bar_->setTextVisible(false);
  bar_->setAccessibleName(QStringLiteral("Loading ") + shownName);
  cancel_ = new QToolButton(this);
  cancel_->setText(QStringLiteral("Cancel"));
  // Reached with Tab, so that a click on it leaves the keyboard where it was.
  cancel_->setFocusPolicy(Qt::TabFocus);
  connect(cancel_, &QToolButton::clicked, this, &LoadIndicator::cancelClicked);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(2, 1, 2, 1);
  row->setSpacing(4);
  row->addWidget(caption_);
  row->addWidget(bar_, 1);
  row->addWidget(cancel_);

  statusLine_->installEventFilter(this);
  followStatusLine();
  raise();
  show();
}

void LoadIndicator::showProgress(double done) {
  if (bar_->maximum() == 0) bar_->setRange(0, kSteps);
  bar_->setValue(static_cast<int>(std::lround(std::clamp(done, 0.0, 1.0) * kSteps)));
}

void LoadIndicator::showBusy() { bar_->setRange(0, 0); }

bool LoadIndicator::eventFilter(QObject* watched, QEvent* event) {
  if (watched == statusLine_ && (event->type() == QEvent::Resize || event->type() == QEvent::Move)) followStatusLine();
  return QWidget::eventFilter(watched, event);
}

// The right half of the status line, inside its bevels, leaving its text the left half.
void LoadIndicator::followStatusLine() {
  const QRect line = statusLine_->geometry().marginsRemoved(QMargins(2, 2, 2, 2));
  const int width = line.width() / 2;
  setGeometry(line.right() + 1 - width, line.top(), width, line.height());
}

}  // namespace quorvane::ui
