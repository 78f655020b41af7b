#pragma once
// The job's private values (codec/private_values.h) as the filter takes them: from a private block
// among the header comments that follow the document's first line, into the job options, and
// never to the printer.
//
// pstops copies the header comments of a PostScript document with DSC comments after its own
// first line, and may put its own "%%For" and "%%Title" comments before them, so the block is
// looked for in the run of comment lines after the first line, up to "%%EndComments" or the first
// line that is no comment, within the first InputStream::kCarry bytes. Only the first block there
// counts; lines of a block anywhere else are lines of the document like any other.

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "cupsapi/options.h"
#include "filter/copy.h"
#include "filter/input_stream.h"
#include "filter/io.h"

namespace vezel4::filter {

// Where a block lies after the document's first line: `before` bytes of header comment lines,
// then the block's `length` bytes.
struct PrivateBlockPlace {
  std::size_t before = 0;
  std::size_t length = 0;
};

struct PrivateValuesOutcome {
  // The job carries a token, and its document no block with that token whose values can be used:
  // the job is not printed.
  bool refused = false;
  // A line for the spooler's log ("ERROR: …" when refused, else "DEBUG: …"), or empty. It never
  // holds a value.
  std::string message;
  // The block to leave out of the output.
  std::optional<PrivateBlockPlace> block;
};

// Looks for the private block of a job whose document began with the line piece `firstLine`;
// `input` stands right after it (nothing is consumed). When the job option
// codec::kPrivateTokenKey is present and the block's token is equal to it, each value of the block
// is added to `options` as a job option of its key, in place of any option of that name. A block's
// keys must be the three password keys, each at most once. A block without the job option gives
// nothing and is left out all the same.
[[nodiscard]] PrivateValuesOutcome takePrivateValues(std::string_view firstLine, InputStream& input,
                                                     cupsapi::JobOptions& options);

// Copies the header comment lines before the block, line by line through processLine as the copy
// loop would, and reads the block without writing it. `input` stands where takePrivateValues left
// it; afterwards it stands at the start of the line after the block.
void leaveOutPrivateBlock(const PrivateBlockPlace& place, InputStream& input, Output& out,
                          CopyState& state);

}  // namespace vezel4::filter
