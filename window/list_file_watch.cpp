#include "window/list_file_watch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstring>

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

ListFileWatch::ListFileWatch(std::chrono::milliseconds quiet) : events_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  quiet_.setSingleShot(true);
  quiet_.setInterval(quiet);
  connect(&quiet_, &QTimer::timeout, this, &ListFileWatch::checkWhenQuiet);
  if (events_ < 0) return;
  eventsReady_ = std::make_unique<QSocketNotifier>(events_, QSocketNotifier::Read);
  connect(eventsReady_.get(), &QSocketNotifier::activated, this, &ListFileWatch::readEvents);
}

ListFileWatch::~ListFileWatch() {
  eventsReady_.reset();
  if (events_ >= 0) ::close(events_);
}

void ListFileWatch::watch(const QByteArray& path, const State& shown) {
  path_ = path;
  // A name given relative to the working folder is followed from there.
  if (!path_.startsWith('/')) {
    std::array<char, PATH_MAX> folder{};
    if (::getcwd(folder.data(), folder.size()) != nullptr) path_ = QByteArray(folder.data()) + '/' + path_;
  }
  seen_ = shown;
  rewatch();
  // What changed while the list was loaded is told once the file is quiet.
  untaken_ = false;
  if (State::of(path_) != seen_) checkLater();
}

void ListFileWatch::rewatch() {
  if (events_ < 0) return;
  for (const auto& [descriptor, watched] : watches_) ::inotify_rm_watch(events_, descriptor);
  watches_.clear();
  // Writes of the file wherever a link at its path leads, and the file itself moved or deleted.
  const int file = ::inotify_add_watch(events_, path_.constData(),
                                       IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF);
  if (file >= 0) watches_[file] = {true, {}};
  // Each folder on the path, from the root down to the first that is not there, for what comes
  // and goes under the name the path goes on with.
  constexpr std::uint32_t kFolderEvents = IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB |
                                          IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR;
  for (qsizetype slash = path_.indexOf('/'); slash >= 0;) {
    const qsizetype next = path_.indexOf('/', slash + 1);
    const QByteArray folder = slash == 0 ? QByteArray("/") : path_.left(slash);
    const QByteArray name = path_.mid(slash + 1, next < 0 ? -1 : next - slash - 1);
    slash = next;
    if (name.isEmpty()) continue;
    const int descriptor = ::inotify_add_watch(events_, folder.constData(), kFolderEvents);
    if (descriptor < 0) break;
    // A folder reached twice on the path (through "..") keeps the name it was reached with last.
    watches_[descriptor] = {false, name};
  }
}

void ListFileWatch::readEvents() {
  alignas(inotify_event) std::array<char, 16 * 1024> buffer;
  bool relevant = false;
  bool moved = false;
  for (;;) {
    const ssize_t got = ::read(events_, buffer.data(), buffer.size());
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) break;
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer.data() + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      const auto watched = watches_.find(event->wd);
      if (watched == watches_.end()) continue;
      // A watched file or folder moved or gone: the path may lead elsewhere now.
      if ((event->mask & (IN_MOVE_SELF | IN_DELETE_SELF | IN_IGNORED)) != 0) {
        relevant = moved = true;
        continue;
      }
      if (watched->second.file) {
        relevant = true;
      } else if (event->len > 0 && watched->second.name == QByteArray(event->name)) {
        // Only what happens to the name the path goes on with counts: files beside it that come
        // and go do not keep the file from being quiet.
        relevant = true;
        moved = moved || (event->mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)) != 0;
      }
    }
  }
  if (moved) rewatch();
  if (relevant) checkLater();
}

void ListFileWatch::checkLater() { quiet_.start(); }

void ListFileWatch::tellAgainLater() {
  untaken_ = true;
  quiet_.start();
}

void ListFileWatch::checkWhenQuiet() {
  // A file that came back in a folder made a moment before may have come before the folder was
  // watched.
  rewatch();
  const State now = State::of(path_);
  if (now == seen_ && !untaken_) return;
  seen_ = now;
  untaken_ = false;
  emit changed();
}

}  // namespace quorvane
