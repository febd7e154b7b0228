// The results view against the toolkit's own plain text edit: the same keys and clicks, played on
// both with the same text at the same size and font, must leave the same text, caret and selection.

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <cstdlib>
#include <random>

#include "ui/results_view/results_view.h"

using quorvane::ui::ResultsView;

namespace {

// Spell lines as the results show them, with lines long enough to wrap, tabs, punctuation,
// runs of spaces and empty lines; more lines than the area shows at once.
QString spellText() {
  QStringList lines{
      "Lt\tElectricity",
      "Fireball,12,ElFi Co",
      "Wall of Flame, a very long line that wraps over several visual lines of the area, 40, ElFi Co Su",
      "",
      "Bone Ward,8,ne",
      "== Heading ==",
      "Ember Shield,15,he firewall   and    spaces",
      "",
      "",
      "Raise Dead,300,ne su",
      "beta,1,x",
      "Averyveryverylongwordwithoutanyspacethatmustbreakanywhereinsidethearea,5,x",
      "Gamma,1,x",
  };
  for (int i = 0; i < 30; ++i) lines << QStringLiteral("Spell number %1,%2,al ne Co").arg(i).arg(i * 7);
  lines << "The last line, without a line break";
  return lines.join(u'\n');
}

// Lines that read from right to left, in Hebrew and Arabic, and lines that mix both directions,
// among spell lines that read from left to right; some of each wrap. The first line reads from
// left to right: before its caret has moved, the plain text edit keeps the column 0 for moving up
// and down, wherever the caret stands, whereas the view keeps the caret's own column.
QString bidiText() {
  return QStringList{
      QStringLiteral(u"Lt\tElectricity"),
      QStringLiteral(u"שלום עולם,12,ab"),
      QStringLiteral(u"Fire אש גדולה, 12,ab"),
      QStringLiteral(u"كرة النار,12,ElFi Co"),
      QStringLiteral(u"Wall of Flame, חומת אש ארוכה מאוד שנשברת על פני כמה שורות, 40, ElFi Co Su"),
      QStringLiteral(u"12, مرحبا بالعالم and more, x"),
      QStringLiteral(u"جدار النار الطويل جدا الذي يلتف على عدة أسطر في المنطقة,40,ElFi"),
      QString(),
      QStringLiteral(u"Bone Ward,8,ne"),
      QStringLiteral(u"(123) עברית"),
      QStringLiteral(u"The last line, without a line break"),
  }
      .join(u'\n');
}

// Both scroll by whole pixels and keep what a scroll leaves over a whole pixel; where an edit
// takes away the top line, what the plain text edit keeps of it follows its own bookkeeping, so
// that a place may then stand one pixel higher or lower.
bool sameOnScreen(const QRect& a, const QRect& b) {
  return a.isEmpty() == b.isEmpty() && a.x() == b.x() && a.size() == b.size() && std::abs(a.y() - b.y()) <= 1;
}

struct State {
  QString text;
  int caret = 0;
  int anchor = 0;
  QRect caretRect;  // on screen, so that both must have scrolled alike
  // What an input method is told: the caret's and the anchor's rectangles on screen, and the
  // other answers in words.
  QRect inputCursorRect;
  QRect inputAnchorRect;
  QString inputAnswers;
  bool operator==(const State& other) const {
    return text == other.text && caret == other.caret && anchor == other.anchor &&
           sameOnScreen(caretRect, other.caretRect) && sameOnScreen(inputCursorRect, other.inputCursorRect) &&
           sameOnScreen(inputAnchorRect, other.inputAnchorRect) && inputAnswers == other.inputAnswers;
  }
};

// The answers an input method gets, but the rectangles, in words.
QString inputMethodAnswers(const QWidget& editor) {
  QStringList answers;
  for (const Qt::InputMethodQuery query :
       {Qt::ImEnabled, Qt::ImReadOnly, Qt::ImHints, Qt::ImCursorPosition, Qt::ImAnchorPosition, Qt::ImAbsolutePosition,
        Qt::ImSurroundingText, Qt::ImCurrentSelection, Qt::ImTextBeforeCursor, Qt::ImTextAfterCursor}) {
    answers << editor.inputMethodQuery(query).toString();
  }
  return answers.join(QStringLiteral(" | "));
}

QString describe(const QRect& rect) {
  return QStringLiteral("%1,%2 %3x%4").arg(rect.x()).arg(rect.y()).arg(rect.width()).arg(rect.height());
}

QString describe(const State& state) {
  return QStringLiteral(
             "caret %1, anchor %2, caret at %3, text %4 characters\n         to an input method: cursor at %5, "
             "anchor at %6, %7")
      .arg(state.caret)
      .arg(state.anchor)
      .arg(describe(state.caretRect))
      .arg(state.text.size())
      .arg(describe(state.inputCursorRect), describe(state.inputAnchorRect), state.inputAnswers.left(300));
}

// A results view and a plain text edit, side by side in one window, alike in all that counts.
class Pair {
 public:
  static constexpr QSize kSize{220, 170};

