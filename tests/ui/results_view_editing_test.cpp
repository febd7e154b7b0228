// The results view's editing as a user meets it: undo and redo, the clipboard and the primary
// selection, the context menu, input methods, Tab leaving the view, and the lines it is given.

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QShortcut>
#include <QTest>
#include <QTextLayout>

#include "counting_source.h"
#include "shown_view.h"

using quorvane::test::CountingSource;
using quorvane::test::ShownView;
using quorvane::ui::EditableLines;
using quorvane::ui::PrimarySelection;
using quorvane::ui::ResultsView;
using quorvane::ui::SelectedRange;
using quorvane::ui::TextPosition;

namespace {

// A primary selection of the test's own, for a platform that has none.
class RecordingSelection : public PrimarySelection {
 public:
  // Always true, so whoever asks the selection first is not turned away for want of platform
  // support.
  bool available() const override { return true; }
  // The text is made anew from the held range at each call. It is empty before a range has been
  // set, or once a null one has replaced it.
  QString text() const override { return range_ ? range_->selectedText() : QString(); }
  // Takes ownership of the range, and the one held before is destroyed by the assignment.
  void setRange(std::unique_ptr<SelectedRange> range) override { range_ = std::move(range); }

 private:
  std::unique_ptr<SelectedRange> range_;
};

// Plays steps parted by '|'. A step that starts with a quote is typed letter by letter without its
// first and last characters, and the rest are read as key sequences: "End|' Co'|Return" presses
// End, types a space, C and o, then presses Return. Typed text can therefore hold no '|', and
// needs its closing quote, since the last character is dropped whatever it is.
void type(ResultsView& view, const QString& steps) {
  for (const QString& step : steps.split(u'|')) {
    if (step.startsWith(u'\'')) {
      QTest::keyClicks(&view, step.mid(1, step.size() - 2));
    } else {
      QTest::keySequence(&view, QKeySequence(step));
    }
  }
}

// Opens the context menu where the caret is, as a right click there would.
QMenu* openContextMenu(ResultsView& view) {
  // The caret's rectangle is in the viewport's coordinates, so the event goes to the viewport and
  // the global point is mapped from there.
  const QPoint at = view.cursorRect().center();
  QContextMenuEvent event(QContextMenuEvent::Mouse, at, view.viewport()->mapToGlobal(at));
  QApplication::sendEvent(view.viewport(), &event);
  // The menu is looked for among the view's children, so it is found only while the view owns it.
  // A null result means either that no menu was made or that it was not shown in time; callers
  // check for both at once.
  QMenu* menu = view.findChild<QMenu*>();
  if (menu && !QTest::qWaitForWindowExposed(menu)) return nullptr;
  return menu;
}

// Looks the entry up by object name, as labels carry mnemonics and shortcuts. Null when the menu
// has no such entry.
QAction* action(QMenu* menu, const char* name) { return menu->findChild<QAction*>(QString::fromLatin1(name)); }

// Chooses an entry of the context menu with the mouse.
void choose(ResultsView& view, const char* name) {
  // QVERIFY returns without a value when it fails, which is why this helper returns void and
  // reports through the test's own result.
  QMenu* menu = openContextMenu(view);
  QVERIFY(menu);
  QAction* chosen = action(menu, name);
  QVERIFY(chosen && chosen->isEnabled());
  QTest::mouseClick(menu, Qt::LeftButton, {}, menu->actionGeometry(chosen).center());
  // The old menu must be gone before the next one is opened: openContextMenu takes the first menu
  // it finds under the view, and would otherwise pick up the one just used.
  QTRY_VERIFY(!view.findChild<QMenu*>());
}

// A window that takes dropped files, as the program's window opens them.
class FileDropWindow : public QWidget {
 public:
  // Without this Qt would pass the window over when it looks for a widget to take the drag.
  FileDropWindow() { setAcceptDrops(true); }
  QList<QUrl> dropped;

 protected:
  // Only a drag that carries URLs is accepted; plain text is refused here.
  void dragEnterEvent(QDragEnterEvent* event) override { event->setAccepted(event->mimeData()->hasUrls()); }
  void dropEvent(QDropEvent* event) override {
    dropped = event->mimeData()->urls();
    event->acceptProposedAction();
  }
};

}  // namespace

