#include "toolkit/nib.h"

#include <cctype>
#include <charconv>
#include <optional>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "cf/plist.h"
#include "host/system.h"
#include "toolkit/controls.h"
#include "toolkit/text.h"
#include "toolkit/view.h"

namespace vezel4::toolkit {
namespace {

// The document as parsed.

struct Value;
using List = std::vector<Value>;
struct Value {
  std::variant<std::string, long long, double, bool, List> data;
  int line = 0;
};

struct Property {
  std::string name;
  Value value;
  int line = 0;
};

struct ObjectNode {
  std::string className;
  std::string outlet;
  int line = 0;
  std::vector<Property> properties;
  std::vector<ObjectNode> children;
};

struct Document {
  std::optional<std::string> action;
  std::vector<ObjectNode> objects;
};

struct Error {
  int line;
  std::string message;
};

// Tokens.

enum class Tok { kEnd, kIdent, kString, kInteger, kReal, kPunct };

struct Token {
  Tok kind = Tok::kEnd;
  std::string text;  // identifier, decoded string, number text, or the punctuation character
  int line = 1;
};

class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  std::optional<Error> next(Token& token) {
    skipBlanks();
    token = Token{Tok::kEnd, {}, line_};
    if (pos_ >= text_.size()) return std::nullopt;
    const char c = text_[pos_];
    if (c == '"') return readString(token);
    if (std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_') {
      const std::size_t start = pos_;
      while (pos_ < text_.size() && (std::isalnum(static_cast<unsigned char>(text_[pos_])) != 0 ||
                                     text_[pos_] == '_')) {
        ++pos_;
      }
      token.kind = Tok::kIdent;
      token.text = std::string{text_.substr(start, pos_ - start)};
      return std::nullopt;
    }
    if (std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '+') {
      const std::size_t start = pos_++;
      bool real = false;
      while (pos_ < text_.size() && (std::isdigit(static_cast<unsigned char>(text_[pos_])) != 0 ||
                                     text_[pos_] == '.')) {
        real = real || text_[pos_] == '.';
        ++pos_;
      }
      token.kind = real ? Tok::kReal : Tok::kInteger;
      token.text = std::string{text_.substr(start, pos_ - start)};
      return std::nullopt;
    }
    if (std::string_view{"{}[]=;,@"}.find(c) != std::string_view::npos) {
      ++pos_;
      token.kind = Tok::kPunct;
      token.text = std::string(1, c);
      return std::nullopt;
    }
    return Error{line_, std::string{"unexpected character '"} + c + "'"};
  }

 private:
  void skipBlanks() {
    while (pos_ < text_.size()) {
      const char c = text_[pos_];
      if (c == '\n') {
        ++line_;
        ++pos_;
      } else if (std::isspace(static_cast<unsigned char>(c)) != 0) {
        ++pos_;
      } else if (text_.substr(pos_, 2) == "//") {
        while (pos_ < text_.size() && text_[pos_] != '\n') ++pos_;
      } else if (text_.substr(pos_, 2) == "/*") {
        pos_ += 2;
        while (pos_ < text_.size() && text_.substr(pos_, 2) != "*/") {
          if (text_[pos_] == '\n') ++line_;
          ++pos_;
        }
        pos_ = std::min(pos_ + 2, text_.size());
      } else {
        return;
      }
    }
  }

  std::optional<Error> readString(Token& token) {
    ++pos_;
    std::string out;
    while (pos_ < text_.size() && text_[pos_] != '"') {
      char c = text_[pos_++];
      if (c == '\n') return Error{line_, "line break inside a string"};
      if (c == '\\') {
        if (pos_ >= text_.size()) break;
        c = text_[pos_++];
        switch (c) {
          case 'n': out.push_back('\n'); continue;
          case 't': out.push_back('\t'); continue;
          case '"': case '\\': out.push_back(c); continue;
          case 'u': {
            unsigned code = 0;
            if (pos_ + 4 > text_.size() ||
                std::from_chars(text_.data() + pos_, text_.data() + pos_ + 4, code, 16).ptr !=
                    text_.data() + pos_ + 4) {
              return Error{line_, "\\u needs four hexadecimal digits"};
            }
            pos_ += 4;
            const char16_t unit = static_cast<char16_t>(code);
            const auto s = cf::String::createWithCharacters({&unit, 1});
            const auto utf8 = s->getCString(cf::kCFStringEncodingUTF8);
            if (!utf8) return Error{line_, "\\u names a surrogate"};
            out += *utf8;
            continue;
          }
          default:
            return Error{line_, std::string{"unknown escape \\"} + c};
        }
      }
      out.push_back(c);
    }
    if (pos_ >= text_.size()) return Error{line_, "unterminated string"};
    ++pos_;
    token.kind = Tok::kString;
    token.text = std::move(out);
    return std::nullopt;
  }

  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

class Parser {
 public:
  explicit Parser(std::string_view text) : lexer_(text) {}