  explicit Pair(const QString& text, QSize size = kSize) {
    window_.resize(2 * size.width() + 20, size.height() + 20);
    plain_ = new QPlainTextEdit(&window_);
    plain_->setGeometry({{0, 0}, size});
    plain_->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    plain_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    plain_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    plain_->setTabChangesFocus(true);
    plain_->setPlainText(text);
    // The plain text edit lays out its lines when it first needs them and counts one not laid
    // out yet as a single visual line, so that its scroll range can run past the text's end;
    // laid out from the start, it keeps the exact range the view keeps.
    QTextDocument* document = plain_->document();
    for (QTextBlock block = document->begin(); block.isValid(); block = block.next()) {
      document->documentLayout()->blockBoundingRect(block);
    }
    view_ = new ResultsView(&window_);
    view_->setGeometry({{size.width() + 10, 0}, size});
    view_->setPlainText(text);
    window_.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window_));
    QCOMPARE(view_->viewport()->size(), plain_->viewport()->size());
  }

  State viewState() const {
    return {view_->toPlainText(),
            static_cast<int>(view_->control().lines().offsetOf(view_->control().textCursorPosition())),
            static_cast<int>(view_->control().lines().offsetOf(view_->control().anchorPosition())),
            onScreen(view_->cursorRect()),
            onScreen(view_->inputMethodQuery(Qt::ImCursorRectangle).toRect()),
            onScreen(view_->inputMethodQuery(Qt::ImAnchorRectangle).toRect()),
            inputMethodAnswers(*view_)};
  }
  State plainState() const {
    const QTextCursor cursor = plain_->textCursor();
    return {plain_->toPlainText(),
            cursor.position(),
            cursor.anchor(),
            onScreen(plain_->cursorRect()),
            onScreen(plain_->inputMethodQuery(Qt::ImCursorRectangle).toRect()),
            onScreen(plain_->inputMethodQuery(Qt::ImAnchorRectangle).toRect()),
            inputMethodAnswers(*plain_)};
  }

  // Plays one step on both, each with the keyboard focus as a user's would be.
  void play(const QString& step) {
    playOn(plain_, step);
    playOn(view_, step);
  }

 private:
  // Where the caret is, when it is on screen.
  QRect onScreen(QRect caret) const { return caret.intersects(view_->viewport()->rect()) ? caret : QRect(); }

  static QPoint pointOf(const QString& text) {
    const QStringList xy = text.split(u',');
    return {xy.at(0).toInt(), xy.at(1).toInt()};
  }

  // The events of a double-click: the first click, then the second press, which comes as a
  // double-click; the button is still down afterwards.
  static void doubleClick(QWidget* viewport, QPoint point) {
    QTest::mouseClick(viewport, Qt::LeftButton, {}, point);
    QTest::mouseDClick(viewport, Qt::LeftButton, {}, point);
  }

  // What an input method sends: "compose text [cursor]" shows the text being composed, with the
  // input method's cursor in it (at its end unless given; "-" hides it at the start), "compose"
  // alone ends the composing, "commit text" commits the text, "select start length" asks for
  // that selection, counted from the start of the caret's line.
  static void inputMethod(QWidget* editor, const QStringList& words) {
    QList<QInputMethodEvent::Attribute> attributes;
    if (words.at(0) == u"select") {
      attributes << QInputMethodEvent::Attribute(QInputMethodEvent::Selection, words.at(1).toInt(),
                                                 words.at(2).toInt());
    }
    if (words.at(0) == u"compose" && words.size() > 2) {
      const bool hidden = words.at(2) == u"-";
      attributes << QInputMethodEvent::Attribute(QInputMethodEvent::Cursor, hidden ? 0 : words.at(2).toInt(),
                                                 hidden ? 0 : 1);
    }
    QInputMethodEvent event(words.at(0) == u"compose" ? words.value(1) : QString(), attributes);
    if (words.at(0) == u"commit") event.setCommitString(words.value(1));
    QApplication::sendEvent(editor, &event);
  }

  // Text dragged from elsewhere over the viewport to a point and dropped there. (A file dropped
  // goes into the plain text edit as its address; the view leaves it to the window.)
  static void drop(QWidget* viewport, QPoint point, const QString& text) {
    QMimeData data;
    data.setText(text);
    const Qt::DropActions actions = Qt::CopyAction | Qt::MoveAction;
    QDragEnterEvent enter(point, actions, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &enter);
    QDragMoveEvent move(point, actions, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &move);
    QDropEvent dropped(point, actions, &data, Qt::LeftButton, {});
    QApplication::sendEvent(viewport, &dropped);
  }

  // A step: "'text'" types the text; "drop text x,y" drops the text there; "compose …", "commit …" and "select …" are
  // an input method's (several steps of one separated by ";"); "click x,y", "shift-click x,y", "dclick x,y", "tclick
  // x,y" (a triple click), "drag x,y x,y" and "dclick-drag x,y x,y" use the left button in the viewport; anything else
  // is a key sequence.
  static void playOn(QAbstractScrollArea* editor, const QString& step) {
    editor->setFocus();
    QWidget* viewport = editor->viewport();
    const QStringList words = step.split(u' ');
    if (step.startsWith(u'\'')) {
      QTest::keyClicks(editor, step.mid(1, step.size() - 2));
    } else if (words.at(0) == u"compose" || words.at(0) == u"commit" || words.at(0) == u"select") {
      for (const QString& part : step.split(u';')) inputMethod(editor, part.split(u' '));
    } else if (words.at(0) == u"drop") {
      drop(viewport, pointOf(words.at(2)), words.at(1));
    } else if (words.at(0) == u"click") {
      QTest::mouseClick(viewport, Qt::LeftButton, {}, pointOf(words.at(1)));
    } else if (words.at(0) == u"shift-click") {
      QTest::mouseClick(viewport, Qt::LeftButton, Qt::ShiftModifier, pointOf(words.at(1)));
    } else if (words.at(0) == u"dclick") {
      doubleClick(viewport, pointOf(words.at(1)));
      QTest::mouseRelease(viewport, Qt::LeftButton, {}, pointOf(words.at(1)));
    } else if (words.at(0) == u"tclick") {
      doubleClick(viewport, pointOf(words.at(1)));
      QTest::mouseRelease(viewport, Qt::LeftButton, {}, pointOf(words.at(1)));
      QTest::mouseClick(viewport, Qt::LeftButton, {}, pointOf(words.at(1)));
    } else if (words.at(0) == u"dclick-drag") {
      doubleClick(viewport, pointOf(words.at(1)));
      QTest::mouseMove(viewport, pointOf(words.at(2)));
      QTest::mouseRelease(viewport, Qt::LeftButton, {}, pointOf(words.at(2)));
    } else if (words.at(0) == u"drag") {
      QTest::mousePress(viewport, Qt::LeftButton, {}, pointOf(words.at(1)));
      QTest::mouseMove(viewport, pointOf(words.at(2)));
      QTest::mouseRelease(viewport, Qt::LeftButton, {}, pointOf(words.at(2)));
    } else {
      QTest::keySequence(editor, QKeySequence(step));
    }
  }

  QWidget window_;
  QPlainTextEdit* plain_ = nullptr;
  ResultsView* view_ = nullptr;
};

