#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QSocketNotifier>
#include <QTimer>
#include <chrono>
#include <map>
#include <memory>

namespace quorvane {

// Watches the file of the list a window shows: written again, replaced (editors save by writing a
// new file and renaming it over the old one), deleted, or made unreadable, and the folders on its
// path, so that a folder deleted and made again, or renamed and replaced, is followed to the file
// at the same path. Everything is watched by the bytes of its name, as the file system spells it.
// Changes that come one after another are told once, when the file has been quiet for a while
// and the program that wrote it has closed it, or has held it open without a write for much longer.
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
  ~ListFileWatch() override;
  ListFileWatch(const ListFileWatch&) = delete;
  ListFileWatch& operator=(const ListFileWatch&) = delete;

  // Watches `path`, as the file system spells it, which held `shown` when its list was shown.
  void watch(const QByteArray& path, const State& shown);
  // The change last told could not be taken now: it is told again once the file is quiet.
  void tellAgainLater();

 signals:
  // The file is no longer what was last seen of it, and has been quiet since it changed.
  void changed();

 private:
  // What a watch is of: the file itself, or a folder on the path.
  struct Watched {
    bool file = false;
    QList<QByteArray> names;  // of the file or folders the path goes on with inside the folder
  };

  // Watches the file, where it is there, and each folder on its path that is there.
  void rewatch();
  void readEvents();
  void lookAtFile();
  void checkLater();
  void checkWhenQuiet();

  int events_ = -1;
  std::unique_ptr<QSocketNotifier> eventsReady_;
  std::map<int, Watched> watches_;
  QTimer quiet_;
  // Since the file last changed, and whether it was written in place since a program last closed
  // it after writing.
  QElapsedTimer sinceChanged_;
  bool writtenAndOpen_ = false;
  QTimer lookedAt_;
  QByteArray path_;
  State seen_;
  // The file as it was last looked at, where it is looked at now and then.
  State lastLook_;
  bool untaken_ = false;
};

}  // namespace quorvane
