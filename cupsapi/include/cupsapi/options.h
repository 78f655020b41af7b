#pragma once
// CUPS job options (the "options" argument of a filter), owned and freed automatically.

#include <cups/cups.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string_view>

namespace vezel4::cupsapi {

// A parsed CUPS option string. Move-only; frees its array with cupsFreeOptions.
class JobOptions {
 public:
  JobOptions() noexcept = default;
  // Parses `text` the way the spooler's filters do (cupsParseOptions): "key=value key2='a b' …".
  // A null text gives no options.
  explicit JobOptions(const char* text);
  JobOptions(const JobOptions&) = delete;
  JobOptions& operator=(const JobOptions&) = delete;
  JobOptions(JobOptions&& other) noexcept;
  JobOptions& operator=(JobOptions&& other) noexcept;
  ~JobOptions();

  // Adds an option, or replaces the value of an option of the same name (cupsAddOption).
  void add(const char* key, const char* value);

  // The value of the option named `key` (exact, case-sensitive name), or nothing when the job
  // does not carry it. The text is owned by this object.
  [[nodiscard]] std::optional<std::string_view> get(const char* key) const noexcept;

  [[nodiscard]] int count() const noexcept { return count_; }
  [[nodiscard]] cups_option_t* data() const noexcept { return options_; }
  [[nodiscard]] std::span<const cups_option_t> all() const noexcept {
    return {options_, static_cast<std::size_t>(count_)};
  }

 private:
  int count_ = 0;
  cups_option_t* options_ = nullptr;
};

}  // namespace vezel4::cupsapi