// Quirks of the plain text edit that the view does not copy: undoing a paste made at the very
// start of the text puts the caret at the start of the second line; in an emptied text a line
// break typed and undone takes the undo steps before it with it; and a line break typed or text
// pasted over a selection of several lines leaves its scroll range as it was, or counts the new
// lines as one visual line each as it does before it lays them out, so that it may show space
// below the text's end or stop short of it. Sequences skip the steps that would lead there.
bool leadsToQuirk(const QString& step, const State& state) {
  const bool pasteAtStart = step == u"Ctrl+V" && state.caret == 0 && state.anchor == 0;
  const bool lineBreakInEmptyText = step == u"Return" && state.text.isEmpty();
  const auto [from, to] = std::minmax(state.caret, state.anchor);
  const bool overLines = (step == u"Return" || step == u"Ctrl+V") && state.text.mid(from, to - from).contains(u'\n');
  return pasteAtStart || lineBreakInEmptyText || overLines;
}

// Plays the steps on both and fails at the first one after which they differ.
void playBoth(const QString& text, const QStringList& steps, QSize size = Pair::kSize) {
  QGuiApplication::clipboard()->setText(QStringLiteral("pasted\ntext"));
  Pair pair(text, size);
  if (QTest::currentTestFailed()) return;
  QCOMPARE(pair.viewState(), pair.plainState());
  for (qsizetype index = 0; index < steps.size(); ++index) {
    if (leadsToQuirk(steps.at(index), pair.viewState())) continue;
    pair.play(steps.at(index));
    const State view = pair.viewState();
    const State plain = pair.plainState();
    if (view != plain) {
      QFAIL(qPrintable(QStringLiteral("after step %1 of [%2]:\n  view:  %3\n  plain: %4%5")
                           .arg(index + 1)
                           .arg(steps.mid(0, index + 1).join(QStringLiteral(" | ")))
                           .arg(describe(view), describe(plain),
                                view.text == plain.text ? QString() : QStringLiteral("\n  texts differ"))));
    }
  }
}

