// The toolkit dialogs behind the open-file dialog and the error box, answered as a user would.

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <functional>

#include "ui/ErrorBox.h"
#include "ui/OpenFileDialog.h"

using namespace quorvane::ui;

namespace {

// Once a modal dialog of type Dialog shows, hands it to `answer`.
template <typename Dialog>
void whenShown(std::function<void(Dialog*)> answer) {
  auto* poll = new QTimer(qApp);
  QObject::connect(poll, &QTimer::timeout, [poll, answer] {
    auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
    if (dialog == nullptr || !dialog->isVisible()) return;
    poll->deleteLater();
    poll->stop();
    answer(dialog);
  });
  poll->start(10);
}

OpenFileSettings settingsIn(const QString& folder) {
  return {QStringLiteral("Select the spell list"), QStringLiteral("*.txt"), QStringLiteral("txt"), folder};
}

}  // namespace

class DialogsTest : public QObject {
  Q_OBJECT

 private slots:
  void theOpenFileDialogShowsItsSettingsAndTakesAMissingName() {
    QTemporaryDir folder;
    QString title;
    QString shownFolder;
    QStringList filters;
    whenShown<QFileDialog>([&](QFileDialog* dialog) {
      title = dialog->windowTitle();
      shownFolder = dialog->directory().absolutePath();
      filters = dialog->nameFilters();
      auto* name = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
      QTest::keyClicks(name, "not there yet");
      QTest::keyClick(name, Qt::Key_Return);
    });
    QtOpenFileDialog dialog(QtOpenFileDialog::Kind::Widgets);
    const std::optional<QString> chosen = dialog.choose(settingsIn(folder.path()));
    QCOMPARE(title, QStringLiteral("Select the spell list"));
    QCOMPARE(shownFolder, QDir(folder.path()).absolutePath());
    QCOMPARE(filters, QStringList{QStringLiteral("*.txt")});
    QVERIFY(chosen.has_value());
    QCOMPARE(*chosen, folder.filePath(QStringLiteral("not there yet.txt")));
  }

  void cancellingTheOpenFileDialogChoosesNothing() {
    QTemporaryDir folder;
    whenShown<QFileDialog>([](QFileDialog* dialog) { QTest::keyClick(dialog, Qt::Key_Escape); });
    QtOpenFileDialog dialog(QtOpenFileDialog::Kind::Widgets);
    QVERIFY(!dialog.choose(settingsIn(folder.path())).has_value());
  }

  void theErrorBoxShowsAStopIconAndOk() {
    QMessageBox::Icon icon = QMessageBox::NoIcon;
    QMessageBox::StandardButtons buttons;
    QString caption;
    QString text;
    Qt::WindowModality modality = Qt::NonModal;
    whenShown<QMessageBox>([&](QMessageBox* box) {
      icon = box->icon();
      buttons = box->standardButtons();
      caption = box->windowTitle();
      text = box->text();
      modality = box->windowModality();
      QTest::mouseClick(box->button(QMessageBox::Ok), Qt::LeftButton);
    });
    QtErrorBox().show(QStringLiteral("Quorvane"), QStringLiteral("Cannot open file /nowhere."));
    QCOMPARE(icon, QMessageBox::Critical);
    QCOMPARE(buttons, QMessageBox::StandardButtons(QMessageBox::Ok));
    QCOMPARE(caption, QStringLiteral("Quorvane"));
    QCOMPARE(text, QStringLiteral("Cannot open file /nowhere."));
    QCOMPARE(modality, Qt::ApplicationModal);
  }

  void theErrorBoxShowsItsTextAsItIsNeverAsMarkup_data() {
    QTest::addColumn<QString>("text");
    QTest::newRow("bold tags") << "Cannot open file /spells/<b>bold.txt.";
    QTest::newRow("an entity") << "Cannot open file /spells/a&lt;b.txt.";
    QTest::newRow("a heading") << "Cannot open file /spells/<h1>Fire</h1>.";
  }
  void theErrorBoxShowsItsTextAsItIsNeverAsMarkup() {
    QFETCH(QString, text);
    Qt::TextFormat format = Qt::RichText;
    QString shown;
    whenShown<QMessageBox>([&](QMessageBox* box) {
      const auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
      if (label != nullptr) {
        format = label->textFormat();
        shown = label->text();
      }
      QTest::keyClick(box, Qt::Key_Return);
    });
    QtErrorBox().show(QStringLiteral("Quorvane"), text);
    QCOMPARE(format, Qt::PlainText);
    QCOMPARE(shown, text);
  }
};

QTEST_MAIN(DialogsTest)
#include "dialogs_test.moc"
