#include "filter/private_values.h"

#include <algorithm>
#include <array>
#include <optional>

#include "contract/job_options.h"
#include "contract/private_block.h"

namespace vezel4::filter {
namespace {

using contract::PrivateLine;

constexpr std::string_view kMissing =
    "ERROR: the job's passwords are not in its document (no private block with the job's token "
    "after its header comments): nothing is printed";
constexpr std::string_view kUnusable =
    "ERROR: the job's private block holds a line that is not one password value: nothing is "
    "printed";
constexpr std::string_view kWithoutToken =
    "DEBUG: OVVezel4Filter: a private block in a job without a token was left out";
constexpr std::string_view kJobSheet =
    "DEBUG: OVVezel4Filter: a banner page carries none of the job's passwords";

// The same answer whatever the place of the first difference.
bool tokensEqual(std::string_view a, std::string_view b) noexcept {
  if (a.size() != b.size()) return false;
  unsigned char difference = 0;
  for (std::size_t i = 0; i < a.size(); ++i) {
    difference |= static_cast<unsigned char>(a[i] ^ b[i]);
  }
  return difference == 0;
}

bool endsLine(std::string_view piece) noexcept {
  return !piece.empty() && (piece.back() == '\n' || piece.back() == '\r');
}

std::string_view withoutLineEnd(std::string_view line) noexcept {
  while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.remove_suffix(1);
  return line;
}

// Line pieces read from the input, at most contract::kMaxPrivateHeader bytes in all.
class ReadAhead {
 public:
  ReadAhead(InputStream& input, std::size_t used) noexcept : input_(input), used_(used) {}

  // The next piece, kept at the end of pieces(); nothing at the end of the input or of the bytes
  // allowed.
  std::optional<std::string_view> next() {
    if (used_ >= contract::kMaxPrivateHeader) return std::nullopt;
    const auto stored = psgets(line_, input_);
    if (!stored) return std::nullopt;
    used_ += *stored;
    pieces_.emplace_back(line_.data(), *stored);
    return pieces_.back();
  }

  std::vector<std::string>& pieces() noexcept { return pieces_; }

