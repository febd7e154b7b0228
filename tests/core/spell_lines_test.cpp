#include "quorvane/spell_lines.h"

#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "child_process.h"
#include "faulty_file.h"
#include "quorvane/memory_room.h"
#include "quorvane/points.h"
#include "quorvane/text.h"
#include "reference_lines.h"

namespace quorvane {
namespace {

using Lines = std::vector<std::string>;

Lines entries(const SpellLines& lines) {
  Lines out;
  for (std::size_t i = 0; i < lines.size(); ++i) out.emplace_back(lines.line(i));
  return out;
}

Lines load(std::string_view bytes) {
  SpellLines lines;
  lines.loadBytes(bytes);
  return entries(lines);
}

TEST(LineRules, BytesBecomeEntriesInFileOrder) {
  using namespace std::string_literals;
  struct Case {
    std::string bytes;
    Lines expected;
  };
  const Case cases[] = {
      {"", {}},
      {"a", {"a"}},
      {"a\r\nb\r\n", {"a", "b"}},
      {"a\nb", {"a", "b"}},
      {"a\rb\r", {"a", "b"}},
      {"a\n\nb\r\n\r\nc", {"a", "", "b", "", "c"}},
      {"\n", {""}},
      {"\r\n\r\n", {"", ""}},
      {"a\n\r\nb", {"a", "", "b"}},
      {"a\r\rb", {"a", "", "b"}},
      {"a\n\rb", {"a", "", "b"}},  // LF then CR is two endings
      {"Alpha,12,al\x1A"
       "Beta,5,ne",
       {"Alpha,12,al"}},
      {"Alpha,12,al\r\n\x1A"
       "Beta,5,ne\r\n",
       {"Alpha,12,al"}},
      {"\x1A"
       "a",
       {}},
      {"a\x1A\nb", {"a"}},
      {"tab\there,\x01\x7F", {"tab\there,\x01\x7F"}},
      {"nul\0inside\nnext"s, {"nul\0inside"s, "next"}},
  };
  for (const Case& c : cases) EXPECT_EQ(load(c.bytes), c.expected) << testing::PrintToString(c.bytes);
}

TEST(LineRules, LongLinesKeepTheirFirst255Characters) {
  const std::string longLine(300, 'x');
  EXPECT_EQ(load(longLine + "\nnext"), (Lines{std::string(255, 'x'), "next"}));
  EXPECT_EQ(load(std::string(255, 'y')), (Lines{std::string(255, 'y')}));

  // A line far longer than any read buffer, and a large file with CR-only endings.
  const std::string huge(5'000'000, 'z');
  EXPECT_EQ(load(huge + "\rb\r"), (Lines{std::string(255, 'z'), "b"}));
  std::string crOnly;
  for (int i = 0; i < 20000; ++i) crOnly += "Spell" + std::to_string(i) + ",10,al\r";
  const Lines loaded = load(crOnly);
  ASSERT_EQ(loaded.size(), 20000u);
  EXPECT_EQ(loaded.back(), "Spell19999,10,al");
}

TEST(LineRules, FieldsAndPointsAreWorkedOutAtLoad) {
  struct Case {
    std::string name, points, categories;
    std::int16_t pointsValue;
  };
  const Case cases[] = {
      {"Fire Ball", "12", "ElFi Co", 12}, {"", "", "Heading", -1}, {"One", "", "Comma", -1},
      {"", "70000", "x,y", 4464},         {"", "", "", -1},        {"A", "", "", -1},
  };
  SpellLines lines;
  lines.loadBytes("Fire Ball,12,ElFi Co\nHeading\nOne,Comma\n,70000,x,y\n\nA,");
  ASSERT_EQ(lines.size(), std::size(cases));
  for (std::size_t i = 0; i < lines.size(); ++i) {
    const Case& c = cases[i];
    const LineFields fields = divideLine(lines.line(i));
    EXPECT_EQ(fields.name, c.name) << "line " << i;
    EXPECT_EQ(fields.points, c.points) << "line " << i;
    EXPECT_EQ(fields.categories, c.categories) << "line " << i;
    // What the search matches, worked out at load.
    EXPECT_EQ(lines.name(i), c.name) << "line " << i;
    EXPECT_EQ(lines.categories(i), c.categories) << "line " << i;
    EXPECT_EQ(lines.pointsValue(i), c.pointsValue) << "line " << i;
  }
}

TEST(Encodings, TheFileDecidesOnceBetweenUtf8AndWindows1252) {
  struct Case {
    std::string bytes;
    Encoding encoding;
    Lines expected;
  };
  const Case cases[] = {
      {"plain,1,al", Encoding::Windows1252, {"plain,1,al"}},
      {"Z\xC3\xA4hmung,5,ne", Encoding::Utf8, {"Z\xC3\xA4hmung,5,ne"}},
      {"Z\xE4hmung,5,ne", Encoding::Windows1252, {"Z\xE4hmung,5,ne"}},
      {"\xEF\xBB\xBF"
       "Bann,5,ne\n\xC3\xA9",
       Encoding::Utf8,
       {"Bann,5,ne", "\xC3\xA9"}},
      {"\xEF\xBB\xBF"
       "ascii only",
       Encoding::Utf8,
       {"ascii only"}},
      {"\xC0\xAF overlong", Encoding::Windows1252, {"\xC0\xAF overlong"}},
      {"\xED\xA0\x80 surrogate", Encoding::Windows1252, {"\xED\xA0\x80 surrogate"}},
      {"cut \xC3", Encoding::Windows1252, {"cut \xC3"}},
      // Mostly valid UTF-8 is UTF-8, its invalid bytes kept as they are.
      {"Caf\xC3\xA9,5,en\nbad \xFF byte\nZ\xC3\xA4hmung",
       Encoding::Utf8,
       {"Caf\xC3\xA9,5,en", "bad \xFF byte", "Z\xC3\xA4hmung"}},
      {"Caf\xC3\xA9\n\xC3\xA9l\xC3\xA9ment \xE2\x82",
       Encoding::Utf8,
       {"Caf\xC3\xA9", "\xC3\xA9l\xC3\xA9ment \xE2\x82"}},
      {"\xC3\xA9t\xC3\xA9 \xC3\xA0 \xC0\xAF", Encoding::Utf8, {"\xC3\xA9t\xC3\xA9 \xC3\xA0 \xC0\xAF"}},
      {"\xC3\xA9t\xC3\xA9, o\xC3\xB9, \xC3\xA0 \xED\xA0\x80",
       Encoding::Utf8,
       {"\xC3\xA9t\xC3\xA9, o\xC3\xB9, \xC3\xA0 \xED\xA0\x80"}},
      {"\xEF\xBB\xBF"
       "bad \xE4",
       Encoding::Utf8,
       {"bad \xE4"}},
      // Mostly Windows-1252, with one pair that happens to be valid UTF-8, stays Windows-1252.
      {"Caf\xE9,5,en\n\xC3\xA9t\xE9 \xE0", Encoding::Windows1252, {"Caf\xE9,5,en", "\xC3\xA9t\xE9 \xE0"}},
      {"\xC3\xA9 \xE9", Encoding::Windows1252, {"\xC3\xA9 \xE9"}},
  };
  for (const Case& c : cases) {
    SpellLines lines;
    lines.loadBytes(c.bytes);
    EXPECT_EQ(lines.encoding(), c.encoding) << testing::PrintToString(c.bytes);
    EXPECT_EQ(entries(lines), c.expected) << testing::PrintToString(c.bytes);
  }
}

// A text large enough to be tallied in pieces, its invalid bytes all near its start and its valid
// UTF-8 sequences all near its end, with a sequence cut by a line ending at every place of the
// eight-byte words the tally skips over: the decision counts all of them, in every piece.
TEST(Encodings, ALargeTextIsDecidedByAllOfItsBytes) {
  for (const int more : {1, 0}) {
    const int sequences = 20'000;
    std::string text;
    for (int i = 0; i < sequences + 8; ++i) text += std::string(i % 8, 'a') + "\xC3\n";  // cut, so invalid
    text += "\xFF\n";
    while (text.size() < (std::size_t{12} << 20)) text += "Plain line,5,al ne\n";
    for (int i = 0; i < sequences + 9 + more; ++i) text += std::string(i % 8, 'b') + "\xC3\xA9\n";
    SpellLines lines;
    lines.loadBytes(text);
    EXPECT_EQ(lines.encoding(), more ? Encoding::Utf8 : Encoding::Windows1252) << more;
  }
}

TEST(Encodings, Utf8LinesAreCutAtCharactersNotBytes) {
  std::string line;
  for (int i = 0; i < 200; ++i) line += "\xC3\xA9";  // 200 characters, 400 bytes
  line += std::string(100, 'e');
  const Lines loaded = load(line);
  ASSERT_EQ(loaded.size(), 1u);
  EXPECT_EQ(loaded[0], line.substr(0, 400 + 55));

  // An invalid byte is one character.
  std::string invalid;
  for (int i = 0; i < 200; ++i) invalid += "\xC3\xA9\xFF";  // 400 characters, 600 bytes
  const Lines cut = load(invalid);
  ASSERT_EQ(cut.size(), 1u);
  EXPECT_EQ(cut[0], invalid.substr(0, 85 * 3));
}

// A text large enough to be indexed in pieces on several threads, with every kind of line ending,
// lines cut at 255 characters and empty lines, reads as the plain reference model reads it.
TEST(LineRules, ALargeTextIndexedInPiecesReadsAsTheModelReadsIt) {
  const char* const endings[] = {"\n", "\r\n", "\r", "\r\n\r\n", "\n\r"};
  std::string text;
  for (int i = 0; text.size() < (std::size_t{40} << 20); ++i) {
    text += "Spell " + std::to_string(i) + (i % 97 == 0 ? std::string(300, 'x') : "") + "," + std::to_string(i % 400) +
            ",al ne" + endings[i % 5];
  }
  text += "last line without ending";
  SpellLines lines;
  lines.loadBytes(text);
  const test::File model = test::readFile(text);
  ASSERT_EQ(lines.size(), model.lines.size());
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (lines.line(i) != model.lines[i]) FAIL() << "line " << i << ": " << lines.line(i) << " / " << model.lines[i];
    if (lines.name(i) != test::splitFields(model.lines[i]).name) FAIL() << "the name of line " << i;
  }
}

// Lines of every kind of field, cut or not, in a text large enough to be indexed in pieces, whose
// places in the index and the buffer are worked out apart and then joined: each line, wherever it
// falls against the pieces and the index's blocks, has the fields and points value its own text
// gives, in Windows-1252 and in UTF-8.
TEST(LineRules, TheFieldsOfEveryLineOfALargeTextAreThoseOfItsText) {
  const char* const endings[] = {"\n", "\r\n", "\r"};
  for (const bool utf8 : {false, true}) {
    const std::string e = utf8 ? "\xC3\xA9" : "\xE9";
    std::string accents;
    for (int i = 0; i < 300; ++i) accents += e;
    const std::string kinds[] = {
        "Fire Ball,12,ElFi Co",
        "Heading without commas",
        "One comma,then categories",
        "Three,4,commas,here",
        ",,",
        ",",
        "",
        "  Spaced , 7,al",
        "Hex,$1F,ne",
        "Sign,-3,su",
        "Nine digits,123456789,al",
        std::string(300, 'x') + ",5,al",
        std::string(250, 'y') + ",5,al ne",
        "Name," + std::string(251, 'z') + ",9",
        "R" + e + "sum" + e + ",8," + std::string(260, 'c'),
        "Accents " + accents + ",1,al",
        accents.substr(0, 250 * e.size()) + ",2," + accents,
    };
    std::string text;
    for (std::size_t i = 0; text.size() < (std::size_t{12} << 20); ++i) {
      text += std::to_string(i) + kinds[i % std::size(kinds)] + endings[i % std::size(endings)];
    }
    SpellLines lines;
    lines.loadBytes(text);
    const test::File model = test::readFile(text);
    ASSERT_EQ(model.utf8, utf8);
    ASSERT_EQ(lines.encoding() == Encoding::Utf8, utf8);
    ASSERT_EQ(lines.size(), model.lines.size());
    for (std::size_t i = 0; i < lines.size(); ++i) {
      const test::Fields fields = test::splitFields(model.lines[i]);
      if (lines.line(i) != model.lines[i] || lines.name(i) != fields.name ||
          divideLine(lines.line(i)).points != fields.points || lines.categories(i) != fields.categories ||
          lines.pointsValue(i) != pointsValue(fields.points)) {
        FAIL() << (utf8 ? "UTF-8" : "Windows-1252") << " line " << i << ": " << model.lines[i];
      }
    }
  }
}

TEST(Memory, TheLinesTakeLessThanThreeTimesTheFile) {
  std::string file;
  for (int i = 0; i < 10000; ++i) file += "Spell number " + std::to_string(i) + ",25,al ne su\r\n";
  SpellLines lines;
  lines.loadBytes(file);
  EXPECT_LT(lines.memoryUsed(), 3 * file.size());
}

class LoadFile : public testing::Test {
 protected:
  void SetUp() override {
    folder_ = std::filesystem::temp_directory_path() / ("quorvane-load-" + std::to_string(::getpid()) + "-" +
                                                        testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(folder_);
  }
  void TearDown() override { std::filesystem::remove_all(folder_); }

  std::string write(const std::string& name, const std::string& bytes) {
    const std::filesystem::path path = folder_ / name;
    std::ofstream(path, std::ios::binary) << bytes;
    return path.string();
  }

  std::string loadError(const std::string& path) {
    try {
      lines_.loadFile(path);
    } catch (const LoadError& error) {
      return error.what();
    }
    return "no error";
  }

  std::filesystem::path folder_;
  SpellLines lines_;
};

TEST_F(LoadFile, ReadsTheFileAndReplacesWhatWasLoaded) {
  lines_.loadBytes("old,1,al");
  lines_.loadFile(write("spells.txt", "Alpha,12,al\r\nBeta,5,ne\r\n"));
  EXPECT_EQ(entries(lines_), (Lines{"Alpha,12,al", "Beta,5,ne"}));
}

// A file of 40 MB is read in several pieces and indexed in several stretches, each told.
TEST_F(LoadFile, ToldHowFarItHasComeInRisingStepsFromReadingToIndexing) {
  std::string file;
  while (file.size() < (std::size_t{40} << 20))
    file += "Spell of some length," + std::to_string(file.size() % 300) + ",al ne\n";
  std::vector<double> told;
  lines_.loadFile(write("spells.txt", file), [&](double done) { told.push_back(done); });
  ASSERT_GT(told.size(), 4u);
  EXPECT_EQ(told.front(), 0.0);
  EXPECT_TRUE(std::is_sorted(told.begin(), told.end()));
  EXPECT_LE(told.back(), 1.0);
  EXPECT_GT(std::count_if(told.begin(), told.end(), [](double done) { return done < 0.5; }), 1);
  EXPECT_GT(std::count_if(told.begin(), told.end(), [](double done) { return done > 0.5; }), 1);
}

// What the progress throws, as a cancelled load's does, stops the load at whatever stage it is
// in: no thread tells of the load again, the lines are left empty, and the next load works.
TEST_F(LoadFile, WhatTheProgressThrowsStopsTheLoadAtEveryStage) {
  struct Stopped {};
  struct Case {
    const char* stage;
    double done;     // the progress told when it throws
    int occurrence;  // the how-manyth report of at least `done`
  };
  const Case cases[] = {
      {"reading", 0.25, 1}, {"counting the lines", 0.5, 2}, {"indexing", 0.75, 1}, {"moving the lines", 1.0, 1}};
  std::string file;
  while (file.size() < (std::size_t{40} << 20))
    file += "Spell of some length," + std::to_string(file.size() % 300) + ",al ne\n";
  const std::string path = write("spells.txt", file);
  for (const Case& c : cases) {
    int reached = 0;
    int toldAfterwards = 0;
    try {
      lines_.loadFile(path, [&](double done) {
        if (reached == c.occurrence) ++toldAfterwards;
        if (done >= c.done && ++reached == c.occurrence) throw Stopped{};
      });
      ADD_FAILURE() << c.stage << ": the load did not stop";
    } catch (const Stopped&) {
    }
    EXPECT_EQ(toldAfterwards, 0) << c.stage;
    EXPECT_TRUE(lines_.empty()) << c.stage;
    EXPECT_TRUE(lines_.text().empty()) << c.stage;
  }
  lines_.loadFile(path);
  EXPECT_EQ(lines_.text().size() + lines_.size(), file.size());
}

TEST_F(LoadFile, AMissingFileIsReportedWithItsFullPath) {
  lines_.loadBytes("old,1,al");
  const std::filesystem::path missing = folder_ / "missing.txt";
  const std::filesystem::path previous = std::filesystem::current_path();
  std::filesystem::current_path(folder_);
  EXPECT_EQ(loadError("missing.txt"), "Cannot open file " + missing.string());
  std::filesystem::current_path(previous);
  EXPECT_TRUE(lines_.empty());
}

TEST_F(LoadFile, WhatIsNoRegularFileIsRefusedWithoutReadingIt) {
  const std::string fifo = (folder_ / "fifo").string();
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const std::string socketPath = (folder_ / "socket").string();
  const int listening = ::socket(AF_UNIX, SOCK_STREAM, 0);
  ASSERT_GE(listening, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  socketPath.copy(address.sun_path, sizeof(address.sun_path) - 1);
  ASSERT_EQ(::bind(listening, reinterpret_cast<const sockaddr*>(&address), sizeof(address)), 0);
  for (const std::string& path : {folder_.string(), fifo, socketPath, std::string("/dev/zero")}) {
    EXPECT_EQ(loadError(path), "Cannot open file " + path + ": it is not a regular file");
    EXPECT_TRUE(lines_.empty());
  }
  ::close(listening);
}

TEST_F(LoadFile, AReadErrorIsReportedNotTakenForTheEndOfTheFile) {
  const std::string message = loadError("/proc/self/mem");
  EXPECT_EQ(message.rfind("Cannot read all of file /proc/self/mem: ", 0), 0u) << message;
}

TEST_F(LoadFile, AFileLargerThanTheMemoryIsRefusedWithoutReadingIt) {
  const std::string path = write("huge.txt", "Alpha,12,al\n");
  const auto memory =
      static_cast<std::uintmax_t>(::sysconf(_SC_PHYS_PAGES)) * static_cast<std::uintmax_t>(::sysconf(_SC_PAGESIZE));
  std::error_code error;
  std::filesystem::resize_file(path, 2 * memory, error);
  if (error) GTEST_SKIP() << "no sparse file of twice the memory here: " << error.message();
  EXPECT_EQ(loadError(path), "Cannot read all of file " + path + ": there is not enough memory to hold it");
  EXPECT_TRUE(lines_.empty());
}

// The 3000 lines of a file of 12 kinds of spells, and the whole lines among its first `bytes`
// bytes; the file ends without a line ending.
struct NumberedSpells {
  Lines lines;
  std::string bytes;

  NumberedSpells() {
    for (int i = 0; i < 3000; ++i) lines.push_back("Spell " + std::to_string(i) + "," + std::to_string(i % 12) + ",al");
    for (const std::string& line : lines) bytes += line + "\n";
    bytes.pop_back();
  }
  Lines wholeLinesIn(std::size_t prefix) const {
    Lines whole;
    std::size_t end = 0;
    for (const std::string& line : lines) {
      end += line.size() + 1;
      if (end > prefix) break;
      whole.push_back(line);
    }
    return whole;
  }
};

TEST_F(LoadFile, AReadFailurePartWayKeepsTheWholeLinesReadBefore) {
  const NumberedSpells spells;
  const std::string path = write("failing.txt", spells.bytes);
  const test::FaultyFile faulty(path, test::FaultyFile::ReadFails{4, EIO});
  try {
    lines_.loadFile(path);
    ADD_FAILURE() << "the load did not stop";
  } catch (const LoadStoppedPartWay& error) {
    EXPECT_EQ(std::string(error.what()), "Cannot read all of file " + path + ": " + std::strerror(EIO) +
                                             "; only the lines before the failure were loaded");
  }
  EXPECT_EQ(entries(lines_), spells.wholeLinesIn(3 * test::FaultyFile::kChunk));
}

TEST_F(LoadFile, AFileCutWhileItIsReadIsReportedAndKeepsTheWholeLinesRead) {
  constexpr std::size_t kChunk = test::FaultyFile::kChunk;
  struct Case {
    const char* what;
    int call;
    off_t cutTo;
    std::size_t read;
  };
  const Case cases[] = {
      {"cut behind what was read", 3, 5000, 2 * kChunk},
      {"cut ahead of what was read", 2, 20000, 20000},
      {"cut in the middle of a line", 2, 9000, 9000},
      {"emptied", 2, 0, kChunk},
  };
  const NumberedSpells spells;
  for (const Case& c : cases) {
    const std::string path = write("shrinking.txt", spells.bytes);
    const test::FaultyFile faulty(path, test::FaultyFile::CutWhileRead{c.call, c.cutTo});
    EXPECT_EQ(loadError(path), "Cannot read all of file " + path + ": it changed while it was read") << c.what;
    EXPECT_EQ(entries(lines_), spells.wholeLinesIn(c.read)) << c.what;
  }
}

// A file that grows while it is read, by as much as it is read or faster, is read only to the size
// it had when the read began, and told as changed: its whole lines up to there are kept.
TEST_F(LoadFile, AFileThatGrowsWhileItIsReadIsReadOnlyToItsSizeAtTheStart) {
  const NumberedSpells spells;
  const std::string path = write("growing.txt", spells.bytes);
  std::string grown;
  while (grown.size() < 2 * test::FaultyFile::kChunk) grown += "Grown,1,al\n";
  const test::FaultyFile faulty(path, test::FaultyFile::GrowsWhileRead{2, grown, off_t{64} << 20});
  EXPECT_EQ(loadError(path), "Cannot read all of file " + path + ": it changed while it was read");
  EXPECT_EQ(entries(lines_), spells.wholeLinesIn(spells.bytes.size()));
}

// Files of /sys report a page as their size whatever they hold, those of /proc no size at all:
// what such a file holds is loaded whole, as it is when read in one go, and nothing is said.
TEST_F(LoadFile, AFileWhoseSizeSaysNothingOfWhatItHoldsIsReadWhole) {
  int tried = 0;
  for (const char* path : {"/sys/kernel/mm/transparent_hugepage/enabled", "/sys/devices/system/cpu/online",
                           "/proc/self/cmdline", "/proc/version"}) {
    std::ifstream file(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    std::error_code error;
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    if (!file || bytes.empty() || error || size == bytes.size()) continue;
    ++tried;
    EXPECT_EQ(loadError(path), "no error") << path;
    SpellLines expected;
    expected.loadBytes(bytes);
    EXPECT_EQ(entries(lines_), entries(expected)) << path;
  }
  if (tried == 0) GTEST_SKIP() << "no file of /sys or /proc whose size differs from what it holds";
}

TEST_F(LoadFile, AFileReadInSmallPiecesIsReadWhole) {
  const NumberedSpells spells;
  const std::string path = write("slow.txt", spells.bytes);
  const test::FaultyFile faulty(path, test::FaultyFile::ReadFails{1000, EIO});
  EXPECT_EQ(loadError(path), "no error");
  EXPECT_EQ(entries(lines_), spells.lines);
}

// Root reads every file, so a child process run as root tries it as a user of its own.
TEST_F(LoadFile, AFileWithoutReadPermissionCannotBeOpened) {
  const std::string path = write("locked.txt", "a,1,al");
  std::filesystem::permissions(path, std::filesystem::perms::none);
  EXPECT_EQ(test::inChildProcess([&] {
              if (std::string failed = test::becomeUnprivileged(); !failed.empty()) return failed;
              const std::string message = loadError(path);
              return message == "Cannot open file " + path ? std::string() : "the load said: " + message;
            }),
            "");
}

// What loading `path` says in a child process that may map only `room` bytes more, besides the
// stacks of the orders' threads, which the load's check of its room sets apart: the error's
// message, or "loaded".
std::string loadWithRoom(const std::string& path, std::uintmax_t room) {
  return test::inChildProcess([&] {
    if (std::string failed = test::limitAddressSpace(room + stacksOfTheOrdersThreads()); !failed.empty()) return failed;
    SpellLines lines;
    try {
      lines.loadFile(path);
    } catch (const LoadError& error) {
      return std::string(error.what()) + (lines.empty() ? "" : " (and lines were kept)");
    }
    return std::string("loaded");
  });
}

constexpr std::uintmax_t kRoom = 96u << 20;

// Short lines hold far more than their bytes: such a file loads in the room, but it could not then
// be ordered, searched and shown as well, so it is refused whole. What fits is loaded.
TEST_F(LoadFile, AFileWhoseLinesWouldNotFitInTheAddressSpaceIsRefusedByName) {
  if (!test::kAddressSpaceCanBeLimited) GTEST_SKIP() << test::kNoAddressSpaceLimit;
  std::string shortLines;
  const std::uintmax_t lines = (kRoom * 5 / 4 - kBytesForFirstFill) / (4 * kBytesHeldPerFileByte + kBytesHeldPerLine);
  for (std::uintmax_t i = 0; i < lines; ++i) shortLines += "a,1\n";
  const std::string path = write("short lines.txt", shortLines);
  EXPECT_EQ(loadWithRoom(path, kRoom), "Cannot read all of file " + path + ": there is not enough memory to hold it");

  const std::string sparse = write("sparse.txt", "Alpha,12,al\n");
  std::filesystem::resize_file(sparse, 2 * kRoom);
  EXPECT_EQ(loadWithRoom(sparse, kRoom),
            "Cannot read all of file " + sparse + ": there is not enough memory to hold it");

  EXPECT_EQ(loadWithRoom(write("spells.txt", shortLines.substr(0, 100'000)), kRoom), "loaded");
}

// /proc/self/pagemap reports no size and holds eight bytes for each page of the address space,
// terabytes of them: it is read only as far as the memory check admits, and refused by name for
// needing more than there is room for, rather than read until memory runs out.
TEST_F(LoadFile, AFileWithoutASizeIsReadOnlyAsFarAsTheMemoryCheckAdmits) {
  if (!test::kAddressSpaceCanBeLimited) GTEST_SKIP() << test::kNoAddressSpaceLimit;
  const std::string path = "/proc/self/pagemap";
  if (::access(path.c_str(), R_OK) != 0) GTEST_SKIP() << "no " << path << " to read here";
  EXPECT_EQ(test::inChildProcess([&] {
              if (std::string failed = test::limitAddressSpace(kRoom + stacksOfTheOrdersThreads()); !failed.empty())
                return failed;
              SpellLines lines;
              try {
                lines.loadFile(path);
              } catch (const LoadTooLargeForMemory& tooLarge) {
                const std::string expected =
                    "Cannot read all of file " + path + ": there is not enough memory to hold it";
                if (tooLarge.what() != expected) return "the load said: " + std::string(tooLarge.what());
                if (tooLarge.needed() <= tooLarge.room())
                  return std::string("memory ran out before the check stopped it");
                return lines.empty() ? std::string() : std::string("lines were kept");
              }
              return std::string("loaded");
            }),
            "");
}

}  // namespace
}  // namespace quorvane
