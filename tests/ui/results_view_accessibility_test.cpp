// The results view as a screen reader sees it: one editable multi-line text whose text, caret,
// selection and editable-text interfaces answer as a plain text edit's do, with notices of
// the caret, the selection and edits.

#include <QAccessible>
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QRegularExpression>
#include <QTest>
#include <functional>

#include "counting_source.h"
#include "shown_view.h"

using quorvane::test::CountingSource;
using quorvane::test::ShownView;
using quorvane::ui::ResultsView;
using quorvane::ui::TextPosition;

namespace {

// The tests below count on this layout. The first line has 19 characters, so its break is at
// offset 19 and "Wall" covers 20 to 24. The second is long enough to wrap, the third is empty, and
// the last ends without a break.
const QString kText = QStringLiteral(
    "Fireball,12,ElFi Co\n"
    "Wall of Flame, a long line of words that wraps over more than one visual line, 40, ElFi\n"
    "\n"
    "Bone Ward,8,ne");

// The interface belongs to Qt's accessibility cache, so callers must not delete it; it is of use
// only while the widget lives.
QAccessibleTextInterface* textOf(QWidget* widget) {
  return QAccessible::queryAccessibleInterface(widget)->textInterface();
}

// What a notice says.
QString describe(QAccessibleEvent* event) {
  switch (event->type()) {
    case QAccessible::TextCaretMoved:
      return QStringLiteral("caret %1").arg(static_cast<QAccessibleTextCursorEvent*>(event)->cursorPosition());
    case QAccessible::TextSelectionChanged: {
      auto* selection = static_cast<QAccessibleTextSelectionEvent*>(event);
      return QStringLiteral("selection %1-%2").arg(selection->selectionStart()).arg(selection->selectionEnd());
    }
    default:
      return {};
  }
}

// A text a notice carries, with the length of the change when the text is only its start.
QString told(const QString& start, qsizetype length) {
  const QString quoted = u'\'' + start + u'\'';
  return length == start.size() ? quoted : QStringLiteral("%1 of %2").arg(quoted).arg(length);
}

// What a notice of an edit says.
QString describe(const quorvane::ui::TextChangeNotice& change) {
  const QString removed = told(change.removedStart, change.removedLength);
  const QString inserted = told(change.insertedStart, change.insertedLength);
  if (change.removedLength == 0) return QStringLiteral("inserted %1 at %2").arg(inserted).arg(change.position);
  if (change.insertedLength == 0) return QStringLiteral("removed %1 at %2").arg(removed).arg(change.position);
  return QStringLiteral("replaced %1 by %2 at %3").arg(removed, inserted).arg(change.position);
}

// The notices a view sends screen readers, recorded as a screen reader that always listens.
class NoticeRecorder : public quorvane::ui::ScreenReaderNotices {
 public:
  bool listening() const override { return true; }
  void send(QAccessibleEvent& notice) override {
    if (const QString text = describe(&notice); !text.isEmpty()) notices << text;
  }
  void sendTextChange(QObject*, const quorvane::ui::TextChangeNotice& change) override {
    if (whenToldOfAChange) whenToldOfAChange();
    notices << describe(change);
  }
  QStringList notices;
  std::function<void()> whenToldOfAChange;
};

// Counts the paints of a widget.
class PaintCount : public QObject {
 public:
  explicit PaintCount(QWidget* widget) { widget->installEventFilter(this); }
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++count;
    return false;
  }
  int count = 0;
};

// A source that knows its lines' lengths, as a search's hits do: it counts them without a line read.
class MeasuredSource : public CountingSource {
 public:
  using CountingSource::CountingSource;
  qsizetype lengthOf(qsizetype first, qsizetype end) const override {
    measured_ += end - first;
    qsizetype length = 0;
    for (qsizetype index = first; index < end; ++index) length += lineText(index).size();
    return length;
  }
  qsizetype characterCount() const { return lengthOf(0, lineCount()) + lineCount() - 1; }
  // How many lines' lengths were asked for.
  qsizetype measured() const { return measured_; }

 private:
  mutable qsizetype measured_ = 0;
};

// What a notice tells of the start of a source's text: its first whole lines up to the bound.
QString toldStart() {
  QStringList told;
  for (qsizetype line = 0; (told + QStringList{CountingSource::lineText(line)}).join(u'\n').size() <=
                           quorvane::ui::ScreenReaderNotices::kToldLength;
       ++line) {
    told << CountingSource::lineText(line);
  }
  return told.join(u'\n');
}

