// Opening lists: the dialog, a file named at start, Ctrl+O, a dropped file and a reload when the
// file changes on disk all end in the same load and the same showing of its lines.

#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QScopedValueRollback>
#include <QUrl>
#include <exception>

#include "quorvane/search.h"
#include "ui/busy_cursor.h"
#include "window/failure_box.h"
#include "window/main.h"

namespace quorvane {

namespace {

// The one local file a drag carries, or nothing.
std::optional<QString> droppedFile(const QMimeData* data) {
  if (data == nullptr || !data->hasUrls()) return std::nullopt;
  const QList<QUrl> urls = data->urls();
  if (urls.size() != 1 || !urls.front().isLocalFile()) return std::nullopt;
  return urls.front().toLocalFile();
}

// A file dropped is read, never taken: the drop is a copy, or else a link, and never a move,
// which the program the file came from might carry out by deleting it.
bool takeAsCopy(QDropEvent& event) {
  for (const Qt::DropAction action : {Qt::CopyAction, Qt::LinkAction}) {
    if (event.possibleActions().testFlag(action)) {
      event.setDropAction(action);
      event.accept();
      return true;
    }
  }
  event.ignore();
  return false;
}

// The full path of a file, as the file system spells it. A name that text can spell is made
// absolute and clean by the same rules wherever it comes from; one that it cannot (bytes that are
// no UTF-8) is taken as it is, and the load reports its full path.
QByteArray pathOnDisk(const QByteArray& path) {
  const QString name = QFile::decodeName(path);
  return QFile::encodeName(name) == path ? QFile::encodeName(QFileInfo(name).absoluteFilePath()) : path;
}

}  // namespace

bool TSpellfm::chooseAndOpen(bool askAgainWhenCancelled) {
  const QScopedValueRollback inUse(listInUse_, true);
  do {
    OpenDialog1.initialFolder = initialDialogFolder(QCoreApplication::applicationDirPath(), settings_.lastListFolder());
    const std::optional<QString> chosen = openFileDialog_.choose(OpenDialog1);
    if (!chosen) return false;
    if (openList(QFile::encodeName(*chosen)) == Opened::Shown) return true;
  } while (askAgainWhenCancelled);
  return true;
}

TSpellfm::Opened TSpellfm::openList(const QByteArray& named) {
  const QScopedValueRollback inUse(listInUse_, true);
  const QByteArray path = pathOnDisk(named);
  const ListFileWatch::State before = ListFileWatch::State::of(path);
  auto loaded = std::make_shared<Search>();
  // A load that stops part-way keeps the lines read before; they are shown as after a whole load,
  // and then the error box says why the rest is missing.
  std::exception_ptr stoppedPartWay;
  {
    const ui::BusyCursor busy;
    ui::LoadProgressWindow progress(windowTitle(), QFile::decodeName(path), progressDelay_);
    try {
      loaded->load(path.toStdString(), [&](double done) { progress.report(done); });
    } catch (const ui::LoadProgressWindow::Cancelled&) {
      return Opened::Cancelled;
    } catch (const LoadStoppedPartWay&) {
      stoppedPartWay = std::current_exception();
    }
  }
  search_ = std::move(loaded);
  shownFile_ = path;
  toldUnreadable_ = false;
  shownFileWatch_.watch(path, before);
  settings_.setLastListFolder(QFileInfo(QFile::decodeName(path)).absolutePath());
  showHits(search_->listAllLines());
  searchIfAutoUpdate();
  if (stoppedPartWay) std::rethrow_exception(stoppedPartWay);
  return Opened::Shown;
}

// The file shown changed on disk: it is shown afresh. One that can no longer be read leaves the
// lines as they are, and the user is told once, until it can be read again; one that stops
// part-way has shown what it read, and says so each time.
void TSpellfm::reloadChangedList() {
  if (!search_ || shownFile_.isEmpty()) return;
  if (listInUse_) {
    shownFileWatch_.tellAgainLater();
    return;
  }
  try {
    openList(shownFile_);
  } catch (const LoadStoppedPartWay&) {
    throw;
  } catch (const LoadError&) {
    if (std::exchange(toldUnreadable_, true)) return;
    throw;
  }
}

void TSpellfm::dragEnterEvent(QDragEnterEvent* event) {
  if (droppedFile(event->mimeData())) takeAsCopy(*event);
}

void TSpellfm::dropEvent(QDropEvent* event) {
  if (takeAsCopy(*event)) openDropped(*event);
}

void TSpellfm::openDropped(const QDropEvent& event) {
  const std::optional<QString> file = droppedFile(event.mimeData());
  if (!file || listInUse_ || !search_) return;
  runTellingFailure(errorBox_, [&] { openList(QFile::encodeName(*file)); });
}

bool TSpellfm::eventFilter(QObject* watched, QEvent* event) {
  switch (event->type()) {
    case QEvent::DragEnter:
    case QEvent::DragMove: {
      auto* drag = static_cast<QDragMoveEvent*>(event);
      if (!droppedFile(drag->mimeData())) return false;
      takeAsCopy(*drag);
      return true;
    }
    case QEvent::Drop: {
      auto* drop = static_cast<QDropEvent*>(event);
      if (!droppedFile(drop->mimeData())) return false;
      if (takeAsCopy(*drop)) openDropped(*drop);
      return true;
    }
    default:
      return QWidget::eventFilter(watched, event);
  }
}

}  // namespace quorvane
