#pragma once
// The scalar property-list values: numbers, booleans, data, dates and URLs. All immutable.

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "cf/object.h"
#include "cf/string.h"

namespace vezel4::cf {

class Number;
class Boolean;
class Data;
class Date;
class URL;
using NumberRef = std::shared_ptr<Number>;
using BooleanRef = std::shared_ptr<Boolean>;
using DataRef = std::shared_ptr<Data>;
using DateRef = std::shared_ptr<Date>;
using URLRef = std::shared_ptr<URL>;

// A signed 64-bit integer or a double.
class VEZEL4_PLATFORM_API Number final : public Object {
  struct Private {};

 public:
  static constexpr TypeID kTypeID = TypeID::kNumber;
  [[nodiscard]] static bool isClassOf(const Object& o) noexcept { return o.typeID() == kTypeID; }

  [[nodiscard]] static NumberRef create(std::integral auto value) {
    return createWithInteger(static_cast<std::int64_t>(value));
  }
  [[nodiscard]] static NumberRef create(std::floating_point auto value) {
    return createWithDouble(static_cast<double>(value));
  }
  [[nodiscard]] static NumberRef createWithInteger(std::int64_t value);
  [[nodiscard]] static NumberRef createWithDouble(double value);

  Number(Private, std::int64_t value) noexcept;
  Number(Private, double value) noexcept;
  ~Number() override;

  [[nodiscard]] TypeID typeID() const noexcept override { return kTypeID; }
  [[nodiscard]] bool isEqual(const Object& other) const override;
  [[nodiscard]] std::size_t hash() const override;
  [[nodiscard]] std::string description() const override;

  [[nodiscard]] bool isFloat() const noexcept { return isFloat_; }
  // The value as a 64-bit integer (a double is truncated toward zero and clamped; NaN gives 0).
  [[nodiscard]] std::int64_t int64Value() const noexcept;
  // The value as a 32-bit integer: int64Value() clamped to the int32 range.
  [[nodiscard]] std::int32_t int32Value() const noexcept;
  [[nodiscard]] double doubleValue() const noexcept;

 private:
  bool isFloat_;
  std::int64_t integer_ = 0;
  double real_ = 0.0;
};

// The two booleans. There is exactly one object for true and one for false in the process.
class VEZEL4_PLATFORM_API Boolean final : public Object {
  struct Private {};

 public:
  static constexpr TypeID kTypeID = TypeID::kBoolean;
  [[nodiscard]] static bool isClassOf(const Object& o) noexcept { return o.typeID() == kTypeID; }

  // The shared true or false object.
  [[nodiscard]] static BooleanRef create(bool value);

  Boolean(Private, bool value) noexcept;
  ~Boolean() override;

  [[nodiscard]] TypeID typeID() const noexcept override { return kTypeID; }
  [[nodiscard]] bool isEqual(const Object& other) const override;
  [[nodiscard]] std::size_t hash() const override;
  [[nodiscard]] std::string description() const override;

  [[nodiscard]] bool value() const noexcept { return value_; }

 private:
  bool value_;
};

// An immutable byte buffer.
class VEZEL4_PLATFORM_API Data final : public Object {
  struct Private {};

 public:
  static constexpr TypeID kTypeID = TypeID::kData;
  [[nodiscard]] static bool isClassOf(const Object& o) noexcept { return o.typeID() == kTypeID; }

  [[nodiscard]] static DataRef create(std::span<const std::byte> bytes);
  [[nodiscard]] static DataRef create(std::string_view bytes);

  Data(Private, std::vector<std::byte> bytes);
  ~Data() override;

  [[nodiscard]] TypeID typeID() const noexcept override { return kTypeID; }
  [[nodiscard]] bool isEqual(const Object& other) const override;
  [[nodiscard]] std::size_t hash() const override;
  [[nodiscard]] std::string description() const override;

  [[nodiscard]] std::span<const std::byte> bytes() const noexcept { return bytes_; }
  [[nodiscard]] long length() const noexcept { return static_cast<long>(bytes_.size()); }

 private:
  std::vector<std::byte> bytes_;
};

// A point in time: seconds since 2001-01-01 00:00:00 UTC, the property lists' reference date.
class VEZEL4_PLATFORM_API Date final : public Object {
  struct Private {};

 public:
  static constexpr TypeID kTypeID = TypeID::kDate;
  [[nodiscard]] static bool isClassOf(const Object& o) noexcept { return o.typeID() == kTypeID; }

  [[nodiscard]] static DateRef create(double secondsSinceReferenceDate);

  Date(Private, double seconds) noexcept;
  ~Date() override;

  [[nodiscard]] TypeID typeID() const noexcept override { return kTypeID; }
  [[nodiscard]] bool isEqual(const Object& other) const override;
  [[nodiscard]] std::size_t hash() const override;
  [[nodiscard]] std::string description() const override;

  [[nodiscard]] double absoluteTime() const noexcept { return seconds_; }

 private:
  double seconds_;
};

// An absolute URL, kept as its text. File URLs are made from POSIX paths and give them back.
class VEZEL4_PLATFORM_API URL final : public Object {
  struct Private {};

 public:
  static constexpr TypeID kTypeID = TypeID::kURL;
  [[nodiscard]] static bool isClassOf(const Object& o) noexcept { return o.typeID() == kTypeID; }

  // A "file://" URL for the POSIX path `path`, made absolute against the current folder when it
  // is relative. Bytes outside the unreserved set are percent-encoded. Null for an empty path,
  // a path holding NUL, or a relative path when the current folder is unknown.
  [[nodiscard]] static URLRef createWithFileSystemPath(const String& path, bool isDirectory);
  // The URL text `text` when it is absolute (a scheme of letters, digits, "+", "-", "." before
  // ":") and holds only printable ASCII; else null.
  [[nodiscard]] static URLRef createWithString(const String& text);

  URL(Private, std::string text);
  ~URL() override;

  [[nodiscard]] TypeID typeID() const noexcept override { return kTypeID; }
  [[nodiscard]] bool isEqual(const Object& other) const override;
  [[nodiscard]] std::size_t hash() const override;
  [[nodiscard]] std::string description() const override { return text_; }

  [[nodiscard]] const std::string& string() const noexcept { return text_; }
  [[nodiscard]] bool isFileURL() const noexcept;
  // The POSIX path of a file URL (percent-decoding undone, trailing "/" of a folder dropped);
  // nothing for other URLs.
  [[nodiscard]] std::optional<std::string> fileSystemPath() const;

 private:
  std::string text_;
};

}  // namespace vezel4::cf
