// The toolkit dialogs behind the open-file dialog and the error box, answered as a user would.

#include <QAccessible>
#include <QApplication>
#include <QClipboard>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTemporaryDir>
#include <QTest>
#include <QTextLayout>
#include <QTimer>
#include <QtMath>
#include <algorithm>
#include <functional>

#include "ui/error_box.h"
#include "ui/open_file_dialog.h"

using namespace quorvane::ui;

namespace {

// How long a dialog may take to show, and to close once answered.
constexpr int kDeadlineMs = 10000;

// Hands the next modal dialog of type Dialog to `answer` once it shows. When no such dialog shows
// in time, or the answered dialog stays open, the deadline closes whatever modal window is open,
// so that the waiting call returns and the test fails with failure() instead of hanging the run.
template <typename Dialog>
class AnswerWhenShown {
 public:
  // Starts polling at construction, so the helper must exist before the call that opens the
  // dialog: that call blocks in the dialog's own event loop, and the timer fires from within it.
  explicit AnswerWhenShown(std::function<void(Dialog*)> answer) : answer_(std::move(answer)) {
    QObject::connect(&poll_, &QTimer::timeout, [this] { check(); });
    poll_.start(10);
  }

  // Empty when the dialog showed, was answered and closed in time.
  QString failure() const {
    if (!failure_.isEmpty()) return failure_;
    // Without a recorded failure, an unanswered helper means that the waiting call returned before
    // a poll saw its dialog.
    return answered_ ? QString() : QStringLiteral("the dialog never showed");
  }

 private:
  void check() {
    QWidget* modal = QApplication::activeModalWidget();
    const bool open = modal != nullptr && modal->isVisible();
    // A modal window of another type is not answered; it stays open until the deadline closes it.
    if (!answered_ && open && qobject_cast<Dialog*>(modal) != nullptr) {
      // Set before the answer runs: if the answer handles events, the timer can fire again
      // meanwhile, and the dialog would otherwise be answered twice.
      answered_ = true;
      // Closing gets a full period of its own: a dialog that shows after 9 s still has 10 s from
      // then on to close.
      deadline_.setRemainingTime(kDeadlineMs);
      answer_(static_cast<Dialog*>(modal));
      return;
    }
    // Here `open` stands for a visible modal window of whatever type, so a second one opened after
    // the answer also keeps the poll going until the deadline.
    if (answered_ && !open) {
      poll_.stop();
      return;
    }
    if (!deadline_.hasExpired()) return;
    // Stopping first makes this the last check, so the failure is recorded once and not
    // overwritten.
    poll_.stop();
    failure_ = answered_ ? QStringLiteral("the dialog was still open %1 ms after its answer").arg(kDeadlineMs)
                         : QStringLiteral("no %1 showed within %2 ms")
                               .arg(QLatin1String(Dialog::staticMetaObject.className()))
                               .arg(kDeadlineMs);
    // Ends the dialog's event loop, which lets the blocked call return to the test; the test then
    // reads failure().
    if (open) modal->close();
  }

  std::function<void(Dialog*)> answer_;
  QTimer poll_;
  // Counts from the helper's construction, not from the moment the dialog shows.
  QDeadlineTimer deadline_{kDeadlineMs};
  bool answered_ = false;
  QString failure_;
};

// The fields are, in order, the title, the name filter, the default extension and the starting
// folder. The extension "txt" is what the tests below rely on when a bare name comes back with
// .txt added.
OpenFileSettings settingsIn(const QString& folder) {
  return {QStringLiteral("Select the spell list"), QStringLiteral("*.txt"), QStringLiteral("txt"), folder};
}

}  // namespace

