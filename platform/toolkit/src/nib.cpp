/*
 * Loads a nib in two stages: the whole text is parsed into a document, then the objects are built
 * from it and connected to the owner. A syntax error therefore stops the load before any object is
 * made. Each failure is logged with the nib's name and returned as false.
 */
#include "toolkit/nib.h"

#include <memory>
#include <string>
#include <string_view>

#include "cf/plist.h"
#include "toolkit/log.h"
#include "nib_description.h"

namespace vezel4::toolkit {
namespace {

void logError(std::string_view nibName, const nib::Error& error) {
  // The name is a view without a guaranteed terminating null, so its length is passed along.
  NSLog("nib %.*s: line %d: %s", static_cast<int>(nibName.size()), nibName.data(), error.line,
        error.message.c_str());
}

}  // namespace

bool loadNib(std::string_view text, NSObject& owner, const ClassFactory& classes,
             std::string_view nibName) {
  // Empty when no shared pointer owns the owner; otherwise it keeps the owner alive until the load
  // is over.
  const std::shared_ptr<NSObject> ownerRef = owner.weak_from_this().lock();
  if (ownerRef == nullptr) {
    logError(nibName, {0, "the owner is not owned by a shared pointer"});
    return false;
  }
  nib::Document document;
  if (auto error = nib::parse(text, document)) {
    logError(nibName, *error);
    return false;
  }
  if (auto error = nib::build(document, ownerRef, classes, nibName)) {
    logError(nibName, *error);
    return false;
  }
  return true;
}

bool loadNibFile(const std::string& path, NSObject& owner, const ClassFactory& classes) {
  const auto data = cf::createDataWithContentsOfFile(path);
  if (data == nullptr) {
    NSLog("nib %s: cannot be read", path.c_str());
    return false;
  }
  const auto bytes = data->bytes();
  // The view borrows the file's bytes, so data must stay in scope until loadNib returns.
  const std::string_view text{reinterpret_cast<const char*>(bytes.data()), bytes.size()};
  // Log lines carry only the last path component: "panels/main.nib" is reported as "main.nib".
  const std::size_t slash = path.find_last_of('/');
  return loadNib(text, owner, classes,
                 slash == std::string::npos ? std::string_view{path}
                                            : std::string_view{path}.substr(slash + 1));
}

}  // namespace vezel4::toolkit
