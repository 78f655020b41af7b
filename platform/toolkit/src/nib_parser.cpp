// The nib parser: nib text to the description of its objects.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>

#include "cf/string.h"
#include "nib_description.h"

namespace vezel4::toolkit::nib {
namespace {

// Tokens.

enum class Tok { kEnd, kIdent, kString, kInteger, kReal, kPunct };

// `line` is where the token starts. At the end of the text the kind is kEnd and `text` is empty.
struct Token {
  Tok kind = Tok::kEnd;
  std::string text;  // identifier, decoded string, number text, or the punctuation character
  int line = 1;
};

// Cuts the text into tokens on demand, one for each call of next(). pos_ is the first character
// not yet read and line_ the line it stands on.
class Lexer {
 public:
  explicit Lexer(std::string_view text) : text_(text) {}

  // The end of the text is a kEnd token, not an error, and further calls return it again. An error
  // leaves `token` without usable content.
  std::optional<Error> next(Token& token) {
    skipBlanks();
    // Taken after the blanks are skipped, so the line is that of the token and not that of the gap
    // before it.
    token = Token{Tok::kEnd, {}, line_};
    if (pos_ >= text_.size()) return std::nullopt;
    const char c = text_[pos_];
    if (c == '"') return readString(token);
    // The cast matters: the character functions are undefined for negative values, which bytes of
    // UTF-8 text become where char is signed.
    if (std::isalpha(static_cast<unsigned char>(c)) != 0 || c == '_') {
      const std::size_t start = pos_;
      while (pos_ < text_.size() &&
             (std::isalnum(static_cast<unsigned char>(text_[pos_])) != 0 || text_[pos_] == '_')) {
        ++pos_;
      }
      token.kind = Tok::kIdent;
      token.text = std::string{text_.substr(start, pos_ - start)};
      return std::nullopt;
    }
    // A sign belongs to the number. There is no exponent form: 1e5 becomes the integer 1 and the
    // identifier e5, which the parser then refuses.
    if (std::isdigit(static_cast<unsigned char>(c)) != 0 || c == '-' || c == '+') {
      const std::size_t start = pos_++;
      bool real = false;
      while (pos_ < text_.size() &&
             (std::isdigit(static_cast<unsigned char>(text_[pos_])) != 0 || text_[pos_] == '.')) {
        // Any count of points is taken into the one token, so 1.2.3 arrives whole in parseValue,
        // which reports it as a bad number.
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
        // A comment that is never closed runs to the end of the text; the clamp keeps pos_ from
        // passing it.
        pos_ = std::min(pos_ + 2, text_.size());
      } else {
        return;
      }
    }
  }

  // Decodes the escapes while reading, so the token holds the final text without its quotes. In
  // the switch, `continue` goes on to the next character of the string and skips the plain
  // push_back at the end of the loop.
  std::optional<Error> readString(Token& token) {
    ++pos_;
    std::string out;
    while (pos_ < text_.size() && text_[pos_] != '"') {
      char c = text_[pos_++];
      if (c == '\n') return Error{line_, "line break inside a string"};
      if (c == '\\') {
        // A backslash as the very last character leaves the loop with pos_ at the end, which is
        // reported below as an unterminated string.
        if (pos_ >= text_.size()) break;
        c = text_[pos_++];
        switch (c) {
          case 'n':
            out.push_back('\n');
            continue;
          case 't':
            out.push_back('\t');
            continue;
          case '"':
          case '\\':
            out.push_back(c);
            continue;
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
            // Each escape is converted alone as one UTF-16 unit, so a surrogate has no UTF-8 form
            // here and a pair of escapes cannot stand for one character. Characters beyond U+FFFF
            // must be written directly.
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

  // Not a copy: the text must outlive the lexer. Tokens own their text and may be kept longer.
  std::string_view text_;
  std::size_t pos_ = 0;
  int line_ = 1;
};

// Recursive descent with one token of lookahead: token_ is always the next token not yet consumed,
// and each parse method returns with token_ just past what it read.
class Parser {
 public:
  explicit Parser(std::string_view text) : lexer_(text) {}

  // Fills `document` as it goes, so after an error it still holds the objects read before it.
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
      // At the top level this word always starts the nib's own action and cannot be a class name.
      // If it is given twice, the last one counts.
      if (isIdent("action")) {
        // Kept for the message, since the value may stand on a later line.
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
  // Checks the current token and moves past it; on a mismatch token_ stays where it is.
  std::optional<Error> expect(std::string_view p) {
    if (!isPunct(p)) {
      return Error{token_.line,
                   "expected '" + std::string{p} + "' but found '" + token_.text + "'"};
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

  // Starts after the class name, because for a nested object the caller has already consumed the
  // name to find out what it is.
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
      // A copy, as advance() overwrites token_. Only the token after the name tells the two cases
      // apart: in `title = "OK";` it is '=', in `NSButton @ok { }` it is '@'.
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
      // Properties and children go into separate lists, so their order relative to each other is
      // not kept.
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
        // from_chars accepts a leading minus but no plus, so the plus is skipped by hand.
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
        // The number must use up the whole token: for 1.2.3 the stream stops after 1.2 with
        // characters left, which is an error.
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
          // A comma may be followed by the closing bracket, so [1, 2,] has two elements and []
          // none, while [1 2] and [,] are errors. Elements may be lists themselves.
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

}  // namespace

std::optional<Error> parse(std::string_view text, Document& document) {
  return Parser{text}.parse(document);
}

}  // namespace vezel4::toolkit::nib
