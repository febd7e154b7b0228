// The watch of a list's file tells its changes where inotify's events cannot: events lost to a
// full queue, folders on the path that cannot be watched, and no inotify instance left at all.

#include "window/list_file_watch.h"

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <cstdio>
#include <memory>

#include "child_process.h"
#include "window_test_main.h"

using namespace quorvane;

namespace {

// How long a change that must be told may take, on a machine busy with other work.
constexpr int kToldWithinMs = 30'000;
constexpr std::chrono::milliseconds kQuiet{50};

void writeFile(const QByteArray& path, const QByteArray& bytes) {
  QFile out(QFile::decodeName(path));
  if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(bytes) != bytes.size())
    qFatal("cannot write a test file");
}

void moveFile(const QByteArray& from, const QByteArray& to) {
  if (::rename(from.constData(), to.constData()) != 0) qFatal("cannot rename a test file");
}

// The events inotify queues for one instance before it drops the rest, or 0 where it is not told.
long queuedEventsAtMost() {
  QFile limit(QStringLiteral("/proc/sys/fs/inotify/max_queued_events"));
  if (!limit.open(QIODevice::ReadOnly)) return 0;
  return limit.readAll().trimmed().toLong();
}

// A watch made while the process may open no more files, so that it gets no inotify instance.
std::unique_ptr<ListFileWatch> watchWithoutInotify() {
  rlimit files{};
  if (::getrlimit(RLIMIT_NOFILE, &files) != 0) qFatal("cannot read the limit on open files");
  const int lowestFree = ::dup(STDIN_FILENO);
  if (lowestFree < 0) qFatal("cannot find the lowest free file descriptor");
  ::close(lowestFree);
  rlimit none = files;
  none.rlim_cur = static_cast<rlim_t>(lowestFree);
  if (::setrlimit(RLIMIT_NOFILE, &none) != 0) qFatal("cannot lower the limit on open files");
  auto watch = std::make_unique<ListFileWatch>(kQuiet);
  if (::setrlimit(RLIMIT_NOFILE, &files) != 0) qFatal("cannot restore the limit on open files");
  return watch;
}

}  // namespace

class ListFileWatchTest : public QObject {
  Q_OBJECT

 private slots:
  // The queue of events runs over while the window is busy: the file written meanwhile is told,
  // though its own event was lost.
  void aWriteLostWithEventsThatRanOverIsTold() {
    const long atMost = queuedEventsAtMost();
    if (atMost <= 0 || atMost > 1'000'000) QSKIP("inotify's queue has no limit this test can reach");
    const QTemporaryDir folder;
    const QByteArray list = QFile::encodeName(folder.filePath(QStringLiteral("list.txt")));
    const QByteArray beside = QFile::encodeName(folder.filePath(QStringLiteral("beside")));
    writeFile(list, "Fireball,12,ElFi\n");
    writeFile(beside, {});
    ListFileWatch watch(kQuiet);
    watch.watch(list, ListFileWatch::State::of(list));
    const QSignalSpy told(&watch, &ListFileWatch::changed);
    // Each rename is two events of the folder, of names the watch lets pass.
    for (long renamed = 0; renamed <= atMost / 2; ++renamed) {
      moveFile(beside, beside + ".1");
      moveFile(beside + ".1", beside);
    }
    writeFile(list, "Fireball,12,ElFi\nFirestorm,40,ElFi\n");
    QTRY_COMPARE_WITH_TIMEOUT(told.count(), 1, kToldWithinMs);
  }