  std::optional<Error> parse(Document& document) {
    if (auto e = advance()) return e;
    if (!isIdent("nib")) return Error{token_.line, "a nib starts with \"nib 1;\""};
    if (auto e = advance()) return e;
    if (token_.kind != Tok::kInteger || token_.text != "1") {
      return Error{token_.line, "unsupported nib version " + token_.text};
    }
    if (auto e = advance()) return e;
    if (auto e = expect(";")) return e;
    while (token_.kind != Tok::kEnd) {
      if (isIdent("action")) {
        const int line = token_.line;
        if (auto e = advance()) return e;
        if (auto e = expect("=")) return e;
        if (token_.kind != Tok::kString) return Error{line, "action needs a string"};
        document.action = token_.text;
        if (auto e = advance()) return e;
        if (auto e = expect(";")) return e;
        continue;
      }
      ObjectNode node;
      if (auto e = parseObject(node)) return e;
      document.objects.push_back(std::move(node));
    }
    return std::nullopt;
  }

 private:
  std::optional<Error> advance() { return lexer_.next(token_); }
  bool isIdent(std::string_view word) const {
    return token_.kind == Tok::kIdent && token_.text == word;
  }
  bool isPunct(std::string_view p) const { return token_.kind == Tok::kPunct && token_.text == p; }
  std::optional<Error> expect(std::string_view p) {
    if (!isPunct(p)) {
      return Error{token_.line, "expected '" + std::string{p} + "' but found '" + token_.text + "'"};
    }
    return advance();
  }

  std::optional<Error> parseObject(ObjectNode& node) {
    if (token_.kind != Tok::kIdent) return Error{token_.line, "expected a class name"};
    node.className = token_.text;
    node.line = token_.line;
    if (auto e = advance()) return e;
    return parseObjectRest(node);
  }

  std::optional<Error> parseObjectRest(ObjectNode& node) {
    if (isPunct("@")) {
      if (auto e = advance()) return e;
      if (token_.kind != Tok::kIdent) return Error{token_.line, "expected an outlet name"};
      node.outlet = token_.text;
      if (auto e = advance()) return e;
    }
    if (!isPunct("{")) return Error{token_.line, "expected '{' after " + node.className};
    if (auto e = advance()) return e;
    while (!isPunct("}")) {
      if (token_.kind == Tok::kEnd) return Error{token_.line, "unterminated object"};
      if (token_.kind != Tok::kIdent) return Error{token_.line, "expected a property or an object"};
      Token name = token_;
      if (auto e = advance()) return e;
      if (isPunct("=")) {
        if (auto e = advance()) return e;
        Property property{name.text, {}, name.line};
        if (auto e = parseValue(property.value)) return e;
        if (auto e = expect(";")) return e;
        node.properties.push_back(std::move(property));
        continue;
      }
      ObjectNode child;
      child.className = name.text;
      child.line = name.line;
      if (auto e = parseObjectRest(child)) return e;
      node.children.push_back(std::move(child));
    }
    return advance();
  }

  std::optional<Error> parseValue(Value& value) {
    value.line = token_.line;
    switch (token_.kind) {
      case Tok::kString:
        value.data = token_.text;
        return advance();
      case Tok::kInteger: {
        long long n = 0;
        const char* begin = token_.text.data() + (token_.text.front() == '+' ? 1 : 0);
        const char* end = token_.text.data() + token_.text.size();
        if (std::from_chars(begin, end, n).ptr != end) {
          return Error{token_.line, "bad integer " + token_.text};
        }
        value.data = n;
        return advance();
      }
      case Tok::kReal: {
        std::istringstream in{token_.text};
        double d = 0;
        in >> d;
        if (!in || in.peek() != std::char_traits<char>::eof()) {
          return Error{token_.line, "bad number " + token_.text};
        }
        value.data = d;
        return advance();
      }
      case Tok::kIdent:
        if (token_.text == "true" || token_.text == "false") {
          value.data = token_.text == "true";
          return advance();
        }
        return Error{token_.line, "unexpected word " + token_.text};
      case Tok::kPunct:
        if (token_.text == "[") {
          if (auto e = advance()) return e;
          List list;
          while (!isPunct("]")) {
            Value element;
            if (auto e = parseValue(element)) return e;
            list.push_back(std::move(element));
            if (isPunct(",")) {
              if (auto e = advance()) return e;
            } else if (!isPunct("]")) {
              return Error{token_.line, "expected ',' or ']'"};
            }
          }
          value.data = std::move(list);
          return advance();
        }
        break;
      case Tok::kEnd:
        break;
    }
    return Error{token_.line, "expected a value"};
  }

