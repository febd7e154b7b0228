#include "window/list_file_watch.h"

#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <climits>
#include <cstdint>

namespace quorvane {

namespace {

bool sameTime(const timespec& a, const timespec& b) { return a.tv_sec == b.tv_sec && a.tv_nsec == b.tv_nsec; }

// A file written in place and still held open by its writer is taken as written once it has been
// quiet for these many quiet waits all the same.
constexpr int kQuietWaitsWhileHeldOpen = 10;

// How often the file is looked at where no inotify instance is left to the program.
constexpr std::chrono::seconds kLookEvery{1};

// Writes of the file wherever a link at its path leads, and the file itself moved or deleted.
constexpr std::uint32_t kFileEvents = IN_MODIFY | IN_ATTRIB | IN_CLOSE_WRITE | IN_MOVE_SELF | IN_DELETE_SELF;
// What comes and goes in a folder on the path, and the folder itself moved or deleted.
constexpr std::uint32_t kFolderEvents =
    IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO | IN_ATTRIB | IN_MOVE_SELF | IN_DELETE_SELF | IN_ONLYDIR;
// The file's own folder sees it written too, where the file itself cannot be watched.
constexpr std::uint32_t kFileFolderEvents = kFolderEvents | IN_CLOSE_WRITE;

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
  if (events_ < 0) {
    // Without inotify (the user's instances all taken), the file is looked at now and then.
    connect(&lookedAt_, &QTimer::timeout, this, &ListFileWatch::lookAtFile);
    lookedAt_.start(kLookEvery);
    return;
  }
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
  writtenAndOpen_ = false;
  rewatch();
  // What changed while the list was loaded, up to the watch's start, is told once the file is quiet.
  lastLook_ = State::of(path_);
  untaken_ = false;
  if (lastLook_ != seen_) checkLater();
}

// The watches kept are those of files and folders still on the path: inotify gives a file or folder
// watched already its watch again, so that nothing goes unseen while the path is watched anew.
void ListFileWatch::rewatch() {
  if (events_ < 0) return;
  std::map<int, Watched> watches;
  const int file = ::inotify_add_watch(events_, path_.constData(), kFileEvents);
  if (file >= 0) watches[file].file = true;
  // Each folder on the path, from the root down, for what comes and goes under the name the path
  // goes on with. One that cannot be watched, as one that may be passed but not read, leaves those
  // below it watched.
  for (qsizetype slash = path_.indexOf('/'); slash >= 0;) {
    const qsizetype next = path_.indexOf('/', slash + 1);
    const QByteArray folder = slash == 0 ? QByteArray("/") : path_.left(slash);
    const QByteArray name = path_.mid(slash + 1, next < 0 ? -1 : next - slash - 1);
    slash = next;
    if (name.isEmpty()) continue;
    const int descriptor =
        ::inotify_add_watch(events_, folder.constData(), next < 0 ? kFileFolderEvents : kFolderEvents);
    // A folder reached again on the path (through "..") is watched for each name it is left by.
    if (descriptor >= 0) watches[descriptor].names.push_back(name);
  }
  for (const auto& [descriptor, watched] : watches_) {
    if (!watches.contains(descriptor)) ::inotify_rm_watch(events_, descriptor);
  }
  watches_ = std::move(watches);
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
      // Events were lost: any of them may have been of the path.
      if ((event->mask & IN_Q_OVERFLOW) != 0) {
        relevant = moved = true;
        continue;
      }
      const auto watched = watches_.find(event->wd);
      if (watched == watches_.end()) continue;
      // A watched file or folder moved or gone: the path may lead elsewhere now.
      if ((event->mask & (IN_MOVE_SELF | IN_DELETE_SELF | IN_IGNORED)) != 0) {
        relevant = moved = true;
        continue;
      }
      if (watched->second.file) {
        relevant = true;
        if ((event->mask & IN_MODIFY) != 0) writtenAndOpen_ = true;
        if ((event->mask & IN_CLOSE_WRITE) != 0) writtenAndOpen_ = false;
      } else if (event->len > 0 && watched->second.names.contains(QByteArray(event->name))) {
        // Only what happens to the name the path goes on with counts: files beside it that come
        // and go do not keep the file from being quiet.
        relevant = true;
        moved = moved || (event->mask & (IN_CREATE | IN_DELETE | IN_MOVED_FROM | IN_MOVED_TO)) != 0;
        if ((event->mask & IN_CLOSE_WRITE) != 0) writtenAndOpen_ = false;
      }
    }
  }
  if (moved) {
    // Another file may be at the path now; what is written to the one that was there no longer counts.
    writtenAndOpen_ = false;
    rewatch();
  }
  if (relevant) checkLater();
}

void ListFileWatch::lookAtFile() {
  const State now = State::of(path_);
  if (now == lastLook_) return;
  lastLook_ = now;
  checkLater();
}

void ListFileWatch::checkLater() {
  sinceChanged_.start();
  quiet_.start();
}

void ListFileWatch::tellAgainLater() {
  untaken_ = true;
  quiet_.start();
}

void ListFileWatch::checkWhenQuiet() {
  // A program that stalls while it writes the file in place is waited for while it holds it open.
  if (writtenAndOpen_ && sinceChanged_.elapsed() < kQuietWaitsWhileHeldOpen * quiet_.interval()) {
    quiet_.start();
    return;
  }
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
