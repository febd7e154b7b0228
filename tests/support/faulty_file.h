#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace quorvane::test {

// While one lives, the file at its path reads as a faulty file would: each read() of it delivers at
// most kChunk bytes, and its `call`-th read (counting from 1) fails with an error, or first cuts
// the file short, or waits until the test lets it go on, or that read and each one after it first
// add to the file. Every other file reads as usual. Linking faulty_file.cpp into a test program
// puts its read() in front of the C library's.
class FaultyFile {
 public:
  static constexpr std::size_t kChunk = 4096;

  struct ReadFails {
    int call;
    int error;
  };
  struct CutWhileRead {
    int call;
    off_t size;
  };
  // `bytes` are appended before each read from the `call`-th on, until the file holds `upTo`.
  struct GrowsWhileRead {
    int call;
    std::string bytes;
    off_t upTo;
  };

  // The read waits, on whatever thread makes it, until letReadOn() or the end of this.
  struct HeldAtRead {
    int call;
  };

  FaultyFile(const std::string& path, ReadFails fault);
  FaultyFile(const std::string& path, HeldAtRead fault);
  FaultyFile(const std::string& path, CutWhileRead fault);
  FaultyFile(const std::string& path, GrowsWhileRead fault);
  // Waits for the reads of the file that are under way.
  ~FaultyFile();
  FaultyFile(const FaultyFile&) = delete;
  FaultyFile& operator=(const FaultyFile&) = delete;

  // Whether the held read has been reached, and lets it go on.
  static bool readHeld();
  static void letReadOn();

  struct Fault {
    std::string path;
    int call = 0;
    int error = 0;           // the read fails with this, unless it is 0
    off_t cutTo = 0;         // else the file is cut to this size first
    bool held = false;       // else, where set, the read waits
    std::string appended{};  // else, where not empty, added from that read on
    off_t grownUpTo = 0;     // until the file holds this much
  };

 private:
  Fault fault_;
};

}  // namespace quorvane::test
