#include "host/strings_table.h"

#include "cf/plist.h"

#include <utility>

namespace vezel4::host {
namespace {

// The units an unquoted key or value may hold. The slash is one of them, so a//b reads as a single
// word: comments are recognised only between tokens, where skipBlanks runs.
bool isWordUnit(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
         c == u'_' || c == u'$' || c == u'+' || c == u'/' || c == u':' || c == u'.' || c == u'-';
}

// Gives -1 for a non-digit, which the caller can tell from the digit 0.
int hexDigit(char16_t c) {
  if (c >= u'0' && c <= u'9') return c - u'0';
  if (c >= u'a' && c <= u'f') return c - u'a' + 10;
  if (c >= u'A' && c <= u'F') return c - u'A' + 10;
  return -1;
}

// The file's text as UTF-16, by its byte-order mark.
std::optional<std::u16string> decodeFile(std::string_view bytes) {
  cf::StringRef text;
  if (bytes.starts_with("\xFF\xFE")) {
    // The mark is cut off first, so it does not end up in the text.
    text = cf::String::createWithBytes(bytes.substr(2), cf::kCFStringEncodingUTF16LE);
  } else if (bytes.starts_with("\xFE\xFF")) {
    text = cf::String::createWithBytes(bytes.substr(2), cf::kCFStringEncodingUTF16BE);
  } else {
    if (bytes.starts_with("\xEF\xBB\xBF")) bytes.remove_prefix(3);
    text = cf::String::createWithUTF8(bytes);
  }
  if (text == nullptr) return std::nullopt;
  // The result owns a copy of the units, so it stays valid after the cf string is released.
  return std::u16string{text->characters()};
}

class Parser {
 public:
  explicit Parser(std::u16string_view text) : text_(text) {}

  // A key without a value stands for itself: OK = Yes; Cancel; stores OK as Yes and Cancel as
  // Cancel. Empty text, or text with only blanks and comments, succeeds with no entries.
  bool parse(cf::MutableDictionary& entries, std::string& error) {
    for (;;) {
      if (!skipBlanks(error)) return false;
      if (pos_ >= text_.size()) return true;
      std::u16string key;
      if (!readToken(key, error)) return false;
      if (!skipBlanks(error)) return false;
      std::u16string value;
      if (pos_ < text_.size() && text_[pos_] == u'=') {
        ++pos_;
        if (!skipBlanks(error)) return false;
        if (!readToken(value, error)) return false;
        if (!skipBlanks(error)) return false;
      } else {
        value = key;
      }
      if (pos_ >= text_.size() || text_[pos_] != u';') return fail(error, "expected ';'");
      ++pos_;
      entries.setValue(cf::String::createWithCharacters(key),
                       cf::String::createWithCharacters(value));
    }
  }

 private:
  // Returning false lets a caller report and leave in one statement.
  bool fail(std::string& error, const char* message) const {
    error = "line " + std::to_string(line_) + ": " + message;
    return false;
  }

  bool skipBlanks(std::string& error) {
    while (pos_ < text_.size()) {
      const char16_t c = text_[pos_];
      // Only the line feed counts, so a CR LF pair is one line.
      if (c == u'\n') {
        ++line_;
        ++pos_;
      } else if (c == u' ' || c == u'\t' || c == u'\r' || c == u'\f' || c == u'\v' || c == 0xFEFF) {
        ++pos_;
      } else if (text_.substr(pos_, 2) == u"//") {
        while (pos_ < text_.size() && text_[pos_] != u'\n') ++pos_;
      } else if (text_.substr(pos_, 2) == u"/*") {
        const std::size_t end = text_.find(u"*/", pos_ + 2);
        if (end == std::u16string_view::npos) return fail(error, "unterminated comment");
        for (std::size_t i = pos_; i < end; ++i) line_ += text_[i] == u'\n' ? 1 : 0;
        pos_ = end + 2;
      } else {
        break;
      }
    }
    return true;
  }

  bool readToken(std::u16string& out, std::string& error) {
    if (pos_ >= text_.size()) return fail(error, "expected a string");
    if (text_[pos_] == u'"') return readQuoted(out, error);
    const std::size_t start = pos_;
    while (pos_ < text_.size() && isWordUnit(text_[pos_])) ++pos_;
    // Nothing was consumed, so this is an error rather than an empty token. An empty string has to
    // be written as a pair of quotes.
    if (pos_ == start) return fail(error, "expected a string");
    out.assign(text_.substr(start, pos_ - start));
    return true;
  }

  bool readQuoted(std::u16string& out, std::string& error) {
    ++pos_;
    while (pos_ < text_.size() && text_[pos_] != u'"') {
      char16_t c = text_[pos_++];
      if (c == u'\n') ++line_;
      if (c != u'\\') {
        out.push_back(c);
        continue;
      }
      if (pos_ >= text_.size()) break;
      c = text_[pos_++];
      switch (c) {
        case u'n':
          out.push_back(u'\n');
          break;
        case u't':
          out.push_back(u'\t');
          break;
        case u'r':
          out.push_back(u'\r');
          break;
        case u'a':
          out.push_back(u'\a');
          break;
        case u'b':
          out.push_back(u'\b');
          break;
        case u'f':
          out.push_back(u'\f');
          break;
        case u'v':
          out.push_back(u'\v');
          break;
        case u'U':
        case u'u': {
          unsigned unit = 0;
          for (int i = 0; i < 4; ++i) {
            const int d = pos_ < text_.size() ? hexDigit(text_[pos_]) : -1;
            if (d < 0) return fail(error, "\\U needs four hexadecimal digits");
            unit = unit * 16 + static_cast<unsigned>(d);
            ++pos_;
          }
          out.push_back(static_cast<char16_t>(unit));
          break;
        }
        default:
          if (c >= u'0' && c <= u'7') {
            unsigned code = static_cast<unsigned>(c - u'0');
            for (int i = 0;
                 i < 2 && pos_ < text_.size() && text_[pos_] >= u'0' && text_[pos_] <= u'7'; ++i) {
              code = code * 8 + static_cast<unsigned>(text_[pos_++] - u'0');
            }
            out.push_back(static_cast<char16_t>(code));
          } else {
            out.push_back(c);  // \" \\ \' and any other character stand for themselves
          }
      }
    }
    if (pos_ >= text_.size()) return fail(error, "unterminated string");
    ++pos_;
    return true;
  }

  std::u16string_view text_;
  std::size_t pos_ = 0;
  // Counted from 1, as editors do.
  int line_ = 1;
};

}  // namespace

StringsTable::StringsTable() : entries_(cf::MutableDictionary::create()) {}

Expected<StringsTable, std::string> StringsTable::parse(std::string_view bytes) {
  std::string message;
  const auto text = decodeFile(bytes);
  if (!text) return Unexpected{std::string{"not UTF-8 or UTF-16 text"}};
  StringsTable table;
  if (!Parser{*text}.parse(*table.entries_, message)) return Unexpected{std::move(message)};
  return table;
}

Expected<StringsTable, std::string> StringsTable::parseFile(const std::string& path) {
  const auto data = cf::createDataWithContentsOfFile(path);
  if (data == nullptr) return Unexpected{std::string{"cannot be read"}};
  const auto bytes = data->bytes();
  return parse({reinterpret_cast<const char*>(bytes.data()), bytes.size()});
}

cf::String* StringsTable::lookup(const cf::String& key) const {
  return cf::as<cf::String>(entries_->getValue(&key));
}

cf::String* StringsTable::lookup(std::string_view utf8Key) const {
  return cf::as<cf::String>(entries_->getValue(utf8Key));
}

}  // namespace vezel4::host
