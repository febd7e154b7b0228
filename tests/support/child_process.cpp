/*
 * Runs test code in a forked child and lets that child give up rights or memory. inChildProcess
 * brings the text that body returns back through a pipe, and the parent adds how the child ended
 * if that was abnormal. becomeUser, becomeUnprivileged and limitAddressSpace change the process
 * that calls them, so they belong inside such a body; an empty text from them means success.
 */
#include "child_process.h"

#include <grp.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <set>
#include <sstream>

namespace quorvane::test {
namespace {

// Far above the ids that systems hand out to people and services.
constexpr unsigned kFirstTestUser = 1'000'000;
constexpr unsigned kTestUsers = 1'000'000;
constexpr unsigned kChildSeconds = 120;

void writeAll(int fd, const std::string& text) {
  std::size_t written = 0;
  while (written < text.size()) {
    const ssize_t now = ::write(fd, text.data() + written, text.size() - written);
    if (now < 0 && errno == EINTR) continue;
    if (now <= 0) return;
    written += static_cast<std::size_t>(now);
  }
}

std::string readAll(int fd) {
  std::string text;
  char chunk[4096];
  for (;;) {
    const ssize_t got = ::read(fd, chunk, sizeof chunk);
    if (got < 0 && errno == EINTR) continue;
    if (got <= 0) return text;
    text.append(chunk, static_cast<std::size_t>(got));
  }
}

// The real, effective, saved and file-system user ids of every process now running.
std::set<unsigned> usersOfRunningProcesses() {
  std::set<unsigned> users;
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
    std::ifstream status(entry.path() / "status");
    for (std::string line; std::getline(status, line);) {
      if (!line.starts_with("Uid:")) continue;
      // Skips the four characters of "Uid:"; a process whose four ids are all 1000 adds a single
      // entry to the set.
      std::istringstream ids(line.substr(4));
      for (unsigned id = 0; ids >> id;) users.insert(id);
      break;
    }
  }
  return users;
}

}  // namespace

unsigned unusedUserId() {
  const std::set<unsigned> taken = usersOfRunningProcesses();
  std::mt19937 generator(std::random_device{}() ^ static_cast<unsigned>(::getpid()));
  // The search wraps within 1,000,000 to 1,999,999: if 1,999,999 is taken, the next try is
  // 1,000,000 + (999,999 + 1) % 1,000,000, which is 1,000,000.
  unsigned user = kFirstTestUser + static_cast<unsigned>(generator() % kTestUsers);
  while (taken.contains(user)) user = kFirstTestUser + (user - kFirstTestUser + 1) % kTestUsers;
  return user;
}

std::string becomeUser(unsigned user) {
  // The user id goes last: once setuid has given up root, the process may no longer drop its
  // groups or change its group id.
  if (::setgroups(0, nullptr) != 0 || ::setgid(user) != 0 || ::setuid(user) != 0) {
    return "cannot become the user " + std::to_string(user) + ": " + std::strerror(errno);
  }
  return {};
}

std::string inChildProcess(const std::function<std::string()>& body) {
  int report[2];
  if (::pipe(report) != 0) return std::string("cannot make a pipe: ") + std::strerror(errno);
  const pid_t child = ::fork();
  if (child < 0) return std::string("cannot fork: ") + std::strerror(errno);
  if (child == 0) {
    ::alarm(kChildSeconds);
    ::close(report[0]);
    writeAll(report[1], body());
    ::_exit(0);
  }
  ::close(report[1]);
  // Read before waiting: a child with more to report than the pipe holds would block in write
  // while the parent sat in waitpid. The text ends only when the write end is closed everywhere,
  // hence the parent's own close.
  std::string reported = readAll(report[0]);
  ::close(report[0]);
  int status = 0;
  while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (WIFSIGNALED(status)) return reported + "the child process ended by signal " + std::to_string(WTERMSIG(status));
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    return reported + "the child process ended with exit status " + std::to_string(WEXITSTATUS(status));
  }
  return reported;
}

std::string becomeUnprivileged() {
  if (::geteuid() != 0) return {};
  return becomeUser(unusedUserId());
}

std::string limitAddressSpace(std::uintmax_t bytes) {
  std::ifstream statm("/proc/self/statm");
  std::uintmax_t mappedPages = 0;
  if (!(statm >> mappedPages)) return "cannot read /proc/self/statm";
  // With 1000 pages of 4096 bytes mapped and 1,000,000 bytes more allowed, the soft limit becomes
  // 5,096,000 bytes.
  const rlimit limit{mappedPages * static_cast<std::uintmax_t>(::sysconf(_SC_PAGESIZE)) + bytes, RLIM_INFINITY};
  if (::setrlimit(RLIMIT_AS, &limit) != 0)
    return std::string("cannot limit the address space: ") + std::strerror(errno);
  return {};
}

}  // namespace quorvane::test
