#pragma once
// CUPS job options (the "options" argument of a filter), owned and freed automatically.

#include <cups/cups.h>

#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vezel4::cupsapi {

// A parsed CUPS option string. Move-only (a moved-from object holds no options); frees its array
// with cupsFreeOptions.
//
// Names compare as libcups compares them, ignoring ASCII case: get("waitmode") finds "WaitMode",
// and an option added under a name already there in any case replaces that option's value and
// keeps its first spelling. libcups keeps the options sorted by name that way, so all() lists
// them in its order, not in the order they were given.
class JobOptions {
 public:
  JobOptions() noexcept = default;
  // Parses `text` the way the spooler's filters do (cupsParseOptions): "key=value key2='a b' …"
  // (a name given twice keeps its last value). A null text gives no options.
  explicit JobOptions(const char* text);
  JobOptions(const JobOptions&) = delete;
  JobOptions& operator=(const JobOptions&) = delete;
  JobOptions(JobOptions&& other) noexcept;
  JobOptions& operator=(JobOptions&& other) noexcept;
  ~JobOptions();

  // Adds an option, or replaces the value of the option of the same name, in any case
  // (cupsAddOption).
  void add(const char* key, const char* value);

  // The value of the option named `key`, its case ignored (cupsGetOption), or nothing when the
  // job does not carry it. The text is owned by this object.
  [[nodiscard]] std::optional<std::string_view> get(const char* key) const noexcept;

  // Adds every option of `options` in order (add: a repeated name keeps its last value).
  void add(std::span<const std::pair<std::string, std::string>> options);

  [[nodiscard]] int count() const noexcept { return count_; }
  [[nodiscard]] cups_option_t* data() const noexcept { return options_; }
  [[nodiscard]] std::span<const cups_option_t> all() const noexcept {
    return {options_, static_cast<std::size_t>(count_)};
  }

 private:
  int count_ = 0;
  cups_option_t* options_ = nullptr;
};

// `options` as one option string that cupsParseOptions reads back to the same names and values
// (in its own order, see JobOptions): each value in single quotes, with "\\" and "'" escaped by a
// backslash. The names are written as they are: a name must be non-empty and hold no blank, "=",
// or quote, and no two may differ in case only.
[[nodiscard]] std::string optionString(
    std::span<const std::pair<std::string, std::string>> options);

}  // namespace vezel4::cupsapi
