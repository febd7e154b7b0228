// Another program's window that takes text dropped on it, for tests that drag text out of the
// program: `drop_target X Y` shows it at X, Y, and each drop writes one line on the output,
// "dropped " and the text it brought, its line breaks as "\n" (nothing after "dropped" when the
// text did not come).

#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QWidget>
#include <cstdio>

namespace {

class DropTarget : public QWidget {
 protected:
  // What the drag proposes, a move or (Ctrl held) a copy, is what the target takes.
  void dragEnterEvent(QDragEnterEvent* event) override { dragMoveEvent(event); }
  void dragMoveEvent(QDragMoveEvent* event) override {
    if (event->mimeData()->hasText()) event->acceptProposedAction();
  }
  void dropEvent(QDropEvent* event) override {
    QString text = event->mimeData()->text();
    event->acceptProposedAction();
    std::printf("dropped %s\n", text.replace(u'\n', QStringLiteral("\\n")).toUtf8().constData());
    std::fflush(stdout);
  }
};

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const QStringList arguments = QApplication::arguments();
  DropTarget target;
  target.setWindowTitle(QStringLiteral("Drop target"));
  target.setAcceptDrops(true);
  target.setGeometry(arguments.value(1).toInt(), arguments.value(2).toInt(), 200, 200);
  target.show();
  return QApplication::exec();
}
