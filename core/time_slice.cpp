#include "quorvane/time_slice.h"

#include <sched.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace quorvane {
namespace {

// The kernel's struct sched_attr, whose header cannot be included beside <sched.h>.
struct SchedulingAttributes {
  std::uint32_t size;
  std::uint32_t policy;
  std::uint64_t flags;
  std::int32_t nice;
  std::uint32_t priority;
  std::uint64_t runtime;
  std::uint64_t deadline;
  std::uint64_t period;
  std::uint32_t utilizationMin;
  std::uint32_t utilizationMax;
};

// Set among the flags read back, kept when they are written.
constexpr std::uint64_t kResetOnFork = 0x01;

std::optional<SchedulingAttributes> attributesOfThisThread() {
  SchedulingAttributes attributes{};
  if (syscall(SYS_sched_getattr, 0, &attributes, sizeof attributes, 0) != 0) return std::nullopt;
  return attributes;
}

}  // namespace

// The nice value and the flags are written back as they were read, so that only the turn changes.
void askForShortTimeSlices() {
  std::optional<SchedulingAttributes> attributes = attributesOfThisThread();
  if (!attributes || (attributes->policy != SCHED_OTHER && attributes->policy != SCHED_BATCH)) return;
  attributes->flags &= kResetOnFork;
  attributes->runtime = static_cast<std::uint64_t>(std::chrono::nanoseconds(kShortTimeSlice).count());
  syscall(SYS_sched_setattr, 0, &*attributes, 0);
}

std::optional<std::chrono::nanoseconds> timeSliceOfThisThread() {
  const std::optional<SchedulingAttributes> attributes = attributesOfThisThread();
  if (!attributes || attributes->runtime == 0) return std::nullopt;
  return std::chrono::nanoseconds(attributes->runtime);
}

}  // namespace quorvane
