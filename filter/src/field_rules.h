#pragma once
// INTERIM: the Security fields' rules as the filter needs them, until they come from the one
// shared place that the panel uses too. Same shape as there, so that the change is a rename.

#include <cstdint>
#include <string_view>

namespace vezel4::filter::detail {

enum class CharacterType : std::int32_t { kWide = 0, kAscii = 1, kAlphaNumeric = 2, kNumeric = 3 };

struct SecurityField {
  const char* key;
  CharacterType type;
  std::int32_t maxWidth;
  bool password;
  bool required;
};

[[nodiscard]] const SecurityField* findSecurityField(std::string_view key) noexcept;

enum class FieldValueCheck { kAccepted, kNotUtf8, kRefusedCharacter, kTooWide };

[[nodiscard]] FieldValueCheck checkFieldValue(const SecurityField& field, std::string_view value) noexcept;

// The width of well-formed UTF-8 text in width units.
[[nodiscard]] long widthOfUtf8(std::string_view value) noexcept;

}  // namespace vezel4::filter::detail
