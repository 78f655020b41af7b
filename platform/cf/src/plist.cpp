/*
 * Converts between property-list objects and XML through libplist, and loads and saves such files.
 * Reading goes from path to file URL to Data to a libplist tree, which fromNode() turns into
 * objects; writing goes through toNode() to XML and then to a temporary file that replaces the
 * target. Both conversions are all or nothing: one value that cannot be carried over makes the
 * whole result null.
 */
#include "cf/plist.h"

#include <fcntl.h>
#include <plist/plist.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>
#include <string>
#include <utility>

#include "cf/file.h"

namespace vezel4::cf {
namespace {

// Frees a node with its whole subtree. A Node may therefore own only a root or a subtree not yet
// attached to a parent; attaching one takes release(), or it would be freed twice.
struct PlistFree {
  void operator()(void* node) const noexcept { plist_free(static_cast<plist_t>(node)); }
};
using Node = std::unique_ptr<void, PlistFree>;

ObjectRef fromNode(plist_t node, Mutability mutability, int depth);

// Fills a mutable dictionary and, if an immutable one is wanted, copies it at the end. The nodes
// stay owned by the libplist tree.
ObjectRef fromDict(plist_t node, Mutability mutability, int depth) {
  auto dictionary = MutableDictionary::create();
  plist_dict_iter iter = nullptr;
  plist_dict_new_iter(node, &iter);
  if (iter == nullptr) return nullptr;
  bool ok = true;
  for (;;) {
    char* rawKey = nullptr;
    plist_t value = nullptr;
    plist_dict_next_item(node, iter, &rawKey, &value);
    // libplist allocates each key and leaves freeing it to the caller. Holding it before the end
    // test covers every way out of the loop body.
    const std::unique_ptr<char, decltype(&std::free)> key{rawKey, &std::free};
    if (value == nullptr) break;
    auto keyString = key != nullptr ? String::createWithUTF8(key.get()) : nullptr;
    auto element = fromNode(value, mutability, depth + 1);
    // Leaves the loop instead of returning, so that the iterator below is still freed.
    if (keyString == nullptr || element == nullptr) {
      ok = false;
      break;
    }
    dictionary->setValue(std::move(keyString), std::move(element));
  }
  std::free(iter);
  if (!ok) return nullptr;
  if (mutability == Mutability::kImmutable) return Dictionary::createCopy(*dictionary);
  return dictionary;
}

ObjectRef fromArray(plist_t node, Mutability mutability, int depth) {
  auto array = MutableArray::create();
  const uint32_t count = plist_array_get_size(node);
  for (uint32_t i = 0; i < count; ++i) {
    auto element = fromNode(plist_array_get_item(node, i), mutability, depth + 1);
    if (element == nullptr) return nullptr;
    array->appendValue(std::move(element));
  }
  // Only this level needs copying: nested containers were already made with the same mutability.
  if (mutability == Mutability::kImmutable) return Array::createCopy(*array);
  return array;
}

// Builds the object for one node, recursing through fromArray() and fromDict(). The root is depth
// 0 and depth 512 is the last accepted; a deeper node gives null, which bounds the recursion and
// fails the whole conversion.
ObjectRef fromNode(plist_t node, Mutability mutability, int depth) {
  if (node == nullptr || depth > 512) return nullptr;
  switch (plist_get_node_type(node)) {
    case PLIST_BOOLEAN: {
      uint8_t value = 0;
      plist_get_bool_val(node, &value);
      return Boolean::create(value != 0);
    }
    case PLIST_UINT: {
      uint64_t value = 0;
      plist_get_uint_val(node, &value);
      // libplist keeps negative integers in two's complement.
      return Number::createWithInteger(static_cast<std::int64_t>(value));
    }
    case PLIST_REAL: {
      double value = 0;
      plist_get_real_val(node, &value);
      return Number::createWithDouble(value);
    }
    case PLIST_STRING: {
      uint64_t length = 0;
      const char* text = plist_get_string_ptr(node, &length);
      if (text == nullptr) return nullptr;
      return String::createWithUTF8(std::string_view{text, static_cast<std::size_t>(length)});
    }
    case PLIST_DATA: {
      uint64_t length = 0;
      const char* bytes = plist_get_data_ptr(node, &length);
      return Data::create(std::string_view{
          bytes != nullptr ? bytes : "", bytes != nullptr ? static_cast<std::size_t>(length) : 0});
    }
    case PLIST_DATE: {
      int32_t seconds = 0;
      int32_t microseconds = 0;
      plist_get_date_val(node, &seconds, &microseconds);
      return Date::create(static_cast<double>(seconds) + static_cast<double>(microseconds) / 1e6);
    }
    case PLIST_ARRAY:
      return fromArray(node, mutability, depth);
    case PLIST_DICT:
      return fromDict(node, mutability, depth);
    default:
      return nullptr;  // keys outside dictionaries, UIDs: no value of ours
  }
}

// Builds a tree that the caller owns, under the same depth limit as fromNode(). Null means that
// the value, or something inside it, cannot be written.
Node toNode(const Object& value, int depth) {
  if (depth > 512) return nullptr;
  switch (value.typeID()) {
    case TypeID::kString: {
      const auto text = static_cast<const String&>(value).getCString(kCFStringEncodingUTF8);
      // libplist takes NUL-terminated text: a string holding NUL cannot be written exactly.
      if (!text || text->find('\0') != std::string::npos) return nullptr;
      return Node{plist_new_string(text->c_str())};
    }
    case TypeID::kNumber: {
      const auto& number = static_cast<const Number&>(value);
      if (number.isFloat()) return Node{plist_new_real(number.doubleValue())};
      return Node{plist_new_uint(static_cast<uint64_t>(number.int64Value()))};
    }
    case TypeID::kBoolean:
      return Node{plist_new_bool(static_cast<const Boolean&>(value).value() ? 1 : 0)};
    case TypeID::kData: {
      const auto bytes = static_cast<const Data&>(value).bytes();
      return Node{plist_new_data(reinterpret_cast<const char*>(bytes.data()), bytes.size())};
    }
    case TypeID::kDate: {
      const double t = static_cast<const Date&>(value).absoluteTime();
      // Rounding down keeps the microseconds from being negative: -1.25 gives whole -2 and a
      // remainder of 0.75, that is 750000 microseconds.
      const double whole = std::floor(t);
      // The negated range test also refuses NaN, which fails every comparison and could not be
      // cast to an integer.
      if (!(whole >= std::numeric_limits<int32_t>::min() &&
            whole <= std::numeric_limits<int32_t>::max())) {
        return nullptr;
      }
      return Node{plist_new_date(static_cast<int32_t>(whole),
                                 static_cast<int32_t>(std::lround((t - whole) * 1e6)))};
    }
    case TypeID::kArray: {
      Node array{plist_new_array()};
      const auto& source = static_cast<const Array&>(value);
      for (long i = 0; i < source.count(); ++i) {
        Node element = toNode(*source.valueAtIndex(i), depth + 1);
        if (element == nullptr) return nullptr;
        // The array takes over the element. On the early return above, array still owns the
        // earlier ones and frees them.
        plist_array_append_item(array.get(), element.release());
      }
      return array;
    }
    case TypeID::kDictionary: {
      // Sorted keys make the written file independent of the dictionary's hashing.
      std::vector<std::pair<std::string, const Object*>> entries;
      for (const auto& [key, element] : static_cast<const Dictionary&>(value).keysAndValues()) {
        const auto* keyString = as<String>(key.get());
        if (keyString == nullptr) return nullptr;
        auto text = keyString->getCString(kCFStringEncodingUTF8);
        if (!text || text->find('\0') != std::string::npos) return nullptr;
        // Only plain pointers to the elements are kept, so value must not change until the second
        // loop is done.
        entries.emplace_back(std::move(*text), element.get());
      }
      std::sort(entries.begin(), entries.end(),
                [](const auto& a, const auto& b) { return a.first < b.first; });
      Node dictionary{plist_new_dict()};
      for (const auto& [key, element] : entries) {
        Node node = toNode(*element, depth + 1);
        if (node == nullptr) return nullptr;
        plist_dict_set_item(dictionary.get(), key.c_str(), node.release());
      }
      return dictionary;
    }
    case TypeID::kURL:
      return nullptr;
  }
  return nullptr;
}

// Repeats write() because one call may take only a part: if 4 of 10 bytes are taken, the next
// round offers the other 6. False may leave part of the data written.
bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
  return true;
}

}  // namespace

