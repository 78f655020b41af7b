#pragma once
// The job's private values (contract/private_block.h) as the filter takes them: from the private
// block right after the header comments of what it receives, into the job options, and never to
// the printer.
//
// pstops copies what stands right after a document's "%%EndComments" to right after its own, so
// the block is looked for in one place only: the line after the first "%%EndComments" line of the
// comment lines that follow the first line, within the first contract::kMaxPrivateHeader bytes.
// Lines of a block anywhere else give nothing. No line of a block reaches the printer, wherever
// it stands in the job's head (BlockLineFilter): the one taken, another job's, one left unfinished,
// pasted among the header comments or further on, a second one.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "contract/private_block.h"
#include "cupsapi/options.h"
#include "filter/copy.h"
#include "filter/input_stream.h"
#include "filter/io.h"
#include "result/expected.h"

namespace vezel4::filter {

// What a job's document brings besides its values, which are in the job options.
struct TakenPrivateValues {
  // A "DEBUG: …" line for the spooler's log, or empty. It never holds a value.
  std::string note;
  // The line pieces read after the first line, in order, the block's among them: the run writes
  // them after the header (copyReadAhead), which leaves the block lines out.
  std::vector<std::string> readAhead;
};

// Reads the header comments of a job whose document began with the line piece `firstLine`
// (`input` stands right after it) and the block after them, if any. When the job option
// contract::kPrivateToken is present and the block's token is equal to it, each value of the block
// is added to `options` as a job option of its key, in place of any option of that name. A block's
// keys must be contract::kPasswordKeys, each at most once. A block in a job without the job option
// gives nothing and is left out all the same. A banner page of the job (`jobSheet`) is the
// spooler's document, made without the block: without its block it is not refused, and prints
// without the job's passwords (the job's own documents bring them).
// The job is refused, with its "ERROR: …" line (which never holds a value), when it carries a
// token and what it brings has no block with that token whose values can be used, or could not be
// read that far.
[[nodiscard]] Expected<TakenPrivateValues, std::string> takePrivateValues(
    std::string_view firstLine, InputStream& input, cupsapi::JobOptions& options,
    bool jobSheet = false);

// Leaves the lines of private blocks out of what reaches the printer: every line that begins
// like one (contract::isPrivateBlockLine) within the first contract::kMaxPrivateHeader bytes of
// the job, complete or not, with every piece of it, and every such line that follows one of them
// directly, so that a block that begins there goes whole however far it reaches. A line begins at
// the start of the job and after each line end (LF, CR, or CR LF, as psgets ends pieces).
class BlockLineFilter {
 public:
  // Whether the line piece `piece`, which begins at byte `at` of the job, goes on to the printer.
  // Every piece of the job's head is given once, in order.
  [[nodiscard]] bool passes(std::string_view piece, std::uint64_t at) noexcept;
  // Whether a piece that begins at `at`, or one after it, may be left out: passes() must see the
  // pieces from there (within the head every one, a line's later pieces included).
  [[nodiscard]] bool mayDrop(std::uint64_t at) const noexcept {
    return at < kHead || dropping_ || (lineStart_ && afterBlockLine_);
  }
  // Whether the run of block lines goes on into what follows: the pieces after the last one given
  // must be seen one by one, whatever the input holds.
  [[nodiscard]] bool inBlock() const noexcept { return dropping_ || afterBlockLine_; }

  static constexpr std::uint64_t kHead = contract::kMaxPrivateHeader;

 private:
  bool lineStart_ = true;           // the next piece begins a line
  bool dropping_ = false;           // the next piece goes on a line that is left out
  bool afterBlockLine_ = false;     // the last line was left out
  bool lineFeedOfDropped_ = false;  // the last piece was left out and ends in CR
};

// Writes the pieces read ahead through `lines` and processLine, as the copy loop would have; the
// first begins at byte `at` of the job.
void copyReadAhead(const std::vector<std::string>& pieces, std::uint64_t at, BlockLineFilter& lines,
                   Output& out, CopyState& state);

// Copies the pieces of the job's head that follow, from the input's current position (the start
// of a piece), through `lines` and processLine, up to the first piece that `lines` cannot leave
// out; the copy loop (copyJob) takes the rest. When the bytes up to the end of the head (and the
// few after it that a block line's beginning may reach) hold no line's beginning of a block and
// no block goes on, nothing is copied here: the copy loop takes the head too, at its speed.
void copyHead(InputStream& input, Output& out, CopyState& state, BlockLineFilter& lines);

}  // namespace vezel4::filter
