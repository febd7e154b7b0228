// Selected text dragged out of the results view into another edit, and within it, with the real
// pointer of an X server of the test's own: a drag belongs to the platform (on the offscreen one
// it ends at once), so the pointer is moved through XTest. Each drag is done on the toolkit's
// plain text edit too, and the view must end as it does.

#include <QApplication>
#include <QFile>
#include <QPlainTextEdit>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

#include "pointer_steps.h"
#include "session_bus.h"
#include "ui/results_view/results_view.h"
#include "x_server.h"

using quorvane::ui::ResultsView;

namespace {

const QString kSourceText = QStringLiteral("Fireball,12,ElFi Co\nBone Ward,8,ne");
const QString kTargetText = QStringLiteral("Dropped here: ");
constexpr QSize kEditorSize{220, 120};

enum class Place { OtherEdit, SecondLine, Nowhere };

// A source's text with its caret and anchor, as offsets.
struct Editing {
  QString text;
  int caret = 0;
  int anchor = 0;
  bool operator==(const Editing&) const = default;
};

Editing editingOf(const QPlainTextEdit* editor) {
  return {editor->toPlainText(), editor->textCursor().position(), editor->textCursor().anchor()};
}

Editing editingOf(const ResultsView* view) {
  const auto& control = view->control();
  return {view->toPlainText(), static_cast<int>(control.lines().offsetOf(control.textCursorPosition())),
          static_cast<int>(control.lines().offsetOf(control.anchorPosition()))};
}

// What a drag left: the source, the other edit's text, and the source after one undo.
struct Outcome {
  Editing source;
  QString target;
  Editing sourceUndone;
  bool operator==(const Outcome&) const = default;
};

QString describe(const Editing& editing) {
  return QStringLiteral("\"%1\" (caret %2, anchor %3)").arg(editing.text).arg(editing.caret).arg(editing.anchor);
}

QString describe(const Outcome& outcome) {
  return QStringLiteral("source %1, target \"%2\", source after undo %3")
      .arg(describe(outcome.source), outcome.target, describe(outcome.sourceUndone));
}

}  // namespace

Q_DECLARE_METATYPE(Place)

class DragTest : public QObject {
  Q_OBJECT

 public:
  explicit DragTest(QString noDesktop) : noDesktop_(std::move(noDesktop)) {}

