/*
 * Finds or creates nested mutable dictionaries inside the print settings, so that callers can edit
 * entries in place. One function yields the outer dictionary, and the other takes such a
 * dictionary to reach an entry inside it. Both change the container only when the entry is missing
 * or immutable.
 */
#include "model_dictionary.h"

#include <memory>

namespace vezel4::panelkit::detail {
namespace {

// `value` as a mutable dictionary: itself, or a new mutable copy of an immutable one; null for
// anything else.
cf::MutableDictionaryRef asMutableDictionary(cf::Object* value) {
  // This test comes first because a mutable dictionary is a dictionary too, and would otherwise be
  // copied and stored again on each call.
  if (auto* mutableDictionary = cf::as<cf::MutableDictionary>(value)) {
    return cf::share(mutableDictionary);
  }
  if (const auto* dictionary = cf::as<cf::Dictionary>(value)) {
    return cf::MutableDictionary::createCopy(*dictionary);
  }
  return nullptr;
}

}  // namespace

cf::MutableDictionary* productDictionary(host::PMPrintSettings* settings, const cf::String& key) {
  cf::Object* stored = nullptr;
  if (host::PMPrintSettingsGetValue(settings, &key, &stored) != host::noErr) {
    if (host::PMPrintSettingsSetValue(settings, &key, cf::MutableDictionary::create(), false) !=
        host::noErr) {
      return nullptr;
    }
    // Read back so that `stored` is the object the settings really hold.
    if (host::PMPrintSettingsGetValue(settings, &key, &stored) != host::noErr) return nullptr;
  }
  auto dictionary = asMutableDictionary(stored);
  if (dictionary == nullptr) return nullptr;
  // A different address means a copy was made; edits to it would be lost unless it replaces the
  // stored object.
  if (dictionary.get() != stored &&
      host::PMPrintSettingsSetValue(settings, &key, dictionary, false) != host::noErr) {
    return nullptr;
  }
  return dictionary.get();  // the settings hold it now
}

cf::MutableDictionary* queueDictionary(cf::MutableDictionary& product, const cf::String& key) {
  cf::Object* stored = product.getValue(&key);
  if (stored == nullptr) {
    auto created = cf::MutableDictionary::create();
    // Taken before the move below, which leaves `created` empty.
    cf::MutableDictionary* result = created.get();
    product.setValue(cf::String::createCopy(key), std::move(created));
    return result;
  }
  auto dictionary = asMutableDictionary(stored);
  if (dictionary == nullptr) return nullptr;
  if (dictionary.get() != stored) product.setValue(cf::String::createCopy(key), dictionary);
  return dictionary.get();  // the product dictionary holds it now
}

}  // namespace vezel4::panelkit::detail
