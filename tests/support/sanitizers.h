#pragma once

namespace quorvane::test {

// Whether AddressSanitizer or ThreadSanitizer instruments this build.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kUnderSanitizer = true;
#elif defined(__has_feature)
inline constexpr bool kUnderSanitizer = __has_feature(address_sanitizer) || __has_feature(thread_sanitizer);
#else
inline constexpr bool kUnderSanitizer = false;
#endif

// How many times as long the program's own work may take under a sanitizer's instrumentation, for
// the tests that bound how long the window takes to answer.
inline constexpr int kSanitizerSlowdown = kUnderSanitizer ? 4 : 1;

}  // namespace quorvane::test
