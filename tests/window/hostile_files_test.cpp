// Files nobody should feed a spell search, picked in the open-file dialog all the same: what the
// window shows, or the error box, and that the window searches normally afterwards.

#include <sys/stat.h>
#include <unistd.h>

#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <functional>
#include <limits>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <string_view>
#include <type_traits>

#include "faulty_file.h"
#include "reference_lines.h"
#include "ui/panel.h"
#include "ui/spin_edit.h"
#include "window_fixture.h"
#include "window_test_main.h"

using namespace quorvane;
using namespace quorvane::test;

namespace {

// What the user picks in the dialog, and what the window should then show: the lines of the
// results area, or the error box's text with the design-time lines left in place, or, for a load
// that stops part-way, both the lines read and the error box. A file that changed while it was
// read is shown afresh once it is quiet: then with the lines it holds by then. A faulty file stays
// faulty while this lives.
struct HostileFile {
  QString path;
  QStringList lines;
  QString error;
  bool partWay = false;
  std::shared_ptr<test::FaultyFile> fault{};
  std::optional<QStringList> linesOnceQuiet{};
};

using MakeFile = std::function<HostileFile(const QDir& folder)>;

}  // namespace

Q_DECLARE_METATYPE(MakeFile)

namespace {

constexpr char kCtrlZ = 26;

void write(const QString& path, const QByteArray& bytes) {
  QFile out(path);
  if (!out.open(QIODevice::WriteOnly) || out.write(bytes) != bytes.size()) qFatal("cannot write %s", qPrintable(path));
}

// The lines the results area shows for a file, as the reference model of the line rules and
// the encodings reads it.
QStringList shownLines(QByteArrayView bytes) {
  const test::File file = test::readFile(std::string_view(bytes.data(), bytes.size()));
  QStringList lines;
  for (const std::string& line : file.lines) {
    lines << QString::fromStdU16String(test::displayText(line, file.utf8));
  }
  return lines;
}

bool isUtf8(QByteArrayView bytes) { return test::readFile(std::string_view(bytes.data(), bytes.size())).utf8; }

// Random bytes from a fixed seed, NULs and all, but no Ctrl-Z.
QByteArray randomBytes(qsizetype size) {
  std::mt19937 random(4711);
  QByteArray bytes(size, Qt::Uninitialized);
  for (char& byte : bytes) {
    byte = static_cast<char>(random() & 0xFF);
    if (byte == kCtrlZ) byte = 0;
  }
  return bytes;
}

// Random bytes; with `ctrlZAt`, a Ctrl-Z there ends the text.
MakeFile randomBinary(std::optional<qsizetype> ctrlZAt = std::nullopt) {
  return [ctrlZAt](const QDir& folder) {
    QByteArray bytes = randomBytes(256 * 1024);
    if (ctrlZAt) bytes[*ctrlZAt] = kCtrlZ;
    const QByteArrayView read = QByteArrayView(bytes).first(ctrlZAt.value_or(bytes.size()));
    if (!read.contains('\0') || isUtf8(read)) qFatal("the random bytes do not make the file this case needs");
    HostileFile file{folder.filePath(QStringLiteral("random.bin")), shownLines(bytes), {}};
    write(file.path, bytes);
    return file;
  };
}

// `count` spell lines of about 50 characters; every thousandth is a "Quiet Step".
QStringList generatedSpells(int count) {
  static const std::array<QString, 4> kCodes = {QStringLiteral("ElFi Co"), QStringLiteral("ne su Pm"),
                                                QStringLiteral("al am ar dv en"), QStringLiteral("Lt")};
  QStringList lines;
  lines.reserve(count);
  for (int i = 0; i < count; ++i) {
    lines << QStringLiteral("%1 %2,%3,%4 ElWa")
                 .arg(i % 1000 == 0 ? QStringLiteral("Quiet Step") : QStringLiteral("Arcane Working of"))
                 .arg(i, 7, 10, QLatin1Char('0'))
                 .arg(i % 301)
                 .arg(kCodes[i % kCodes.size()]);
  }
  return lines;
}

MakeFile manyLines(int count, const char* lineEnding) {
  return [count, lineEnding](const QDir& folder) {
    HostileFile file{folder.filePath(QStringLiteral("many.txt")), generatedSpells(count), {}};
    write(file.path, (file.lines.join(QLatin1String(lineEnding)) + QLatin1String(lineEnding)).toLatin1());
    return file;
  };
}

MakeFile oneEndlessLine(qsizetype size) {
  return [size](const QDir& folder) {
    QByteArray bytes = "Endless Chant,12,So ";
    bytes += QByteArray(size - bytes.size(), 'a');
    HostileFile file{
        folder.filePath(QStringLiteral("endless.txt")), {QString::fromLatin1(bytes.first(test::kMaxCharacters))}, {}};
    write(file.path, bytes);
    return file;
  };
}

MakeFile existingFile(const QString& fileName, const QByteArray& bytes, const QStringList& lines) {
  return [=](const QDir& folder) {
    HostileFile file{folder.filePath(fileName), lines, {}};
    write(file.path, bytes);
    return file;
  };
}

MakeFile refused(std::function<QString(const QDir&)> make, const QString& failure) {
  return [=](const QDir& folder) {
    const QString path = make(folder);
    return HostileFile{path, {}, failure.arg(path)};
  };
}

// A sparse file of twice the computer's memory, or no path where the file system cannot hold one.
QString tooLargeIn(const QDir& folder) {
  const QString path = folder.filePath(QStringLiteral("disk image.txt"));
  write(path, "Alpha,12,al\n");
  const qint64 memory = qint64{::sysconf(_SC_PHYS_PAGES)} * ::sysconf(_SC_PAGESIZE);
  return QFile::resize(path, 2 * memory) ? path : QString();
}

// A file of generated spells whose reading goes wrong as `fault` says, after which the window
// shows the whole lines among the first `read` bytes (all of them, past its end) and the error box
// `error`, naming the file. A file that grows while it is read grows by `upTo` bytes past what it holds, in steps of
// whole lines, and is shown as grown once it is quiet.
template <typename Fault>
MakeFile faulty(Fault fault, qsizetype read, const QString& error) {
  return [=](const QDir& folder) {
    const QByteArray bytes = generatedSpells(5000).join(u'\n').toLatin1();
    const QString path = folder.filePath(QStringLiteral("faulty.txt"));
    write(path, bytes);
    const QByteArrayView whole =
        QByteArrayView(bytes).first(QByteArrayView(bytes).first(std::min(read, bytes.size())).lastIndexOf('\n') + 1);
    Fault reading = fault;
    std::optional<QStringList> linesOnceQuiet;
    if constexpr (std::is_same_v<Fault, test::FaultyFile::CutWhileRead>)
      linesOnceQuiet = shownLines(QByteArrayView(bytes).first(static_cast<qsizetype>(fault.size)));
    if constexpr (std::is_same_v<Fault, test::FaultyFile::GrowsWhileRead>) {
      linesOnceQuiet = shownLines(
          bytes + QByteArray::fromStdString(fault.bytes)
                      .repeated(static_cast<qsizetype>(fault.upTo) / static_cast<qsizetype>(fault.bytes.size())));
      reading.upTo += bytes.size();
    }
    return HostileFile{path,
                       shownLines(whole),
                       error.arg(path),
                       true,
                       std::make_shared<test::FaultyFile>(QFile::encodeName(path).toStdString(), reading),
                       linesOnceQuiet};
  };
}

QString folderIn(const QDir& folder) {
  const QString path = folder.filePath(QStringLiteral("a folder.txt"));
  if (!QDir().mkdir(path)) qFatal("cannot make a folder");
  return path;
}

QString fifoIn(const QDir& folder) {
  const QString path = folder.filePath(QStringLiteral("pipe.txt"));
  if (::mkfifo(QFile::encodeName(path).constData(), 0600) != 0) qFatal("cannot make a FIFO");
  return path;
}

const QString kOddName = QStringLiteral(u"Zaubersprüche \"alt\" 'neu'.txt");

const QByteArray kAccentedSpells =
    "\xEF\xBB\xBF"
    "Flammenzunge,12,ElFi Co\n"
    "Éclair d'été,8,Lt\n"
    "Sturm über Öland,30,ElAi\n"
    "Café Mágico,5,en\n"
    "Ölfeuer,15,ElFi\n";

// Spell lines holding characters that the text document takes for a line or block break, or for
// one of its frame markers.
const QByteArray kBreakingSpells =
    "Ley\u2028Line,1,ElEa\n"
    "Second\u2029Page,2,dv\n"
    "Frame\uFDD0Start,3,mm\n"
    "Frame\uFDD1End,4,mm\n"
    "Café,5,en\n";

QStringList sorted(QStringList lines) {
  std::sort(lines.begin(), lines.end());
  return lines;
}

QString hitsText(qsizetype count) { return QStringLiteral("There were %1 hits").arg(count); }

// The lines whose name text (what comes before the first comma) holds `filter`, A to Z matched
// without regard to case.
QStringList withNameHolding(const QStringList& lines, const QString& filter) {
  auto lowercased = [](QString text) {
    for (QChar& c : text) {
      if (c >= u'A' && c <= u'Z') c = QChar(c.unicode() + (u'a' - u'A'));
    }
    return text;
  };
  QStringList named;
  for (const QString& line : lines) {
    const qsizetype comma = line.indexOf(u',');
    if (comma >= 0 && lowercased(line.first(comma)).contains(lowercased(filter))) named << line;
  }
  return named;
}

// Types `text` key by key, letters beyond ASCII included.
void type(QWidget* widget, const QString& text) {
  for (const QChar c : text) {
    QTest::sendKeyEvent(QTest::Click, widget, Qt::Key(c.toUpper().unicode()), QString(c), Qt::NoModifier);
  }
}

void typeOver(QLineEdit* edit, const QString& text) {
  edit->setFocus();
  QTest::keyClick(edit, Qt::Key_A, Qt::ControlModifier);
  type(edit, text);
}

}  // namespace