 private:
  InputStream& input_;
  std::size_t used_;
  std::array<char, kLineBufferSize> line_{};
  std::vector<std::string> pieces_;
};

// Reads the header comments; true when they end with their "%%EndComments" line, read whole.
bool readHeaderComments(ReadAhead& ahead) {
  bool lineStart = true;
  bool ending = false;  // within the "%%EndComments" line
  while (const auto piece = ahead.next()) {
    if (lineStart && !ending) {
      const contract::HeadLine kind = contract::headLine(*piece);
      if (kind == contract::HeadLine::kOther) return false;
      ending = kind == contract::HeadLine::kEndComments;
    }
    lineStart = endsLine(*piece);
    if (ending && lineStart) return true;
  }
  return false;
}

struct FoundBlock {
  bool complete = false;  // its end line was read
  bool usable = true;     // every line inside is one value of a private key, each key once
  std::string token;
  contract::PrivateValues values;
};

// Reads the block that begins with the next piece, if it does.
std::optional<FoundBlock> readBlock(ReadAhead& ahead) {
  FoundBlock found;
  for (bool begun = false;;) {
    const auto piece = ahead.next();
    if (!piece || !endsLine(*piece)) return begun ? std::optional{found} : std::nullopt;
    const PrivateLine line = contract::readPrivateLine(withoutLineEnd(*piece));
    if (!begun) {
      if (line.kind != PrivateLine::Kind::kBegin) return std::nullopt;
      begun = true;
      found.token = line.first;
      continue;
    }
    switch (line.kind) {
      case PrivateLine::Kind::kNone:
        return found;  // a line of the document: the block ended without its end line
      case PrivateLine::Kind::kEnd:
        found.complete = true;
        return found;
      case PrivateLine::Kind::kValue: {
        bool repeated = false;
        for (const auto& value : found.values) repeated = repeated || value.first == line.first;
        if (!contract::isEncodedPasswordKey(line.first) || repeated) found.usable = false;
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

}  // namespace

Expected<TakenPrivateValues, std::string> takePrivateValues(std::string_view firstLine,
                                                            InputStream& input,
                                                            cupsapi::JobOptions& options,
                                                            bool jobSheet) {
  const auto token = options.get(contract::kPrivateToken);
  TakenPrivateValues taken;
  std::optional<FoundBlock> found;
  if (endsLine(firstLine) && contract::opensDscPostScript(firstLine)) {
    ReadAhead ahead{input, firstLine.size()};
    if (readHeaderComments(ahead)) found = readBlock(ahead);
    taken.readAhead = std::move(ahead.pieces());
  }
  const bool complete = found && found->complete;
  if (!token) {
    if (complete) taken.note = kWithoutToken;
    return taken;
  }
  if (!complete || !tokensEqual(found->token, *token)) {
    if (!jobSheet) return Unexpected{std::string{kMissing}};
    taken.note = kJobSheet;
    return taken;
  }
  if (!found->usable) return Unexpected{std::string{kUnusable}};
  for (const auto& [key, value] : found->values) options.add(key.c_str(), value.c_str());
  return taken;
}

bool BlockLineFilter::passes(std::string_view piece, std::uint64_t at) noexcept {
  // An LF that psgets left to a piece of its own, the CR before it having filled the piece, ends
  // the line of that CR.
  const bool lineFeedOfDropped = lineFeedOfDropped_ && piece == "\n";
  lineFeedOfDropped_ = false;
  if (lineFeedOfDropped) return false;
  const bool begins = lineStart_;
  lineStart_ = endsLine(piece);
  if (!begins) {
    // The rest of a line: left out with its beginning.
    const bool dropped = dropping_;
    dropping_ = dropping_ && !lineStart_;
    lineFeedOfDropped_ = dropped && piece.back() == '\r';
    return !dropped;
  }
  if ((at < kHead || afterBlockLine_) && contract::isPrivateBlockLine(piece)) {
    dropping_ = !lineStart_;
    afterBlockLine_ = true;
    lineFeedOfDropped_ = piece.back() == '\r';
    return false;
  }
  afterBlockLine_ = false;
  return true;
}

void copyReadAhead(const std::vector<std::string>& pieces, std::uint64_t at, BlockLineFilter& lines,
                   Output& out, CopyState& state) {
  std::array<char, kLineBufferSize> line{};
  for (const std::string& piece : pieces) {
    const bool passes = lines.passes(piece, at);
    at += piece.size();
    if (!passes) continue;
    piece.copy(line.data(), piece.size());
    line[piece.size()] = '\0';
    std::size_t length = piece.size();
    if (processLine(state, line, length)) out.put({line.data(), length});
  }
}

namespace {

// Whether the rest of the head may hold the beginning of a block line: the prefix stands in the
// bytes from the input's position to where the last line that begins in the head could hold all
// of it. Nothing is known (true) when those bytes do not fit the input's buffer.
bool headMayHoldBlockLine(InputStream& input) {
  const std::uint64_t end = BlockLineFilter::kHead + contract::kPrivateLinePrefix.size() - 1;
  const std::uint64_t at = input.position();
  if (at >= end) return false;
  const auto wanted = static_cast<std::size_t>(end - at);
  while (input.available().size() < wanted && !input.ended()) {
    if (!input.fillMore()) break;
  }
  const std::span<const char> bytes = input.available();
  if (bytes.size() < wanted && !input.ended()) return true;
  const std::string_view head{bytes.data(), std::min(bytes.size(), wanted)};
  return head.find(contract::kPrivateLinePrefix) != std::string_view::npos;
}

}  // namespace

void copyHead(InputStream& input, Output& out, CopyState& state, BlockLineFilter& lines) {
  if (!lines.inBlock() && !headMayHoldBlockLine(input)) return;
  std::array<char, kLineBufferSize> line{};
  while (out.error() == 0 && lines.mayDrop(input.position())) {
    const std::uint64_t at = input.position();
    const auto stored = psgets(line, input);
    if (!stored) return;
    std::size_t length = *stored;
    if (!lines.passes({line.data(), length}, at)) continue;
    if (processLine(state, line, length)) out.putBytes({line.data(), length});
  }
}

}  // namespace vezel4::filter
