#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "quorvane/encoding.h"

struct UCollator;

namespace quorvane {

class AsciiSortKeys;

// Case-insensitive, locale-aware ordering of spell file text, through ICU sort keys. The keys of
// all-ASCII texts are written from a table made once for each locale, where the locale allows it.
// One thread at a time works with a collation, which keeps the texts it decodes: another thread
// works with a copy.
class Collation {
 public:
  // The collation of the user's locale; the root collation under the C or POSIX locale.
  static Collation forUserLocale();
  // The collation of an ICU locale name ("de_DE", "sv", "" for root).
  explicit Collation(const std::string& locale);
  // A collator of its own, so that the copy can work on another thread.
  Collation(const Collation& other);
  Collation(Collation&&) noexcept = default;
  Collation& operator=(const Collation&) = delete;
  Collation& operator=(Collation&&) noexcept = default;

  // Appends the sort key of `text` (in `encoding`) to `key`, without its terminating zero.
  // Texts compare as their keys do, byte by byte.
  void appendSortKey(std::string_view text, Encoding encoding, std::string& key) const;

  // Less than zero, zero or greater than zero as `a` sorts before, with or after `b`.
  int compare(std::string_view a, std::string_view b, Encoding encoding) const;

  const std::string& locale() const { return locale_; }
  // The table that writes the keys of all-ASCII texts; null where ICU writes them.
  const AsciiSortKeys* asciiSortKeys() const { return asciiKeys_.get(); }

 private:
  struct CollatorCloser {
    void operator()(UCollator* collator) const;
  };
  std::unique_ptr<UCollator, CollatorCloser> collator_;
  std::string locale_;
  std::shared_ptr<const AsciiSortKeys> asciiKeys_;  // none where the locale's keys need ICU
  // Empty when made, so that growing them fails like any allocation of the work.
  mutable std::u16string scratchA_;
  mutable std::u16string scratchB_;
  mutable std::vector<uint8_t> scratchKey_;
};

}  // namespace quorvane
