#pragma once
// Which sanitizers this translation unit is built with, as 1 or 0. gcc
// defines __SANITIZE_ADDRESS__ and __SANITIZE_THREAD__ under -fsanitize;
// clang defines neither and answers __has_feature instead.

#if defined(__SANITIZE_ADDRESS__)
#define VN_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define VN_ADDRESS_SANITIZER 1
#endif
#endif
#ifndef VN_ADDRESS_SANITIZER
#define VN_ADDRESS_SANITIZER 0
#endif

#if defined(__SANITIZE_THREAD__)
#define VN_THREAD_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define VN_THREAD_SANITIZER 1
#endif
#endif
#ifndef VN_THREAD_SANITIZER
#define VN_THREAD_SANITIZER 0
#endif
