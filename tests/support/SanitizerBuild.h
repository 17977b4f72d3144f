// Which sanitizer, if any, this test program was built with: some limits of the plain build do not
// hold under them (they run several times slower and map large shadow memory).
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define BRASTOK_ADDRESS_SANITIZER 1
#endif
#if defined(__SANITIZE_THREAD__)
#define BRASTOK_THREAD_SANITIZER 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define BRASTOK_ADDRESS_SANITIZER 1
#endif
#if __has_feature(thread_sanitizer)
#define BRASTOK_THREAD_SANITIZER 1
#endif
#endif

namespace brastok::testing {

// How much slower than the plain build this build runs, for the few tests that bound a time.
#if defined(BRASTOK_ADDRESS_SANITIZER) || defined(BRASTOK_THREAD_SANITIZER)
inline constexpr double kSanitizerSlowdown = 10;
#else
inline constexpr double kSanitizerSlowdown = 1;
#endif

}  // namespace brastok::testing
