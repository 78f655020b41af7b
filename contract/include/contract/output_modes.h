#pragma once
// The job controls of the Security page as both sides read them: each output mode (a choice of
// the PPD option WaitMode) with the Security fields it requires and may take and the PJL header
// lines it gives, and the two features switched by their own PPD options (account track, user
// authentication with a private user) with their fields.
//
//   the Security page   enables a mode's fields, checks the required ones, summarises them
//   the filter          refuses a job whose mode lacks a required field or holds a value its
//                       field does not take, and writes the mode's header lines
//   the tools           vezel4-print and vezel4-codec name the fields (security_fields.h)
//
// kOutputModes is in the order of the product PPD's WaitMode choices: the Security page relies
// on the position of the selected choice (1 is secure print, 2 and 3 the two box modes), which
// is the position of its row here.
//
// A field is required (SecurityField::required) exactly when a mode or a feature here requires it.

#include <algorithm>
#include <array>
#include <cstddef>
#include <initializer_list>
#include <string_view>

#include "contract/job_options.h"

namespace vezel4::contract {

// At most N values, in order: the rows' short lists.
template <class T, std::size_t N>
struct Few {
  std::array<T, N> items{};
  std::size_t count = 0;

  constexpr Few() = default;
  constexpr Few(std::initializer_list<T> values) {
    for (const T& value : values) items.at(count++) = value;
  }
  [[nodiscard]] constexpr const T* begin() const noexcept { return items.data(); }
  [[nodiscard]] constexpr const T* end() const noexcept { return items.data() + count; }
  [[nodiscard]] constexpr std::size_t size() const noexcept { return count; }
  [[nodiscard]] constexpr bool empty() const noexcept { return count == 0; }
};

using FieldKeys = Few<const char*, 2>;

// One line of the job header: "@PJL SET COMMAND = VALUE" and LF.
struct HeaderSet {
  enum class Form {
    kWord,           // VALUE is `word`
    kText,           // the decoded text of `field` between quotes (empty when the job has none)
    kNumber,         // the digits of the decoded number of `field`, unquoted
    kPassword,       // the cipher bytes of `field` between quotes, raw; written only when the
                     // job carries the field, it decodes to bytes, and advanced security is off
    kTextOrJobName,  // kText when the job's `field` is there and not empty, else the job's name
  };
  std::string_view command;
  Form form = Form::kWord;
  std::string_view word;
  const char* field = nullptr;
};

namespace header {
constexpr HeaderSet word(std::string_view command, std::string_view value) {
  return {command, HeaderSet::Form::kWord, value, nullptr};
}
constexpr HeaderSet text(std::string_view command, const char* field) {
  return {command, HeaderSet::Form::kText, {}, field};
}
constexpr HeaderSet number(std::string_view command, const char* field) {
  return {command, HeaderSet::Form::kNumber, {}, field};
}
constexpr HeaderSet password(std::string_view command, const char* field) {
  return {command, HeaderSet::Form::kPassword, {}, field};
}
constexpr HeaderSet textOrJobName(std::string_view command, const char* field) {
  return {command, HeaderSet::Form::kTextOrJobName, {}, field};
}
}  // namespace header

struct OutputMode {
  std::string_view value;  // the WaitMode choice keyword; a job's value is compared without case
  FieldKeys required;      // must be filled: the page alerts, the filter refuses
  FieldKeys taken;         // may be filled too
  Few<HeaderSet, 4> lines;
};

// A job whose mode lacks a required field (absent, or a number whose stored text begins with
// "0"), or whose WaitMode no row names, prints at once: its header says only this.
inline constexpr HeaderSet kHoldOff = header::word("HOLD", "OFF");

inline constexpr std::array<OutputMode, 6> kOutputModes{{
    {"normal", {}, {}, {kHoldOff}},
    {"secure",
     {kSecureName},
     {kSecureKey},
     {header::word("HOLD", "ON"), header::word("HOLDTYPE", "PRIVATE"),
      header::text("OVJOBID", kSecureName), header::password("HOLDKEY", kSecureKey)}},
    {"store",
     {kBoxNumber},
     {kBoxFileName},
     {header::word("BOXHOLD", "STORE"), header::number("BOXNUM", kBoxNumber),
      header::textOrJobName("BOXFILENAME", kBoxFileName)}},
    {"storeprint",
     {kBoxNumber},
     {kBoxFileName},
     {header::word("BOXHOLD", "STOREANDPRINT"), header::number("BOXNUM", kBoxNumber),
      header::textOrJobName("BOXFILENAME", kBoxFileName)}},
    {"wait", {}, {}, {header::word("HOLD", "OVWAITSTORE"), header::word("HOLDTYPE", "PUBLIC")}},
    {"proofmode", {}, {}, {header::word("HOLD", "OVPROOF"), header::word("HOLDTYPE", "PUBLIC")}},
}};

namespace detail {
constexpr bool holds(const FieldKeys& keys, std::string_view key) noexcept {
  return std::any_of(keys.begin(), keys.end(), [&](const char* k) { return key == k; });
}
}  // namespace detail

// The row of the WaitMode value `value` (without regard to case), or null.
[[nodiscard]] constexpr const OutputMode* findOutputMode(std::string_view value) noexcept {
  for (const OutputMode& mode : kOutputModes) {
    if (equalsIgnoringCase(value, mode.value)) return &mode;
  }
  return nullptr;
}

// True when `mode` requires or takes the field `key`.
[[nodiscard]] constexpr bool usesField(const OutputMode& mode, std::string_view key) noexcept {
  return detail::holds(mode.required, key) || detail::holds(mode.taken, key);
}

// True when a box mode is meant: a mode that takes a document box (its number).
[[nodiscard]] constexpr bool isBoxMode(const OutputMode& mode) noexcept {
  return usesField(mode, kBoxNumber);
}

// --- The two switched features -----------------------------------------------------------------

struct Feature {
  const char* option;  // the PPD option that switches it on ("True", without regard to case)
  FieldKeys required;
  FieldKeys taken;
  Few<HeaderSet, 3> lines;
};

// Account track: the section's name and password.
inline constexpr Feature kAccountTrack{
    kSectionManagement,
    {},
    {kSectionName, kSectionKey},
    {header::text("OVSECTIONNAME", kSectionName), header::password("OVSECTIONKEY", kSectionKey)}};
// User authentication with the private user (kUserType "private", and a user name): the user's
// name and password. The public user takes no field; its lines are the filter's (its password is
// the filter's setting).
inline constexpr Feature kPrivateUser{
    kAuthentication,
    {kUserName},
    {kUserKey},
    {header::word("BOXHOLDTYPE", "PRIVATE"), header::text("OVUSERNAME", kUserName),
     header::password("OVUSERKEY", kUserKey)}};

// True when a mode or a feature requires the field `key`.
[[nodiscard]] constexpr bool isRequiredField(std::string_view key) noexcept {
  return detail::holds(kAccountTrack.required, key) || detail::holds(kPrivateUser.required, key) ||
         std::any_of(kOutputModes.begin(), kOutputModes.end(),
                     [&](const OutputMode& mode) { return detail::holds(mode.required, key); });
}

// True when an output mode (rather than a feature) requires the field `key`: the mode that a
// save resets when the field is missing is the output mode, else the feature's switch.
[[nodiscard]] constexpr bool isRequiredByAnOutputMode(std::string_view key) noexcept {
  return std::any_of(kOutputModes.begin(), kOutputModes.end(),
                     [&](const OutputMode& mode) { return detail::holds(mode.required, key); });
}

}  // namespace vezel4::contract
