#pragma once
// The job's private values (contract/private_block.h) as the filter takes them: from the private
// block right after the header comments of what it receives, into the job options, and never to
// the printer.
//
// pstops copies what stands right after a document's "%%EndComments" to right after its own, so
// the block is looked for in one place only: the line after the first "%%EndComments" line of the
// comment lines that follow the first line, within the first contract::kMaxPrivateHeader bytes.
// Lines of a block anywhere else are lines of the document like any other.

#include <string>
#include <string_view>
#include <vector>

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
  // The line pieces read after the first line that are the document's, in order, the block left
  // out: the run writes them after the header (copyReadAhead).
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
[[nodiscard]] Expected<TakenPrivateValues, std::string> takePrivateValues(std::string_view firstLine,
                                                                         InputStream& input,
                                                                         cupsapi::JobOptions& options,
                                                                         bool jobSheet = false);

// Writes the pieces read ahead through processLine, as the copy loop would have.
void copyReadAhead(const std::vector<std::string>& pieces, Output& out, CopyState& state);

}  // namespace vezel4::filter
