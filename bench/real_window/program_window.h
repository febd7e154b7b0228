#pragma once

#include <QRect>
#include <QString>
#include <cstdint>
#include <memory>
#include <optional>

#include "atspi_session.h"
#include "window_paints.h"
#include "x_windows.h"

namespace quorvane::bench {

// Where the main window's controls are, in the window's own coordinates, and what its status
// line shows before the first search. The same for every list, so found once a program.
struct WindowLayout {
  QSize size;
  QRect nameEdit;
  QRect maxPoints;
  QRect pointsOrder;
  QRect autoUpdate;
  QRect startSearch;
  QRect results;
  QRect statusLine;
  QByteArray firstStatusLine;
};

// The program under measurement, started on a spell list on the benchmark's desktop, once its
// main window shows and has painted its status line.
class ProgramWindow {
 public:
  // Starts `program` on `list` and finds its layout over the accessibility bus, which takes a
  // while: for a first start on a small list.
  static std::optional<WindowLayout> layoutOf(test::AtspiSession& session, const QString& program, const QString& list);

  // Starts `program` on `list` and waits for its main window, laid out as `layout`.
  ProgramWindow(test::AtspiSession& session, const QString& program, const QString& list, const WindowLayout& layout);
  ~ProgramWindow();
  ProgramWindow(const ProgramWindow&) = delete;
  ProgramWindow& operator=(const ProgramWindow&) = delete;

  // Empty when the window shows; else why not.
  QString failure() const { return failure_; }
  std::uint32_t window() const { return window_; }
  WindowPaints& paints() { return *paints_; }
  const WindowLayout& layout() const { return layout_; }
  // The point of the screen at the middle of `control`, a part of the layout.
  QPoint screenPoint(const QRect& control) const { return paints_->origin() + control.center(); }

  // What the status line and the name edit say, asked over the accessibility bus.
  QString statusText();
  QString nameText();
  const test::AccessibleRef& statusLine();
  // The peak of the program's resident memory so far, in bytes (VmHWM).
  double peakBytes() const;

 private:
  std::optional<test::AccessibleRef> control(const QString& roleName, const QString& name);

  test::AtspiSession& session_;
  WindowLayout layout_;
  test::AccessibleRef root_;
  std::optional<test::AccessibleRef> statusLine_;
  std::optional<test::AccessibleRef> nameEdit_;
  std::uint32_t window_ = 0;
  std::unique_ptr<WindowPaints> paints_;
  QString failure_;
};

}  // namespace quorvane::bench