  Lexer lexer_;
  Token token_;
};

// Building.

struct Built {
  std::vector<std::pair<std::string, NSObjectRef>> outlets;
  std::vector<std::pair<NSControl*, std::optional<std::string>>> controls;
  std::vector<NSObjectRef> topLevel;
};

const std::string* asString(const Value& v) { return std::get_if<std::string>(&v.data); }
const long long* asInteger(const Value& v) { return std::get_if<long long>(&v.data); }
const bool* asBool(const Value& v) { return std::get_if<bool>(&v.data); }
const List* asList(const Value& v) { return std::get_if<List>(&v.data); }
std::optional<double> asNumber(const Value& v) {
  if (const auto* i = asInteger(v)) return static_cast<double>(*i);
  if (const auto* d = std::get_if<double>(&v.data)) return *d;
  return std::nullopt;
}

std::optional<std::vector<cf::StringRef>> asTitles(const Value& v) {
  const List* list = asList(v);
  if (list == nullptr) return std::nullopt;
  std::vector<cf::StringRef> titles;
  for (const Value& element : *list) {
    const std::string* s = asString(element);
    if (s == nullptr) return std::nullopt;
    titles.push_back(cf::str(*s));
  }
  return titles;
}

NSObjectRef makeToolkitObject(std::string_view name) {
  if (name == "NSView") return std::make_shared<NSView>();
  if (name == "NSBox") return std::make_shared<NSBox>();
  if (name == "NSButton") return std::make_shared<NSButton>();
  if (name == "NSPopUpButton") return std::make_shared<NSPopUpButton>();
  if (name == "NSMatrix") return std::make_shared<NSMatrix>();
  if (name == "NSTextField") return std::make_shared<NSTextField>();
  if (name == "NSSecureTextField") return std::make_shared<NSSecureTextField>();
  return nullptr;
}

class Builder {
 public:
  explicit Builder(const ClassFactory& classes) : classes_(classes) {}

  std::optional<Error> build(const ObjectNode& node, std::shared_ptr<NSView>& out, Built& built) {
    NSObjectRef object = makeToolkitObject(node.className);
    if (object == nullptr && classes_) object = classes_(node.className);
    if (object == nullptr) return Error{node.line, "unknown class " + node.className};
    auto view = std::dynamic_pointer_cast<NSView>(object);
    if (view == nullptr) return Error{node.line, node.className + " is not a view"};
    if (!node.outlet.empty()) view->setIdentifier(node.outlet);

    std::optional<std::string> action;
    if (auto* matrix = dynamic_cast<NSMatrix*>(view.get())) {
      long rows = 0;
      long columns = 0;
      for (const Property& p : node.properties) {
        if (p.name != "rows" && p.name != "columns") continue;
        const long long* n = asInteger(p.value);
        if (n == nullptr || *n < 0 || *n > 1000) return Error{p.line, p.name + " needs a count"};
        (p.name == "rows" ? rows : columns) = static_cast<long>(*n);
      }
      matrix->renewRows(rows, columns);
    }
    for (const Property& p : node.properties) {
      if (auto e = apply(*view, p, action)) return e;
    }
    for (const ObjectNode& childNode : node.children) {
      std::shared_ptr<NSView> child;
      if (auto e = build(childNode, child, built)) return e;
      view->addSubview(std::move(child));
    }
    if (!node.outlet.empty()) built.outlets.emplace_back(node.outlet, view);
    if (auto* control = dynamic_cast<NSControl*>(view.get())) {
      built.controls.emplace_back(control, std::move(action));
    }
    out = std::move(view);
    return std::nullopt;
  }

