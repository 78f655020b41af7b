/*
 * Keeps a libcups option array together with its count, and turns name and value pairs into option
 * text. libcups may reallocate the array as options are added, so each call that adds stores the
 * new count and passes the pointer by address. Count and pointer also move as a pair, leaving the
 * source empty, so one owner frees the array.
 */
#include "cupsapi/options.h"

#include <utility>

namespace vezel4::cupsapi {

JobOptions::JobOptions(const char* text) {
  if (text != nullptr) count_ = cupsParseOptions(text, 0, &options_);
}

JobOptions::JobOptions(JobOptions&& other) noexcept
    : count_(std::exchange(other.count_, 0)), options_(std::exchange(other.options_, nullptr)) {}

JobOptions& JobOptions::operator=(JobOptions&& other) noexcept {
  if (this != &other) {
    cupsFreeOptions(count_, options_);
    count_ = std::exchange(other.count_, 0);
    options_ = std::exchange(other.options_, nullptr);
  }
  return *this;
}

JobOptions::~JobOptions() { cupsFreeOptions(count_, options_); }

void JobOptions::add(const char* key, const char* value) {
  count_ = cupsAddOption(key, value, count_, &options_);
}

void JobOptions::add(std::span<const std::pair<std::string, std::string>> options) {
  for (const auto& [key, value] : options) add(key.c_str(), value.c_str());
}

std::optional<std::string_view> JobOptions::get(const char* key) const noexcept {
  const char* value = cupsGetOption(key, count_, options_);
  if (value == nullptr) return std::nullopt;
  return std::string_view{value};
}

std::string optionString(std::span<const std::pair<std::string, std::string>> options) {
  std::string text;
  for (const auto& [key, value] : options) {
    if (!text.empty()) text += ' ';
    text += key;
    text += "='";
    for (const char c : value) {
      // Escapes what would end or alter the quoted value: it's is written as 'it\'s'.
      if (c == '\\' || c == '\'') text += '\\';
      text += c;
    }
    text += '\'';
  }
  return text;
}

}  // namespace vezel4::cupsapi
