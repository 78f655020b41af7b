#include "nfc.h"

#include <dlfcn.h>
#include <unicode/unorm2.h>
#include <unicode/ustring.h>
#include <unicode/uvernum.h>

#include <climits>
#include <cstdint>
#include <new>
#include <type_traits>

namespace vezel4::filter::detail {
namespace {

// The name an ICU entry point has in the library: the headers rename every function with the
// library's version (unorm2_normalize becomes unorm2_normalize_72).
#define VEZEL4_ICU_QUOTE(name) #name
#define VEZEL4_ICU_SYMBOL(name) VEZEL4_ICU_QUOTE(name)

// The substitute ICU's C++ strings put for what cannot be converted; never used on valid UTF-8
// and a normaliser's result, but it keeps the conversions those of the C++ interface.
constexpr UChar32 kReplacement = 0xFFFD;

// The entry point `name` of the library, as a pointer of the type of `function`'s declaration.
template <class Pointer>
void find(void* handle, const char* name, Pointer& function) noexcept {
  // dlsym gives a function as an object pointer; POSIX guarantees the conversion back.
  function = reinterpret_cast<Pointer>(::dlsym(handle, name));
}

// Runs an ICU conversion that reports the length it needs: once to learn it, once into room for
// it (the NUL ICU may add is not part of the result).
template <class Text, class Convert>
std::optional<Text> converted(Convert&& convert) {
  UErrorCode status = U_ZERO_ERROR;
  const int32_t length = convert(nullptr, 0, status);
  if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status)) return std::nullopt;
  Text result(static_cast<std::size_t>(length), typename Text::value_type{});
  status = U_ZERO_ERROR;
  convert(result.data(), length, status);
  if (U_FAILURE(status)) return std::nullopt;
  return result;
}

}  // namespace

const char* const kIcuLibrary = "libicuuc.so." U_ICU_VERSION_SHORT;

struct IcuNormalizer::Library {
  struct Close {
    void operator()(void* library) const noexcept { ::dlclose(library); }
  };
  std::unique_ptr<void, Close> handle;
  decltype(&unorm2_getNFCInstance) getNfc = nullptr;
  decltype(&unorm2_normalize) normalize = nullptr;
  decltype(&u_strFromUTF8WithSub) fromUtf8 = nullptr;
  decltype(&u_strToUTF8WithSub) toUtf8 = nullptr;
};

IcuNormalizer::IcuNormalizer(const char* library) noexcept {
  auto opened = std::unique_ptr<Library>(new (std::nothrow) Library{});
  if (!opened) return;
  // ICU keeps its data and normaliser instances in its own globals for the rest of the process,
  // so it stays mapped after the handle is closed.
  opened->handle.reset(::dlopen(library, RTLD_NOW | RTLD_LOCAL | RTLD_NODELETE));
  void* const handle = opened->handle.get();
  if (handle == nullptr) return;
  find(handle, VEZEL4_ICU_SYMBOL(unorm2_getNFCInstance), opened->getNfc);
  find(handle, VEZEL4_ICU_SYMBOL(unorm2_normalize), opened->normalize);
  find(handle, VEZEL4_ICU_SYMBOL(u_strFromUTF8WithSub), opened->fromUtf8);
  find(handle, VEZEL4_ICU_SYMBOL(u_strToUTF8WithSub), opened->toUtf8);
  if (opened->getNfc != nullptr && opened->normalize != nullptr && opened->fromUtf8 != nullptr &&
      opened->toUtf8 != nullptr) {
    library_ = std::move(opened);
  }
}

IcuNormalizer::~IcuNormalizer() = default;

std::optional<std::string> IcuNormalizer::toNfc(std::string_view utf8) const {
  if (!library_ || utf8.size() > INT32_MAX) return std::nullopt;
  const Library& icu = *library_;
  UErrorCode status = U_ZERO_ERROR;
  const UNormalizer2* const nfc = icu.getNfc(&status);
  if (U_FAILURE(status) || nfc == nullptr) return std::nullopt;
  const auto source = converted<std::u16string>([&](UChar* out, int32_t room, UErrorCode& error) {
    int32_t length = 0;
    icu.fromUtf8(out, room, &length, utf8.data(), static_cast<int32_t>(utf8.size()), kReplacement,
                 nullptr, &error);
    return length;
  });
  if (!source) return std::nullopt;
  const auto normalized =
      converted<std::u16string>([&](UChar* out, int32_t room, UErrorCode& error) {
        return icu.normalize(nfc, source->data(), static_cast<int32_t>(source->size()), out, room,
                             &error);
      });
  if (!normalized) return std::nullopt;
  return converted<std::string>([&](char* out, int32_t room, UErrorCode& error) {
    int32_t length = 0;
    icu.toUtf8(out, room, &length, normalized->data(), static_cast<int32_t>(normalized->size()),
               kReplacement, nullptr, &error);
    return length;
  });
}

const IcuNormalizer& IcuNormalizer::shared() noexcept {
  static const IcuNormalizer normalizer{kIcuLibrary};
  return normalizer;
}

}  // namespace vezel4::filter::detail