// Plays steps parted by '|'. A step in single quotes is typed key by key, so 'ab' makes two key
// clicks, a and b; any other step is read as a key sequence, such as Shift+Down. A '|' can
// therefore not be typed.
void play(QWidget* editor, const QString& steps) {
  for (const QString& step : steps.split(u'|')) {
    if (step.startsWith(u'\'')) {
      QTest::keyClicks(editor, step.mid(1, step.size() - 2));
    } else {
      QTest::keySequence(editor, QKeySequence(step));
    }
  }
}

}  // namespace

class ResultsViewAccessibilityTest : public QObject {
  Q_OBJECT

 private slots:
  void oneEditableMultiLineTextNamedAsTheViewIs() {
    ShownView shown(kText);
    shown->setAccessibleName(QStringLiteral("Results"));
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(&shown.view());
    QVERIFY(accessible);
    QCOMPARE(accessible->role(), QAccessible::EditableText);
    QCOMPARE(accessible->text(QAccessible::Name), QStringLiteral("Results"));
    const QAccessible::State state = accessible->state();
    QVERIFY(state.editable && state.multiLine && state.focusable && state.selectableText && !state.readOnly);
    QVERIFY(accessible->textInterface());
    QVERIFY(accessible->editableTextInterface());
  }

  // Every offset and every kind of unit, asked of the view and of a plain text edit alike.
  void textUnitsAsAPlainTextEditGivesThem_data() {
    QTest::addColumn<int>("boundary");
    QTest::addColumn<QString>("text");
    QTest::newRow("characters") << int(QAccessible::CharBoundary) << kText;
    QTest::newRow("words") << int(QAccessible::WordBoundary) << kText;
    QTest::newRow("sentences") << int(QAccessible::SentenceBoundary) << kText;
    // kText has no full stop, exclamation mark or question mark, so this row brings sentence ends
    // within a line, at a line's end, before a closing quote and around an empty line.
    QTest::newRow("sentences inside lines")
        << int(QAccessible::SentenceBoundary)
        << QStringLiteral(
               "Wall of Fire. It burns! Does it? Yes,12,ElFi\n\nBone Ward. \"Wards.\" Ends...,8,ne\nLast. One");
    QTest::newRow("paragraphs") << int(QAccessible::ParagraphBoundary) << kText;
    QTest::newRow("lines on screen") << int(QAccessible::LineBoundary) << kText;
    QTest::newRow("the whole text") << int(QAccessible::NoBoundary) << kText;
  }
  // Walks both widgets through the same offsets and compares the unit at, before and after each,
  // text and limits alike. The plain text edit is the measure, so no expected units are written
  // out here.
  void textUnitsAsAPlainTextEditGivesThem() {
    QFETCH(int, boundary);
    QFETCH(QString, text);
    const auto type = static_cast<QAccessible::TextBoundaryType>(boundary);
    ShownView shown(text);
    // Made after `shown`, so it is destroyed first and leaves its parent window in time; a parent
    // that went first would delete this stack object.
    QPlainTextEdit plain(text, &shown.window());
    // Lines on screen depend on where the text wraps, so both widgets get the same size. With its
    // scroll bar always on, the plain edit's text width does not hang on whether the text
    // overflows.
    plain.setGeometry(shown->geometry());
    plain.setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    plain.show();
    QAccessibleTextInterface* view = textOf(&shown.view());
    QAccessibleTextInterface* reference = textOf(&plain);
    QCOMPARE(view->characterCount(), reference->characterCount());
    // The offset equal to the count, after the last character, is asked about too.
    for (int offset = 0; offset <= reference->characterCount(); ++offset) {
      int viewStart = -1, viewEnd = -1, start = -1, end = -1;
      const QString at = view->textAtOffset(offset, type, &viewStart, &viewEnd);
      QCOMPARE(at, reference->textAtOffset(offset, type, &start, &end));
      // Has to follow the comparison above, whose call to the reference fills `start` and `end`.
      QCOMPARE(std::pair(viewStart, viewEnd), std::pair(start, end));
      // Before the first unit and after the last a plain text edit gives that unit itself; the
      // view gives none.
      const bool first = start == 0;
      // Both flags are settled here because the queries below write over `start` and `end`. Where
      // the unit is the whole text, from 0 to the count, both are true and neither neighbour is
      // asked for.
      const bool last = end == reference->characterCount();
      if (!first) {
        QCOMPARE(view->textBeforeOffset(offset, type, &viewStart, &viewEnd),
                 reference->textBeforeOffset(offset, type, &start, &end));
        QCOMPARE(std::pair(viewStart, viewEnd), std::pair(start, end));
      }
      if (!last) {
        QCOMPARE(view->textAfterOffset(offset, type, &viewStart, &viewEnd),
                 reference->textAfterOffset(offset, type, &start, &end));
        QCOMPARE(std::pair(viewStart, viewEnd), std::pair(start, end));
      }
    }
  }

