#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QProcess>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "atspi_session.h"
#include "child_process.h"
#include "helper_process.h"
#include "pointer_steps.h"
#include "x_windows.h"

using quorvane::test::AccessibleRef;
using quorvane::test::AtspiSession;
using quorvane::test::TextChange;

namespace {

const QString kText = QStringLiteral("org.a11y.atspi.Text");

// The program on a spell list, read over the accessibility bus as a screen reader reads it.
class ScreenReaderTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<AtspiSession> session_;
  QTemporaryDir folder_;
  AccessibleRef root_;

  // Starts the program on `spells`, with `variables` in its environment; false (the test failed)
  // when it did not come.
  bool startOn(const QByteArray& spells, const QStringList& variables = {}) {
    const QString path = folder_.filePath(QStringLiteral("spells.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(spells) != spells.size()) return false;
    file.close();
    root_ = session_->startProgram(QStringLiteral(QUORVANE_PROGRAM), {path}, variables);
    return !root_.service.isEmpty();
  }

  // The program on kManyLines lines of 19 characters, "Spell 1000000,10,Fi" the first, for fetches
  // under an address-space limit, once it has counted their characters. What a fetch needs is then
  // taken anew from the system, where the limit counts it: every block of 128 KiB or more is mapped
  // for itself and handed back once freed, and every thread shares the one heap. Else the C library
  // keeps room, in the heap grown before or in a thread's heap of its own, that is in the address
  // space already, where a limit set above it stops nothing.
  static constexpr int kManyLines = 1500000;
  static constexpr int kManyLinesCharacters = kManyLines * 20 - 1;
  bool startOnManyLines() {
    QByteArray spells;
    for (int line = 0; line < kManyLines; ++line) {
      spells += "Spell " + QByteArray::number(1000000 + line) + ",10,Fi\n";
    }
    if (!startOn(spells,
                 {QStringLiteral("GLIBC_TUNABLES=glibc.malloc.arena_max=1:glibc.malloc.mmap_threshold=131072")})) {
      return false;
    }
    return QTest::qWaitFor([&] {
      return session_->property(results(), kText, QStringLiteral("CharacterCount")).toInt() == kManyLinesCharacters;
    });
  }
  bool toldOfNoMemory() {
    return session_->find(root_, QStringLiteral("label"), QStringLiteral("There is not enough memory to finish this."))
        .has_value();
  }

  // The middle of the character at `offset` on the screen.
  QPoint pointOn(const AccessibleRef& object, int offset) {
    constexpr uint kScreen = 0;  // ATSPI_COORD_TYPE_SCREEN
    const QVariantList extents =
        session_->call(object, kText, QStringLiteral("GetCharacterExtents"), {offset, kScreen}).arguments();
    return QRect(extents.value(0).toInt(), extents.value(1).toInt(), extents.value(2).toInt(), extents.value(3).toInt())
        .center();
  }

  AccessibleRef object(const QString& roleName, const QString& name = {}) {
    const std::optional<AccessibleRef> found = session_->find(root_, roleName, name);
    return found.value_or(AccessibleRef{});
  }
  AccessibleRef results() { return object(QStringLiteral("text"), QStringLiteral("Results")); }

  // Types `name` into the name edit and starts the search with the button, as a screen reader's
  // user can.
  void searchFor(const QString& name) {
    const AccessibleRef edit = object(QStringLiteral("text"), QStringLiteral("Name"));
    QVERIFY(!edit.path.isEmpty());
    session_->call(edit, QStringLiteral("org.a11y.atspi.EditableText"), QStringLiteral("SetTextContents"), {name});
    const AccessibleRef button = object(QStringLiteral("push button"), QStringLiteral("Start Search"));
    QVERIFY(!button.path.isEmpty());
    session_->call(button, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"), {0});
  }

  // The text changes a screen reader has been told of `object` since the last clearTextChanges(),
  // once they have come.
  std::vector<TextChange> changesOf(const AccessibleRef& object, std::size_t atLeast = 2) {
    std::vector<TextChange> changes;
    const auto collect = [&] {
      changes.clear();
      for (const TextChange& change : session_->textChanges(0)) {
        if (change.path == object.path) changes.push_back(change);
      }
      return changes.size() >= atLeast;
    };
    if (QTest::qWaitFor(collect)) (void)session_->textChanges(200);
    collect();
    return changes;
  }

  QString text(const AccessibleRef& object, int start, int end) {
    return session_->call(object, kText, QStringLiteral("GetText"), {start, end}).arguments().value(0).toString();
  }

 private slots:
  void initTestCase() {
    session_ = std::make_unique<AtspiSession>();
    if (!session_->failure().isEmpty()) QSKIP(qPrintable(session_->failure()));
  }
  void cleanup() { session_->stopProgram(); }
  void cleanupTestCase() { session_.reset(); }

  void mainWindowIsAFrameNamedWithItsTitle() {
    QVERIFY(startOn("Fireball,12,ElFi\n"));
    const std::vector<AccessibleRef> windows = session_->children(root_);
    QCOMPARE(windows.size(), 1u);
    QCOMPARE(session_->roleName(windows.front()), QStringLiteral("frame"));
    QCOMPARE(session_->name(windows.front()), QStringLiteral("Quorvane"));
  }

  void statusLineIsAStatusBarWhoseTextIsRead() {
    QVERIFY(startOn("Fireball,12,ElFi\nWildfire,30,ElFi\nBone Ward,8,Ne\n"));
    searchFor(QStringLiteral("fire"));
    const AccessibleRef status = object(QStringLiteral("status bar"));
    QVERIFY(!status.path.isEmpty());
    QTRY_COMPARE(text(status, 0, -1), QStringLiteral("There were 2 hits"));
    QCOMPARE(text(status, 6, 10), QStringLiteral("were"));
    QCOMPARE(session_->property(status, kText, QStringLiteral("CharacterCount")).toInt(), 17);
  }

  // After a search a screen reader hears the count, once, from a notification inside the status
  // bar that shows without taking the focus; a user who types on fast hears only the last count.
  void theCountOfEachSearchIsTold() {
    QVERIFY(startOn("Fireball,12,ElFi\nWildfire,30,ElFi\nBone Ward,8,Ne\n"));
    const AccessibleRef status = object(QStringLiteral("status bar"));
    const std::optional<AccessibleRef> notification = session_->find(status, QStringLiteral("notification"));
    QVERIFY(notification);
    session_->clearShown();
    searchFor(QStringLiteral("fire"));
    QTRY_COMPARE(session_->shown().size(), 1u);
    QCOMPARE(session_->shown().front(), notification->path);
    QCOMPARE(session_->name(*notification), QStringLiteral("There were 2 hits"));

    const AccessibleRef autoUpdate = object(QStringLiteral("check box"), QStringLiteral("Auto-Update"));
    session_->call(autoUpdate, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"), {0});
    const AccessibleRef edit = object(QStringLiteral("text"), QStringLiteral("Name"));
    session_->clearShown();
    for (const QString& typed : {QStringLiteral("b"), QStringLiteral("bo"), QStringLiteral("bon"),
                                 QStringLiteral("bone w"), QStringLiteral("x")}) {
      session_->post(edit, QStringLiteral("org.a11y.atspi.EditableText"), QStringLiteral("SetTextContents"), {typed});
    }
    QTRY_COMPARE(session_->shown().size(), 1u);
    QCOMPARE(session_->shown().front(), notification->path);
    QCOMPARE(session_->name(*notification), QStringLiteral("There were 0 hits"));
    QTest::qWait(1500);
    QCOMPARE(session_->shown().size(), 1u);
    QCOMPARE(text(status, 0, -1), QStringLiteral("There were 0 hits"));
  }

  // Tabbing into a spin button and out of it selects its number and deselects it, which a screen
  // reader is not told of, as the toolkit's spin box does not tell it.
  void focusMovesSelectSpinButtonsQuietly() {
    QVERIFY(startOn("Fireball,12,ElFi\n"));
    const AccessibleRef min = object(QStringLiteral("spin box"), QStringLiteral("Min:"));
    QVERIFY(!min.path.isEmpty());
    session_->call(min, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GrabFocus"));
    session_->clearShown();
    if (!session_->pressKeys({QStringLiteral("Tab"), QStringLiteral("shift+Tab"), QStringLiteral("Tab")})) {
      QSKIP("xdotool is not installed (scripts/install-deps installs it)");
    }
    const AccessibleRef sortBy = object(QStringLiteral("radio button"), QStringLiteral("Alpha"));
    QTRY_VERIFY(session_->hasFocus(sortBy));
    QTest::qWait(500);
    QCOMPARE(session_->selectionsChanged(), std::vector<QString>{});
  }

  // A new search replaces the whole text: a screen reader hears it deleted and the new text
  // inserted, in that order, at the start, and the caret moved there.
  void newSearchIsTheTextDeletedAndTheNewTextInserted() {
    QVERIFY(startOn("Fireball,12,ElFi\nBone Ward,8,Ne\nWildfire,30,ElFi\n"));
    const AccessibleRef view = results();
    QVERIFY(!view.path.isEmpty());
    session_->clearTextChanges();
    session_->call(view, kText, QStringLiteral("SetCaretOffset"), {20});
    const std::vector<TextChange> moved = changesOf(view, 1);
    QCOMPARE(moved.size(), 1u);
    QCOMPARE(moved[0].kind, QStringLiteral("caret"));
    QCOMPARE(moved[0].start, 20);
    session_->clearTextChanges();
    searchFor(QStringLiteral("fire"));
    const std::vector<TextChange> changes = changesOf(view, 3);
    QCOMPARE(changes.size(), 3u);
    QCOMPARE(changes[2].kind, QStringLiteral("caret"));
    QCOMPARE(changes[2].start, 0);
    QCOMPARE(changes[0].kind, QStringLiteral("delete"));
    QCOMPARE(changes[0].start, 0);
    QCOMPARE(changes[0].text, QStringLiteral("Fireball,12,ElFi\nBone Ward,8,Ne\nWildfire,30,ElFi"));
    QCOMPARE(changes[0].length, changes[0].text.size());
    QCOMPARE(changes[1].kind, QStringLiteral("insert"));
    QCOMPARE(changes[1].start, 0);
    QCOMPARE(changes[1].text, QStringLiteral("Fireball,12,ElFi\nWildfire,30,ElFi"));
    QCOMPARE(changes[1].length, changes[1].text.size());
  }

  // On many hits the notice carries only the text's first whole lines, up to a bound, with the
  // whole length of the text deleted and inserted; the caret is told at the start, where it was.
  void newSearchOnManyHitsTellsTheirStart() {
    QByteArray spells;
    for (int line = 0; line < 200000; ++line) spells += "Spell " + QByteArray::number(100000 + line) + ",10,Fi\n";
    QVERIFY(startOn(spells));
    const AccessibleRef view = results();
    session_->clearTextChanges();
    searchFor(QStringLiteral("spell 1"));
    const std::vector<TextChange> changes = changesOf(view, 3);
    QCOMPARE(changes.size(), 3u);
    QCOMPARE(changes[0].kind, QStringLiteral("delete"));
    QCOMPARE(changes[0].length, 200000 * 19 - 1);
    QCOMPARE(changes[1].kind, QStringLiteral("insert"));
    QCOMPARE(changes[1].length, 100000 * 19 - 1);
    for (const TextChange& change : {changes[0], changes[1]}) {
      QCOMPARE(change.start, 0);
      QVERIFY(change.text.startsWith(QStringLiteral("Spell 100000,10,Fi\nSpell 100001,10,Fi\n")));
      QVERIFY2(change.text.size() <= 4096, qPrintable(QString::number(change.text.size())));
      QVERIFY(change.text.endsWith(QStringLiteral(",10,Fi")));
    }
    QCOMPARE(changes[2].kind, QStringLiteral("caret"));
    QCOMPARE(changes[2].start, 0);
  }

  // An edit of the whole text is told as a new search is, by the start of what went and what came
  // with the whole length of each, and a screen reader goes on reading the program after it.
  void editsOfTheWholeTextAreToldByTheirStarts() {
    QByteArray spells;
    for (int line = 0; line < 200000; ++line) spells += "Spell " + QByteArray::number(100000 + line) + ",10,Fi\n";
    QVERIFY(startOn(spells));
    const AccessibleRef view = results();
    // The list as loaded, every line.
    const int count = 200000 * 19 - 1;
    QTRY_COMPARE(session_->property(view, kText, QStringLiteral("CharacterCount")).toInt(), count);
    session_->call(view, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GrabFocus"));
    session_->clearTextChanges();
    if (!session_->pressKeys({QStringLiteral("ctrl+a"), QStringLiteral("Delete"), QStringLiteral("ctrl+z")})) {
      QSKIP("xdotool is not installed (scripts/install-deps installs it)");
    }
    QTest::qWait(1000);
    const QString pasted = QStringLiteral("Pasted spell,10,Fi\n").repeated(20000);
    session_->call(view, QStringLiteral("org.a11y.atspi.EditableText"), QStringLiteral("InsertText"),
                   {0, pasted, int(pasted.size())});
    std::vector<TextChange> edits;
    QVERIFY(QTest::qWaitFor([&] {
      edits.clear();
      for (const TextChange& change : changesOf(view, 0)) {
        if (change.kind != QStringLiteral("caret")) edits.push_back(change);
      }
      return edits.size() >= 3;
    }));
    QCOMPARE(edits.size(), 3u);
    const std::vector<std::pair<QString, int>> expected = {{QStringLiteral("delete"), count},
                                                           {QStringLiteral("insert"), count},
                                                           {QStringLiteral("insert"), pasted.size()}};
    for (std::size_t i = 0; i < expected.size(); ++i) {
      QCOMPARE(edits[i].kind, expected[i].first);
      QCOMPARE(edits[i].start, 0);
      QCOMPARE(edits[i].length, expected[i].second);
      QVERIFY2(edits[i].text.size() <= 4096, qPrintable(QString::number(edits[i].text.size())));
    }
    QVERIFY(edits[0].text.startsWith(QStringLiteral("Spell 100000,10,Fi\nSpell 100001,10,Fi\n")));
    QVERIFY(edits[2].text.startsWith(QStringLiteral("Pasted spell,10,Fi\nPasted spell,10,Fi\n")));
    QVERIFY(edits[2].text.endsWith(QStringLiteral(",10,Fi")));
    QCOMPARE(session_->property(view, kText, QStringLiteral("CharacterCount")).toInt(), count + pasted.size());
  }

  // A screen reader reads a line sentence by sentence, and the font and justification of its text.
  void sentencesAndTextAttributes() {
    QVERIFY(startOn("Wall of Fire. It burns! Does it? Yes,12,ElFi\nBone Ward,8,Ne\n"));
    const AccessibleRef view = results();
    const int sentenceStart = 3;
    const QVariantList sentence =
        session_->call(view, kText, QStringLiteral("GetTextAtOffset"), {16, sentenceStart}).arguments();
    QCOMPARE(sentence, (QVariantList{QStringLiteral("It burns! "), 14, 24}));
    const QDBusMessage reply = session_->call(view, kText, QStringLiteral("GetAttributes"), {2});
    QCOMPARE(reply.arguments().size(), 3);
    QMap<QString, QString> attributes;
    reply.arguments().at(0).value<QDBusArgument>() >> attributes;
    QVERIFY2(!attributes.value(QStringLiteral("family-name")).isEmpty(),
             qPrintable(QStringList(attributes.keys()).join(u' ')));
    QVERIFY2(attributes.value(QStringLiteral("size")).toInt() > 0,
             qPrintable(attributes.value(QStringLiteral("size"))));
    QCOMPARE(attributes.value(QStringLiteral("justification")), QStringLiteral("left"));
    QCOMPARE(reply.arguments().mid(1), (QVariantList{0, 44}));
  }

  // No question gets an answer too long for the bus: the whole text of a long list comes as its
  // first million characters, and the program stays on the bus to answer the next question.
  void answersAreBoundedInSize() {
    QByteArray spells;
    for (int line = 0; line < 100000; ++line) spells += "Spell " + QByteArray::number(100000 + line) + ",10,Fi\n";
    QVERIFY(startOn(spells));
    const AccessibleRef view = results();
    const QString whole = text(view, 0, -1);
    QCOMPARE(whole.size(), 1 << 20);
    QVERIFY(whole.startsWith(QStringLiteral("Spell 100000,10,Fi\nSpell 100001,10,Fi\n")));
    const int count = session_->property(view, kText, QStringLiteral("CharacterCount")).toInt();
    QCOMPARE(count, 100000 * 19 - 1);
    QCOMPARE(text(view, count - 18, count), QStringLiteral("Spell 199999,10,Fi"));
  }

  // What is selected is the X11 primary selection, whose text another program gets when it asks,
  // a line separator typed with Shift+Return as a line break, as the clipboard has it.
  void theSelectionIsThePrimarySelection() {
    QVERIFY(startOn("Fireball,12,ElFi\nBone \xc3\x9fWard,8,Ne\n"));
    const AccessibleRef view = results();
    session_->call(view, QStringLiteral("org.a11y.atspi.EditableText"), QStringLiteral("InsertText"),
                   {8, QStringLiteral("\u2028"), 1});
    session_->call(view, kText, QStringLiteral("SetSelection"), {0, 4, 24});
    const std::optional<QString> selected = session_->primarySelection();
    if (!selected) QSKIP("xsel is not installed (scripts/install-deps installs it)");
    QTRY_COMPARE(session_->primarySelection().value_or(QString()), QStringLiteral("ball\n,12,ElFi\nBone \u00df"));
  }

  // An error box gives its text as it is to a screen reader and to Ctrl+C; only on the screen is a
  // long path wrapped and shortened, so that the box fits there.
  void anErrorBoxGivesItsTextAsItIs() {
    QString path = folder_.path();
    for (int folder = 0; folder < 21; ++folder) path += u'/' + QString(200, QChar(u'a' + folder));
    path += QStringLiteral("/spells.txt");
    root_ = session_->startProgram(QStringLiteral(QUORVANE_PROGRAM), {path});
    QVERIFY(!root_.service.isEmpty());
    const QString message = QStringLiteral("Cannot open file %1.").arg(path);
    std::optional<AccessibleRef> label;
    QTRY_VERIFY((label = session_->find(root_, QStringLiteral("label"), message)));
    const std::optional<AccessibleRef> box = session_->find(root_, QStringLiteral("alert message"));
    QVERIFY(box);
    const QRect extents = session_->extents(*box);
    QVERIFY2(extents.height() > 0 && extents.y() >= 0 && extents.bottom() < 1024,
             qPrintable(QStringLiteral("%1 high at %2").arg(extents.height()).arg(extents.y())));
    if (!session_->pressKeys({QStringLiteral("ctrl+c")}))
      QSKIP("xdotool is not installed (scripts/install-deps installs it)");
    const std::optional<QString> copied = session_->clipboard();
    if (!copied) QSKIP("xsel is not installed (scripts/install-deps installs it)");
    QTRY_COMPARE(session_->clipboard().value_or(QString()), message);
  }

  // Another program that fetches a selection too large for the memory left gets nothing, and the
  // program goes on: the primary selection and the clipboard, and a screen reader's question.
  void aFetchWithoutMemoryForItLeavesTheProgramOn() {
    if (!quorvane::test::kAddressSpaceCanBeLimited) QSKIP(quorvane::test::kNoAddressSpaceLimit);
    if (QStandardPaths::findExecutable(QStringLiteral("xsel")).isEmpty()) {
      QSKIP("xsel is not installed (scripts/install-deps installs it)");
    }
    QVERIFY(startOnManyLines());
    const AccessibleRef view = results();
    const int count = kManyLinesCharacters;
    session_->call(view, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GrabFocus"));
    session_->call(view, kText, QStringLiteral("SetSelection"), {0, 0, count});
    if (!session_->pressKeys({QStringLiteral("ctrl+c")}))
      QSKIP("xdotool is not installed (scripts/install-deps installs it)");
    // Room for the small things the program does, not for a copy of the text.
    if (!session_->limitAddressSpace(qint64{4} << 20)) QSKIP("prlimit cannot limit the program's address space");
    QCOMPARE(session_->primarySelection().value_or(QStringLiteral("failed")), QString());
    QCOMPARE(session_->clipboard().value_or(QStringLiteral("failed")), QString());
    session_->post(view, kText, QStringLiteral("GetText"), {0, -1});
    QVERIFY(session_->limitAddressSpace(qint64{1} << 30));
    QCOMPARE(session_->property(view, kText, QStringLiteral("CharacterCount")).toInt(), count);
    QCOMPARE(text(view, 0, 13), QStringLiteral("Spell 1000000"));
    // The user is told, and what is selected next is given.
    QTRY_VERIFY(toldOfNoMemory());
    session_->call(view, kText, QStringLiteral("SetSelection"), {0, 0, 19});
    QTRY_COMPARE(session_->primarySelection().value_or(QString()), QStringLiteral("Spell 1000000,10,Fi"));
  }

  // Text dragged into another program that does not fit in the memory left when that program asks
  // for it goes to no one: the program goes on and says so, and the next drag gives its text.
  void aDropWithoutMemoryForItsTextLeavesTheProgramOn() {
    if (!quorvane::test::kAddressSpaceCanBeLimited) QSKIP(quorvane::test::kNoAddressSpaceLimit);
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty()) {
      QSKIP("xdotool is not installed (scripts/install-deps installs it)");
    }
    QVERIFY(startOnManyLines());
    if (!session_->limitAddressSpace(qint64{1} << 30)) QSKIP("prlimit cannot limit the program's address space");
    const AccessibleRef view = results();
    const QRect window = session_->extents(session_->children(root_).front());
    QProcess target;
    target.setProcessEnvironment(session_->environment());
    // A drag a failure stopped leaves no button held for the tests after.
    const auto ended = qScopeGuard([&] {
      if (QTest::currentTestFailed()) {
        quorvane::test::playPointerSteps({QStringLiteral("mouseup 1"), QStringLiteral("keyup ctrl")},
                                         session_->environment());
      }
      quorvane::test::endHelper(target);
    });
    const QPoint targetCorner = window.topRight() + QPoint(20, 20);
    QCOMPARE(quorvane::test::startHelper(target, QStringLiteral(DROP_TARGET),
                                         {QString::number(targetCorner.x()), QString::number(targetCorner.y())}),
             QString());
    const quorvane::test::XWindows desktop(session_->environment().value(QStringLiteral("DISPLAY")));
    QTRY_VERIFY_WITH_TIMEOUT(desktop.shownWindowTitled(QStringLiteral("Drop target")), quorvane::test::kHelperStartMs);
    const QPoint into = targetCorner + QPoint(100, 100);
    const QPoint across = (window.center() + into) / 2;
    const auto moveTo = [](const QPoint& to) { return QStringLiteral("mousemove %1 %2").arg(to.x()).arg(to.y()); };
    // Pressed on a selected character, and moved far enough to begin a drag.
    const auto pressOn = [&](int offset) {
      const QPoint on = pointOn(view, offset);
      return QStringList{moveTo(on), QStringLiteral("mousedown 1"), moveTo(on + QPoint(20, 0))};
    };
    const auto play = [&](const QStringList& steps) {
      return quorvane::test::playPointerSteps(steps, session_->environment());
    };

    // Every line, pressed where the last ones show, and once the drag has begun (the program owns
    // its selection once it holds the text), dropped as a copy, Ctrl held, under the limit.
    session_->call(view, kText, QStringLiteral("SetSelection"), {0, 0, kManyLinesCharacters});
    QVERIFY(play(pressOn(kManyLinesCharacters - 10)));
    QTRY_VERIFY_WITH_TIMEOUT(desktop.selectionOwned("XdndSelection"), quorvane::test::kHelperStartMs);
    QVERIFY(session_->limitAddressSpace(qint64{4} << 20));
    QVERIFY(play({moveTo(across), moveTo(into), QStringLiteral("keydown ctrl"), moveTo(into + QPoint(2, 0)),
                  QStringLiteral("mouseup 1"), QStringLiteral("keyup ctrl")}));
    QCOMPARE(quorvane::test::readLineOf(target), QStringLiteral("dropped"));
    QVERIFY(session_->limitAddressSpace(qint64{1} << 30));
    QCOMPARE(session_->property(view, kText, QStringLiteral("CharacterCount")).toInt(), kManyLinesCharacters);
    QTRY_VERIFY(toldOfNoMemory());

    // Once the box is closed, a line dragged out moves.
    const std::optional<AccessibleRef> ok = session_->find(root_, QStringLiteral("push button"), QStringLiteral("OK"));
    QVERIFY(ok);
    session_->call(*ok, QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"), {0});
    QTRY_VERIFY(!toldOfNoMemory());
    session_->call(view, kText, QStringLiteral("SetSelection"), {0, 0, 19});
    QVERIFY(play(pressOn(5) + QStringList{moveTo(across), moveTo(into), QStringLiteral("mouseup 1")}));
    QCOMPARE(quorvane::test::readLineOf(target), QStringLiteral("dropped Spell 1000000,10,Fi"));
    QTRY_COMPARE(session_->property(view, kText, QStringLiteral("CharacterCount")).toInt(), kManyLinesCharacters - 19);
  }

  // A screen reader's question whose answer does not fit in the memory left is answered with no
  // text, and the program goes on answering. Whatever runs out of memory, the making of the answer
  // or its sending, the screen reader gets its answer, or a refusal, at once: it is not kept waiting
  // while the user is told.
  void aQuestionWithoutMemoryForItsAnswerIsAnsweredAtOnce() {
    if (!quorvane::test::kAddressSpaceCanBeLimited) QSKIP(quorvane::test::kNoAddressSpaceLimit);
    QVERIFY(startOnManyLines());
    const AccessibleRef view = results();
    // From room for most of what answering with a million characters takes down to room for none
    // of their text.
    QDBusMessage answer;
    for (qint64 room = qint64{12} << 20; room >= qint64{1} << 20; room -= qint64{512} << 10) {
      if (!session_->limitAddressSpace(room)) QSKIP("prlimit cannot limit the program's address space");
      answer = session_->call(view, kText, QStringLiteral("GetText"), {0, -1});
      QVERIFY(session_->limitAddressSpace(qint64{1} << 30));
      QVERIFY2(answer.errorName() != QStringLiteral("org.freedesktop.DBus.Error.NoReply"),
               qPrintable(QStringLiteral("no answer with %1 bytes left").arg(room)));
      QCOMPARE(text(view, kManyLinesCharacters - 19, kManyLinesCharacters), QStringLiteral("Spell 2499999,10,Fi"));
    }
    QCOMPARE(answer.type(), QDBusMessage::ReplyMessage);
    QCOMPARE(answer.arguments().value(0).toString(), QString());
    QTRY_VERIFY(toldOfNoMemory());
  }
};

}  // namespace

QTEST_GUILESS_MAIN(ScreenReaderTest)
#include "screen_reader_test.moc"