// Each test puts an AnswerWhenShown on the stack, makes the blocking call, and checks failure()
// before anything else, since the values copied out of the dialog mean nothing if it never showed.
// Slots ending in _data supply the rows for the slot of the same name.
class DialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void theOpenFileDialogShowsItsSettingsAndTakesAMissingName() {
    QTemporaryDir folder;
    QString title;
    QString shownFolder;
    QStringList filters;
    // Runs inside choose(), while the dialog is alive. What the test compares later is copied into
    // locals here.
    const AnswerWhenShown<QFileDialog> answer([&](QFileDialog* dialog) {
      title = dialog->windowTitle();
      shownFolder = dialog->directory().absolutePath();
      filters = dialog->nameFilters();
      // "fileNameEdit" is the object name Qt gives the name field of its own widget dialog. A
      // native dialog has no such child, hence Kind::Widgets below.
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      QTest::keyClicks(name, "not there yet");
      QTest::keyClick(name, Qt::Key_Return);
    });
    QtOpenFileDialog dialog(QtOpenFileDialog::Kind::Widgets);
    const std::optional<QString> chosen = dialog.choose(settingsIn(folder.path()));
    QVERIFY2(answer.failure().isEmpty(), qPrintable(answer.failure()));
    QCOMPARE(title, QStringLiteral("Select the spell list"));
    // Both sides go through QDir, so the two spellings of the folder are normalised alike.
    QCOMPARE(shownFolder, QDir(folder.path()).absolutePath());
    QCOMPARE(filters, QStringList{QStringLiteral("*.txt")});
    QVERIFY(chosen.has_value());
    QCOMPARE(*chosen, folder.filePath(QStringLiteral("not there yet.txt")));
  }

  // Each row lists the files to create, the name to type and the name expected back. With
  // "myspells" and "myspells.txt" both there, typing "myspells" must give "myspells.txt"; the bare
  // name wins only when it exists alone.
  void aTypedNameWithoutExtensionMeansTheTxtFileWhenItExists_data() {
    QTest::addColumn<QStringList>("files");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("chosen");
    QTest::newRow("both exist: the .txt file") << QStringList{"myspells", "myspells.txt"} << "myspells"
                                               << "myspells.txt";
    QTest::newRow("only the .txt file exists") << QStringList{"myspells.txt"} << "myspells"
                                               << "myspells.txt";
    QTest::newRow("only the name as typed exists") << QStringList{"myspells"} << "myspells"
                                                   << "myspells";
    QTest::newRow("neither exists: the .txt name") << QStringList{"other"} << "myspells"
                                                   << "myspells.txt";
    QTest::newRow("an extension of its own stays") << QStringList{"myspells.csv"} << "myspells.csv"
                                                   << "myspells.csv";
  }
  void aTypedNameWithoutExtensionMeansTheTxtFileWhenItExists() {
    QFETCH(QStringList, files);
    QFETCH(QString, typed);
    QFETCH(QString, chosen);
    QTemporaryDir folder;
    // Opening for writing creates an empty file, and the temporary QFile closes it at the end of
    // the statement.
    for (const QString& file : files) QVERIFY(QFile(folder.filePath(file)).open(QIODevice::WriteOnly));
    const AnswerWhenShown<QFileDialog> answer([&](QFileDialog* dialog) {
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      QTest::keyClicks(name, typed);
      QTest::keyClick(name, Qt::Key_Return);
    });
    QtOpenFileDialog dialog(QtOpenFileDialog::Kind::Widgets);
    const std::optional<QString> answered = dialog.choose(settingsIn(folder.path()));
    QVERIFY2(answer.failure().isEmpty(), qPrintable(answer.failure()));
    QVERIFY(answered.has_value());
    QCOMPARE(*answered, folder.filePath(chosen));
  }

  // One file is asked for: quotes in a typed name are part of it.
  void aTypedNameIsTakenWhole_data() {
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("exists");
    QTest::newRow("a quote inside, the file there") << "quote'\"x.txt" << true;
    QTest::newRow("a quote inside, no such file") << "quote'\"x.txt" << false;
    // The quotes belong to the file's name on disk as well, so the answer must keep all 12
    // characters, not the 10 between the quotes.
    QTest::newRow("quoted all round") << "\"spells.txt\"" << true;
  }
  void aTypedNameIsTakenWhole() {
    QFETCH(QString, typed);
    QFETCH(bool, exists);
    QTemporaryDir folder;
    if (exists) QVERIFY(QFile(folder.filePath(typed)).open(QIODevice::WriteOnly));
    const AnswerWhenShown<QFileDialog> answer([&](QFileDialog* dialog) {
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      QTest::keyClicks(name, typed);
      QTest::keyClick(name, Qt::Key_Return);
    });
    QtOpenFileDialog dialog(QtOpenFileDialog::Kind::Widgets);
    const std::optional<QString> chosen = dialog.choose(settingsIn(folder.path()));
    QVERIFY2(answer.failure().isEmpty(), qPrintable(answer.failure()));
    QVERIFY(chosen.has_value());
    QCOMPARE(*chosen, folder.filePath(typed));
  }

  void cancellingTheOpenFileDialogChoosesNothing() {
    QTemporaryDir folder;
    // Escape goes to the dialog itself, which rejects it; choose() must then return an empty
    // optional rather than an empty name.
    const AnswerWhenShown<QFileDialog> answer([](QFileDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    QtOpenFileDialog dialog(QtOpenFileDialog::Kind::Widgets);
    const std::optional<QString> chosen = dialog.choose(settingsIn(folder.path()));
    QVERIFY2(answer.failure().isEmpty(), qPrintable(answer.failure()));
    QVERIFY(!chosen.has_value());
  }

  void theErrorBoxShowsAStopIconAndOk() {
    // The icon and the modality start at values other than the expected ones, so an answer that
    // did not run cannot pass for a correct box.
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QString caption;
    QString text;
    Qt::WindowModality modality = Qt::NonModal;
    const AnswerWhenShown<QMessageBox> answer([&](QMessageBox* box) {
      icon = box->icon();
      buttons = box->standardButtons();
      caption = box->windowTitle();
      text = box->text();
      modality = box->windowModality();
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    QtErrorBox().show(QStringLiteral("Quorvane"), QStringLiteral("Cannot open file /nowhere."));
    QVERIFY2(answer.failure().isEmpty(), qPrintable(answer.failure()));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(caption, QStringLiteral("Quorvane"));
    QCOMPARE(text, QStringLiteral("Cannot open file /nowhere."));
    QCOMPARE(modality, Qt::ApplicationModal);
  }

  // A path too long for a line, such as a folder name of 200 characters, wraps instead of being
  // cut at the box's edge.
  void theErrorBoxShowsALongPathWholeWrapped() {
    // 351 characters, with no space after "file": the two long folder and file names offer no
    // ordinary place to break a line.
    const QString text = "Cannot open file /spells/" + QString(200, u'a') + "/" + QString(120, u'b') + ".txt.";
    QString shown;
    int widest = 0;
    int room = 0;
    int lines = 0;
    const AnswerWhenShown<QMessageBox> answer([&](QMessageBox* box) {
      const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      if (label != nullptr) {
        shown = label->text();
        room = label->contentsRect().width();
        // Lays the label's text out again with its own font and width, because QLabel does not
        // tell how wide its lines came out.
        QTextLayout layout(label->text(), label->font());
        QTextOption option;
        // WordWrap never breaks inside a word, so a run without a place to wrap gives a line wider
        // than `room`. A label that does not wrap gives a single line, which fails the check on
        // `lines`.
        option.setWrapMode(label->wordWrap() ? QTextOption::WordWrap : QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
          // The width must be set before the line is measured and before the next one is created,
          // as it decides where the next line starts.
          line.setLineWidth(room);
          // Rounded up, so that a line a fraction of a pixel too wide still counts as too wide.
          widest = std::max(widest, qCeil(line.naturalTextWidth()));
          ++lines;
        }
        layout.endLayout();
      }
      QTest::keyClick(box, Qt::Key_Return);
    });
    QtErrorBox().show(QStringLiteral("Quorvane"), text);
    QVERIFY2(answer.failure().isEmpty(), qPrintable(answer.failure()));
    // Zero-width spaces may be in the label as places to wrap; they are taken out, and the rest
    // must equal the text.
    QCOMPARE(shown.remove(QChar(0x200B)), text);
    QVERIFY(lines > 1);
    QVERIFY2(widest <= room, qPrintable(QStringLiteral("a line of %1 pixels in %2").arg(widest).arg(room)));
  }

  // However long the text, the box fits on the screen, and it gives the text as it is, with no
  // place to wrap at nor a part left out, to screen readers and to Ctrl+C.
  void theErrorBoxGivesItsTextAsItIs_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("a short one") << QStringLiteral("Cannot open file /nowhere.");
    QTest::newRow("a long path") << "Cannot open file /spells/" + QString(200, u'a') + "/" + QString(120, u'b') +
                                        ".txt.";
    QString deep = QStringLiteral("Cannot open file ");
    // 21 folders of a slash and 200 letters make a path of 4,221 characters. The letters run from
    // c to v and start again at c for the last folder.
    for (int folder = 0; folder < 21; ++folder) deep += u'/' + QString(200, QChar(u'c' + folder % 20));
    QTest::newRow("a path of 4,200 characters") << deep + QStringLiteral(": File name too long.");
  }
  void theErrorBoxGivesItsTextAsItIs() {
    QFETCH(QString, text);
    QString read;
    QRect frame;
    QRect screen;
    const AnswerWhenShown<QMessageBox> answer([&](QMessageBox* box) {
      if (const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"))) {
        // The accessible name is what a screen reader reads out. It is compared without removing
        // zero-width spaces, so one left in it fails the test.
        read = QAccessible::queryAccessibleInterface(const_cast<QLabel*>(label))->text(QAccessible::Name);
      }
      frame = box->frameGeometry();
      screen = box->screen()->availableGeometry();
      // Copying has to come before Return, which closes the box.
      QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
      QTest::keyClick(box, Qt::Key_Return);
    });
    // Otherwise text left by an earlier row or program could be taken for what Ctrl+C copied.
    QGuiApplication::clipboard()->clear();
    QtErrorBox().show(QStringLiteral("Quorvane"), text);
    QVERIFY2(answer.failure().isEmpty(), qPrintable(answer.failure()));
    QCOMPARE(read, text);
    QCOMPARE(QGuiApplication::clipboard()->text(), text);
    QVERIFY2(frame.height() <= screen.height(),
             qPrintable(QStringLiteral("%1 in %2").arg(frame.height()).arg(screen.height())));
  }

  void theErrorBoxShowsItsTextAsItIsNeverAsMarkup_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("bold tags") << "Cannot open file /spells/<b>bold.txt.";
    QTest::newRow("an entity") << "Cannot open file /spells/a&lt;b.txt.";
    QTest::newRow("a heading") << "Cannot open file /spells/<h1>Fire</h1>.";
  }
  void theErrorBoxShowsItsTextAsItIsNeverAsMarkup() {
    QFETCH(QString, text);
    // Starts as the format that must not be found, so a missing label fails too.
    Qt::TextFormat format = Qt::RichText;
    QString shown;
    const AnswerWhenShown<QMessageBox> answer([&](QMessageBox* box) {
      const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      if (label != nullptr) {
        format = label->textFormat();
        shown = label->text();
      }
      QTest::keyClick(box, Qt::Key_Return);
    });
    QtErrorBox().show(QStringLiteral("Quorvane"), text);
    QVERIFY2(answer.failure().isEmpty(), qPrintable(answer.failure()));
    // The format has to be checked as well as the text: QLabel::text() returns the string as it
    // was set, even when the label draws it as markup.
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(shown, text);
  }
};

// Supplies main() with the application object that widgets need. The moc file is included because
// the Q_OBJECT class is defined in this source file.
QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
