#pragma once
// How our own fallible operations give their result: an Expected<T, E> holds either the value
// (T) or the reason there is none (E). It is the subset of C++23's std::expected this code uses,
// with the same names, so the day the compilers we build with have it, the move is a rename.
//
//   Expected<KeyTable, std::string> loadKeyTable(const std::string& path);
//
//   auto table = loadKeyTable(path);
//   if (!table) return Unexpected{table.error()};  // or report table.error()
//   use(*table);
//
// The reason is, by the layer it comes from:
//   std::string   a message for the user, whole and in our words (never a password or anything
//                 derived from one); the caller passes it on or prefixes it
//   int           an errno, from the operations closest to the system, whose callers word the
//                 message themselves
//   a small struct of the caller's (a message with an exit status, a kind of refusal) where the
//                 caller must tell reasons apart
// Expected<void, E> is for an operation that gives nothing but may fail.
//
// Every Expected is [[nodiscard]]: a caller that drops one does not compile (warnings are errors
// in CI), so no failure goes unchecked by accident; a caller that has nowhere to report one says
// so with static_cast<void> and a comment.
//
// The results the system's own named functions are defined to give (0, -1, -50, -30892, null,
// false: the panel framework, the platform stand-in, the filter's named steps) stay as they are;
// this is for the operations we added around them.

#include <type_traits>
#include <utility>
#include <variant>

namespace vezel4 {

// The reason of a failed result, as it is handed to an Expected.
template <class E>
class Unexpected {
 public:
  constexpr explicit Unexpected(E error) noexcept(std::is_nothrow_move_constructible_v<E>)
      : error_(std::move(error)) {}

  [[nodiscard]] constexpr const E& error() const& noexcept { return error_; }
  [[nodiscard]] constexpr E& error() & noexcept { return error_; }
  [[nodiscard]] constexpr E&& error() && noexcept { return std::move(error_); }

 private:
  E error_;
};

template <class E>
Unexpected(E) -> Unexpected<E>;

// A value of T, or the reason E there is none. Reading the value of a failed result, or the
// reason of a successful one, ends the program (std::terminate): test first.
template <class T, class E>
class [[nodiscard]] Expected {
 public:
  using value_type = T;
  using error_type = E;

  constexpr Expected() requires std::is_default_constructible_v<T>
      : state_(std::in_place_index<0>) {}
  // A successful result.
  template <class U = T>
  requires std::is_constructible_v<T, U&&> &&(!std::is_same_v<std::remove_cvref_t<U>, Expected>)&&(
      !std::is_same_v<
          std::remove_cvref_t<U>,
          std::
              in_place_t>)constexpr Expected(U&& value)  // NOLINT(google-explicit-constructor): as std::expected
      : state_(std::in_place_index<0>, std::forward<U>(value)) {}
  // A failed result.
  template <class G>
  requires std::is_constructible_v<E, const G&>
  constexpr Expected(const Unexpected<G>& failure)  // NOLINT(google-explicit-constructor)
      : state_(std::in_place_index<1>, failure.error()) {}
  template <class G>
  requires std::is_constructible_v<E, G&&>
  constexpr Expected(Unexpected<G>&& failure)  // NOLINT(google-explicit-constructor)
      : state_(std::in_place_index<1>, std::move(failure).error()) {}
  // A successful result made in place.
  template <class... Args>
  constexpr explicit Expected(std::in_place_t, Args&&... args)
      : state_(std::in_place_index<0>, std::forward<Args>(args)...) {}

  [[nodiscard]] constexpr bool has_value() const noexcept { return state_.index() == 0; }
  constexpr explicit operator bool() const noexcept { return has_value(); }

  [[nodiscard]] constexpr const T& operator*() const& noexcept { return std::get<0>(state_); }
  [[nodiscard]] constexpr T& operator*() & noexcept { return std::get<0>(state_); }
  [[nodiscard]] constexpr T&& operator*() && noexcept { return std::get<0>(std::move(state_)); }
  [[nodiscard]] constexpr const T* operator->() const noexcept { return &std::get<0>(state_); }
  [[nodiscard]] constexpr T* operator->() noexcept { return &std::get<0>(state_); }
  [[nodiscard]] constexpr const T& value() const& noexcept { return **this; }
  [[nodiscard]] constexpr T& value() & noexcept { return **this; }
  [[nodiscard]] constexpr T&& value() && noexcept { return std::move(**this); }

  // The value, or `fallback` for a failed result.
  template <class U>
  [[nodiscard]] constexpr T value_or(U&& fallback) const& {
    return has_value() ? **this : static_cast<T>(std::forward<U>(fallback));
  }
  template <class U>
  [[nodiscard]] constexpr T value_or(U&& fallback) && {
    return has_value() ? std::move(**this) : static_cast<T>(std::forward<U>(fallback));
  }

  [[nodiscard]] constexpr const E& error() const& noexcept { return std::get<1>(state_); }
  [[nodiscard]] constexpr E& error() & noexcept { return std::get<1>(state_); }
  [[nodiscard]] constexpr E&& error() && noexcept { return std::get<1>(std::move(state_)); }

 private:
  std::variant<T, E> state_;
};

// An operation that gives nothing, or the reason it failed.
template <class E>
class [[nodiscard]] Expected<void, E> {
 public:
  using value_type = void;
  using error_type = E;

  // Success.
  constexpr Expected() noexcept = default;
  template <class G>
  requires std::is_constructible_v<E, const G&>
  constexpr Expected(const Unexpected<G>& failure)  // NOLINT(google-explicit-constructor)
      : failed_(true), error_(failure.error()) {}
  template <class G>
  requires std::is_constructible_v<E, G&&>
  constexpr Expected(Unexpected<G>&& failure)  // NOLINT(google-explicit-constructor)
      : failed_(true), error_(std::move(failure).error()) {}

  [[nodiscard]] constexpr bool has_value() const noexcept { return !failed_; }
  constexpr explicit operator bool() const noexcept { return has_value(); }

  [[nodiscard]] constexpr const E& error() const& noexcept { return error_; }
  [[nodiscard]] constexpr E& error() & noexcept { return error_; }
  [[nodiscard]] constexpr E&& error() && noexcept { return std::move(error_); }

 private:
  bool failed_ = false;
  E error_{};
};

}  // namespace vezel4
