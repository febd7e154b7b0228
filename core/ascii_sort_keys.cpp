#include "quorvane/ascii_sort_keys.h"

#include <unicode/ucol.h>
#include <unicode/uset.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace quorvane {
namespace {

// The bytes ICU ends a key's level with, and those it writes the secondary weights of a key
// with when all of them are the common one: n common weights as the byte kCommonSecondary + n - 1,
// each run of kCommonSecondaryMaxRun beyond the first as one kCommonSecondaryRun byte.
constexpr char kLevelSeparator = 0x01;
constexpr unsigned kCommonSecondary = 0x05;
constexpr unsigned kCommonSecondaryRun = kCommonSecondary + 0x20;
constexpr std::size_t kCommonSecondaryMaxRun = 0x21;

// ICU's sort key of `text`, without its terminating zero.
std::string icuSortKey(const UCollator* collator, std::u16string_view text) {
  std::vector<std::uint8_t> key(64);
  for (;;) {
    const int32_t needed =
        ucol_getSortKey(collator, reinterpret_cast<const UChar*>(text.data()), static_cast<int32_t>(text.size()),
                        key.data(), static_cast<int32_t>(key.size()));
    if (needed <= 0) return {};
    if (static_cast<std::size_t>(needed) <= key.size()) return {key.begin(), key.begin() + needed - 1};
    key.resize(static_cast<std::size_t>(needed));
  }
}

std::u16string widened(std::string_view ascii) { return {ascii.begin(), ascii.end()}; }

bool isOn(const UCollator* collator, UColAttribute attribute) {
  UErrorCode status = U_ZERO_ERROR;
  return ucol_getAttribute(collator, attribute, &status) == UCOL_ON || U_FAILURE(status);
}

// Whether the collator maps any run of ASCII characters, or an ASCII character after another,
// to weights of its own.
bool contractsAscii(const UCollator* collator) {
  struct SetCloser {
    void operator()(USet* set) const { uset_close(set); }
  };
  const std::unique_ptr<USet, SetCloser> contractions(uset_openEmpty());
  UErrorCode status = U_ZERO_ERROR;
  ucol_getContractionsAndExpansions(collator, contractions.get(), nullptr, true, &status);
  if (U_FAILURE(status)) return true;
  std::u16string item(64, u'\0');
  for (int32_t i = 0; i < uset_getItemCount(contractions.get()); ++i) {
    UChar32 start = 0;
    UChar32 end = 0;
    status = U_ZERO_ERROR;
    const int32_t length = uset_getItem(contractions.get(), i, &start, &end, reinterpret_cast<UChar*>(item.data()),
                                        static_cast<int32_t>(item.size()), &status);
    if (U_FAILURE(status)) return true;
    bool ascii = length > 0;
    for (int32_t k = 0; k < length; ++k) ascii = ascii && item[static_cast<std::size_t>(k)] < 0x80;
    if (ascii) return true;
  }
  return false;
}

}  // namespace

std::optional<AsciiSortKeys> AsciiSortKeys::of(const UCollator* collator) {
  if (ucol_getStrength(collator) != UCOL_SECONDARY || isOn(collator, UCOL_NUMERIC_COLLATION) ||
      isOn(collator, UCOL_CASE_LEVEL) || isOn(collator, UCOL_FRENCH_COLLATION) || contractsAscii(collator)) {
    return std::nullopt;
  }
  AsciiSortKeys keys;
  for (std::size_t c = 0; c < keys.primaries_.size(); ++c) {
    const std::string key = icuSortKey(collator, std::u16string(1, static_cast<char16_t>(c)));
    // An ignored character's key holds the level separator alone; another's its primary weight,
    // the separator and one common secondary weight.
    if (key == std::string(1, kLevelSeparator)) continue;
    const std::size_t size = key.size() - 2;
    if (key.size() < 3 || size > keys.primaries_[c].bytes.size() || key[size] != kLevelSeparator ||
        static_cast<unsigned char>(key[size + 1]) != kCommonSecondary || key.find(kLevelSeparator) != size) {
      return std::nullopt;
    }
    Primary& primary = keys.primaries_[c];
    primary.size = static_cast<std::uint8_t>(size);
    key.copy(primary.bytes.data(), size);
    if (size == 1) keys.oneByteWeights_[c] = static_cast<unsigned char>(key[0]);
  }
  // Keys of two characters show what one does not: weights written apart from one another,
  // contractions, and how the secondary weights are written for several characters.
  std::string written;
  const auto writesAsIcu = [&](std::string_view text) {
    written.clear();
    keys.append(text, written);
    return written == icuSortKey(collator, widened(text));
  };
  std::string pair(2, '\0');
  for (std::size_t first = 0; first < keys.primaries_.size(); ++first) {
    for (std::size_t second = 0; second < keys.primaries_.size(); ++second) {
      pair[0] = static_cast<char>(first);
      pair[1] = static_cast<char>(second);
      if (!writesAsIcu(pair)) return std::nullopt;
    }
  }
  // Runs of common secondary weights longer than ICU writes in one byte.
  for (std::size_t length = 1; length <= 3 * kCommonSecondaryMaxRun; ++length) {
    if (!writesAsIcu(std::string(length, 'a'))) return std::nullopt;
  }
  return keys;
}

bool AsciiSortKeys::isAscii(std::string_view text) {
  unsigned char any = 0;
  for (const char c : text) any |= static_cast<unsigned char>(c);
  return any < 0x80;
}

// The secondary weights are all the common one: n of them are written as a byte for each full
// run of kCommonSecondaryMaxRun after the first weight, and a last byte that counts the rest.
std::size_t AsciiSortKeys::tailSize(std::size_t weights) {
  return weights == 0 ? 1 : 2 + (weights - 1) / kCommonSecondaryMaxRun;
}

char AsciiSortKeys::tailByte(std::size_t weights, std::size_t at) {
  if (at == 0) return kLevelSeparator;
  if (at + 1 < tailSize(weights)) return static_cast<char>(kCommonSecondaryRun);
  return static_cast<char>(kCommonSecondary + (weights - 1) % kCommonSecondaryMaxRun);
}

bool AsciiSortKeys::weighsOneByteEach(std::string_view text) const {
  return std::all_of(text.begin(), text.end(), [&](char c) { return oneByteWeight(c) != 0; });
}

void AsciiSortKeys::append(std::string_view text, std::string& key) const {
  // Written in place, each weight as four bytes of which only its own are kept: at most four
  // bytes a character and the tail.
  const std::size_t start = key.size();
  key.resize(start + 4 * text.size() + tailSize(text.size()));
  char* out = key.data() + start;
  std::size_t weights = 0;
  for (const char c : text) {
    const Primary& primary = primaries_[static_cast<unsigned char>(c)];
    std::memcpy(out, primary.bytes.data(), primary.bytes.size());
    out += primary.size;
    weights += primary.size != 0;
  }
  for (std::size_t at = 0; at < tailSize(weights); ++at) *out++ = tailByte(weights, at);
  key.resize(static_cast<std::size_t>(out - key.data()));
}

}  // namespace quorvane