// What a user may do, for the random sequences.
const QStringList kVocabulary{
    "Left",
    "Right",
    "Up",
    "Down",
    "Home",
    "End",
    "PgUp",
    "PgDown",
    "Ctrl+Left",
    "Ctrl+Right",
    "Ctrl+Home",
    "Ctrl+End",
    "Shift+Left",
    "Shift+Right",
    "Shift+Up",
    "Shift+Down",
    "Shift+Home",
    "Shift+End",
    "Shift+PgUp",
    "Shift+PgDown",
    "Ctrl+Shift+Left",
    "Ctrl+Shift+Right",
    "Ctrl+Shift+Home",
    "Ctrl+Shift+End",
    "Backspace",
    "Del",
    "Return",
    "Ctrl+Backspace",
    "Ctrl+Del",
    "Ctrl+K",
    "Ctrl+Z",
    "Ctrl+Shift+Z",
    "Ctrl+Y",
    "Ctrl+X",
    "Ctrl+C",
    "Ctrl+V",
    "Ctrl+A",
    "'a'",
    "'b'",
    "' '",
    "'x.y'",
    "','",
    "'ab cd'",
    "Ctrl+Up",
    "Ctrl+Down",
    "Alt+Up",
    "Alt+Down",
    "Meta+Up",
    "Meta+Down",
    "Shift+Return",
    "compose ka;commit X",
    "compose k;compose ka 1;compose;commit",
    "compose ab 1;compose abc -;commit yz",
};