  // The text's attributes as a plain text edit gives them: its font and its alignment, in runs.
  void attributesAsAPlainTextEditGivesThem() {
    ShownView shown(kText);
    QPlainTextEdit plain(kText, &shown.window());
    plain.setGeometry(shown->geometry());
    plain.show();
    QAccessibleTextInterface* view = textOf(&shown.view());
    QAccessibleTextInterface* reference = textOf(&plain);
    for (int offset = 0; offset <= reference->characterCount(); ++offset) {
      int viewStart = -1, viewEnd = -1, start = -1, end = -1;
      const QString attributes = view->attributes(offset, &viewStart, &viewEnd);
      QCOMPARE(attributes, reference->attributes(offset, &start, &end));
      // Keeps the test from passing when both sides answer with nothing.
      QVERIFY(attributes.contains(QStringLiteral("font-family:")));
      QCOMPARE(std::pair(viewStart, viewEnd), std::pair(start, end));
    }
  }

  // Goes both ways: what the interface sets is read from the view's control, and what a key does
  // in the view is read from the interface.
  void textCaretAndSelection() {
    ShownView shown(kText);
    ResultsView& view = shown.view();
    QAccessibleTextInterface* text = textOf(&view);
    QCOMPARE(text->characterCount(), kText.size());
    QCOMPARE(text->text(0, 8), QStringLiteral("Fireball"));
    // Crosses a line break: offsets 12 to 24 are "ElFi Co", the break and "Wall ", 13 characters
    // in all.
    QCOMPARE(text->text(12, 25), kText.mid(12, 13));
    QCOMPARE(text->text(0, text->characterCount()), kText);

    text->setCursorPosition(23);
    QCOMPARE(view.control().textCursorPosition(), (TextPosition{1, 3}));
    QTest::keyClick(&view, Qt::Key_Right);
    QCOMPARE(text->cursorPosition(), 24);

    text->setSelection(0, 20, 24);
    // The end offset is not part of the selection: 20 to 24 takes the four letters at 20, 21, 22
    // and 23.
    QCOMPARE(view.control().selectedText(), QStringLiteral("Wall"));
    int start = 0, end = 0;
    QCOMPARE(text->selectionCount(), 1);
    text->selection(0, &start, &end);
    QCOMPARE(std::pair(start, end), std::pair(20, 24));
    text->removeSelection(0);
    QCOMPARE(text->selectionCount(), 0);
    QVERIFY(!view.control().hasSelection());

    const QRect box = text->characterRect(20);
    QVERIFY(!box.isEmpty());
    // Asks at the middle of the box, away from the edges it shares with its neighbours.
    QCOMPARE(text->offsetAtPoint(box.center()), 20);
  }

  // Three edits through the interface, each building on the text the last one left, then undone
  // one by one.
  void editableTextOperationsAreEditsOfTheirOwn() {
    ShownView shown(QStringLiteral("Fireball,12"));
    ResultsView& view = shown.view();
    QAccessibleEditableTextInterface* editable = QAccessible::queryAccessibleInterface(&view)->editableTextInterface();
    editable->insertText(4, QStringLiteral("-"));
    QCOMPARE(view.toPlainText(), QStringLiteral("Fire-ball,12"));
    editable->deleteText(0, 5);
    QCOMPARE(view.toPlainText(), QStringLiteral("ball,12"));
    // In "ball,12" the offsets 5 to 7 hold "12"; the text put in their place brings a second line.
    editable->replaceText(5, 7, QStringLiteral("30\nnew line"));
    QCOMPARE(view.toPlainText(), QStringLiteral("ball,30\nnew line"));
    // Three undos for three operations: the replacement has to come back as one step, not as a
    // removal and an insertion.
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    QTest::keyClick(&view, Qt::Key_Z, Qt::ControlModifier);
    QCOMPARE(view.toPlainText(), QStringLiteral("Fireball,12"));
  }

