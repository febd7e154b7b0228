/*
 * Takes resident-memory figures from the kernel's /proc/self files; a file that cannot be opened
 * or a missing field aborts the process, so no benchmark reports a figure it never read.
 */
#include "process_memory.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace quorvane::bench {
namespace {

[[noreturn]] void fail(const std::string& what) {
  std::fprintf(stderr, "%s\n", what.c_str());
  std::abort();
}

// A field of /proc/self/status given in kB, in bytes.
double statusField(const std::string& name) {
  std::ifstream status("/proc/self/status");
  if (!status) fail("cannot read /proc/self/status");
  for (std::string line; std::getline(status, line);) {
    // The colon rules out longer names; stod stops at the unit: "VmRSS: 2048 kB" gives 2048 * 1024
    // = 2097152.
    if (line.starts_with(name + ':')) return std::stod(line.substr(name.size() + 1)) * 1024;
  }
  fail("no " + name + " in /proc/self/status");
}

}  // namespace

void resetPeakMemory() {
  std::ofstream clearRefs("/proc/self/clear_refs");
  if (!(clearRefs << "5" << std::flush)) fail("cannot reset the memory peak");
}

double peakResidentBytes() { return statusField("VmHWM"); }
double residentBytes() { return statusField("VmRSS"); }

}  // namespace quorvane::bench
