#include "quorvane/memory_room.h"

#include <gtest/gtest.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "child_process.h"
#include "quorvane/search.h"
#include "quorvane/sort_lines.h"
#include "quorvane/worker_pool.h"

namespace quorvane {
namespace {

// `count` lines of `length` bytes each, the line ending included.
std::string linesOf(std::size_t count, std::size_t length, std::string_view ending = "\n") {
  std::string file;
  file.reserve(count * length);
  for (std::size_t i = 0; i < count; ++i) {
    std::string line = "Spell " + std::to_string(i) + "," + std::to_string(i % 300) + ",al ne su ElFi Co";
    line.resize(length - ending.size(), 'x');
    file += line;
    file += ending;
  }
  return file;
}

TEST(MemoryRoom, LinesAreCountedAtEveryLineEnding) {
  struct Case {
    std::string bytes;
    std::uintmax_t lines;
  };
  const Case cases[] = {
      {"", 1},       {"a", 1},      {"a\n", 2},      {"a\nb", 2},   {"a\r\nb\r\n", 3},
      {"a\rb\r", 3}, {"\n\n\n", 4}, {"a\r\r\nb", 3}, {"a\n\rb", 3}, {"\r", 2},
  };
  for (const Case& c : cases) EXPECT_EQ(linesAtMost(c.bytes), c.lines) << testing::PrintToString(c.bytes);
}

// Texts of line feeds, carriage returns and other bytes, line endings falling at every place of
// the eight-byte words the count reads, and a CR LF pair across two words, count as the bytes are
// read one by one.
TEST(MemoryRoom, LinesAreCountedAlikeWhereverTheEndingsFall) {
  const auto oneByOne = [](std::string_view bytes) {
    std::uintmax_t lines = 1;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
      lines += bytes[at] == '\n' || (bytes[at] == '\r' && (at + 1 == bytes.size() || bytes[at + 1] != '\n'));
    }
    return lines;
  };
  std::uint32_t random = 12345;
  for (int text = 0; text < 2000; ++text) {
    std::string bytes;
    const std::size_t length = static_cast<std::size_t>(text % 67);
    for (std::size_t i = 0; i < length; ++i) {
      random = random * 1103515245 + 12345;
      bytes += "\r\nx\x8A\x8D"[(random >> 16) % 5];
    }
    ASSERT_EQ(linesAtMost(bytes), oneByOne(bytes)) << testing::PrintToString(bytes);
  }
}

// The memory that can be had is MemAvailable, which counts the caches the system can drop, not
// the smaller MemFree beside it; a text without it tells nothing.
TEST(MemoryRoom, TheMemoryAvailableIsReadFromItsOwnLine) {
  struct Case {
    std::string meminfo;
    std::optional<std::uintmax_t> bytes;
  };
  const Case cases[] = {
      {"MemTotal:       24000000 kB\nMemFree:          1000000 kB\nMemAvailable:   16000000 kB\n"
       "Buffers:          200000 kB\n",
       std::uintmax_t{16000000} * 1024},
      {"MemFree: 5 kB\nMemAvailable: 7 kB\n", std::uintmax_t{7} * 1024},
      {"MemTotal: 9 kB\nMemFree: 5 kB\n", std::nullopt},
      {"", std::nullopt},
  };
  for (const Case& c : cases) {
    std::istringstream meminfo(c.meminfo);
    EXPECT_EQ(memoryAvailableIn(meminfo), c.bytes) << c.meminfo;
  }
}

// The estimate holds for what a file really costs with its orders worked out and a search hitting
// every line made while every line is shown: the costliest lines are the shortest.
TEST(MemoryRoom, WhatALoadedFileHoldsIsWithinItsEstimate) {
  struct Case {
    const char* name;
    std::string file;
  };
  const Case cases[] = {
      {"lines of 4 bytes", linesOf(200'000, 4)},
      {"lines of 27 bytes", linesOf(100'000, 27)},
      {"lines of 255 characters ending in CR LF", linesOf(20'000, 257, "\r\n")},
      {"lines cut at 255 characters", linesOf(5'000, 1'000)},
      {"empty lines ending in CR", std::string(100'000, '\r')},
  };
  for (const Case& c : cases) {
    Search search(Collation(""), 2);
    search.loadBytes(c.file);
    search.order(SortOrder::Alphabetical);
    search.order(SortOrder::Points);
    const HitLines shown = search.listAllLines();
    SearchCriteria everything;
    everything.lowest = -32768;
    everything.highest = 32767;
    const HitLines found = search.RunSearch(everything);
    ASSERT_EQ(found.count(), search.spellLines().size()) << c.name;
    const std::size_t held = search.memoryUsed() + shown.lines.bytesHeld() + found.lines.bytesHeld();
    EXPECT_LE(held + kBytesForFirstFill, bytesToHold(c.file.size(), linesAtMost(c.file))) << c.name;
  }
}

// An address-space limit far beyond any file's, under which a search's threads, as the program's,
// share one heap rather than reserve one of their own, which would hold the lines' memory within
// what was mapped before a load.
constexpr std::uintmax_t kNoLimit = std::uintmax_t{1} << 40;

// Loads `file`, written out as a file, in a child process that may map no more than `room` beyond
// what it has mapped before the load, takes the results area's part as a window's first fill would
// take it, and runs `body` on the search; what failed, or the empty text. The search's threads,
// waiting before the load, are part of what was mapped before, as they are in the program; the
// orders' threads, started once the load has checked its room, take their stacks beside. The
// search has a thread for each core, as the program's has, so that the orders' threads take all
// the room set aside for their stacks, which would otherwise hold what the estimate leaves out.
std::string loadedWithin(const std::string& file, std::uintmax_t room,
                         const std::function<std::string(Search&)>& body) {
  const std::filesystem::path folder =
      std::filesystem::temp_directory_path() / ("quorvane-room-" + std::to_string(::getpid()));
  std::filesystem::create_directories(folder);
  const std::string path = (folder / "spells.txt").string();
  std::ofstream(path, std::ios::binary) << file;
  const std::string failed = test::inChildProcess([&] {
    if (std::string failed = test::limitAddressSpace(kNoLimit); !failed.empty()) return failed;
    Search search(Collation(""));
    // The load maps a little before it checks its room (to read what the system says of it), and
    // the orders' threads take their stacks beside.
    if (std::string failed = test::limitAddressSpace(room + (1u << 20) + stacksOfTheOrdersThreads()); !failed.empty())
      return failed;
    try {
      search.load(path);
      if (::mmap(nullptr, kBytesForFirstFill, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0) == MAP_FAILED)
        return std::string("no room for the results area");
      return body(search);
    } catch (const std::exception& error) {
      return std::string(error.what());
    }
  });
  std::filesystem::remove_all(folder);
  return failed;
}

// A file of each shape is loaded, ordered both ways and searched both ways, every line a hit,
// within its estimate.
TEST(MemoryRoom, AFileIsLoadedOrderedAndSearchedWithinItsEstimate) {
  if (!test::kAddressSpaceCanBeLimited) GTEST_SKIP() << test::kNoAddressSpaceLimit;
  struct Case {
    const char* name;
    std::string file;
  };
  const Case cases[] = {
      {"one line", std::string(48u << 20, 'x')},
      {"lines of 255 characters", linesOf(200'000, 256)},
      {"lines cut at 255 characters", linesOf(24'000, 2'000)},
      {"lines of 50 bytes", linesOf(1'000'000, 50)},
      {"lines of 4 bytes", linesOf(1'000'000, 4)},
      {"empty lines ending in CR", std::string(1'000'000, '\r')},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(loadedWithin(c.file, bytesToHold(c.file.size(), linesAtMost(c.file)),
                           [](Search& search) {
                             const HitLines shown = search.listAllLines();
                             SearchCriteria everything;
                             everything.lowest = -32768;
                             everything.highest = 32767;
                             for (const SortOrder order : {SortOrder::Alphabetical, SortOrder::Points}) {
                               everything.order = order;
                               if (search.RunSearch(everything).count() != shown.count())
                                 return std::string("hits missing");
                             }
                             return std::string();
                           }),
              "")
        << c.name;
  }
}

// `count` lines of `length` bytes, the line ending included, whose names take `nameLength` bytes
// and start with `start`, but for the first line's; the last byte of each is `last`, unless zero.
std::string linesNamed(std::size_t count, std::size_t length, std::size_t nameLength, const std::string& start,
                       char last = 0) {
  std::string file;
  file.reserve(count * length);
  for (std::size_t i = 0; i < count; ++i) {
    std::string name = (i == 0 ? "R" : start) + std::to_string(i);
    name.resize(nameLength, 'n');
    std::string line = name + "," + std::to_string(i % 300) + ",al ne su ElFi Co";
    line.resize(length - 1, 'x');
    if (last != 0) line.back() = last;
    file += line + "\n";
  }
  return file;
}

// A file at its costliest, within its estimate: both orders worked out, the searches remembered
// filling their room, a search that hits every line but one shown, the names of its hits kept, a
// search that narrows it made beside it, and an order worked out again meanwhile, as the second
// one is while a file is new. The order the search's workers hold counts besides the estimate, as
// the order worked out again stands in for it.
TEST(MemoryRoom, AtItsCostliestAFileFitsItsEstimate) {
  if (!test::kAddressSpaceCanBeLimited) GTEST_SKIP() << test::kNoAddressSpaceLimit;
  // A name filter, and one typed on from it; each of them holds every name but the first line's.
  struct Case {
    const char* name;
    std::string file;
    std::u16string filter;
    std::u16string typedOn;
  };
  const Case cases[] = {
      {"lines of 256 bytes, names of 30", linesNamed(200'000, 256, 30, "Spell "), u"spel", u"spell"},
      {"lines of 256 bytes ending in an accented letter, names of 30", linesNamed(200'000, 256, 30, "Spell ", '\xE9'),
       u"spel", u"spell"},
      {"lines of 50 bytes", linesNamed(1'000'000, 50, 12, "Spell "), u"spel", u"spell"},
      {"lines of 4 bytes", linesNamed(2'000'000, 4, 2, "sp"), u"s", u"sp"},
  };
  for (const Case& c : cases) {
    const std::uintmax_t lines = linesAtMost(c.file);
    const std::uintmax_t estimate = bytesToHold(c.file.size(), lines) + lines * sizeof(std::uint32_t);
    EXPECT_EQ(loadedWithin(c.file, estimate,
                           [&](Search& search) {
                             search.order(SortOrder::Alphabetical);
                             search.order(SortOrder::Points);
                             const std::size_t heldBefore = search.memoryUsed();
                             SearchCriteria criteria;
                             criteria.highest = 32767;
                             criteria.name = c.filter;
                             // Searches of the same hits for other bounds fill the room of the
                             // searches remembered.
                             for (criteria.lowest = -32767; criteria.lowest < -32767 + 16; ++criteria.lowest)
                               search.RunSearch(criteria);
                             criteria.lowest = -32768;
                             const HitLines shown = search.RunSearch(criteria);
                             const std::size_t text = search.spellLines().text().size();
                             if (c.file.size() > 100 * lines && search.memoryUsed() - heldBefore < text / 8 - text / 64)
                               return std::string("the search kept no names");
                             criteria.name = c.typedOn;
                             const HitLines narrowed = search.RunSearch(criteria);
                             if (shown.count() + 1 != lines - 1 || narrowed.count() != shown.count())
                               return std::string("other hits");
                             const Abandonment never = [](SortStage) { return false; };
                             const std::vector<std::uint32_t> order = sortLines(
                                 search.spellLines(), SortOrder::Points, Collation(""), defaultWorkerThreads(), never);
                             return order.size() == lines - 1 ? std::string() : std::string("another order");
                           }),
              "")
        << c.name;
  }
}

// The bytes of this process that are resident, as the system counts them.
std::uintmax_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::uintmax_t mappedPages = 0;
  std::uintmax_t residentPages = 0;
  statm >> mappedPages >> residentPages;
  return residentPages * static_cast<std::uintmax_t>(::sysconf(_SC_PAGESIZE));
}

// Blocks too small to be mapped on their own are freed into the C library's heap, where a block
// still in use after them keeps them from going back to the system on their own.
TEST(MemoryRoom, FreedMemoryGoesBackToTheSystem) {
  if (!test::kAddressSpaceCanBeLimited) GTEST_SKIP() << "a sanitizer's allocator keeps freed memory";
  constexpr std::size_t kBlockBytes = 32 << 10;
  constexpr std::size_t kBlocks = 2048;  // 64 MiB
  std::vector<std::unique_ptr<char[]>> blocks;
  for (std::size_t i = 0; i < kBlocks; ++i) {
    blocks.push_back(std::make_unique<char[]>(kBlockBytes));
    blocks.back()[kBlockBytes - 1] = 1;
  }
  const auto kept = std::make_unique<char[]>(kBlockBytes);
  blocks.clear();
  const std::uintmax_t residentBefore = residentBytes();
  returnFreedMemory();
  EXPECT_GT(residentBefore - std::min(residentBefore, residentBytes()), kBlocks * kBlockBytes / 2);
}

}  // namespace
}  // namespace quorvane
