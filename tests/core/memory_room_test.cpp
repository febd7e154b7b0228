#include "quorvane/memory_room.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "child_process.h"
#include "quorvane/search.h"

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
  if (!test::kAddressSpaceCanBeLimited) GTEST_SKIP() << "AddressSanitizer keeps freed memory in quarantine";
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
