#pragma once

#include <sys/types.h>

#include <cstddef>
#include <string>

namespace quorvane::test {

// While one lives, the file at its path reads as a faulty file would: each read() of it delivers at
// most kChunk bytes, and its `call`-th read (counting from 1) fails with an error, or first cuts
// the file short. Every other file reads as usual. Linking faulty_file.cpp into a test program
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

  FaultyFile(const std::string& path, ReadFails fault);
  FaultyFile(const std::string& path, CutWhileRead fault);
  ~FaultyFile();
  FaultyFile(const FaultyFile&) = delete;
  FaultyFile& operator=(const FaultyFile&) = delete;

  struct Fault {
    std::string path;
    int call = 0;
    int error = 0;    // the read fails with this, unless it is 0
    off_t cutTo = 0;  // else the file is cut to this size first
  };

 private:
  Fault fault_;
};

}  // namespace quorvane::test
