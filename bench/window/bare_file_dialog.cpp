// The toolkit alone, showing the open-file dialog the program shows at start, in the folder named
// by its one argument: what launch_bench holds the program's start against.

#include <QApplication>
#include <QFileDialog>

int main(int argc, char* argv[]) {
  QApplication application(argc, argv);
  const QString folder = argc > 1 ? QString::fromLocal8Bit(argv[1]) : QString();
  QFileDialog dialog(nullptr, QStringLiteral("Select the spell list"), folder, QStringLiteral("*.txt"));
  dialog.setAcceptMode(QFileDialog::AcceptOpen);
  dialog.setFileMode(QFileDialog::AnyFile);
  dialog.setOption(QFileDialog::DontUseNativeDialog);
  return dialog.exec() == QDialog::Accepted ? 0 : 1;
}