// Each test builds its own view, so the clipboard is the state they share, and init() empties it
// before each one.
class ResultsViewEditingTest : public QObject {
  Q_OBJECT

 private slots:
  // The context menu's test counts on this: with text left over from an earlier test, Paste would
  // be enabled there too.
  void init() { QGuiApplication::clipboard()->clear(); }

  void undoAndRedoWalkThroughTheEdits() {
    ShownView shown(QStringLiteral("Fireball,12,ElFi"));
    ResultsView& view = shown.view();
    QGuiApplication::clipboard()->setText(QStringLiteral("pasted"));
    type(view, QStringLiteral("End|' Co'|Return|'Bolt'|Backspace|Backspace|Home|Ctrl+V"));
    // The text after each undo step, oldest first. The keys above make five steps: the typed "
    // Co", the Return, the typed "Bolt", both Backspaces together, and the paste. Home only moves
    // the caret and adds none. A change to how edits are grouped changes the number of entries
    // here.
    const QStringList texts{
        "Fireball,12,ElFi",          "Fireball,12,ElFi Co",     "Fireball,12,ElFi Co\n",
        "Fireball,12,ElFi Co\nBolt", "Fireball,12,ElFi Co\nBo", "Fireball,12,ElFi Co\npastedBo",
    };
    QCOMPARE(view.toPlainText(), texts.back());
    // Starts at the entry before the last, since the view already shows the last one: five undos
    // for six texts.
    for (qsizetype i = texts.size() - 2; i >= 0; --i) {
      QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
      QCOMPARE(view.toPlainText(), texts.at(i));
    }
    QVERIFY(!view.control().canUndo());
    // Undo puts the caret back where the first edit began, after the 16 characters of
    // "Fireball,12,ElFi".
    QCOMPARE(view.control().textCursorPosition(), (TextPosition{0, 16}));
    for (qsizetype i = 1; i < texts.size(); ++i) {
      QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
      QCOMPARE(view.toPlainText(), texts.at(i));
    }
    QVERIFY(!view.control().canRedo());
    QCOMPARE(view.control().textCursorPosition(), (TextPosition{1, 6}));
  }

  void anEditAfterAnUndoDropsTheRedo() {
    ShownView shown(QStringLiteral("Bolt"));
    // "Bolts" is undone to "Bolt", then "!" is typed. If the undone "s" were still held, the
    // Ctrl+Y below would bring it back.
    type(shown.view(), QStringLiteral("End|'s'|Ctrl+Z|'!'"));
    QVERIFY(!shown->control().canRedo());
    QTest::keyClick(&shown.view(), Qt::Key_Y, Qt::ControlModifier);
    QCOMPARE(shown->toPlainText(), QStringLiteral("Bolt!"));
  }

  void copyCutAndPaste() {
    ShownView shown(QStringLiteral("Fireball,12,ElFi\nBone Ward,8,ne"));
    ResultsView& view = shown.view();
    QClipboard* clipboard = QGuiApplication::clipboard();
    type(view, QStringLiteral("Shift+End|Ctrl+C"));
    QCOMPARE(clipboard->text(), QStringLiteral("Fireball,12,ElFi"));
    QCOMPARE(view.toPlainText(), QStringLiteral("Fireball,12,ElFi\nBone Ward,8,ne"));
    type(view, QStringLiteral("Ctrl+A|Ctrl+C"));
    QCOMPARE(clipboard->text(), QStringLiteral("Fireball,12,ElFi\nBone Ward,8,ne"));
    // Shift+Home stops at the start of the last line, so the break before it is not cut and an
    // empty second line stays.
    type(view, QStringLiteral("Ctrl+End|Shift+Home|Ctrl+X"));
    QCOMPARE(clipboard->text(), QStringLiteral("Bone Ward,8,ne"));
    QCOMPARE(view.toPlainText(), QStringLiteral("Fireball,12,ElFi\n"));
    // Pasted line breaks of any platform part lines.
    clipboard->setText(QStringLiteral("a\r\nb\rc"));
    QTest::keyClick(&view, Qt::Key_V, Qt::ControlModifier);
    QCOMPARE(view.lineCount(), 4);
    QCOMPARE(view.toPlainText(), QStringLiteral("Fireball,12,ElFi\na\nb\nc"));
    QCOMPARE(view.control().textCursorPosition(), (TextPosition{3, 1}));
  }

