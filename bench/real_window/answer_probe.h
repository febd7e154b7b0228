#pragma once

#include <QString>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

#include "atspi_session.h"
#include "window_paints.h"

namespace quorvane::bench {

// A question put to the window's thread and how long it took to be answered.
struct Answer {
  Clock::time_point asked;
  Clock::duration took;
};

// Asks the program's window thread a question every 10 ms, as a screen reader might: the text
// of `object`, over the accessibility bus, on a connection and a thread of its own, so that how
// long each answer takes is how long that thread was busy with something else.
class AnswerProbe {
 public:
  AnswerProbe(const QString& busAddress, const test::AccessibleRef& object);
  ~AnswerProbe();
  AnswerProbe(const AnswerProbe&) = delete;
  AnswerProbe& operator=(const AnswerProbe&) = delete;

  // The longest wait for an answer to a question asked from `from` to `to`.
  Clock::duration longestWait(Clock::time_point from, Clock::time_point to) const;

 private:
  void ask(const QString& busAddress, const test::AccessibleRef& object);

  std::atomic<bool> stop_{false};
  mutable std::mutex mutex_;
  std::vector<Answer> answers_;
  std::thread thread_;
};

}  // namespace quorvane::bench
