// What a screen reader, Orca, says of the program, on a desktop of the test's own: at start, on a
// tab through the controls, during a search and after an edit of the whole text.

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "atspi_session.h"
#include "orca_session.h"
#include "sanitizers.h"

using quorvane::test::AccessibleRef;
using quorvane::test::AtspiSession;
using quorvane::test::OrcaSession;

namespace {

const QString kText = QStringLiteral("org.a11y.atspi.Text");
constexpr int kLines = 200000;

class OrcaTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<AtspiSession> session_;
  std::unique_ptr<OrcaSession> orca_;
  QTemporaryDir folder_;
  AccessibleRef root_;

  AccessibleRef object(const QString& roleName, const QString& name) {
    return session_->find(root_, roleName, name).value_or(AccessibleRef{});
  }
  // Whether `expected` was said in that order, whatever Orca said between and before.
  static bool saidInOrder(const QStringList& said, const QStringList& expected) {
    qsizetype next = 0;
    for (const QString& utterance : said) {
      if (next < expected.size() && utterance == expected[next]) ++next;
    }
    return next == expected.size();
  }
  // What Orca says of `keys`, pressed once it has handled every event it was sent before, until it
  // has said `last`. The modifiers of the last key ("ctrl" of "ctrl+Home") are held until then:
  // Orca judges the events a key brings by the last key it took and the modifiers held, and on a
  // busy machine those events can come after the key and its modifiers have been let go.
  QStringList saidUntil(const QString& last, const QStringList& keys) {
    if (!orca_->waitUntilIdle()) return {QStringLiteral("Orca did not finish what it had to do")};
    const qsizetype before = orca_->spoken().size();
    QStringList pressed = keys;
    QString modifiers;
    if (const qsizetype plus = keys.isEmpty() ? -1 : keys.last().lastIndexOf(u'+'); plus > 0) {
      modifiers = keys.last().left(plus);
      pressed.last() = keys.last().mid(plus + 1);
    }
    if (!modifiers.isEmpty() && !session_->holdKeys(modifiers)) return {QStringLiteral("xdotool failed")};
    QStringList said =
        session_->pressKeys(pressed) ? orca_->waitToSay(last, before) : QStringList{QStringLiteral("xdotool failed")};
    if (!modifiers.isEmpty() && !session_->releaseKeys(modifiers)) said << QStringLiteral("xdotool failed");
    return said;
  }
  // Gives `object` the focus and waits until Orca has said `spokenName`, as it does once it has
  // taken the focus change; what it said until then. Orca takes each key before the events it has
  // still to handle, so a key pressed earlier would come to it ahead of the focus change.
  QStringList saidOnFocus(const AccessibleRef& object, const QString& spokenName) {
    const qsizetype before = orca_->spoken().size();
    session_->call(object, QStringLiteral("org.a11y.atspi.Component"), QStringLiteral("GrabFocus"));
    return orca_->waitToSay(spokenName, before);
  }
  // The text's selection and length as the program tells them, for a failure's message.
  QString selectionOf(const AccessibleRef& object) {
    const QVariantList range = session_->call(object, kText, QStringLiteral("GetSelection"), {0}).arguments();
    return QStringLiteral("selection %1-%2 of %3 characters")
        .arg(range.value(0).toInt())
        .arg(range.value(1).toInt())
        .arg(session_->property(object, kText, QStringLiteral("CharacterCount")).toInt());
  }