  // After edits of every kind, each offset a screen reader names is the same character of the
  // text as shown, both ways, before, inside and after the edited lines.
  void offsetsFollowTheEdits_data() {
    QTest::addColumn<QString>("steps");
    QTest::newRow("a character typed") << QStringLiteral("Down|End|'x'");
    // The caret stands after "Wa" when Return parts the line, and "ab" then starts the new one:
    // "Wa", then "abll of Flame" and so on.
    QTest::newRow("a line parted") << QStringLiteral("Down|Right|Right|Return|'ab'");
    QTest::newRow("lines joined") << QStringLiteral("Down|Backspace|Down|Del");
    QTest::newRow("a selection across lines replaced") << QStringLiteral("Right|Shift+Down|Shift+Down|'y'");
    // The Backspace at the end of the text takes the last "e"; the first undo brings it back and
    // the second goes on to the typing before it.
    QTest::newRow("edits undone") << QStringLiteral("Down|Return|'ab'|Ctrl+End|Backspace|Ctrl+Z|Ctrl+Z");
  }
  // Compares the interface with toPlainText() after the steps, so the rows need no expected text.
  // Setting the caret and reading it back checks the way from offset to position and the way back.
  void offsetsFollowTheEdits() {
    QFETCH(QString, steps);
    ShownView shown(kText);
    ResultsView& view = shown.view();
    play(&view, steps);
    const QString shownText = view.toPlainText();
    QAccessibleTextInterface* text = textOf(&view);
    QCOMPARE(text->characterCount(), shownText.size());
    // At the last offset both sides of the text comparison are empty, so an end one past the text
    // must be borne.
    for (int offset = 0; offset <= shownText.size(); ++offset) {
      QCOMPARE(text->text(offset, offset + 1), shownText.mid(offset, 1));
      text->setCursorPosition(offset);
      QCOMPARE(text->cursorPosition(), offset);
    }
    // Here the view places the caret itself, so the position after the edits is turned into an
    // offset without one having been set.
    QTest::keyClick(&view, Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(text->cursorPosition(), shownText.size());
  }

  // Offsets count from the text's start, a line break counting one.
  void noticesOfTheCaretTheSelectionAndEdits_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("notices");
    const QString end = QString::number(kText.size());
    // Five steps but four notices: Left at the start of the text moves nothing and must tell
    // nothing.
    QTest::newRow("the caret moves") << QStringLiteral("Right|Right|Ctrl+End|Ctrl+Home|Left")
                                     << QStringList{"caret 1", "caret 2", "caret " + end, "caret 0"};
    // Each step tells the caret first, then the selection. A selection that goes is told as an
    // empty one at the caret, 0-0 here.
    QTest::newRow("a selection grows and goes")
        << QStringLiteral("Shift+Right|Shift+Right|Left")
        << QStringList{"caret 1", "selection 0-1", "caret 2", "selection 0-2", "caret 0", "selection 0-0"};
    // An insertion is told at the offset it was made, before the caret moves on. Return counts as
    // one character: the break goes in at 21 and the caret to 22.
    QTest::newRow("typing") << QStringLiteral("End|'ab'|Return")
                            << QStringList{"caret 19", "inserted 'a' at 19",  "caret 20", "inserted 'b' at 20",
                                           "caret 21", "inserted '\n' at 21", "caret 22"};
    // Del leaves the caret at 0, so no caret notice follows it. The line then has 18 characters,
    // so End goes to 18 and Backspace takes the one at 17.
    QTest::newRow("removing") << QStringLiteral("Del|End|Backspace")
                              << QStringList{"removed 'F' at 0", "caret 18", "removed 'o' at 17", "caret 17"};
    // Replacing a selection is one notice, not a removal and an insertion; the selection then ends
    // as an empty one at the new caret, 1-1.
    QTest::newRow("typing over a selection")
        << QStringLiteral("Shift+Right|Shift+Right|'x'")
        << QStringList{"caret 1", "selection 0-1", "caret 2", "selection 0-2", "replaced 'Fi' by 'x' at 0",
                       "caret 1", "selection 1-1"};
    // The two letters are told one by one as they are typed, but they make one undo step, so undo
    // and redo each tell "ab" whole.
    QTest::newRow("undo and redo") << QStringLiteral("'ab'|Ctrl+Z|Ctrl+Shift+Z")
                                   << QStringList{"inserted 'a' at 0", "caret 1", "inserted 'b' at 1",  "caret 2",
                                                  "removed 'ab' at 0", "caret 0", "inserted 'ab' at 0", "caret 2"};
  }
  void noticesOfTheCaretTheSelectionAndEdits() {
    QFETCH(QString, steps);
    QFETCH(QStringList, notices);
    ShownView shown(kText);
    auto recorder = std::make_shared<NoticeRecorder>();
    // Set once the view is shown, so only what the steps cause is recorded. The test keeps its
    // share of the recorder to read it afterwards.
    shown->control().setScreenReaderNotices(recorder);
    play(&shown.view(), steps);
    QCOMPARE(recorder->notices, notices);
  }

