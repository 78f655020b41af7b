#pragma once
// The trace facility. The framework opens a trace scope in many operations, logs values and
// errors to it and closes it; in this system the facility is switched off: Start returns no
// scope and the three log functions are empty inline functions, so tracing costs nothing on the
// paths that call it and produces no output. Callers must not depend on any result of tracing.
//
//   OVDebug_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650* trace =
//       OVDebug_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650::Start(nullptr, "UIConstraintsPPDFinalize()");
//   _DebugLog(trace, "iNumOfUIConstraints = %d", count);
//   _ErrorLog(trace, "Invalid Parameter");
//   _LogEnd(trace);
//
// (The names are the system's own; the leading underscores are kept for that reason.)

#include <string_view>
#include <utility>

#include "cf/string.h"
#include "toolkit/object.h"

namespace vezel4::panelkit {

// A trace scope: an id and a title. Never made while tracing is off.
class OVDebug_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650 final : public toolkit::NSObject {
 public:
  // Every bundle carries the class (its entry point makes it by this name).
  static constexpr std::string_view kClassName = "OVDebug_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650";

  // Opens a scope for the caller `id` titled `title`; with tracing off, no scope.
  [[nodiscard]] static constexpr OVDebug_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650* Start(
      const void* /*id*/, std::string_view /*title*/) noexcept {
    return nullptr;
  }

  // The first argument becomes mID, the second the title.
  void setTitle(const void* id, cf::StringRef newTitle) {
    mID = id;
    title = std::move(newTitle);
  }
  [[nodiscard]] const void* getID() const noexcept { return mID; }
  [[nodiscard]] cf::String* getTitle() const noexcept { return title.get(); }

 private:
  cf::StringRef title;
  const void* mID = nullptr;
};

using OVDebug = OVDebug_5E0C2D41_7A93_4B6E_8F12_C4D7A9E3B650;

// Logs a format and its values (one, or one per conversion) to a scope; nothing with tracing
// off.
template <class... Values>
constexpr void _DebugLog(const OVDebug* /*scope*/, const char* /*format*/,
                         const Values&... /*values*/) noexcept {}
// Logs a message to a scope; nothing with tracing off.
constexpr void _ErrorLog(const OVDebug* /*scope*/, const char* /*message*/) noexcept {}
// Closes a scope; nothing with tracing off.
constexpr void _LogEnd(const OVDebug* /*scope*/) noexcept {}

}  // namespace vezel4::panelkit
