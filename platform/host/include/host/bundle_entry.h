#pragma once
// The one symbol a bundle's code exports: the function that makes objects of its classes by name.
//
// In one source file of a bundle:
//
//   VEZEL4_BUNDLE_ENTRY_POINT(SecurityPanelPlugIn_5E0C…, OVTextField_5E0C…, OVSecureTextField_5E0C…)
//
// Each listed class derives from toolkit::NSObject, is default-constructible and names itself in
// `static constexpr std::string_view kClassName`. The host calls the entry point through
// NSBundle::createInstanceOfClass; the nib loader calls it for the classes a nib names.

#include <memory>
#include <string_view>

#include "toolkit/object.h"

namespace vezel4::host {

inline constexpr const char* kBundleEntryPointName = "vezel4BundleCreateObject";

// The entry point: stores in *result a new object of the class named `className`, or null.
using BundleEntryPoint = void (*)(const char* className, toolkit::NSObjectRef* result);

template <class... Classes>
[[nodiscard]] toolkit::NSObjectRef createObjectOfClass(std::string_view className) {
  toolkit::NSObjectRef result;
  ((result == nullptr && className == Classes::kClassName
        ? void(result = std::make_shared<Classes>())
        : void()),
   ...);
  return result;
}

}  // namespace vezel4::host

#define VEZEL4_BUNDLE_ENTRY_POINT(...)                                                           \
  extern "C" __attribute__((visibility("default"))) void vezel4BundleCreateObject(               \
      const char* className, ::vezel4::toolkit::NSObjectRef* result) {                           \
    if (result == nullptr) return;                                                               \
    *result = className != nullptr ? ::vezel4::host::createObjectOfClass<__VA_ARGS__>(className) \
                                   : nullptr;                                                    \
  }
