#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "sanitizers.h"

namespace quorvane::test {

// Runs `body` in a forked child and returns what the child reports: the empty text when all held,
// else what `body` returned, or how the child ended when it did not return. The child leaves with
// _exit, past the test framework, so nothing it changes (its user, its limits) reaches the test.
// A child still running after two minutes is ended by SIGALRM.
std::string inChildProcess(const std::function<std::string()>& body);

// A user id that no process on the machine has now: a child that takes it shares nothing with
// other users, neither their files nor a limit on their processes. It need not be in /etc/passwd.
// Each call looks again, from a starting point of its own, so that tests running at the same time
// are unlikely to pick the same one.
unsigned unusedUserId();

// Takes `user` (its group the same number, no supplementary groups); for a child process only,
// since there is no way back. Returns what failed, or the empty text.
std::string becomeUser(unsigned user);

// Takes a user id of its own when running as root, so that file permissions count; for a child
// process only. Returns what failed, or the empty text.
std::string becomeUnprivileged();

// AddressSanitizer and ThreadSanitizer map terabytes of shadow memory at start, so no address-space
// limit can be set under them, and their allocators keep what is freed.
inline constexpr bool kAddressSpaceCanBeLimited = !kUnderSanitizer;
// Why a test that limits the address space is skipped.
inline constexpr const char* kNoAddressSpaceLimit = "no address-space limit under a sanitizer's shadow memory";

// Limits the address space to what is mapped now and `bytes` more, for a child process only.
// Returns what failed, or the empty text.
std::string limitAddressSpace(std::uintmax_t bytes);

}  // namespace quorvane::test