 private slots:
  void initTestCase() {
    if (!noDesktop_.isEmpty()) QSKIP(qPrintable(noDesktop_));
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
      QSKIP("xdotool is not installed (scripts/install-deps installs it)");
    }
    window_.resize(2 * kEditorSize.width() + 30, 2 * kEditorSize.height() + 30);
    plain_ = new QPlainTextEdit(&window_);
    plain_->setGeometry({{10, 10}, kEditorSize});
    view_ = new ResultsView(&window_);
    view_->setGeometry({{kEditorSize.width() + 20, 10}, kEditorSize});
    target_ = new QPlainTextEdit(&window_);
    target_->setGeometry({{10, kEditorSize.height() + 20}, kEditorSize});
    window_.move(0, 0);
    window_.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window_));
  }

  void drag_data() {
    QTest::addColumn<Place>("place");
    QTest::addColumn<bool>("copy");
    QTest::addColumn<QString>("source");
    QTest::addColumn<QString>("target");
    const QString moved = QStringLiteral(",12,ElFi Co\nBone Ward,8,ne");
    const QString dropped = QStringLiteral("Dropped here: Fireball");
    QTest::newRow("out, moved") << Place::OtherEdit << false << moved << dropped;
    QTest::newRow("out, copied with Ctrl") << Place::OtherEdit << true << kSourceText << dropped;
    QTest::newRow("within, moved") << Place::SecondLine << false
                                   << QStringLiteral(",12,ElFi Co\nBone Ward,8,neFireball") << kTargetText;
    QTest::newRow("within, copied with Ctrl")
        << Place::SecondLine << true << QStringLiteral("Fireball,12,ElFi Co\nBone Ward,8,neFireball") << kTargetText;
    QTest::newRow("where nothing takes it") << Place::Nowhere << false << kSourceText << kTargetText;
  }

  // The first word selected and dragged to the place, Ctrl held at the drop for a copy; then one
  // undo in the source.
  void drag() {
    QFETCH(Place, place);
    QFETCH(bool, copy);
    QFETCH(QString, source);
    QFETCH(QString, target);
    const Outcome plain = dragFrom(plain_, place, copy);
    const Outcome view = dragFrom(view_, place, copy);
    QVERIFY2(plain.source.text == source && plain.target == target && plain.sourceUndone.text == kSourceText,
             qPrintable(describe(plain)));
    QVERIFY2(view == plain, qPrintable(QStringLiteral("the view: ") + describe(view) +
                                       QStringLiteral("\nthe plain text edit: ") + describe(plain)));
  }

 private:
  template <typename Editor>
  Outcome dragFrom(Editor* editor, Place place, bool copy) {
    editor->setPlainText(kSourceText);
    target_->setPlainText(kTargetText);
    editor->setFocus();
    QTest::keyClick(editor, Qt::Key_Home, Qt::ControlModifier);
    QTest::keyClick(editor, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    // On the selection's last letter, just before the caret at its end.
    const QPoint from = editor->viewport()->mapToGlobal(editor->cursorRect().center() - QPoint(4, 0));
    const QPoint to = placeOf(place, editor->viewport(), editor->cursorRect().height());
    const QPoint across = (from + to) / 2;
    QStringList steps{QStringLiteral("mousemove %1 %2").arg(from.x()).arg(from.y()), QStringLiteral("mousedown 1"),
                      QStringLiteral("mousemove %1 %2").arg(from.x() + 20).arg(from.y()),
                      QStringLiteral("mousemove %1 %2").arg(across.x()).arg(across.y()),
                      QStringLiteral("mousemove %1 %2").arg(to.x()).arg(to.y())};
    if (copy) steps << QStringLiteral("keydown ctrl") << QStringLiteral("mousemove %1 %2").arg(to.x() + 2).arg(to.y());
    steps << QStringLiteral("mouseup 1");
    if (copy) steps << QStringLiteral("keyup ctrl");
    pointer(steps);
    Outcome outcome{editingOf(editor), target_->toPlainText(), {}};
    QTest::keyClick(editor, Qt::Key_Z, Qt::ControlModifier);
    outcome.sourceUndone = editingOf(editor);
    return outcome;
  }

  // Where a drop goes: the end of the other edit's first line, the end of the source's second
  // line, or the window beside the other edit.
  QPoint placeOf(Place place, QWidget* source, int lineHeight) const {
    switch (place) {
      case Place::OtherEdit:
        return target_->viewport()->mapToGlobal(QPoint(kEditorSize.width() - 20, lineHeight / 2));
      case Place::SecondLine:
        return source->mapToGlobal(QPoint(kEditorSize.width() - 20, lineHeight * 3 / 2));
      case Place::Nowhere:
        break;
    }
    return window_.mapToGlobal(QPoint(kEditorSize.width() * 3 / 2 + 20, kEditorSize.height() * 3 / 2 + 20));
  }

  // Plays the steps and waits for them all while the window goes on (the drag runs in it).
  static void pointer(const QStringList& steps) {
    if (!quorvane::test::playPointerSteps(steps, QProcessEnvironment::systemEnvironment())) {
      qWarning("xdotool did not play every step");
    }
    QTest::qWait(100);
  }

  QString noDesktop_;
  QWidget window_;
  QPlainTextEdit* plain_ = nullptr;
  ResultsView* view_ = nullptr;
  QPlainTextEdit* target_ = nullptr;
};

// The desktop is up before the application, which then runs on it: an X server and, for the
// toolkit's look-ups there, a D-Bus session (the tests may have none).
int main(int argc, char** argv) {
  const quorvane::test::XServer xServer;
  const quorvane::test::SessionBus sessionBus;
  const QTemporaryDir runtimeFolder;
  QString noDesktop = xServer.failure().isEmpty() ? sessionBus.failure() : xServer.failure();
  if (noDesktop.isEmpty()) {
    qputenv("DISPLAY", xServer.display().toLocal8Bit());
    qputenv("DBUS_SESSION_BUS_ADDRESS", sessionBus.address().toLocal8Bit());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtimeFolder.path()));
    qputenv("QT_QPA_PLATFORM", "xcb");
  } else {
    qputenv("QT_QPA_PLATFORM", "offscreen");
  }
  QApplication application(argc, argv);
  DragTest test(std::move(noDesktop));
  return QTest::qExec(&test, argc, argv);
}

#include "results_view_drag_test.moc"
