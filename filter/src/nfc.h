#pragma once
// Unicode Normalization Form C through ICU's C interface, loaded only when a text needs it: a job
// whose names are ASCII (already in form C) never maps ICU or the C++ runtime ICU is built on.

#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace vezel4::filter::detail {

// The ICU library this build was compiled against, as dlopen finds it ("libicuuc.so.<major>").
extern const char* const kIcuLibrary;

// ICU's common library, opened for the normaliser's entry points (by the versioned names of the
// ICU headers the build used).
class IcuNormalizer {
 public:
  // Opens `library`; when it cannot be opened or lacks an entry point, available() is false.
  explicit IcuNormalizer(const char* library) noexcept;
  IcuNormalizer(const IcuNormalizer&) = delete;
  IcuNormalizer& operator=(const IcuNormalizer&) = delete;
  ~IcuNormalizer();

  [[nodiscard]] bool available() const noexcept { return library_ != nullptr; }

  // The form C of `utf8`, which must be valid UTF-8; nothing when the library is not available
  // or fails.
  [[nodiscard]] std::optional<std::string> toNfc(std::string_view utf8) const;

  // The normaliser of kIcuLibrary, opened on first use and kept for the rest of the process.
  static const IcuNormalizer& shared() noexcept;

 private:
  struct Library;  // the handle and the entry points
  std::unique_ptr<const Library> library_;
};

}  // namespace vezel4::filter::detail
