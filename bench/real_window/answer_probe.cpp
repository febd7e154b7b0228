/*
 * A background thread puts one blocking question after another and records when each was asked and
 * how long it took. longestWait() searches those records from the caller's thread, under the mutex
 * that guards them. An atomic flag ends the loop.
 */
#include "answer_probe.h"

#include <QDBusConnection>
#include <QDBusMessage>

namespace quorvane::bench {

// The thread is the last member declared, so the flag, mutex and list exist before it starts.
AnswerProbe::AnswerProbe(const QString& busAddress, const test::AccessibleRef& object)
    : thread_([this, busAddress, object] { ask(busAddress, object); }) {}

AnswerProbe::~AnswerProbe() {
  // The flag is read only between questions, so the join may wait out a call of up to 120 s.
  stop_ = true;
  thread_.join();
}

void AnswerProbe::ask(const QString& busAddress, const test::AccessibleRef& object) {
  const QString name = QStringLiteral("answer-probe");
  {
    // The scope ends this handle before the named connection is closed below.
    QDBusConnection bus = QDBusConnection::connectToBus(busAddress, name);
    QDBusMessage question = QDBusMessage::createMethodCall(
        object.service, object.path, QStringLiteral("org.a11y.atspi.Text"), QStringLiteral("GetText"));
    question.setArguments({0, -1});
    constexpr int kAnswerWithinMs = 120000;
    while (!stop_) {
      const Clock::time_point asked = Clock::now();
      (void)bus.call(question, QDBus::Block, kAnswerWithinMs);
      const Clock::duration took = Clock::now() - asked;
      {
        const std::lock_guard lock(mutex_);
        answers_.push_back({asked, took});
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
  }
  QDBusConnection::disconnectFromBus(name);
}

Clock::duration AnswerProbe::longestWait(Clock::time_point from, Clock::time_point to) const {
  const std::lock_guard lock(mutex_);
  Clock::duration longest{};
  for (const Answer& answer : answers_) {
    // A question asked just before `from` and still unanswered then counts too.
    if (answer.asked + answer.took >= from && answer.asked <= to) longest = std::max(longest, answer.took);
  }
  return longest;
}

}  // namespace quorvane::bench