  // Shift+Return breaks the line on screen, not in the text; to others the break is a line break.
  void shiftReturnBreaksTheLineOnScreenOnly() {
    ShownView shown(QStringLiteral("Fireball,12,ElFi"));
    ResultsView& view = shown.view();
    type(view, QStringLiteral("End|Shift+Return|'Co'"));
    // The break is held as U+2028 inside the one line, which the layout shows as two visual lines.
    // Only text handed out, by toPlainText() or the clipboard, has a newline in its place.
    QCOMPARE(view.lineCount(), 1);
    QCOMPARE(view.lineText(0), QStringLiteral("Fireball,12,ElFi\u2028Co"));
    QCOMPARE(view.control().layout().layoutOf(0).lineCount(), 2);
    QCOMPARE(view.toPlainText(), QStringLiteral("Fireball,12,ElFi\nCo"));
    type(view, QStringLiteral("Ctrl+A|Ctrl+C"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Fireball,12,ElFi\nCo"));
    // Ctrl+End drops the selection. One undo then takes back the break and the "Co" typed after
    // it, whereas a Return is a step of its own.
    type(view, QStringLiteral("Ctrl+End|Ctrl+Z"));
    QCOMPARE(view.toPlainText(), QStringLiteral("Fireball,12,ElFi"));
  }

  // A file dropped on the view is no text to put in: the window gets it.
  void aDroppedFileIsLeftToTheWindow() {
    FileDropWindow window;
    auto* view = new ResultsView(&window);
    view->setGeometry(0, 0, 200, 100);
    view->setPlainText(QStringLiteral("Fireball,12,ElFi"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QMimeData data;
    const QList<QUrl> files{QUrl::fromLocalFile(QStringLiteral("/tmp/spells.txt"))};
    data.setUrls(files);
    const QPoint point(30, 10);
    // Qt hands a drop to the widget that accepted the drag's entry, so the enter event has to be
    // sent, and accepted, before the drop.
    QDragEnterEvent enter(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &enter);
    QVERIFY(enter.isAccepted());
    QDropEvent drop(point, Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, {});
    QApplication::sendEvent(view->viewport(), &drop);
    QCOMPARE(window.dropped, files);
    QCOMPARE(view->toPlainText(), QStringLiteral("Fireball,12,ElFi"));
  }

  void selectedTextGoesToThePrimarySelectionAndAMiddleClickPastesIt() {
    ShownView shown(QStringLiteral("Fireball,12,ElFi\nBone Ward,8,ne"));
    ResultsView& view = shown.view();
    // Shared with the view's control, so the test can go on reading what the view puts in it.
    auto selection = std::make_shared<RecordingSelection>();
    view.control().setPrimarySelection(selection);
    QWidget* viewport = view.viewport();
    // Near enough to the left edge to mean column 0, both where the drag starts and where the
    // middle click pastes.
    const QPoint lineStart(4, 10);
    QTest::mousePress(viewport, Qt::LeftButton, {}, lineStart);
    QTest::mouseMove(viewport, QPoint(viewport->width() - 5, 10));
    QTest::mouseRelease(viewport, Qt::LeftButton, {}, QPoint(viewport->width() - 5, 10));
    QCOMPARE(selection->text(), QStringLiteral("Fireball,12,ElFi"));
    // A selection made with the keyboard replaces the one made with the mouse.
    type(view, QStringLiteral("Ctrl+End|Shift+Left|Shift+Left"));
    QCOMPARE(selection->text(), QStringLiteral("ne"));
    // The middle click pastes where it points, not where the caret is.
    QTest::mouseClick(viewport, Qt::MiddleButton, {}, lineStart);
    QCOMPARE(view.toPlainText(), QStringLiteral("neFireball,12,ElFi\nBone Ward,8,ne"));
    QCOMPARE(view.control().textCursorPosition(), (TextPosition{0, 2}));
  }

  // The primary selection holds the selected range, not a copy of its text: selecting a million
  // lines reads only lines near the caret, and the text is made when it is asked for, as it
  // stood when it was selected.
  void thePrimarySelectionMakesItsTextOnlyWhenAsked() {
    auto source = std::make_shared<CountingSource>(1'000'000);
    ShownView shown;
    shown->setSource(source);
    auto selection = std::make_shared<RecordingSelection>();
    shown->control().setPrimarySelection(selection);
    // Lets waiting events, such as the first paint, run now, so that their reads are not counted
    // below.
    QTest::qWait(0);
    source->resetReads();
    type(shown.view(), QStringLiteral("Ctrl+A|Shift+Up"));
    QVERIFY2(source->reads() < 10'000, qPrintable(QString::number(source->reads())));
    type(shown.view(), QStringLiteral("Ctrl+Home|'x'"));
    const QString text = selection->text();
    QVERIFY(text.startsWith(CountingSource::lineText(0) + u'\n' + CountingSource::lineText(1) + u'\n'));
    QCOMPARE(text.count(u'\n'), 999'998);
    QVERIFY(text.endsWith(u'\n' + CountingSource::lineText(999'998)));
  }

  void withoutAPrimarySelectionAMiddleClickPastesNothing() {
    ShownView shown(QStringLiteral("Fireball"));
    // The clipboard is filled so that a middle click that fell back on it would show in the text.
    QGuiApplication::clipboard()->setText(QStringLiteral("clipboard"));
    QTest::mouseClick(shown->viewport(), Qt::MiddleButton, {}, QPoint(4, 10));
    QCOMPARE(shown->toPlainText(), QStringLiteral("Fireball"));
  }

  void theContextMenuOffersWhatApplies() {
    ShownView shown(QStringLiteral("Alpha Beta"));
    QMenu* menu = openContextMenu(shown.view());
    QVERIFY(menu);
    const QStringList names{"edit-undo",  "edit-redo",   "edit-cut",  "edit-copy",
                            "edit-paste", "edit-delete", "select-all"};
    QStringList labels;
    QStringList enabled;
    for (const QString& name : names) {
      QAction* entry = action(menu, qPrintable(name));
      QVERIFY2(entry, qPrintable(name));
      // An entry's text is its label, a tab, and its shortcut; the label is the part before the
      // tab.
      labels << entry->text().section(u'\t', 0, 0);
      if (entry->isEnabled()) enabled << name;
    }
    QCOMPARE(labels, (QStringList{"&Undo", "&Redo", "Cu&t", "&Copy", "&Paste", "Delete", "Select All"}));
    // Nothing has been edited, nothing is selected and the clipboard is empty, so only Select All
    // has something to do.
    QCOMPARE(enabled, QStringList{"select-all"});
    QCOMPARE(action(menu, "edit-undo")->text().section(u'\t', 1), QKeySequence(QKeySequence::Undo).toString());
    menu->close();
  }

  void theContextMenusEntriesDoWhatTheySay() {
    ShownView shown(QStringLiteral("Alpha Beta"));
    ResultsView& view = shown.view();
    // Selects "Alpha " with its space. Each choice below builds on the one before: the text cut
    // here is what is pasted after "Beta" later.
    QTest::keyClick(&view, Qt::Key_Right, Qt::ControlModifier | Qt::ShiftModifier);
    choose(view, "edit-cut");
    QCOMPARE(view.toPlainText(), QStringLiteral("Beta"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("Alpha "));
    choose(view, "edit-undo");
    QCOMPARE(view.toPlainText(), QStringLiteral("Alpha Beta"));
    choose(view, "edit-redo");
    QCOMPARE(view.toPlainText(), QStringLiteral("Beta"));
    QTest::keyClick(&view, Qt::Key_End);
    choose(view, "edit-paste");
    QCOMPARE(view.toPlainText(), QStringLiteral("BetaAlpha "));
    choose(view, "select-all");
    QCOMPARE(view.control().selectedText(), QStringLiteral("BetaAlpha "));
    // Emptied so that the text checked next can only have come from the copy.
    QGuiApplication::clipboard()->clear();
    choose(view, "edit-copy");
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("BetaAlpha "));
    // The copy left everything selected, so the delete empties the view.
    choose(view, "edit-delete");
    QCOMPARE(view.toPlainText(), QString());
  }

  void inputMethodsComposeAtTheCaretAndCommitAsTyped() {
    ShownView shown(QStringLiteral("Fire,12"));
    ResultsView& view = shown.view();
    QTest::keyClick(&view, Qt::Key_Right);
    QTest::keyClick(&view, Qt::Key_Right);
    QVERIFY(view.inputMethodQuery(Qt::ImEnabled).toBool());
    QCOMPARE(view.inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("Fire,12"));
    QCOMPARE(view.inputMethodQuery(Qt::ImCursorPosition).toInt(), 2);
    QCOMPARE(view.inputMethodQuery(Qt::ImCursorRectangle).toRect(), view.cursorRect());

    // Text still being composed is shown but is not part of the lines, so toPlainText() does not
    // change until the commit.
    QInputMethodEvent composing(QStringLiteral("ka"), {});
    QApplication::sendEvent(&view, &composing);
    QCOMPARE(view.toPlainText(), QStringLiteral("Fire,12"));
    QInputMethodEvent committed;
    committed.setCommitString(QStringLiteral("\u304B"));
    QApplication::sendEvent(&view, &committed);
    QCOMPARE(view.toPlainText(), QStringLiteral("Fi\u304Bre,12"));
    QCOMPARE(view.control().textCursorPosition(), (TextPosition{0, 3}));

    // A commit may replace text next to the caret.
    QInputMethodEvent replacing;
    // The start counts from the caret: from column 3, -2 is column 1, and one character from
    // there, the "i", gives way to "I".
    replacing.setCommitString(QStringLiteral("I"), -2, 1);
    QApplication::sendEvent(&view, &replacing);
    QCOMPARE(view.toPlainText(), QStringLiteral("FI\u304Bre,12"));
    // Two undos for two commits: the replacement's removal and insertion are one step.
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(view.toPlainText(), QStringLiteral("Fire,12"));
  }

  void tabLeavesTheViewAndShiftTabComesBack() {
    // Tab order follows the order of creation: before, view, after.
    QWidget window;
    auto* before = new QLineEdit(&window);
    auto* view = new ResultsView(&window);
    auto* after = new QLineEdit(&window);
    view->setGeometry(0, 30, 200, 100);
    after->move(0, 140);
    view->setPlainText(QStringLiteral("Fireball,12,ElFi"));
    window.show();
    // focusWidget() is null until the window is active, so the checks need this wait.
    QVERIFY(QTest::qWaitForWindowActive(&window));
    view->setFocus();
    QTest::keyClick(view, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), after);
    QTest::keyClick(after, Qt::Key_Tab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), view);
    // Going back may arrive as Tab with Shift or as Backtab; the line edit is sent the first, the
    // view the second.
    QTest::keyClick(view, Qt::Key_Backtab, Qt::ShiftModifier);
    QCOMPARE(QApplication::focusWidget(), before);
    QCOMPARE(view->toPlainText(), QStringLiteral("Fireball,12,ElFi"));
  }

  void theViewsKeysAreNoShortcutsOfTheWindow() {
    ShownView shown(QStringLiteral("Bolt"));
    int fired = 0;
    // All but the last are keys the view uses itself, a plain letter among them. Qt offers a key
    // to the focused widget before it fires a shortcut, and the view must claim these there.
    for (const char* keys : {"Ctrl+Z", "Ctrl+A", "End", "X", "Alt+S"}) {
      auto* shortcut = new QShortcut(QKeySequence(QString::fromLatin1(keys)), &shown.window());
      QObject::connect(shortcut, &QShortcut::activated, [&fired] { ++fired; });
    }
    type(shown.view(), QStringLiteral("End|'x'|Ctrl+Z|Ctrl+A"));
    QCOMPARE(fired, 0);
    QCOMPARE(shown->toPlainText(), QStringLiteral("Bolt"));
    QCOMPARE(shown->control().selectedText(), QStringLiteral("Bolt"));
    // Mnemonics and the like stay the window's.
    QTest::keyClick(&shown.view(), Qt::Key_S, Qt::AltModifier);
    QCOMPARE(fired, 1);
  }

  // A paste's lines are held in one block, in a byte a character where they allow it: each line
  // reads back as pasted, each place in them is where its offset says, and undo and redo hold.
  void pastedLinesReadBackAsPasted_data() {
    QTest::addColumn<QString>("pasted");
    // Has an accented letter that still fits in one byte, and an empty line in the middle.
    QTest::newRow("Latin-1") << QStringLiteral("Fireball,30,ElFi Co\n\u00C9clair,5,Lt\n\nlast");
    // Has a letter beyond one byte, a character that takes two UTF-16 units, and a break at the
    // end, so that the last pasted line is empty.
    QTest::newRow("beyond Latin-1") << QStringLiteral("Feuerball,30\n\u0416ar,12\n\U0001F525,1\n");
    QTest::newRow("a long line among short ones")
        << QStringLiteral("a\n") + QString(5000, u'\u00E9') + QStringLiteral("\nb");
    QTest::newRow("one long line") << QString(10000, u'x');
  }
  void pastedLinesReadBackAsPasted() {
    QFETCH(QString, pasted);
    ShownView shown(QStringLiteral("Bolt\nWard"));
    ResultsView& view = shown.view();
    QGuiApplication::clipboard()->setText(pasted);
    type(view, QStringLiteral("End|Ctrl+V"));
    // The paste goes in at the end of "Bolt", so its first line joins that word, and its last is
    // followed by the break that stood before "Ward".
    const QString text = QStringLiteral("Bolt") + pasted + QStringLiteral("\nWard");
    const QStringList lines = text.split(u'\n');
    QCOMPARE(view.lineCount(), lines.size());
    const EditableLines& held = view.control().lines();
    qsizetype offset = 0;
    for (qsizetype i = 0; i < lines.size(); ++i) {
      QCOMPARE(view.lineText(i), lines[i]);
      // The start, middle and end of each line are checked both ways, from place to offset and
      // back.
      for (const qsizetype column : {qsizetype{0}, lines[i].size() / 2, lines[i].size()}) {
        QCOMPARE(held.offsetOf({i, column}), offset + column);
        QCOMPARE(held.positionAt(offset + column), (TextPosition{i, column}));
      }
      offset += lines[i].size() + 1;
    }
    QCOMPARE(view.characterCount(), text.size());
    QCOMPARE(view.toPlainText(), text);
    type(view, QStringLiteral("Ctrl+Z"));
    QCOMPARE(view.toPlainText(), QStringLiteral("Bolt\nWard"));
    type(view, QStringLiteral("Ctrl+Y"));
    QCOMPARE(view.toPlainText(), text);
  }

  void theLinesItIsGivenAreTheLinesItHas_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("design-time lines")
        << QStringLiteral("Lt\tElectricity\nLu\tLunar magic\nSo\tSound-based magic\nTi\tTime magic\nTr\tTravel magic")
        << QStringList{"Lt\tElectricity", "Lu\tLunar magic", "So\tSound-based magic", "Ti\tTime magic",
                       "Tr\tTravel magic"};
    // Breaks part lines, they do not end them: three breaks make four lines, the last two empty.
    QTest::newRow("empty lines kept") << QStringLiteral("\na\n\n") << QStringList{"", "a", "", ""};
    // A view has at least one line, even without text.
    QTest::newRow("no text is one empty line") << QString() << QStringList{""};
  }
  void theLinesItIsGivenAreTheLinesItHas() {
    QFETCH(QString, text);
    QFETCH(QStringList, lines);
    ShownView shown(text);
    QCOMPARE(shown->lineCount(), lines.size());
    QStringList read;
    for (qsizetype i = 0; i < shown->lineCount(); ++i) read << shown->lineText(i);
    QCOMPARE(read, lines);
    QCOMPARE(shown->toPlainText(), text);
  }
};

QTEST_MAIN(ResultsViewEditingTest)
#include "results_view_editing_test.moc"