  // A new text is one update of the whole: the old text replaced by the new, each told by its
  // first whole lines up to a bound and its whole length, since either may be long; the caret is
  // told at its start, also when it stood there already, and a selection cleared. The notice
  // costs a pass over the lines, so it comes once the view has painted the new text; texts set
  // before it comes are told as one.
  void aNewTextIsOneNoticeOnceItIsPainted() {
    ShownView shown(kText);
    QTest::keyClick(&shown.view(), Qt::Key_End, Qt::ShiftModifier);
    auto recorder = std::make_shared<NoticeRecorder>();
    shown->control().setScreenReaderNotices(recorder);
    PaintCount paints(shown->viewport());
    auto source = std::make_shared<MeasuredSource>(4'000'000);
    shown->setSource(std::make_shared<MeasuredSource>(10));
    shown->setSource(source);
    QCOMPARE(source->measured(), 0);
    QVERIFY(recorder->notices.isEmpty());
    recorder->whenToldOfAChange = [&] { QVERIFY(paints.count > 0); };
    const QString start = toldStart();
    const qsizetype count = source->characterCount();
    QTRY_COMPARE(recorder->notices,
                 (QStringList{QStringLiteral("replaced '%1' by '%2' of %3 at 0").arg(kText, start).arg(count),
                              "caret 0", "selection 0-0"}));
    recorder->notices.clear();
    shown->setSource(source);
    QTRY_COMPARE(
        recorder->notices,
        (QStringList{QStringLiteral("replaced '%1' of %2 by '%1' of %2 at 0").arg(start).arg(count), "caret 0"}));
    QVERIFY2(source->reads() < 1000, qPrintable(QString::number(source->reads())));
  }

  // A key that moves the caret or edits before the notice of a new text came sends it first.
  void aNoticeOfANewTextComesBeforeAnyOther_data() {
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QStringList>("notices");
    QTest::newRow("caret moved") << QStringLiteral("Right")
                                 << QStringList{"replaced 'Fireball' by 'Spell 0,0,al ne' at 0", "caret 0", "caret 1"};
    QTest::newRow("typed") << QStringLiteral("'x'")
                           << QStringList{"replaced 'Fireball' by 'Spell 0,0,al ne' at 0", "caret 0",
                                          "inserted 'x' at 0", "caret 1"};
  }
  void aNoticeOfANewTextComesBeforeAnyOther() {
    QFETCH(QString, steps);
    QFETCH(QStringList, notices);
    ShownView shown(QStringLiteral("Fireball"));
    auto recorder = std::make_shared<NoticeRecorder>();
    shown->control().setScreenReaderNotices(recorder);
    shown->setSource(std::make_shared<MeasuredSource>(1));
    play(&shown.view(), steps);
    QCOMPARE(recorder->notices, notices);
    QTest::qWait(0);
    QCOMPARE(recorder->notices, notices);
  }