ObjectRef createPropertyListFromXMLData(std::string_view xml, Mutability mutability) {
  if (xml.empty() || xml.size() > std::numeric_limits<uint32_t>::max()) return nullptr;
  plist_t root = nullptr;
  plist_from_xml(xml.data(), static_cast<uint32_t>(xml.size()), &root);
  // Keeps the tree alive while fromNode() reads it and frees it afterwards. If parsing produced no
  // tree, root is still null and so is the result.
  const Node owner{root};
  return fromNode(root, mutability, 0);
}

ObjectRef createPropertyListFromXMLData(const Data& xml, Mutability mutability) {
  const auto bytes = xml.bytes();
  return createPropertyListFromXMLData(
      std::string_view{reinterpret_cast<const char*>(bytes.data()), bytes.size()}, mutability);
}

DataRef createXMLDataFromPropertyList(const Object& value) {
  const Node root = toNode(value, 0);
  if (root == nullptr) return nullptr;
  char* xml = nullptr;
  uint32_t length = 0;
  plist_to_xml(root.get(), &xml, &length);
  if (xml == nullptr) return nullptr;
  // Data holds its own bytes, so the libplist buffer can be freed before returning.
  DataRef data = Data::create(std::string_view{xml, length});
  plist_to_xml_free(xml);
  return data;
}

