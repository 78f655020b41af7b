#pragma once
// The copy loop: the PostScript after the header, line piece by line piece, with the N-up border
// rewrite and the rule that drops a Ctrl-D after the document's final "%%EOF".

#include <span>

#include "filter/input_stream.h"
#include "filter/io.h"

namespace vezel4::filter {

// What the copy loop carries from one line piece to the next, for the whole job.
struct CopyState {
  bool borders = false;        // the job asked for N-up page borders
  float scale = 1.0f;          // horizontal scale of the last "translate … scale" line
  bool endOfFileSeen = false;  // a piece "%%EOF" LF has passed; never cleared
};

// Border adjustment of one line piece. `line` holds `length` bytes followed by a NUL (as psgets
// leaves it; line.size() >= 1024). A piece holding both "translate" and "scale" sets the current
// scale from "%f %f translate %f %f scale" (a third number that cannot be read, or is 0, keeps
// the scale as it was). A piece holding "ESPrs" followed by LF or CR whose "%f %f %f %f ESPrs"
// gives four numbers with width and height not 0 is replaced by the rectangle shrunk by
// 1/scale on every side, as "%.2f %.2f %.2f %.2f ESPrs\r\n", and `length` becomes its length.
void adjustBorder(CopyState& state, std::span<char> line, std::size_t& length) noexcept;

// Every rule for one line piece, in order: the border adjustment when borders are on, then the
// end-of-file rules on the piece's text (its bytes before the first NUL): "%%EOF" LF sets
// endOfFileSeen, and once it is set a piece whose text is the single byte 0x04 is dropped.
// Returns whether the piece (possibly rewritten, `length` bytes of `line`) is to be written.
bool processLine(CopyState& state, std::span<char> line, std::size_t& length) noexcept;

// Copies the rest of the input, piece by piece through psgets and processLine. The plain form of
// the loop; copyJob must give the same bytes.
void copyLines(InputStream& input, Output& out, CopyState& state);

// Copies the rest of the input with the same result as copyLines, at close to the speed of a
// plain copy: it scans for the few byte patterns that can make a piece differ from the input or
// change the state ("%%EOF" LF, Ctrl-D, "ESPrs", "translate") and applies the rules only to the
// pieces that hold one, where they lie in the input block; a piece whose first bytes cannot
// start a number is left at once, and only forms the fast readers do not settle go through
// processLine. Unchanged pieces are never copied: they leave in place (Output::putInPlace),
// the output breaking only where a piece is rewritten or dropped.
// The input's current position must be the start of a line piece. Stops early when the output
// fails; once `cancel` is set, the bytes already read are the end of the input. On return
// nothing in `out` refers to the input's bytes.
void copyJob(InputStream& input, Output& out, CopyState& state, const CancelFlag* cancel = nullptr);

}  // namespace vezel4::filter
