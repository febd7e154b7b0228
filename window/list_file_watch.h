#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QFileSystemWatcher>
#include <QObject>
#include <QTimer>
#include <chrono>

namespace quorvane {

// Watches the file of the list a window shows: written again, replaced (editors save by writing a
// new file and renaming it over the old one), deleted, or made unreadable. Changes that come one
// after another are told once, when the file has been quiet for a while.
class ListFileWatch : public QObject {
  Q_OBJECT

 public:
  static constexpr std::chrono::milliseconds kQuiet{300};

  // What a change of the file changes: which file the path names, its size and times, and whether
  // it can be read. Taken before a load, so that a change during the load is not missed.
  struct State {
    bool exists = false;
    bool readable = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    timespec changed{};

    static State of(const QByteArray& path);
    bool operator==(const State& other) const;
  };

  explicit ListFileWatch(std::chrono::milliseconds quiet = kQuiet);

  // Watches `path`, as the file system spells it, which held `shown` when its list was shown.
  void watch(const QByteArray& path, const State& shown);
  // The change last told could not be taken now: it is told again once the file is quiet.
  void tellAgainLater();

 signals:
  // The file is no longer what was last seen of it, and has been quiet since it changed.
  void changed();

 private:
  void checkLater();
  void folderChanged();
  void rewatch();
  void checkWhenQuiet();

  QFileSystemWatcher watcher_;
  QTimer quiet_;
  QByteArray path_;
  State seen_;
  // The file as the last change in its folder found it.
  State seenFromFolder_;
  bool untaken_ = false;
};

}  // namespace quorvane
