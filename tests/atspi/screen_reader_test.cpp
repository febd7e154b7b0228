#include <QDBusMessage>
#include <QTemporaryDir>
#include <QTest>

#include "atspi_session.h"

using quorvane::test::AccessibleRef;
using quorvane::test::AtspiSession;
using quorvane::test::TextChange;

namespace {

const QString kText = QStringLiteral("org.a11y.atspi.Text");

// The program's window on a spell list, read over the accessibility bus as a screen reader reads it.
class ScreenReaderTest : public QObject {
  Q_OBJECT

 private:
  std::unique_ptr<AtspiSession> session_;
  QTemporaryDir folder_;
  AccessibleRef root_;

  // Starts the program on `spells`; false (the test failed) when it did not come.
  bool startOn(const QByteArray& spells) {
    const QString path = folder_.filePath(QStringLiteral("spells.txt"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(spells) != spells.size()) return false;
    file.close();
    root_ = session_->startProgram(QStringLiteral(QUORVANE_WINDOW_HOST), {path});
    return !root_.service.isEmpty();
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
    QCOMPARE(session_->property(status, kText, QStringLiteral("CharacterCount")).toInt(), 17);
  }
};

}  // namespace

QTEST_GUILESS_MAIN(ScreenReaderTest)
#include "screen_reader_test.moc"