QString randomStep(std::mt19937& random) {
  std::uniform_int_distribution<int> kind(0, 9);
  std::uniform_int_distribution<int> x(0, 200);
  std::uniform_int_distribution<int> y(0, 160);
  const auto point = [&] { return QStringLiteral("%1,%2").arg(x(random)).arg(y(random)); };
  switch (kind(random)) {
    case 0:
      return QStringLiteral("click ") + point();
    case 1: {
      switch (std::uniform_int_distribution<int>(0, 5)(random)) {
        case 5:
          // Below the first line: a drop at the very start of the text is undone with the
          // plain text edit's quirk of a paste there.
          return QStringLiteral("drop dropped %1,%2")
              .arg(x(random))
              .arg(std::uniform_int_distribution<int>(20, 160)(random));
        case 0:
          return QStringLiteral("shift-click ") + point();
        case 1:
          return QStringLiteral("dclick ") + point();
        case 2:
          return QStringLiteral("tclick ") + point();
        case 3:
          return QStringLiteral("dclick-drag ") + point() + u' ' + point();
        default:
          return QStringLiteral("drag ") + point() + u' ' + point();
      }
    }
    default:
      return kVocabulary.at(std::uniform_int_distribution<qsizetype>(0, kVocabulary.size() - 1)(random));
  }
}

}  // namespace

class ResultsViewDifferentialTest : public QObject {
  Q_OBJECT

