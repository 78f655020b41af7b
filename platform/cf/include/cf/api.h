#pragma once
// Symbol visibility of the platform library (libvezel4-platform.so).
//
// The library is built with hidden visibility; what carries VEZEL4_PLATFORM_API is exported. Every
// polymorphic class of the library is exported and has its key function (an out-of-line virtual
// member) in the library, so its vtable and typeinfo exist once, in the library: the host and the
// bundles, which the host opens with RTLD_LOCAL, then agree on dynamic_cast and typeid.
//
// Headers of the library never define inline functions with static storage of their own
// (function-local statics, inline variables holding objects): each bundle would get its own copy.
// Singletons live in the library's sources.

#define VEZEL4_PLATFORM_API __attribute__((visibility("default")))
