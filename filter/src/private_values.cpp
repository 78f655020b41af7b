#include "filter/private_values.h"

#include <array>
#include <vector>

#include "codec/private_values.h"

namespace vezel4::filter {
namespace {

using codec::PrivateLine;

constexpr std::string_view kMissing =
    "ERROR: the job's passwords are not in its document (no private block with the job's token "
    "among its header comments): nothing is printed";
constexpr std::string_view kUnusable =
    "ERROR: the job's private block holds a line that is not one password value: nothing is "
    "printed";
constexpr std::string_view kWithoutToken =
    "DEBUG: OVVezel4Filter: a private block in a job without a token was left out";

// The same answer whatever the place of the first difference.
bool tokensEqual(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return difference == 0;
}

std::string_view withoutLineEnd(std::string_view line) noexcept {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

struct FoundBlock {
  PrivateBlockPlace place;
  bool complete = false;  // its end line was found
  bool usable = true;     // every line inside is one value of a password key, each key once
  std::string token;
  codec::PrivateValues values;
};

// The block that begins at `start` of `window` (its begin line, `beginLength` bytes, holds
// `token`).
FoundBlock readBlock(std::string_view window, bool more, std::size_t start, std::size_t beginLength,
                     std::string_view token) {
  FoundBlock found;
  found.place.before = start;
  found.token = token;
  for (std::size_t at = start + beginLength;;) {
    const auto length = codec::privateLineLength(window.substr(at), more);
    if (!length) return found;  // the block does not end within the window
    const PrivateLine line = codec::readPrivateLine(withoutLineEnd(window.substr(at, *length)));
    at += *length;
    switch (line.kind) {
      case PrivateLine::Kind::kNone:
        return found;  // a line of the document: the block ended without its end line
      case PrivateLine::Kind::kEnd:
        found.complete = true;
        found.place.length = at - start;
        return found;
      case PrivateLine::Kind::kValue: {
        bool repeated = false;
        for (const auto& value : found.values) repeated = repeated || value.first == line.first;
        if (!codec::isPrivateKey(line.first) || repeated) found.usable = false;
        found.values.emplace_back(line.first, line.second);
        break;
      }
      case PrivateLine::Kind::kBegin:
      case PrivateLine::Kind::kInvalid:
        found.usable = false;
        break;
    }
  }
}

// The first block among the header comment lines at the input's position.
std::optional<FoundBlock> findBlock(InputStream& input) {
  input.fill(InputStream::kCarry);
  const std::string_view window{input.available().data(), input.available().size()};
  const bool more = !input.ended();
  for (std::size_t at = 0;;) {
    const auto length = codec::privateLineLength(window.substr(at), more);
    if (!length) return std::nullopt;
    const std::string_view text = withoutLineEnd(window.substr(at, *length));
    const PrivateLine line = codec::readPrivateLine(text);
    if (line.kind == PrivateLine::Kind::kBegin) return readBlock(window, more, at, *length, line.first);
    if (line.kind != PrivateLine::Kind::kNone || !text.starts_with('%') || text == "%%EndComments") {
      return std::nullopt;
    }
    at += *length;
  }
}

bool endsLine(std::string_view piece) noexcept {
  return !piece.empty() && (piece.back() == '\n' || piece.back() == '\r');
}

}  // namespace

PrivateValuesOutcome takePrivateValues(std::string_view firstLine, InputStream& input,
                                       cupsapi::JobOptions& options) {
  const auto token = options.get(codec::kPrivateTokenKey.data());
  std::optional<FoundBlock> found;
  if (endsLine(firstLine) && codec::opensDscPostScript(firstLine)) found = findBlock(input);
  const bool complete = found && found->complete;
  if (!token) {
    if (!complete) return {};
    return {false, std::string{kWithoutToken}, found->place};
  }
  if (!complete || !tokensEqual(found->token, *token)) return {true, std::string{kMissing}, std::nullopt};
  if (!found->usable) return {true, std::string{kUnusable}, std::nullopt};
  for (const auto& [key, value] : found->values) options.add(key.c_str(), value.c_str());
  return {false, {}, found->place};
}

void leaveOutPrivateBlock(const PrivateBlockPlace& place, InputStream& input, Output& out,
                          CopyState& state) {
  std::array<char, kLineBufferSize> line{};
  const std::uint64_t start = input.position();
  while (input.position() - start < place.before) {
    const auto stored = psgets(line, input);
    if (!stored) return;
    std::size_t length = *stored;
    if (processLine(state, line, length)) out.put({line.data(), length});
  }
  while (input.position() - start < place.before + place.length) {
    if (!psgets(line, input)) return;
  }
}

}  // namespace vezel4::filter