  // A folder on the path that may be passed but not read cannot be watched: the folders below it
  // still are, and a list deleted there and made again is told. As another user than root, for
  // whom every folder can be read.
  void aListBelowAFolderThatCannotBeReadIsFollowed() {
    const std::string failed = test::inChildProcess([]() -> std::string {
      if (std::string failed = test::becomeUnprivileged(); !failed.empty()) return failed;
      const QTemporaryDir top;
      if (!top.isValid()) return "no folder for the test";
      const QString passed = top.filePath(QStringLiteral("passed"));
      if (!QDir().mkpath(passed + QStringLiteral("/lists"))) return "cannot make the folders";
      const QByteArray list = QFile::encodeName(passed + QStringLiteral("/lists/list.txt"));
      writeFile(list, "Fireball,12,ElFi\n");
      const QByteArray passedName = QFile::encodeName(passed);
      if (::chmod(passedName.constData(), 0300) != 0) return "cannot take the folder's reading away";
      const auto readableAgain = qScopeGuard([&] { ::chmod(passedName.constData(), 0700); });
      ListFileWatch watch(kQuiet);
      watch.watch(list, ListFileWatch::State::of(list));
      const QSignalSpy told(&watch, &ListFileWatch::changed);
      if (::unlink(list.constData()) != 0) return "cannot delete the list";
      if (!QTest::qWaitFor([&] { return told.count() == 1; }, kToldWithinMs)) return "the deletion was not told";
      writeFile(list, "Firestorm,40,ElFi\n");
      if (!QTest::qWaitFor([&] { return told.count() == 2; }, kToldWithinMs)) return "the new list was not told";
      return {};
    });
    QVERIFY2(failed.empty(), failed.c_str());
  }

  // A program that stalls part-way while it writes the list in place, holding it open, is waited
  // for: the list is told once the program has closed it, not while half of it is written; one
  // that holds it open on and on is taken as done writing once it has been quiet for long.
  void aFileHeldOpenByItsWriterIsToldOnceItIsClosed_data() {
    QTest::addColumn<bool>("closed");
    QTest::newRow("closed after a stall") << true;
    QTest::newRow("held open") << false;
  }
  void aFileHeldOpenByItsWriterIsToldOnceItIsClosed() {
    QFETCH(bool, closed);
    constexpr std::chrono::milliseconds kLongQuiet{200};
    const QTemporaryDir folder;
    const QByteArray list = QFile::encodeName(folder.filePath(QStringLiteral("list.txt")));
    writeFile(list, "Fireball,12,ElFi\n");
    ListFileWatch watch(kLongQuiet);
    watch.watch(list, ListFileWatch::State::of(list));
    const QSignalSpy told(&watch, &ListFileWatch::changed);
    QFile writer(QFile::decodeName(list));
    QVERIFY(writer.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(writer.write("Firestorm,40,ElFi\n") > 0 && writer.flush());
    // Three quiet waits: long enough to be told, were the program that writes it not waited for.
    QTest::qWait(3 * static_cast<int>(kLongQuiet.count()));
    QCOMPARE(told.count(), 0);
    if (closed) {
      QVERIFY(writer.write("Bone Ward,8,ne\n") > 0);
      writer.close();
    }
    QTRY_COMPARE_WITH_TIMEOUT(told.count(), 1, kToldWithinMs);
  }

  // With every inotify instance taken the file is still followed, looked at now and then.
  void aFileIsFollowedWithoutInotify() {
    const QTemporaryDir folder;
    const QByteArray list = QFile::encodeName(folder.filePath(QStringLiteral("list.txt")));
    writeFile(list, "Fireball,12,ElFi\n");
    const std::unique_ptr<ListFileWatch> watch = watchWithoutInotify();
    watch->watch(list, ListFileWatch::State::of(list));
    const QSignalSpy told(watch.get(), &ListFileWatch::changed);
    writeFile(list, "Fireball,12,ElFi\nFirestorm,40,ElFi\n");
    QTRY_COMPARE_WITH_TIMEOUT(told.count(), 1, kToldWithinMs);
    moveFile(list, list + ".old");
    QTRY_COMPARE_WITH_TIMEOUT(told.count(), 2, kToldWithinMs);
  }
};

QUORVANE_WINDOW_TEST_MAIN(ListFileWatchTest)
#include "list_file_watch_test.moc"