// Accepts only URLs that yield a file path. Open errors, read errors and files above the 32-bit
// size limit all give null, with the cause dropped.
DataRef createDataWithContentsOfURL(const URL& url) {
  const auto path = url.fileSystemPath();
  if (!path) return nullptr;
  const Expected<RegularFile, FileFailure> file = openRegularFile(path->c_str());
  if (!file) return nullptr;
  return createDataWithContentsOfFileDescriptor(file->fd.get(),
                                                std::numeric_limits<uint32_t>::max())
      .value_or(nullptr);
}

DataRef createDataWithContentsOfFile(const String& path) {
  const auto url = URL::createWithFileSystemPath(path, false);
  if (url == nullptr) return nullptr;
  return createDataWithContentsOfURL(*url);
}

DataRef createDataWithContentsOfFile(std::string_view path) {
  const auto pathString = String::createWithUTF8(path);
  if (pathString == nullptr) return nullptr;
  return createDataWithContentsOfFile(*pathString);
}

ObjectRef readPropertyListFile(const String& path, Mutability mutability) {
  const auto data = createDataWithContentsOfFile(path);
  if (data == nullptr) return nullptr;
  return createPropertyListFromXMLData(*data, mutability);
}

ObjectRef readPropertyListFile(std::string_view path, Mutability mutability) {
  const auto pathString = String::createWithUTF8(path);
  if (pathString == nullptr) return nullptr;
  return readPropertyListFile(*pathString, mutability);
}

// Saves value as XML by swapping in a complete file, so a reader opening path finds either the old
// contents or the new. The XML is made first, so a value that cannot be written touches no file.
bool writePropertyListFile(std::string_view path, const Object& value, unsigned mode) {
  const auto xml = createXMLDataFromPropertyList(value);
  if (xml == nullptr || path.empty()) return false;
  const std::string target{path};
  // The temporary file sits beside the target because rename() works only within one file system.
  // mkstemp() writes the chosen name into this string.
  std::string temporary = target + ".XXXXXX";
  FileDescriptor fd{::mkstemp(temporary.data())};
  if (fd.get() < 0) return false;
  const auto bytes = xml->bytes();
  // mkstemp() creates the file for its owner only, so the mode is set explicitly. The close is
  // checked because some write errors show up only there, and release() keeps fd from closing the
  // same number again.
  const bool written =
      writeAll(fd.get(), {reinterpret_cast<const char*>(bytes.data()), bytes.size()}) &&
      ::fchmod(fd.get(), static_cast<mode_t>(mode & 07777U)) == 0 && ::close(fd.release()) == 0;
  // On failure only the temporary file is removed; an existing target stays as it was.
  if (!written || ::rename(temporary.c_str(), target.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return false;
  }
  return true;
}

}  // namespace vezel4::cf