 private slots:
  void sameAsPlainTextEdit_data() {
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("steps");
    const QString text = spellText();
    const QString word = QStringLiteral("Fireball,12,ElFi Co");
    QTest::newRow("characters and lines") << text << QStringList{"Right", "Right", "Down", "Down", "Left", "Up"};
    QTest::newRow("words") << text << QStringList{"Ctrl+Right", "Ctrl+Right",       "Ctrl+Right",     "Ctrl+Right",
                                                  "Ctrl+Left",  "Ctrl+Shift+Right", "Ctrl+Shift+Left"};
    QTest::newRow("through wrapped lines")
        << text << QStringList{"Down", "Down", "End", "Down", "Down", "Home", "Down", "Down", "Up", "Up", "Up"};
    QTest::newRow("the column kept over short lines")
        << text << QStringList{"Down", "Down", "End", "Down", "Down", "Down", "Down", "Down", "Up"};
    QTest::newRow("line start and end") << text << QStringList{"Down",      "Down",       "Right", "End", "Home",
                                                               "Shift+End", "Shift+Home", "End",   "End"};
    QTest::newRow("text start and end") << text
                                        << QStringList{"Ctrl+End", "Ctrl+Shift+Home", "Ctrl+End", "Shift+Up",
                                                       "Ctrl+Home"};
    QTest::newRow("pages") << text << QStringList{"PgDown", "PgDown", "PgDown", "PgUp", "Shift+PgDown", "PgDown",
                                                  "PgDown", "PgDown", "PgDown", "PgUp", "PgUp"};
    QTest::newRow("selection collapses to the side moved to")
        << text << QStringList{"Shift+Right", "Shift+Right", "Right", "Shift+Left", "Shift+Left",
                               "Left",        "Shift+Down",  "Left",  "Shift+Down", "Down"};
    QTest::newRow("typing over a selection")
        << text << QStringList{"Ctrl+Shift+Right", "'New'", "Ctrl+Z", "Ctrl+Z", "Ctrl+Shift+Z"};
    QTest::newRow("typing is undone as one step")
        << text << QStringList{"'abc def'", "Left", "'x'", "Ctrl+Z", "Ctrl+Z", "Ctrl+Y", "Ctrl+Y"};
    QTest::newRow("backspace and delete in a row")
        << text << QStringList{"End", "Backspace", "Backspace", "Backspace", "Ctrl+Z",      "Home",
                               "Del", "Del",       "Ctrl+Z",    "Ctrl+Z",    "Ctrl+Shift+Z"};
    // Removals join one step only where the characters came from side by side: typed and loaded
    // characters beside each other, characters split off a line and put back, characters typed
    // apart.
    QTest::newRow("backspace and delete over characters from elsewhere")
        << text << QStringList{"Home",      "'xyz'",  "Right",  "Backspace", "Backspace", "Ctrl+Z",    "Ctrl+Z",
                               "End",       "Left",   "Return", "'ab'",      "Ctrl+Home", "Del",       "Del",
                               "Ctrl+Z",    "Down",   "End",    "Backspace", "Backspace", "Backspace", "Ctrl+Z",
                               "Ctrl+Down", "'q'",    "Up",     "End",       "'r'",       "Down",      "End",
                               "Backspace", "Ctrl+Z", "Up",     "Del",       "Del",       "Ctrl+Z"};
    QTest::newRow("backspace joins lines")
        << text << QStringList{"Down", "Backspace", "Backspace", "Ctrl+Z", "End", "Del", "Ctrl+Z", "Ctrl+Y"};
    QTest::newRow("enter starts a new line")
        << text << QStringList{"Right", "Right", "Return", "Return", "'x'", "Ctrl+Z", "Ctrl+Z", "Ctrl+Z"};
    QTest::newRow("words deleted") << text << QStringList{"Ctrl+Right", "Ctrl+Del", "Ctrl+Backspace",
                                                          "Ctrl+Z",     "Ctrl+K",   "Ctrl+Z"};
    QTest::newRow("cut and paste") << text << QStringList{"Shift+Down", "Ctrl+X", "Down",   "Ctrl+V",      "Ctrl+V",
                                                          "Ctrl+Z",     "Ctrl+Z", "Ctrl+Z", "Ctrl+Shift+Z"};
    QTest::newRow("paste of several lines") << text << QStringList{"Ctrl+End", "Ctrl+V", "Ctrl+Z"};
    QTest::newRow("select all and type") << text
                                         << QStringList{"Ctrl+A", "'x'", "Backspace", "Ctrl+Z", "Ctrl+Z", "Ctrl+End"};
    QTest::newRow("mouse") << text
                           << QStringList{"click 60,30", "shift-click 100,80", "click 150,5", "drag 20,40 120,100",
                                          "drag 120,100 10,10"};
    QTest::newRow("double-click selects a word")
        << text << QStringList{"dclick 30,8", "'spell'", "dclick 100,50", "Shift+Right"};
    QTest::newRow("a triple click selects a line") << text << QStringList{"tclick 40,22", "Shift+Right", "tclick 5,60"};
    QTest::newRow("a double-click and drag selects words")
        << text << QStringList{"dclick-drag 60,22 150,60", "dclick-drag 100,60 20,8", "dclick-drag 30,8 35,9"};
    QTest::newRow("a drag from the selection")
        << text << QStringList{"drag 20,8 100,40", "drag 40,8 150,100", "drag 20,8 100,40", "drag 100,40 5,5"};
    QTest::newRow("paging up onto a line that wraps at a tab")
        << QStringLiteral(
               "Lab x.yx.ycdt\tElectricity\nFireball,12,ElFi Co\nWall of Flame, a very long line that "
               "wraps over several visual lines of the area, 40, ElFi Co Su")
        << QStringList{"click 163,63", "Shift+PgUp", "click 163,63", "PgUp", "Up"};
    QTest::newRow("a double-click starts paging afresh")
        << text << QStringList{"Ctrl+End", "Shift+PgDown", "tclick 95,156", "Shift+PgUp"};
    QTest::newRow("backspace with nothing before the caret forgets its column")
        << QStringLiteral("\nab cd") << QStringList{"Ctrl+End", "Left", "Left", "Up", "Backspace", "Down"};
    QTest::newRow("a shift-click within a clicked line keeps the column it was clicked at")
        << QStringLiteral("ab\ncdef ghij\nklm")
        << QStringList{"tclick 10,8", "Down", "Up", "'xy'", "shift-click 10,8", "Shift+Down"};
    QTest::newRow("a triple click on the empty last line selects nothing")
        << QStringLiteral(".y\n") << QStringList{"tclick 43,139", "Ctrl+Home", "Shift+End", "shift-click 60,6"};
    QTest::newRow("click past the end of a line") << text << QStringList{"click 210,8", "click 5,150"};
    QTest::newRow("edits in a one-line text")
        << word << QStringList{"End", "Shift+Ctrl+Left", "Del", "Return", "Backspace", "Ctrl+Z", "Ctrl+Z"};
    QTest::newRow("up and down with Ctrl, Alt or Meta neither move nor scroll")
        << text << QStringList{"PgDown",      "Ctrl+Down", "Ctrl+Down",       "Alt+Up",       "Meta+Down",
                               "Ctrl+Alt+Up", "Ctrl+Up",   "Ctrl+Shift+Down", "Alt+Shift+Up", "Ctrl+End",
                               "Ctrl+Down",   "Alt+Down",  "Meta+Down"};
    QTest::newRow("shift+return breaks the line on screen, undone with what follows")
        << text
        << QStringList{"Right",  "Shift+Return", "'xy'",      "Ctrl+Z", "Ctrl+Shift+Z", "Up",           "End",
                       "Down",   "Home",         "Backspace", "Ctrl+Z", "'ab'",         "Shift+Return", "Shift+Return",
                       "Return", "'q'",          "Ctrl+Z",    "Ctrl+Z", "Ctrl+Z",       "Ctrl+Y"};
    QTest::newRow("shift+return over a selection and copied")
        << text << QStringList{"Shift+Right", "Shift+Right", "Shift+Return", "Ctrl+Shift+Left", "Ctrl+Shift+Left",
                               "Ctrl+C",      "End",         "Ctrl+V",       "Ctrl+Z",          "Ctrl+Z"};
    QTest::newRow("an input method composing and committing")
        << text
        << QStringList{"Right",  "compose ka", "compose kan 1", "compose kana -", "commit X", "'yz'",
                       "Ctrl+Z", "compose k",  "compose",       "commit",         "Down",     "compose x;commit Y",
                       "Ctrl+Z"};
    QTest::newRow("composing over a selection takes it at once")
        << text
        << QStringList{"Down",   "Right",  "Shift+Down", "Shift+Right", "compose ka", "commit X", "'yz'",
                       "Ctrl+Z", "Ctrl+Z", "Shift+Up",   "Shift+Up",    "commit Q",   "Ctrl+Z",   "Ctrl+Shift+Z"};
    QTest::newRow("an input method selects")
        << text
        << QStringList{"Down",        "Right",       "select 2 5",  "'x'",         "Ctrl+Z",          "select 8 -6",
                       "Shift+Right", "select 3 40", "select -5 3", "Ctrl+End",    "select 2 100000", "Ctrl+Home",
                       "Right",       "Right",       "Shift+Right", "select -3 4", "select -3 -1",    "compose ka",
                       "select 1 1",  "commit X",    "Ctrl+Z"};
    // The last line is 35 characters long: the selections start or end at the very end of the text.
    QTest::newRow("an input method selects from and to the end of the text")
        << text << QStringList{"Ctrl+End",   "Home", "select 35 -4", "'x'",  "Ctrl+Z",      "Home",      "select 35 0",
                               "Shift+Left", "Home", "select 35 1",  "Home", "select 31 4", "Ctrl+Home", "Up"};
    QTest::newRow("an input method asks with the anchor on another line")
        << text << QStringList{"Down",     "Down",     "Right",          "Shift+Down",      "Shift+Up",
                               "Shift+Up", "Shift+Up", "Ctrl+Shift+End", "Ctrl+Shift+Home", "Ctrl+A"};
    QTest::newRow("text dropped from elsewhere goes in where it lands, a step of undo")
        << text << QStringList{"Shift+Down", "drop Dropped 60,40", "'x'",    "Ctrl+Z",
                               "Ctrl+Z",     "drop Again 150,100", "Ctrl+Z", "Ctrl+Shift+Z"};
    const QString bidi = bidiText();
    QTest::newRow("right to left: characters") << bidi << QStringList{"Down",  "Right", "Right", "Left", "Left", "Left",
                                                                      "Right", "End",   "Left",  "Left", "Right"};
    QTest::newRow("right to left: words")
        << bidi << QStringList{"Down",      "Home",      "Ctrl+Left", "Ctrl+Left", "Ctrl+Right", "Ctrl+Left",
                               "Ctrl+Left", "Ctrl+Left", "Ctrl+Left", "Ctrl+Left", "Ctrl+Right", "Ctrl+Right"};
    QTest::newRow("right to left: selecting and collapsing")
        << bidi << QStringList{"Down",       "Home", "Shift+Left",      "Shift+Left",       "Right",     "Shift+Left",
                               "Shift+Left", "Left", "Ctrl+Shift+Left", "Ctrl+Shift+Right", "Shift+End", "Left",
                               "Shift+Home", "Right"};
    QTest::newRow("mixed lines") << bidi << QStringList{"Down",        "Ctrl+Right", "Right",      "Right",
                                                        "Left",        "Ctrl+Right", "Ctrl+Right", "Ctrl+Left",
                                                        "Shift+Right", "Left",       "Down",       "Down",
                                                        "Left",        "Ctrl+Left",  "Home",       "End"};
    QTest::newRow("across the ends of right-to-left lines")
        << bidi << QStringList{"Down", "End",  "Left", "Right", "Right", "Down", "Down", "Home", "Right",
                               "Left", "Down", "Down", "Down",  "End",   "Left", "Up",   "Up"};
    QTest::newRow("an empty text") << QString() << QStringList{"Backspace", "Del",    "'a'",    "Return",
                                                               "Up",        "Ctrl+A", "Ctrl+X", "Ctrl+Z"};
  }
  void sameAsPlainTextEdit() {
    QFETCH(QString, text);
    QFETCH(QStringList, steps);
    playBoth(text, steps);
  }

