// The results view's undo history as memory bounds it: a step holds only what it changed, so that
// many edits on one long line cost in proportion to the edits, and the oldest steps are forgotten
// once the steps hold more than the history's bound.

#include "ui/results_view/edit_history.h"

#include <QApplication>
#include <QClipboard>
#include <QTest>
#include <new>
#include <string>

#include "child_process.h"
#include "shown_view.h"

using quorvane::test::ShownView;
using quorvane::ui::EditHistory;
using quorvane::ui::ResultsView;

namespace {

constexpr char kSpellLine[] = "Fireball,30,ElFi Co";

// Undoes as long as there is a step to undo; how many there were.
int undoAll(ResultsView& view) {
  int undone = 0;
  for (; view.control().canUndo(); ++undone) QTest::keySequence(&view, QKeySequence::Undo);
  return undone;
}

}  // namespace

class EditHistoryTest : public QObject {
  Q_OBJECT

 private slots:
  // "x" then Left, again and again, makes a step of each "x" on one ever longer line. Were each
  // step to keep the whole line, 4,000 of them would take some 200 MB; the child has 48 MB to
  // spare.
  void editsOnOneLongLineTakeMemoryInProportionToTheEdits() {
    if (!quorvane::test::kAddressSpaceCanBeLimited) QSKIP("no address-space limit under AddressSanitizer");
    constexpr int kSteps = 4000;
    const std::string failed = quorvane::test::inChildProcess([] {
      ShownView shown(QString::fromLatin1(kSpellLine));
      ResultsView& view = shown.view();
      QTest::keyClick(&view, Qt::Key_End);
      if (std::string limited = quorvane::test::limitAddressSpace(48u << 20); !limited.empty()) return limited;
      int typed = 0;
      try {
        for (; typed < kSteps; ++typed) {
          QTest::keyClick(&view, Qt::Key_X);
          QTest::keyClick(&view, Qt::Key_Left);
        }
      } catch (const std::bad_alloc&) {
        return "memory ran out after " + std::to_string(typed) + " steps";
      }
      const QString typedLine = QString::fromLatin1(kSpellLine) + QString(kSteps, u'x');
      if (view.toPlainText() != typedLine) return std::string("the typed line is not as typed");
      if (const int undone = undoAll(view); undone != kSteps) return "undid " + std::to_string(undone) + " steps";
      if (view.toPlainText() != QString::fromLatin1(kSpellLine)) return std::string("undone, the line is not back");
      while (view.control().canRedo()) QTest::keySequence(&view, QKeySequence::Redo);
      if (view.toPlainText() != typedLine) return std::string("redone, the line is not as typed");
      return std::string();
    });
    QVERIFY2(failed.empty(), failed.c_str());
  }

  // Each paste over the whole text makes a step that holds the text it replaced, a fifth of the
  // bound. After ten, only the last few are undone, each back to the text before it exactly; the
  // first ones are forgotten.
  void theOldestStepsAreForgottenOnceTheStepsHoldMoreThanTheBound() {
    constexpr int kPastes = 10;
    // Lines of 100 characters, as many as make a step of a fifth of the bound.
    const qsizetype lineCount = static_cast<qsizetype>(EditHistory::kMemoryBound / 5 / 100 / 26);
    auto pasted = [&](int paste) {
      return QStringList(lineCount, QString(99, QChar(u'a' + paste)) + u';').join(u'\n');
    };
    ShownView shown(QString::fromLatin1(kSpellLine));
    ResultsView& view = shown.view();
    for (int paste = 0; paste < kPastes; ++paste) {
      QApplication::clipboard()->setText(pasted(paste));
      QTest::keySequence(&view, QKeySequence::SelectAll);
      QTest::keySequence(&view, QKeySequence::Paste);
    }
    int undone = 0;
    for (; view.control().canUndo(); ++undone) {
      QTest::keySequence(&view, QKeySequence::Undo);
      QCOMPARE(view.toPlainText(), pasted(kPastes - 2 - undone));
    }
    QVERIFY2(undone >= 2 && undone <= 5, qPrintable(QStringLiteral("%1 steps undone").arg(undone)));
    for (int redone = 0; redone < undone; ++redone) QTest::keySequence(&view, QKeySequence::Redo);
    QCOMPARE(view.toPlainText(), pasted(kPastes - 1));
    QVERIFY(!view.control().canRedo());
  }
};

QTEST_MAIN(EditHistoryTest)
#include "edit_history_test.moc"
