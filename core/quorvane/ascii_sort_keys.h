#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

struct UCollator;

namespace quorvane {

// Sort keys of texts whose bytes are all ASCII, written from a table of each character's primary
// weight that is made once from an ICU collator of secondary strength. Each key is byte for byte
// the one ICU writes for the same text, so keys from the table and keys from ICU sort together.
class AsciiSortKeys {
 public:
  // The table of `collator`, or nothing where ICU's keys of ASCII texts are not what a table can
  // write: a contraction of ASCII characters (such as Czech "ch"), an ASCII character with more
  // than one weight or an uncommon secondary weight, numeric ordering of digits, a case level or
  // backward secondary weights. Checks the table against ICU on every one and two characters.
  static std::optional<AsciiSortKeys> of(const UCollator* collator);

  static bool isAscii(std::string_view text);

  // Appends the sort key of `text`, whose bytes are all ASCII, without its terminating zero.
  void append(std::string_view text, std::string& key) const;

  // Whether every character of `text` is ASCII and weighs one byte: then its key is the weight of
  // each character, then tail(text.size()).
  bool weighsOneByteEach(std::string_view text) const;
  // The weight of a character that weighs one byte; zero for any other.
  unsigned char oneByteWeight(char c) const { return oneByteWeights_[static_cast<unsigned char>(c)]; }

  // What follows the primary weights in the key of a text of `weights` characters that the
  // collator does not ignore, the tail: the level separator and the secondary weights. Its size,
  // and its byte at `at`.
  static std::size_t tailSize(std::size_t weights);
  static char tailByte(std::size_t weights, std::size_t at);

 private:
  // A character's primary weight as ICU writes it in a key; none for a character the collator
  // ignores.
  struct Primary {
    std::array<char, 4> bytes;
    std::uint8_t size;
  };

  AsciiSortKeys() = default;

  std::array<Primary, 128> primaries_{};
  std::array<unsigned char, 256> oneByteWeights_{};
};

}  // namespace quorvane
