// KORA_SANITIZED is defined when the tests are built with AddressSanitizer, whose shadow
// memory needs more address space than the memory-limit tests allow.
#pragma once

#if defined(__SANITIZE_ADDRESS__)
#define KORA_SANITIZED 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define KORA_SANITIZED 1
#endif
#endif
