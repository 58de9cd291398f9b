// Whether the tests run in a build with AddressSanitizer. Its shadow memory and the quarantine
// of freed blocks swell the resident set, so checks of the process's memory mean nothing there;
// the bounds the program itself keeps (bytes of images held, say) are still checked.
#pragma once

namespace kelvarium::testing {

// GCC says so with __SANITIZE_ADDRESS__, clang through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool UNDER_ADDRESS_SANITIZER = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool UNDER_ADDRESS_SANITIZER = true;
#else
inline constexpr bool UNDER_ADDRESS_SANITIZER = false;
#endif
#else
inline constexpr bool UNDER_ADDRESS_SANITIZER = false;
#endif

}  // namespace kelvarium::testing