class HostileFilesTest : public QObject {
  Q_OBJECT

 private slots:
  void theWindowShowsWhatTheFileHoldsOrSaysWhyNot_data() {
    QTest::addColumn<MakeFile>("make");
    QTest::addColumn<QString>("filter");

    const QString notRegular = QStringLiteral("Cannot open file %1: it is not a regular file.");
    QTest::newRow("random bytes with NULs") << randomBinary() << "e";
    QTest::newRow("random bytes with a Ctrl-Z in them") << randomBinary(100'000) << "e";
    QTest::newRow("20 MB of 400,000 lines") << manyLines(400'000, "\n") << "quiet";
    QTest::newRow("one 50 MB line without an ending") << oneEndlessLine(50 << 20) << "endless";
    QTest::newRow("10 MB with CR-only endings") << manyLines(200'000, "\r") << "quiet";
    QTest::newRow("a folder") << refused(folderIn, notRegular) << "fire";
    QTest::newRow("a FIFO") << refused(fifoIn, notRegular) << "fire";
    QTest::newRow("/dev/zero") << refused([](const QDir&) { return QStringLiteral("/dev/zero"); }, notRegular)
                               << "fire";
    QTest::newRow("a name with spaces, quotes and umlauts")
        << existingFile(kOddName, kSpells, linesOf(kSpells)) << "fire";
    QTest::newRow("a missing file with such a name")
        << refused([](const QDir& folder) { return folder.filePath(kOddName); }, QStringLiteral("Cannot open file %1."))
        << "fire";
    QTest::newRow("a name written as markup")
        << existingFile(QStringLiteral("<b>bold.txt"), kSpells, linesOf(kSpells)) << "fire";
    QTest::newRow("a missing file whose name holds an entity")
        << refused([](const QDir& folder) { return folder.filePath(QStringLiteral("a&lt;b.txt")); },
                   QStringLiteral("Cannot open file %1."))
        << "fire";
    const QString readFailed = "Cannot read all of file %1: " + QString::fromLocal8Bit(std::strerror(EIO)) +
                               "; only the lines before the failure were loaded.";
    const QString changed = QStringLiteral("Cannot read all of file %1: it changed while it was read.");
    constexpr qsizetype kChunk = test::FaultyFile::kChunk;
    QTest::newRow("a file whose first read fails") << MakeFile([=](const QDir&) {
      const QString path = QStringLiteral("/proc/self/mem");
      return HostileFile{path, {}, readFailed.arg(path), true};
    }) << "a";
    QTest::newRow("a file whose tenth read fails")
        << faulty(test::FaultyFile::ReadFails{10, EIO}, 9 * kChunk, readFailed) << "quiet";
    QTest::newRow("a file cut behind what was read")
        << faulty(test::FaultyFile::CutWhileRead{12, 3 * kChunk}, 11 * kChunk, changed) << "quiet";
    QTest::newRow("a file cut ahead of what was read")
        << faulty(test::FaultyFile::CutWhileRead{2, 100'000}, 100'000, changed) << "quiet";
    // Read only to the size it had when its read began.
    QTest::newRow("a file that grows while it is read")
        << faulty(test::FaultyFile::GrowsWhileRead{2, "Grown Spell,1,al\n", 3 * 17},
                  std::numeric_limits<qsizetype>::max(), changed)
        << "grown";
    QTest::newRow("UTF-8 with line and paragraph breaks inside lines")
        << existingFile(QStringLiteral("breaks.txt"), kBreakingSpells,
                        {QStringLiteral(u"Ley\uFFFDLine,1,ElEa"), QStringLiteral(u"Second\uFFFDPage,2,dv"),
                         QStringLiteral(u"Frame\uFFFDStart,3,mm"), QStringLiteral(u"Frame\uFFFDEnd,4,mm"),
                         QStringLiteral(u"Café,5,en")})
        << "frame";
    QTest::newRow("a file larger than the memory")
        << refused(tooLargeIn, QStringLiteral("Cannot read all of file %1: there is not enough memory to hold it."))
        << "alpha";
    QTest::newRow("an empty file") << existingFile(QStringLiteral("empty.txt"), {}, {}) << "fire";
    QTest::newRow("UTF-8 with one bad byte")
        << existingFile(QStringLiteral("bad byte.txt"), "Café,5,en\nÉclair \xFF,8,Lt\nSturm über Öland,30,ElAi\n",
                        {QStringLiteral(u"Café,5,en"), QStringLiteral(u"Éclair \uFFFD,8,Lt"),
                         QStringLiteral(u"Sturm über Öland,30,ElAi")})
        << QStringLiteral(u"é");
    QTest::newRow("UTF-8 whose last character was cut")
        << existingFile(QStringLiteral("cut.txt"), "Café,5,en\nÉté \xC3",
                        {QStringLiteral(u"Café,5,en"), QStringLiteral(u"Été \uFFFD")})
        << QStringLiteral(u"é");
    QTest::newRow("UTF-8 with an overlong sequence")
        << existingFile(
               QStringLiteral("overlong.txt"), "Café,5,en\nÉté \xC0\xAF,8,Lt\nÖl,1,x",
               {QStringLiteral(u"Café,5,en"), QStringLiteral(u"Été \uFFFD\uFFFD,8,Lt"), QStringLiteral(u"Öl,1,x")})
        << QStringLiteral(u"é");
    QTest::newRow("UTF-8 with an encoded lone surrogate")
        << existingFile(QStringLiteral("surrogate.txt"), "Café,5,en\nÉté \xED\xA0\x80,8,Lt\nÖl,1,x",
                        {QStringLiteral(u"Café,5,en"), QStringLiteral(u"Été \uFFFD\uFFFD\uFFFD,8,Lt"),
                         QStringLiteral(u"Öl,1,x")})
        << QStringLiteral(u"é");
    QTest::newRow("a UTF-8 byte-order mark, then an invalid byte")
        << existingFile(QStringLiteral("marked.txt"),
                        "\xEF\xBB\xBF"
                        "Café \xE9,5,en\n",
                        {QStringLiteral(u"Café \uFFFD,5,en")})
        << QStringLiteral(u"é");
    QTest::newRow("Windows-1252 with one pair that reads as UTF-8")
        << existingFile(QStringLiteral("western.txt"), "Caf\xE9,5,en\n\xC3\xA9t\xE9,8,Lt\n",
                        {QStringLiteral(u"Café,5,en"), QStringLiteral(u"Ã©té,8,Lt")})
        << QStringLiteral(u"é");
    QTest::newRow("UTF-8 with a byte-order mark and accents")
        << existingFile(QStringLiteral("accents.txt"), kAccentedSpells,
                        QString::fromUtf8(kAccentedSpells.sliced(3)).split(u'\n', Qt::SkipEmptyParts))
        << QStringLiteral(u"é");
  }
  void theWindowShowsWhatTheFileHoldsOrSaysWhyNot() {
    QFETCH(MakeFile, make);
    QFETCH(QString, filter);
    const QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const HostileFile file = make(QDir(folder.path()));
    if (file.path.isEmpty()) QSKIP("this file system cannot hold the file");

    // What the load showed is looked at before any event is handled, since a file that changed
    // while it was read is shown afresh a moment later.
    WindowFixture started(WindowFixture::Answer{file.path});
    TSpellfm& window = started.window();
    const std::vector<RecordingErrorBox::Shown>& shown = started.errorBox().shown;
    if (file.error.isEmpty()) {
      QVERIFY2(shown.empty(), shown.empty() ? "" : qPrintable(shown.front().text));
    } else {
      QCOMPARE(shown.size(), std::size_t{1});
      QCOMPARE(shown.front().text, file.error);
    }
    QCOMPARE(resultLines(window), file.error.isEmpty() || file.partWay ? file.lines : kDesignLines);
    QCOMPARE(window.Statuspanel->text(), QStringLiteral("Statuspanel"));
    started.show();
    const QStringList lines = file.linesOnceQuiet.value_or(file.lines);
    // Reloaded once the file is quiet: on a busy machine that may take a while.
    if (file.linesOnceQuiet) QTRY_COMPARE_WITH_TIMEOUT(resultLines(window), lines, 30'000);

    typeOver(window.MinPoints, QStringLiteral("-32768"));
    typeOver(window.MaxPoints, QStringLiteral("32767"));
    QTest::mouseClick(window.Button1, Qt::LeftButton);
    QCOMPARE(window.Statuspanel->text(), hitsText(lines.size()));
    QCOMPARE(sorted(resultLines(window)), sorted(lines));

    clickCaption(window.cbAutoUpdate);
    type(window.NameEdit, filter);
    const QStringList named = withNameHolding(lines, filter);
    QCOMPARE(window.Statuspanel->text(), hitsText(named.size()));
    QCOMPARE(sorted(resultLines(window)), sorted(named));
    QCOMPARE(shown.size(), std::size_t{file.error.isEmpty() ? 0u : 1u});
  }
};

QUORVANE_WINDOW_TEST_MAIN(HostileFilesTest)
#include "hostile_files_test.moc"