 private slots:
  void initTestCase() {
    // Orca answers each key the program hands it within the bridge's time; a sanitizer's slowdown
    // makes it miss that on a busy machine, and the key then comes late or not at all.
    if (quorvane::test::kUnderSanitizer)
      QSKIP("under a sanitizer the program is too slow for Orca's answers to its keys");
    session_ = std::make_unique<AtspiSession>();
    if (!session_->failure().isEmpty()) QSKIP(qPrintable(session_->failure()));
    // A quarter of the lines are Fireballs, another quarter Firewalls.
    QByteArray spells;
    for (int line = 0; line < kLines; ++line) {
      const char* name = line % 4 == 0 ? "Fireball " : line % 4 == 1 ? "Firewall " : "Stone ";
      spells += name + QByteArray::number(100000 + line) + ",10,Fi\n";
    }
    const QString path = folder_.filePath(QStringLiteral("spells.txt"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(spells) == spells.size());
    file.close();
    root_ = session_->startProgram(QStringLiteral(QUORVANE_PROGRAM), {path});
    QVERIFY(!root_.service.isEmpty());
    orca_ = std::make_unique<OrcaSession>(*session_);
    if (!orca_->failure().isEmpty()) QSKIP(qPrintable(orca_->failure()));
  }
  // After a failure, what Orca did (the events it took, the keys, what it said) is kept in its log.
  void cleanup() {
    if (QTest::currentTestFailed() && orca_) qInfo("Orca's log: %s", qPrintable(orca_->keepLog()));
  }
  void cleanupTestCase() {
    orca_.reset();
    session_.reset();
  }

  // The window gets the keyboard: Orca names the frame and the name edit, which has the focus.
  void atStart() {
    const QStringList said = saidUntil(QStringLiteral("Name text."), {});
    QCOMPARE(said, (QStringList{QStringLiteral("Quorvane frame."), QStringLiteral("Name text.")}));
  }

  // Tabbing on, each control is named as the toolkit's are; nothing is said of a spin box's
  // number being selected as the focus comes, or deselected as it goes.
  void aTabThroughTheControls() {
    const std::vector<QStringList> steps = {
        {"tab", "Active points panel.", "Max: 250 spin button."},
        {"tab", "Min: 0 spin button."},
        {"tab", "Sort by panel.", "Sort by.", "Alpha.", "selected radio button"},
    };
    for (const QStringList& expected : steps) {
      const QStringList said = saidUntil(expected.last(), {QStringLiteral("Tab")});
      // What is still said of the step before may come first, and Orca may name the frame again.
      QVERIFY2(saidInOrder(said, expected), qPrintable(said.join(QStringLiteral(" | "))));
      for (const QString& selection : {QStringLiteral("selected"), QStringLiteral("Text unselected.")}) {
        QVERIFY2(!said.contains(selection), qPrintable(said.join(QStringLiteral(" | "))));
      }
    }
  }

  // Typing a name with Auto-Update on, each key is echoed, then the count of the last search is
  // said once.
  void aSearch() {
    session_->call(object(QStringLiteral("check box"), QStringLiteral("Auto-Update")),
                   QStringLiteral("org.a11y.atspi.Action"), QStringLiteral("DoAction"), {0});
    const QStringList focused =
        saidOnFocus(object(QStringLiteral("text"), QStringLiteral("Name")), QStringLiteral("Name text."));
    QVERIFY2(focused.contains(QStringLiteral("Name text.")), qPrintable(focused.join(QStringLiteral(" | "))));
    const qsizetype before = orca_->spoken().size();
    const QString count = QStringLiteral("There were %1 hits.").arg(kLines / 4);
    const QStringList said = saidUntil(count, {"f", "i", "r", "e", "b"});
    QCOMPARE(said, (QStringList{"f", "i", "r", "e", "b", count}));
    QTest::qWait(2000);
    QCOMPARE(orca_->spoken().mid(before).filter(QStringLiteral("There were")), QStringList{count});
  }

  // Ctrl+A and Delete in the results area, then Ctrl+Z: the program stays on the bus, and Orca
  // reads on.
  void anEditOfTheWholeText() {
    const AccessibleRef results = object(QStringLiteral("text"), QStringLiteral("Results"));
    const int count = session_->property(results, kText, QStringLiteral("CharacterCount")).toInt();
    QVERIFY(count > 0);
    const QStringList focused = saidOnFocus(results, QStringLiteral("Results text."));
    QVERIFY2(focused.contains(QStringLiteral("Results text.")), qPrintable(focused.join(QStringLiteral(" | "))));
    const QStringList selected = saidUntil(QStringLiteral("entire document selected"), {QStringLiteral("ctrl+a")});
    QVERIFY2(selected.contains(QStringLiteral("entire document selected")),
             qPrintable(selected.join(QStringLiteral(" | ")) + QStringLiteral("; ") + selectionOf(results)));
    QVERIFY(saidUntil(QStringLiteral("delete"), {QStringLiteral("Delete")}).contains(QStringLiteral("delete")));
    QTRY_COMPARE(session_->property(results, kText, QStringLiteral("CharacterCount")).toInt(), 0);
    // Orca says nothing of the undo itself; the text's length tells when it is done.
    QVERIFY(orca_->waitUntilIdle());
    QVERIFY(session_->pressKeys({QStringLiteral("ctrl+z")}));
    QTRY_COMPARE(session_->property(results, kText, QStringLiteral("CharacterCount")).toInt(), count);
    for (const auto& [key, line] :
         {std::pair{"ctrl+Home", "Fireball 100000,10,Fi"}, {"Down", "Fireball 100004,10,Fi"}}) {
      const QStringList said = saidUntil(QString::fromLatin1(line), {QString::fromLatin1(key)});
      QVERIFY2(said.contains(QString::fromLatin1(line)), qPrintable(said.join(QStringLiteral(" | "))));
    }
  }
};

}  // namespace

QTEST_GUILESS_MAIN(OrcaTest)
#include "orca_test.moc"
