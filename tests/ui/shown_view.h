#pragma once

#include <QTest>
#include <QWidget>

#include "ui/results_view/results_view.h"

namespace quorvane::test {

// A results view of a known size in a window of its own, shown and active, with the keyboard
// focus.
class ShownView {
 public:
  static constexpr QSize kSize{220, 170};

  explicit ShownView(const QString& text = QString(), QSize size = kSize) {
    window_.resize(size);
    view_ = new ui::ResultsView(&window_);
    view_->setGeometry({{0, 0}, size});
    view_->setPlainText(text);
    window_.show();
    if (!QTest::qWaitForWindowActive(&window_)) qWarning("the view's window did not become active");
    view_->setFocus();
  }

  ui::ResultsView& view() { return *view_; }
  ui::ResultsView* operator->() { return view_; }
  QWidget& window() { return window_; }

 private:
  QWidget window_;
  ui::ResultsView* view_ = nullptr;
};

}  // namespace quorvane::test
