/*
 * Turns spell file text into ICU sort keys, or compares two texts directly, under one locale at
 * secondary strength. Opening a collation configures its collator first and then fetches the
 * locale's ASCII table from a process-wide cache, which copies share instead of looking it up
 * again. Key writing tries that table first and otherwise decodes to UTF-16 for ICU. The decoding
 * buffers are overwritten by each call that uses them, even though those calls are const.
 */
#include "quorvane/collation.h"

#include <unicode/ucol.h>
#include <unicode/uloc.h>

#include <map>
#include <mutex>
#include <stdexcept>
#include <vector>

#include "quorvane/ascii_sort_keys.h"

namespace quorvane {
namespace {

// ICU turns the C and POSIX locales into en_US_POSIX, whose collation is raw code order.
bool isPosixLocale(std::string_view locale) { return locale.starts_with("en_US_POSIX") || locale == "c"; }

// The table of ASCII keys of each locale's collator, made the first time the locale is opened.
std::shared_ptr<const AsciiSortKeys> asciiKeysOf(const std::string& locale, const UCollator* collator) {
  static std::mutex guard;
  static std::map<std::string, std::shared_ptr<const AsciiSortKeys>> ofLocale;
  // Held while the table is made too, so threads opening the same locale at once make it only
  // once.
  const std::lock_guard lock(guard);
  const auto found = ofLocale.find(locale);
  if (found != ofLocale.end()) return found->second;
  std::optional<AsciiSortKeys> keys = AsciiSortKeys::of(collator);
  std::shared_ptr<const AsciiSortKeys> shared = keys ? std::make_shared<const AsciiSortKeys>(*keys) : nullptr;
  // A null result is kept as well, so a locale that no table fits is not checked again.
  ofLocale.emplace(locale, shared);
  return shared;
}

}  // namespace

void Collation::CollatorCloser::operator()(UCollator* collator) const { ucol_close(collator); }

Collation Collation::forUserLocale() {
  const std::string locale = uloc_getDefault();
  return Collation(isPosixLocale(locale) ? std::string() : locale);
}

Collation::Collation(const std::string& locale) : locale_(locale) {
  UErrorCode status = U_ZERO_ERROR;
  collator_.reset(ucol_open(locale.c_str(), &status));
  if (U_FAILURE(status)) throw std::runtime_error("Cannot open the collation for locale " + locale);
  // Secondary strength: accents count, case does not.
  ucol_setStrength(collator_.get(), UCOL_SECONDARY);
  // Comes after the strength is set, because the table is made from this collator's own keys and
  // must match secondary ones.
  asciiKeys_ = asciiKeysOf(locale_, collator_.get());
}

Collation::Collation(const Collation& other) : locale_(other.locale_), asciiKeys_(other.asciiKeys_) {
  UErrorCode status = U_ZERO_ERROR;
  // The clone carries the strength over, so it is not set again here.
  collator_.reset(ucol_clone(other.collator_.get(), &status));
  if (U_FAILURE(status)) throw std::runtime_error("Cannot copy the collation for locale " + locale_);
}

void Collation::appendSortKey(std::string_view text, Encoding encoding, std::string& key) const {
  // ASCII bytes mean the same in both encodings, so `encoding` plays no part on this path.
  if (asciiKeys_ && AsciiSortKeys::isAscii(text)) {
    asciiKeys_->append(text, key);
    return;
  }
  decodeInto(text, encoding, scratchA_);
  // Runs at most twice: if ICU needs 9 bytes and the buffer is empty, it grows to 9, and the
  // second pass appends 8, leaving out the terminating zero.
  for (;;) {
    const int32_t needed = ucol_getSortKey(collator_.get(), reinterpret_cast<const UChar*>(scratchA_.data()),
                                           static_cast<int32_t>(scratchA_.size()), scratchKey_.data(),
                                           static_cast<int32_t>(scratchKey_.size()));
    if (needed <= 0) throw std::runtime_error("Cannot compute a sort key");
    if (static_cast<std::size_t>(needed) <= scratchKey_.size()) {
      key.append(reinterpret_cast<const char*>(scratchKey_.data()), static_cast<std::size_t>(needed) - 1);
      return;
    }
    scratchKey_.resize(static_cast<std::size_t>(needed));
  }
}

int Collation::compare(std::string_view a, std::string_view b, Encoding encoding) const {
  decodeInto(a, encoding, scratchA_);
  decodeInto(b, encoding, scratchB_);
  return ucol_strcoll(collator_.get(), reinterpret_cast<const UChar*>(scratchA_.data()),
                      static_cast<int32_t>(scratchA_.size()), reinterpret_cast<const UChar*>(scratchB_.data()),
                      static_cast<int32_t>(scratchB_.size()));
}

}  // namespace quorvane
