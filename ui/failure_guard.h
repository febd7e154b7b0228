#pragma once

#include <exception>

namespace quorvane::ui {

// Where the toolkit calls into the program outside the events it delivers (another program
// fetching the clipboard or the selection, say), a failure would pass the application's guard and
// end the program. It ends here instead, and is told the way the application has set once the
// toolkit is done with the call.
class FailureGuard {
 public:
  using Teller = void (*)(std::exception_ptr failure);
  static void setTeller(Teller teller);

  // Runs `work`; false when a failure stopped it.
  template <typename Work>
  static bool run(Work&& work) {
    try {
      work();
      return true;
    } catch (const std::exception&) {
      tellLater(std::current_exception());
      return false;
    }
  }

 private:
  static void tellLater(std::exception_ptr failure) noexcept;
};

}  // namespace quorvane::ui
