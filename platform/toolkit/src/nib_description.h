#pragma once
// The two halves of the nib loader and the description that passes between them: the parser
// turns nib text into a description of its objects (nib_parser.cpp), the builder makes the views
// and controls a description names and connects them to their owner (nib_builder.cpp). loadNib
// (nib.cpp) runs the one after the other. The format is described in toolkit/nib.h.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "toolkit/nib.h"
#include "toolkit/object.h"

namespace vezel4::toolkit::nib {

// The description of a nib: its objects as written, with the lines they stand on for the error
// messages.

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

// Reads the nib text `text` into `document`; the first syntax error, or nothing.
[[nodiscard]] std::optional<Error> parse(std::string_view text, Document& document);

// Makes every object `document` describes (a toolkit class, else one `classes` makes) with its
// properties and subviews. The first unknown class or property, or value of the wrong kind, is
// returned and nothing is connected. Otherwise every object with an outlet is handed to the
// owner's setOutlet (an outlet it does not take is logged, naming `nibName`), and every control
// gets `owner` as its target and its own action or the nib's. Objects nobody took are released
// on return.
[[nodiscard]] std::optional<Error> build(const Document& document,
                                         const std::shared_ptr<NSObject>& owner,
                                         const ClassFactory& classes, std::string_view nibName);

}  // namespace vezel4::toolkit::nib