 private:
  static Error wrongValue(const Property& p, const char* kind) {
    return Error{p.line, p.name + " needs " + kind};
  }

  static std::optional<Error> apply(NSView& view, const Property& p,
                                    std::optional<std::string>& action) {
    const std::string& name = p.name;
    if (name == "identifier") {
      const auto* s = asString(p.value);
      if (s == nullptr) return wrongValue(p, "a string");
      view.setIdentifier(*s);
      return std::nullopt;
    }
    if (name == "frame") {
      const List* list = asList(p.value);
      if (list == nullptr || list->size() != 4) return wrongValue(p, "[x, y, width, height]");
      double f[4];
      for (std::size_t i = 0; i < 4; ++i) {
        const auto n = asNumber((*list)[i]);
        if (!n) return wrongValue(p, "four numbers");
        f[i] = *n;
      }
      view.setFrame({f[0], f[1], f[2], f[3]});
      return std::nullopt;
    }
    if (name == "hidden") {
      const bool* b = asBool(p.value);
      if (b == nullptr) return wrongValue(p, "true or false");
      view.setHidden(*b);
      return std::nullopt;
    }
    if (auto* box = dynamic_cast<NSBox*>(&view); box != nullptr && name == "title") {
      const auto* s = asString(p.value);
      if (s == nullptr) return wrongValue(p, "a string");
      box->setTitle(cf::str(*s));
      return std::nullopt;
    }
    auto* control = dynamic_cast<NSControl*>(&view);
    if (control == nullptr) return Error{p.line, "unknown property " + name};
    if (name == "enabled") {
      const bool* b = asBool(p.value);
      if (b == nullptr) return wrongValue(p, "true or false");
      control->setEnabled(*b);
      return std::nullopt;
    }
    if (name == "tag") {
      const long long* n = asInteger(p.value);
      if (n == nullptr) return wrongValue(p, "an integer");
      control->setTag(static_cast<long>(*n));
      return std::nullopt;
    }
    if (name == "action") {
      const auto* s = asString(p.value);
      if (s == nullptr) return wrongValue(p, "a string");
      action = *s;
      return std::nullopt;
    }
    if (auto* button = dynamic_cast<NSButton*>(control)) return applyButton(*button, p);
    if (auto* popUp = dynamic_cast<NSPopUpButton*>(control)) return applyPopUp(*popUp, p);
    if (auto* matrix = dynamic_cast<NSMatrix*>(control)) return applyMatrix(*matrix, p);
    if (auto* field = dynamic_cast<NSTextField*>(control)) return applyTextField(*field, p);
    return Error{p.line, "unknown property " + name};
  }

  static std::optional<Error> applyButton(NSButton& button, const Property& p) {
    if (p.name == "title") {
      const auto* s = asString(p.value);
      if (s == nullptr) return wrongValue(p, "a string");
      button.setTitle(cf::str(*s));
    } else if (p.name == "type") {
      const auto* s = asString(p.value);
      if (s == nullptr || (*s != "checkbox" && *s != "push")) {
        return wrongValue(p, "\"checkbox\" or \"push\"");
      }
      button.setButtonType(*s == "push" ? NSButton::Type::kPushButton : NSButton::Type::kSwitch);
    } else if (p.name == "state") {
      const long long* n = asInteger(p.value);
      if (n == nullptr) return wrongValue(p, "an integer");
      button.setState(*n > 0 ? 1 : *n < 0 ? -1 : 0);
    } else if (p.name == "allowsMixedState") {
      const bool* b = asBool(p.value);
      if (b == nullptr) return wrongValue(p, "true or false");
      button.setAllowsMixedState(*b);
    } else {
      return Error{p.line, "unknown property " + p.name};
    }
    return std::nullopt;
  }

  static std::optional<Error> applyPopUp(NSPopUpButton& popUp, const Property& p) {
    if (p.name == "items") {
      const auto titles = asTitles(p.value);
      if (!titles) return wrongValue(p, "a list of strings");
      for (const auto& title : *titles) popUp.addItemWithTitle(title);
    } else if (p.name == "autoenablesItems") {
      const bool* b = asBool(p.value);
      if (b == nullptr) return wrongValue(p, "true or false");
      popUp.setAutoenablesItems(*b);
    } else {
      return Error{p.line, "unknown property " + p.name};
    }
    return std::nullopt;
  }

