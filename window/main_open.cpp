// Opening lists: the dialog, a file named at start, Ctrl+O, a dropped file and a reload when the
// file changes on disk all end in the same load and the same showing of its lines. At start the
// load is waited for before the window shows; later it runs beside the window, which goes on with
// the list it shows until the new one is ready to take its place.

#include <QCheckBox>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QMimeData>
#include <QScopeGuard>
#include <QScopedValueRollback>
#include <QUrl>
#include <exception>

#include "quorvane/search.h"
#include "ui/busy_cursor.h"
#include "ui/load_indicator.h"
#include "ui/panel.h"
#include "window/failure_box.h"
#include "window/list_load.h"
#include "window/main.h"

namespace quorvane {

namespace {

// How often a load beside the window is looked at while it runs.
constexpr std::chrono::milliseconds kFollowEvery{10};
// Reloads in a row that may find the file changing while they read it before the user is told.
constexpr int kReloadsOfAChangingFile = 3;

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

bool changedWhileRead(const std::exception_ptr& failure) {
  try {
    if (failure) std::rethrow_exception(failure);
  } catch (const LoadChangedWhileRead&) {
    return true;
  } catch (...) {
  }
  return false;
}

}  // namespace

std::optional<QByteArray> TSpellfm::askForAList() {
  OpenDialog1.initialFolder = initialDialogFolder(QCoreApplication::applicationDirPath(), settings_.lastListFolder());
  const std::optional<QString> chosen = openFileDialog_.choose(OpenDialog1);
  if (!chosen) return std::nullopt;
  return QFile::encodeName(*chosen);
}

bool TSpellfm::chooseAndOpen(bool askAgainWhenCancelled) {
  const QScopedValueRollback inUse(listInUse_, true);
  do {
    const std::optional<QByteArray> chosen = askForAList();
    if (!chosen) return false;
    if (!askAgainWhenCancelled) {
      openBeside(*chosen, Route::Chosen);
      return true;
    }
    if (openAtStart(*chosen) == Opened::Shown) return true;
  } while (askAgainWhenCancelled);
  return true;
}

// Before the window shows there is nothing to go on with beside the load: the window's thread
// waits for it, handling its progress window once it shows. A load cancelled there is left to
// stop and let go of its lines on its own thread, so that the dialog asks again at once.
TSpellfm::Opened TSpellfm::openAtStart(const QByteArray& named) {
  const QScopedValueRollback inUse(listInUse_, true);
  auto load = std::make_unique<ListLoad>(pathOnDisk(named));
  const auto ended = qScopeGuard([&] { endedLoads_.push_back(std::move(load)); });
  {
    const ui::BusyCursor busy;
    ui::LoadProgressWindow progress(windowTitle(), QFile::decodeName(load->path()), progressDelay_);
    const auto keepTyped = qScopeGuard([&] {
      for (std::unique_ptr<QEvent>& typed : progress.takeTyped()) typedAhead_.push_back(std::move(typed));
    });
    QTimer lookAgain;
    lookAgain.start(kFollowEvery);
    for (ListLoad::Stage stage = load->stage(); stage != ListLoad::Stage::Prepared && stage != ListLoad::Stage::Failed;
         stage = load->stage()) {
      if (stage == ListLoad::Stage::Loaded) load->prepare(std::nullopt);
      progress.report(load->progress());
      if (progress.isOpen()) {
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      } else {
        load->waitWhile(stage, kFollowEvery);
      }
      if (progress.cancelled()) {
        load->cancel();
        return Opened::Cancelled;
      }
    }
  }
  if (load->stage() == ListLoad::Stage::Failed) std::rethrow_exception(load->failure());
  // A load that stopped part-way shows the lines read before, as after a whole load, and then the
  // error box says why the rest is missing.
  showLoaded(*load, std::nullopt);
  return Opened::Shown;
}

void TSpellfm::openBeside(const QByteArray& named, Route route) {
  if (loading_) cancelLoad();
  // Long after they ended, so that waiting for their threads takes no time.
  std::erase_if(endedLoads_, [](const std::unique_ptr<ListLoad>& load) { return load->ended(); });
  loading_ = std::make_unique<Loading>(Loading{std::make_unique<ListLoad>(pathOnDisk(named)), route, {}, {}});
  loading_->since.start();
  loadFollower_.start(kFollowEvery);
}

std::optional<SearchCriteria> TSpellfm::firstShown(Route route) const {
  if (route == Route::Reload) return shownSearch_;
  if (cbAutoUpdate->isChecked()) return criteria();
  return std::nullopt;
}

void TSpellfm::followLoad() {
  if (!loading_) return loadFollower_.stop();
  ListLoad& load = *loading_->load;
  const ListLoad::Stage stage = load.stage();
  if (stage == ListLoad::Stage::Failed) return runTellingFailure(errorBox_, [this] { endFailedLoad(); });
  if (stage == ListLoad::Stage::Loaded && loading_->route == Route::Reload && changedWhileRead(load.failure())) {
    // A file still being written is read again once it is quiet, rather than shown half-written.
    return runTellingFailure(errorBox_, [this] { endFailedLoad(); });
  }
  const std::optional<SearchCriteria> wanted = firstShown(loading_->route);
  if (stage == ListLoad::Stage::Loaded) load.prepare(wanted);

  if (!loading_->indicator && std::chrono::milliseconds(loading_->since.elapsed()) >= progressDelay_) {
    loading_->indicator = std::make_unique<ui::LoadIndicator>(QFile::decodeName(load.path()), Statuspanel);
    connect(loading_->indicator.get(), &ui::LoadIndicator::cancelClicked, this, &TSpellfm::cancelLoad);
  }
  if (loading_->indicator) {
    if (stage == ListLoad::Stage::Loading) {
      loading_->indicator->showProgress(load.progress());
    } else {
      loading_->indicator->showBusy();
    }
  }

  if (stage != ListLoad::Stage::Prepared || listInUse_) return;
  const std::unique_ptr<Loading> done = std::move(loading_);
  changedWhileRead_ = 0;
  runTellingFailure(errorBox_, [&] { showLoaded(*done->load, wanted); });
  endedLoads_.push_back(std::move(done->load));
}

std::shared_ptr<const Search> TSpellfm::takeList(std::shared_ptr<Search> lines, const QByteArray& path,
                                                 const ListFileWatch::State& before) {
  std::shared_ptr<const Search> replaced = std::exchange(search_, std::move(lines));
  shownFile_ = path;
  toldUnreadable_ = false;
  shownFileWatch_.watch(shownFile_, before);
  settings_.setLastListFolder(QFileInfo(QFile::decodeName(shownFile_)).absolutePath());
  return replaced;
}

void TSpellfm::showLoaded(ListLoad& load, const std::optional<SearchCriteria>& wanted) {
  const std::exception_ptr stoppedPartWay = load.failure();
  ListLoad::Prepared prepared = load.take();
  const std::shared_ptr<const Search> replaced = takeList(std::move(prepared.search), load.path(), load.before());
  if (prepared.criteria == wanted) {
    const std::size_t hitCount = prepared.hits.count();
    showHits(std::move(prepared.hits));
    if (wanted) {
      Statuspanel->tell(QString::fromStdString(statusText(hitCount)));
    } else {
      Statuspanel->setText(QStringLiteral("Statuspanel"));
    }
    shownSearch_ = wanted;
  } else if (wanted) {
    // The user searched again while the hits were worked out: that search runs on the new lines.
    prepared = {};
    showSearch(*wanted);
  } else {
    showHits(search_->listAllLines());
    Statuspanel->setText(QStringLiteral("Statuspanel"));
    shownSearch_.reset();
  }
  // Once the results area has let go of the hits it read from the list.
  releasedLists_.release(replaced);
  if (stoppedPartWay) std::rethrow_exception(stoppedPartWay);
}

// The list shown stays. A reload that can no longer read the file tells so once, until it is shown
// again; one that found the file changing while it read it tries again once the file is quiet,
// and tells so, as once, only when it never settles.
void TSpellfm::endFailedLoad() {
  const std::exception_ptr failure = loading_->load->failure();
  const bool reload = loading_->route == Route::Reload;
  cancelLoad();
  if (reload && changedWhileRead(failure) && ++changedWhileRead_ < kReloadsOfAChangingFile) {
    shownFileWatch_.tellAgainLater();
    return;
  }
  changedWhileRead_ = 0;
  if (reload && std::exchange(toldUnreadable_, true)) return;
  try {
    std::rethrow_exception(failure);
  } catch (const LoadTooLargeForMemory& tooLarge) {
    // It would have fitted in the memory there was before any list was loaded.
    if (!search_ || search_->spellLines().empty() || tooLarge.needed() > roomWithoutAList_) throw;
    throw LoadError(std::string(tooLarge.what()) + " beside the list shown, which stays as it was");
  }
}

void TSpellfm::cancelLoad() {
  if (!loading_) return;
  loading_->load->cancel();
  endedLoads_.push_back(std::move(loading_->load));
  loading_.reset();
}

void TSpellfm::handOnTypedAhead() {
  for (std::unique_ptr<QEvent>& typed : typedAhead_) QCoreApplication::postEvent(NameEdit, typed.release());
  typedAhead_.clear();
}

// The file shown changed on disk: it is shown afresh. While a list is chosen or loaded, or a search
// waits for its order, the change is seen to once that is over.
void TSpellfm::reloadChangedList() {
  if (!search_ || shownFile_.isEmpty()) return;
  if (listInUse_ || loading_) {
    shownFileWatch_.tellAgainLater();
    return;
  }
  openBeside(shownFile_, Route::Reload);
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
  openBeside(QFile::encodeName(*file), Route::Chosen);
}

bool TSpellfm::eventFilter(QObject* watched, QEvent* event) {
  if (waitsForTheHits(watched, *event)) {
    listAwaitedHits();
    // A window closed meanwhile takes no more input.
    if (!search_) return true;
  }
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
