/*
 * Starts the measured program through the caller's AT-SPI session and waits until its main window
 * is ready to be timed. A first start reads the controls' places and the status line's first
 * pixels into a layout; later starts are matched against it by size and pixels, so no control has
 * to be looked up before timing begins. Questions about text do go over the bus, and the objects
 * they find are kept for the next question. The session is held by reference and must outlive the
 * window object.
 */
#include "program_window.h"

#include <QFile>
#include <QTest>
#include <thread>

namespace quorvane::bench {
namespace {

const QString kTitle = QStringLiteral("Quorvane");
const QString kText = QStringLiteral("org.a11y.atspi.Text");
// A load of forty million lines takes a while on a busy machine.
constexpr auto kWindowWithin = std::chrono::minutes(5);

// The range 0 to -1 asks for the whole text. A reply without arguments gives an empty string.
QString textOf(test::AtspiSession& session, const test::AccessibleRef& object) {
  return session.call(object, kText, QStringLiteral("GetText"), {0, -1}).arguments().value(0).toString();
}

}  // namespace

std::optional<WindowLayout> ProgramWindow::layoutOf(test::AtspiSession& session, const QString& program,
                                                    const QString& list) {
  const test::AccessibleRef root = session.startProgram(program, {list});
  if (root.service.isEmpty()) return std::nullopt;
  std::optional<test::AccessibleRef> frame;
  std::optional<test::AccessibleRef> status;
  (void)QTest::qWaitFor(
      [&] {
        for (const test::AccessibleRef& child : session.children(root)) {
          if (session.roleName(child) != QStringLiteral("frame")) continue;
          status = session.find(child, QStringLiteral("status bar"));
          if (status) frame = child;
        }
        return frame.has_value();
      },
      static_cast<int>(std::chrono::milliseconds(kWindowWithin).count()));
  if (!frame) return std::nullopt;
  // Extents are relative to the screen, so the frame's corner is taken off each: with the frame at
  // (100, 50), a control at (120, 90) is kept as (20, 40).
  const QPoint origin = session.extents(*frame).topLeft();
  // A control that isn't found gives an empty rectangle, which the check after the program has
  // stopped turns into no layout.
  const auto rectOf = [&](const QString& roleName, const QString& name) {
    const std::optional<test::AccessibleRef> found = session.find(*frame, roleName, name);
    return found ? session.extents(*found).translated(-origin) : QRect();
  };
  WindowLayout layout;
  layout.size = session.extents(*frame).size();
  layout.nameEdit = rectOf(QStringLiteral("text"), QStringLiteral("Name"));
  layout.maxPoints = rectOf(QStringLiteral("spin box"), QStringLiteral("Max:"));
  layout.pointsOrder = rectOf(QStringLiteral("radio button"), QStringLiteral("Points"));
  layout.autoUpdate = rectOf(QStringLiteral("check box"), QStringLiteral("Auto-Update"));
  layout.startSearch = rectOf(QStringLiteral("push button"), QStringLiteral("Start Search"));
  layout.results = rectOf(QStringLiteral("text"), QStringLiteral("Results"));
  layout.statusLine = session.extents(*status).translated(-origin);
  const test::XWindows desktop(session.environment().value(QStringLiteral("DISPLAY")));
  for (const test::XWindows::Window shown : desktop.shownWindowsTitled(kTitle)) {
    if (desktop.area(shown).size() == layout.size) layout.firstStatusLine = desktop.pixels(shown, layout.statusLine);
  }
  // Stopped before the checks, so that either of them can return with no program left running.
  session.stopProgram();
  for (const QRect& part : {layout.nameEdit, layout.maxPoints, layout.pointsOrder, layout.autoUpdate,
                            layout.startSearch, layout.results, layout.statusLine}) {
    if (part.isEmpty()) return std::nullopt;
  }
  if (layout.firstStatusLine.isEmpty()) return std::nullopt;
  return layout;
}

// On the early failures paints_ stays null, so callers test failure() before paints() or
// screenPoint().
ProgramWindow::ProgramWindow(test::AtspiSession& session, const QString& program, const QString& list,
                             const WindowLayout& layout)
    : session_(session), layout_(layout) {
  root_ = session.startProgram(program, {list});
  if (root_.service.isEmpty()) {
    failure_ = QStringLiteral("the program did not start");
    return;
  }
  // The main window is the one of the program's title and the layout's size; the window that
  // shows a long load's progress has the title too.
  const test::XWindows desktop(session.environment().value(QStringLiteral("DISPLAY")));
  // One deadline covers both waits: time spent on the window's appearance is gone for its caption.
  const Clock::time_point deadline = Clock::now() + kWindowWithin;
  while (window_ == 0 && Clock::now() < deadline) {
    for (const test::XWindows::Window shown : desktop.shownWindowsTitled(kTitle)) {
      if (desktop.area(shown).size() == layout.size) window_ = shown;
    }
    if (window_ == 0) std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  if (window_ == 0) {
    failure_ = QStringLiteral("the main window did not show");
    return;
  }
  paints_ = std::make_unique<WindowPaints>(session.environment().value(QStringLiteral("DISPLAY")), window_);
  if (!paints_->failure().isEmpty()) {
    failure_ = paints_->failure();
    return;
  }
  // Pixels already painted are compared before waiting, so a caption that came before the watch
  // began isn't missed.
  while (paints_->pixels(layout.statusLine) != layout.firstStatusLine) {
    if (Clock::now() > deadline) {
      failure_ = QStringLiteral("the status line did not show its first caption");
      return;
    }
    (void)paints_->next(layout.statusLine, Clock::now() + std::chrono::milliseconds(20));
  }
}

ProgramWindow::~ProgramWindow() {
  // Let go of the watched window while the program still has it.
  paints_.reset();
  session_.stopProgram();
}

std::optional<test::AccessibleRef> ProgramWindow::control(const QString& roleName, const QString& name) {
  std::optional<test::AccessibleRef> found;
  for (const test::AccessibleRef& child : session_.children(root_)) {
    if (!found && session_.roleName(child) == QStringLiteral("frame")) found = session_.find(child, roleName, name);
  }
  return found;
}

const test::AccessibleRef& ProgramWindow::statusLine() {
  if (!statusLine_) statusLine_ = control(QStringLiteral("status bar"), {});
  // A failed lookup is kept as an empty reference, so the search runs once at most.
  if (!statusLine_) statusLine_ = test::AccessibleRef{};
  return *statusLine_;
}

QString ProgramWindow::statusText() { return textOf(session_, statusLine()); }

QString ProgramWindow::nameText() {
  // Unlike the status line, a name edit not found is looked for again at the next call.
  if (!nameEdit_) nameEdit_ = control(QStringLiteral("text"), QStringLiteral("Name"));
  return nameEdit_ ? textOf(session_, *nameEdit_) : QString();
}

double ProgramWindow::peakBytes() const {
  QFile status(QStringLiteral("/proc/%1/status").arg(session_.programId()));
  if (!status.open(QIODevice::ReadOnly)) return 0;
  for (const QByteArray& line : status.readAll().split('\n')) {
    // The kernel gives the figure in kB: "VmHWM: 2048 kB" loses its label, blanks and unit, and
    // 2048 * 1024 gives 2097152 bytes.
    if (line.startsWith("VmHWM:")) return line.mid(6).trimmed().split(' ').value(0).toDouble() * 1024;
  }
  return 0;
}

}  // namespace quorvane::bench
