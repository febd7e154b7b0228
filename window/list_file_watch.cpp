#include "window/list_file_watch.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QFile>
#include <QFileInfo>

namespace quorvane {

namespace {

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

}  // namespace

ListFileWatch::State ListFileWatch::State::of(const QByteArray& path) {
  State state;
  struct stat status {};
  if (::stat(path.constData(), &status) != 0) return state;
  state.exists = true;
  state.readable = ::access(path.constData(), R_OK) == 0;
  state.device = status.st_dev;
  state.inode = status.st_ino;
  state.size = status.st_size;
  state.modified = status.st_mtim;
  state.changed = status.st_ctim;
  return state;
}

bool ListFileWatch::State::operator==(const State& other) const {
  return exists == other.exists && readable == other.readable && device == other.device && inode == other.inode &&
         size == other.size && sameTime(modified, other.modified) && sameTime(changed, other.changed);
}

ListFileWatch::ListFileWatch(std::chrono::milliseconds quiet) {
  quiet_.setSingleShot(true);
  quiet_.setInterval(quiet);
  connect(&quiet_, &QTimer::timeout, this, &ListFileWatch::checkWhenQuiet);
  // A rename over the file or its deletion ends the watch of the file itself; the folder's watch
  // sees it come back.
  connect(&watcher_, &QFileSystemWatcher::fileChanged, this, [this] { checkLater(); });
  connect(&watcher_, &QFileSystemWatcher::directoryChanged, this, &ListFileWatch::folderChanged);
}

void ListFileWatch::watch(const QByteArray& path, const State& shown) {
  if (!watcher_.files().isEmpty()) watcher_.removePaths(watcher_.files());
  if (!watcher_.directories().isEmpty()) watcher_.removePaths(watcher_.directories());
  path_ = path;
  seen_ = shown;
  seenFromFolder_ = State::of(path);
  const QString name = QFile::decodeName(path);
  watcher_.addPath(QFileInfo(name).absolutePath());
  rewatch();
  // What changed while the list was loaded is told once the file is quiet.
  untaken_ = false;
  if (State::of(path_) != seen_) checkLater();
}

void ListFileWatch::checkLater() {
  rewatch();
  quiet_.start();
}

// Files beside the file that come and go do not keep it from being quiet: only a change of the
// file itself, or of what its name points to, waits for quiet again.
void ListFileWatch::folderChanged() {
  const State now = State::of(path_);
  if (now == seenFromFolder_) return;
  seenFromFolder_ = now;
  checkLater();
}

void ListFileWatch::tellAgainLater() {
  untaken_ = true;
  quiet_.start();
}

void ListFileWatch::rewatch() {
  const QString name = QFile::decodeName(path_);
  if (!path_.isEmpty() && !watcher_.files().contains(name) && QFileInfo::exists(name)) watcher_.addPath(name);
}

void ListFileWatch::checkWhenQuiet() {
  const State now = State::of(path_);
  if (now == seen_ && !untaken_) return;
  seen_ = now;
  untaken_ = false;
  emit changed();
}

}  // namespace quorvane
