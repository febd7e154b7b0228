#pragma once

#include <functional>
#include <string>

namespace quorvane::testing_support {

// Runs `body` in a forked child and returns what the child reports: the empty text when all held,
// else what `body` returned, or how the child ended when it did not return. The child leaves with
// _exit, past the test framework, so nothing it changes (its user, its limits) reaches the test.
std::string inChildProcess(const std::function<std::string()>& body);

// Takes the unprivileged user nobody when running as root, so that file permissions count; for a
// child process only, since there is no way back. Returns what failed, or the empty text.
std::string becomeUnprivileged();

}  // namespace quorvane::testing_support