  // The caret moved down through the text and back up, a line and then a page at a time, at each
  // height of the area over more than two lines' heights, so that the caret's line ends at the
  // area's bottom edge, a part of a pixel below it, a pixel and more below it: the plain text edit
  // scrolls wherever the line's bottom reaches the edge, also where only a part of its last pixel
  // is cut off.
  void caretKeptOnScreenAtEveryHeight_data() {
    QTest::addColumn<int>("height");
    for (int height = 140; height <= 200; ++height) QTest::newRow(qPrintable(QString::number(height))) << height;
  }
  void caretKeptOnScreenAtEveryHeight() {
    QFETCH(int, height);
    QStringList steps;
    for (int i = 0; i < 50; ++i) steps << "Down";
    for (int i = 0; i < 50; ++i) steps << "Up";
    for (int i = 0; i < 5; ++i) steps << "PgDown";
    for (int i = 0; i < 5; ++i) steps << "PgUp";
    playBoth(spellText(), steps, {Pair::kSize.width(), height});
  }

  // Random steps from a fixed seed each, so that a failure comes back the same.
  void randomSequencesSameAsPlainTextEdit_data() {
    QTest::addColumn<QStringList>("steps");
    for (unsigned seed = 1; seed <= 300; ++seed) {
      std::mt19937 random(seed);
      QStringList steps;
      for (int i = 0; i < 40; ++i) steps << randomStep(random);
      QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << steps;
    }
  }
  void randomSequencesSameAsPlainTextEdit() {
    QFETCH(QStringList, steps);
    playBoth(spellText(), steps);
  }

  void randomSequencesOnBidiLinesSameAsPlainTextEdit_data() {
    QTest::addColumn<QStringList>("steps");
    for (unsigned seed = 1; seed <= 100; ++seed) {
      std::mt19937 random(seed);
      QStringList steps;
      for (int i = 0; i < 40; ++i) steps << randomStep(random);
      QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed))) << steps;
    }
  }
  void randomSequencesOnBidiLinesSameAsPlainTextEdit() {
    QFETCH(QStringList, steps);
    playBoth(bidiText(), steps);
  }
};

QTEST_MAIN(ResultsViewDifferentialTest)
#include "results_view_differential_test.moc"