  // An edit of any size is told by the starts of what it removed and inserted and their whole
  // lengths: deleting, pasting over and undoing the whole of four million lines reads a few lines.
  void editsOfTheWholeTextAreToldByTheirStarts() {
    auto source = std::make_shared<MeasuredSource>(4'000'000);
    ShownView shown;
    shown->setSource(source);
    QTest::qWait(0);
    auto recorder = std::make_shared<NoticeRecorder>();
    shown->control().setScreenReaderNotices(recorder);
    const QString start = toldStart();
    const qsizetype count = source->characterCount();
    QStringList pasted;
    for (int line = 0; line < 30'000; ++line) pasted << QStringLiteral("Pasted spell %1,10,Fi").arg(line);
    const QString paste = pasted.join(u'\n');
    QGuiApplication::clipboard()->setText(paste);
    const QString pastedStart = quorvane::ui::ScreenReaderNotices::startOf(paste);
    QVERIFY(pastedStart.size() <= quorvane::ui::ScreenReaderNotices::kToldLength);
    QVERIFY(pastedStart.endsWith(QStringLiteral(",10,Fi")) && paste.startsWith(pastedStart + u'\n'));
    source->resetReads();
    play(&shown.view(), QStringLiteral("Ctrl+A|Del|Ctrl+Z|Ctrl+A|Ctrl+V|Ctrl+Z"));
    const QStringList edits =
        recorder->notices.filter(QRegularExpression(QStringLiteral("^(removed|inserted|replaced)")));
    QCOMPARE(edits, (QStringList{
                        QStringLiteral("removed '%1' of %2 at 0").arg(start).arg(count),
                        QStringLiteral("inserted '%1' of %2 at 0").arg(start).arg(count),
                        QStringLiteral("replaced '%1' of %2 by '%3' of %4 at 0")
                            .arg(start)
                            .arg(count)
                            .arg(pastedStart)
                            .arg(paste.size()),
                        QStringLiteral("replaced '%3' of %4 by '%1' of %2 at 0")
                            .arg(start)
                            .arg(count)
                            .arg(pastedStart)
                            .arg(paste.size()),
                    }));
    QVERIFY2(source->reads() < 10'000, qPrintable(QString::number(source->reads())));
  }

  // A source that knows its lines' lengths, as a search's hits do, is counted without a line read,
  // and a far offset is found reading only the line it falls in.
  void theCharacterCountTakesTheSourcesLengths() {
    auto source = std::make_shared<MeasuredSource>(100'000);
    ShownView shown;
    shown->setSource(source);
    QTest::qWait(0);
    source->resetReads();
    QAccessibleTextInterface* text = textOf(&shown.view());
    const int count = text->characterCount();
    QCOMPARE(source->reads(), 0);
    QCOMPARE(count, source->lengthOf(0, 100'000) + 99'999);
    QCOMPARE(text->text(count - 5, count), CountingSource::lineText(99'999).right(5));
    QVERIFY2(source->reads() < 10, qPrintable(QString::number(source->reads())));
  }

  // Puts one question of several kinds to a text of a million lines and bounds the reads they take
  // together.
  void answersFromTheLinesAQuestionConcerns() {
    auto source = std::make_shared<CountingSource>(1'000'000);
    ShownView shown;
    shown->setSource(source);
    QTest::qWait(0);
    // A recorder that listens makes the view send its notices, so the reads they need are counted
    // too.
    shown->control().setScreenReaderNotices(std::make_shared<NoticeRecorder>());
    source->resetReads();
    QAccessibleTextInterface* text = textOf(&shown.view());
    text->setCursorPosition(1000);
    QTest::keyClick(&shown.view(), Qt::Key_Down);
    int start = 0, end = 0;
    // A paragraph is one line of the source, given without its break; the line is taken from the
    // control, since the Down key chose it.
    QCOMPARE(text->textAtOffset(text->cursorPosition(), QAccessible::ParagraphBoundary, &start, &end),
             CountingSource::lineText(shown->control().textCursorPosition().line));
    const int caret = text->cursorPosition();
    // The neighbouring characters are checked against text() at the same offsets, so the two ways
    // of asking must agree.
    QCOMPARE(text->textAfterOffset(caret, QAccessible::CharBoundary, &start, &end), text->text(caret + 1, caret + 2));
    QCOMPARE(text->textBeforeOffset(caret, QAccessible::CharBoundary, &start, &end), text->text(caret - 1, caret));
    QCOMPARE(text->text(0, 12), CountingSource::lineText(0).left(12));
    QVERIFY(!text->characterRect(text->cursorPosition()).isEmpty());
    // Lines near those asked about, a few thousand reads at most, never the whole text.
    QVERIFY2(source->reads() < 10'000, qPrintable(QString::number(source->reads())));
  }
};

// Makes the QApplication that widgets need and runs the slots. As the Q_OBJECT class stands in a
// .cpp file, moc's output for it has to be included here, after the class.
QTEST_MAIN(ResultsViewAccessibilityTest)
#include "results_view_accessibility_test.moc"
