// An allocator that refuses large blocks, preloaded (LD_PRELOAD) into the filter program by
// process_faults.py: every request for more than VEZEL4_REFUSE_BLOCKS_ABOVE bytes fails as it
// does when memory is exhausted (malloc and its family return null with ENOMEM, operator new
// throws std::bad_alloc, its nothrow forms return null); every other request goes on to the
// allocator that would have served it (the C library's, or the sanitizer runtime's).
//
// Both C allocation and operator new are taken over: a program that carries its own C++ runtime
// (linked in statically) allocates through malloc and aligned_alloc, one built with
// AddressSanitizer through the runtime's operator new, which never calls malloc.
// Requests made before the library is initialised (other libraries' start-up) are never refused.

#include <dlfcn.h>

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <new>

namespace {

std::size_t limit = static_cast<std::size_t>(-1);

__attribute__((constructor)) void readLimit() {
  if (const char* text = std::getenv("VEZEL4_REFUSE_BLOCKS_ABOVE");
      text != nullptr && *text != '\0') {
    limit = std::strtoull(text, nullptr, 10);
  }
}

bool refused(std::size_t size) noexcept { return size > limit; }

// The next definition of a function after this library's, looked up on the first call (malloc
// is called before any constructor of this library has run). No guarded static: a lookup that
// allocated would enter the guard again.
template <typename Function>
class Next {
 public:
  explicit constexpr Next(const char* name) noexcept : name_(name) {}
  Function get() noexcept {
    Function found = function_.load(std::memory_order_relaxed);
    if (found == nullptr) {
      // dlsym returns a data pointer; POSIX guarantees that it converts to a function pointer.
      found = reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name_));
      function_.store(found, std::memory_order_relaxed);
    }
    return found;
  }

 private:
  const char* name_;
  std::atomic<Function> function_{nullptr};
};

// What a conforming operator new does when no memory can be had: ask the new-handler, and
// throw std::bad_alloc when there is none.
[[noreturn]] void exhausted() {
  for (;;) {
    const std::new_handler handler = std::get_new_handler();
    if (handler == nullptr) throw std::bad_alloc();
    handler();
  }
}

// A C allocation of `size` bytes: null with ENOMEM when refused, else what `allocate` gives.
template <typename Allocate>
void* allocateC(std::size_t size, Allocate allocate) noexcept {
  if (refused(size)) {
    errno = ENOMEM;
    return nullptr;
  }
  return allocate();
}

// An operator new of `size` bytes: exhausted() when refused, else what `allocate` gives.
template <typename Allocate>
void* allocateNew(std::size_t size, Allocate allocate) {
  if (refused(size)) exhausted();
  return allocate();
}

// The nothrow form: null when refused.
template <typename Allocate>
void* allocateNewNothrow(std::size_t size, Allocate allocate) noexcept {
  return refused(size) ? nullptr : allocate();
}

using New = void* (*)(std::size_t);
using NewAligned = void* (*)(std::size_t, std::align_val_t);
using NewNothrow = void* (*)(std::size_t, const std::nothrow_t&) noexcept;
using NewAlignedNothrow = void* (*)(std::size_t, std::align_val_t, const std::nothrow_t&) noexcept;
using Aligned = void* (*)(std::size_t, std::size_t);

}  // namespace

extern "C" {

void* malloc(std::size_t size) {
  constinit static Next<void* (*)(std::size_t)> real{"malloc"};
  return allocateC(size, [&] { return real.get()(size); });
}

void* calloc(std::size_t count, std::size_t size) {
  constinit static Next<void* (*)(std::size_t, std::size_t)> real{"calloc"};
  if (size != 0 && count > limit / size) {  // count * size > limit, without overflow
    errno = ENOMEM;
    return nullptr;
  }
  return real.get()(count, size);
}

void* realloc(void* block, std::size_t size) {
  constinit static Next<void* (*)(void*, std::size_t)> real{"realloc"};
  return allocateC(size, [&] { return real.get()(block, size); });
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
  constinit static Next<Aligned> real{"aligned_alloc"};
  return allocateC(size, [&] { return real.get()(alignment, size); });
}

void* memalign(std::size_t alignment, std::size_t size) {
  constinit static Next<Aligned> real{"memalign"};
  return allocateC(size, [&] { return real.get()(alignment, size); });
}

int posix_memalign(void** block, std::size_t alignment, std::size_t size) {
  constinit static Next<int (*)(void**, std::size_t, std::size_t)> real{"posix_memalign"};
  return refused(size) ? ENOMEM : real.get()(block, alignment, size);
}

}  // extern "C"

void* operator new(std::size_t size) {
  constinit static Next<New> real{"_Znwm"};
  return allocateNew(size, [&] { return real.get()(size); });
}

void* operator new[](std::size_t size) {
  constinit static Next<New> real{"_Znam"};
  return allocateNew(size, [&] { return real.get()(size); });
}

void* operator new(std::size_t size, std::align_val_t alignment) {
  constinit static Next<NewAligned> real{"_ZnwmSt11align_val_t"};
  return allocateNew(size, [&] { return real.get()(size, alignment); });
}

void* operator new[](std::size_t size, std::align_val_t alignment) {
  constinit static Next<NewAligned> real{"_ZnamSt11align_val_t"};
  return allocateNew(size, [&] { return real.get()(size, alignment); });
}

void* operator new(std::size_t size, const std::nothrow_t& tag) noexcept {
  constinit static Next<NewNothrow> real{"_ZnwmRKSt9nothrow_t"};
  return allocateNewNothrow(size, [&] { return real.get()(size, tag); });
}

void* operator new[](std::size_t size, const std::nothrow_t& tag) noexcept {
  constinit static Next<NewNothrow> real{"_ZnamRKSt9nothrow_t"};
  return allocateNewNothrow(size, [&] { return real.get()(size, tag); });
}

void* operator new(std::size_t size, std::align_val_t alignment,
                   const std::nothrow_t& tag) noexcept {
  constinit static Next<NewAlignedNothrow> real{"_ZnwmSt11align_val_tRKSt9nothrow_t"};
  return allocateNewNothrow(size, [&] { return real.get()(size, alignment, tag); });
}

void* operator new[](std::size_t size, std::align_val_t alignment,
                     const std::nothrow_t& tag) noexcept {
  constinit static Next<NewAlignedNothrow> real{"_ZnamSt11align_val_tRKSt9nothrow_t"};
  return allocateNewNothrow(size, [&] { return real.get()(size, alignment, tag); });
}
