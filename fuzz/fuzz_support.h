#pragma once
// Helpers shared by the fuzz targets: splitting the fuzzer's bytes into the parts of a case.

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace vezel4::fuzz {

// Reads the fuzzer's input front to back.
class Bytes {
 public:
  Bytes(const std::uint8_t* data, std::size_t size) noexcept
      : rest_(reinterpret_cast<const char*>(data), size) {}

  // One byte (0 when none are left).
  std::uint8_t byte() noexcept {
    if (rest_.empty()) return 0;
    const auto b = static_cast<std::uint8_t>(rest_.front());
    rest_.remove_prefix(1);
    return b;
  }
  // The bytes up to the next `separator` (dropped), or all that is left.
  std::string_view until(char separator) noexcept {
    const std::size_t at = rest_.find(separator);
    const std::string_view part = rest_.substr(0, at);
    rest_.remove_prefix(at == std::string_view::npos ? rest_.size() : at + 1);
    return part;
  }
  [[nodiscard]] std::string_view rest() const noexcept { return rest_; }

 private:
  std::string_view rest_;
};

}  // namespace vezel4::fuzz