  static std::optional<Error> applyMatrix(NSMatrix& matrix, const Property& p) {
    if (p.name == "rows" || p.name == "columns") return std::nullopt;  // applied first
    if (p.name == "cells") {
      const auto titles = asTitles(p.value);
      if (!titles) return wrongValue(p, "a list of strings");
      const auto cells = matrix.cells();
      if (titles->size() > cells.size()) return Error{p.line, "more titles than cells"};
      for (std::size_t i = 0; i < titles->size(); ++i) cells[i]->setTitle((*titles)[i]);
    } else if (p.name == "selected") {
      const List* list = asList(p.value);
      const long long* row = list != nullptr && list->size() == 2 ? asInteger((*list)[0]) : nullptr;
      const long long* column =
          list != nullptr && list->size() == 2 ? asInteger((*list)[1]) : nullptr;
      if (row == nullptr || column == nullptr) return wrongValue(p, "[row, column]");
      if (matrix.cellAtRow(static_cast<long>(*row), static_cast<long>(*column)) == nullptr) {
        return Error{p.line, "selected names no cell"};
      }
      matrix.selectCellAtRow(static_cast<long>(*row), static_cast<long>(*column));
    } else {
      return Error{p.line, "unknown property " + p.name};
    }
    return std::nullopt;
  }

  static std::optional<Error> applyTextField(NSTextField& field, const Property& p) {
    if (p.name == "string") {
      const auto* s = asString(p.value);
      if (s == nullptr) return wrongValue(p, "a string");
      field.setStringValue(cf::str(*s));
    } else if (p.name == "editable" || p.name == "static") {
      const bool* b = asBool(p.value);
      if (b == nullptr) return wrongValue(p, "true or false");
      field.setEditable(p.name == "editable" ? *b : !*b);
    } else if (p.name == "textColor") {
      const auto* s = asString(p.value);
      if (s == nullptr || (*s != "black" && *s != "gray")) {
        return wrongValue(p, "\"black\" or \"gray\"");
      }
      field.setTextColor(*s == "gray" ? NSColor::grayColor() : NSColor::blackColor());
    } else {
      return Error{p.line, "unknown property " + p.name};
    }
    return std::nullopt;
  }

  const ClassFactory& classes_;
};

void logError(std::string_view nibName, const Error& error) {
  host::NSLog("nib %.*s: line %d: %s", static_cast<int>(nibName.size()), nibName.data(),
              error.line, error.message.c_str());
}

}  // namespace

bool loadNib(std::string_view text, NSObject& owner, const ClassFactory& classes,
             std::string_view nibName) {
  const std::shared_ptr<NSObject> ownerRef = owner.weak_from_this().lock();
  if (ownerRef == nullptr) {
    logError(nibName, {0, "the owner is not owned by a shared pointer"});
    return false;
  }
  Document document;
  if (auto error = Parser{text}.parse(document)) {
    logError(nibName, *error);
    return false;
  }
  Built built;
  Builder builder{classes};
  for (const ObjectNode& node : document.objects) {
    std::shared_ptr<NSView> view;
    if (auto error = builder.build(node, view, built)) {
      logError(nibName, *error);
      return false;
    }
    built.topLevel.push_back(std::move(view));
  }
  for (auto& [control, action] : built.controls) {
    const std::optional<std::string>& chosen = action ? action : document.action;
    if (chosen && !chosen->empty()) {
      control->setTarget(ownerRef);
      control->setAction(*chosen);
    }
  }
  for (const auto& [name, object] : built.outlets) {
    if (!owner.setOutlet(name, object)) {
      host::NSLog("nib %.*s: the owner takes no outlet %s", static_cast<int>(nibName.size()),
                  nibName.data(), name.c_str());
    }
  }
  return true;
}

bool loadNibFile(const std::string& path, NSObject& owner, const ClassFactory& classes) {
  const auto data = cf::createDataWithContentsOfFile(path);
  if (data == nullptr) {
    host::NSLog("nib %s: cannot be read", path.c_str());
    return false;
  }
  const auto bytes = data->bytes();
  const std::string_view text{reinterpret_cast<const char*>(bytes.data()), bytes.size()};
  const std::size_t slash = path.find_last_of('/');
  return loadNib(text, owner, classes,
                 slash == std::string::npos ? std::string_view{path}
                                            : std::string_view{path}.substr(slash + 1));
}

}  // namespace vezel4::toolkit
