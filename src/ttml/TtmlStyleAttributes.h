#pragma once
// The timed-text style attributes as one table: each row is one tts: attribute with the
// style member it fills, how its text is read and written, how the older reading path puts
// it on a span, and how a span's own value of it is written. The style reader and every style writer walk this table, so an attribute
// is added in one row.
#include <optional>
#include <span>

#include <xercesc/util/XercesDefs.hpp>

#include "kivcaptioning/CaptionTextSpan.h"
#include "kivcaptioning/CaptioningRegion.h"
#include "kivcore/KivString.h"

namespace kivcaptioning {

// What a span's font size in percent of a row is measured against.
struct SpanSizeBase {
  int rows = 0;            // rows of the caption grid
  float frameHeight = 0;   // pixels
};

struct StyleAttribute {
  const XMLCh* name;  // local name in the styling namespace
  // The style carries a value: read from a document, or set where a default is given. A
  // style writes only what it carries, and a span inherits only what a style carries.
  bool (*has)(const TTMLStyleInfo&);
  // The attribute's text into the style; values of no known form change nothing.
  void (*parse)(const kivcore::UTF16String& text, TTMLStyleInfo& style);
  // The text a style definition writes; null where a style's own value is not written.
  kivcore::UTF16String (*print)(const TTMLStyleInfo& style);
  // The older reading path: the attribute's text straight onto a span's text style; null
  // where a span takes nothing from it.
  void (*applyToSpan)(const kivcore::UTF16String& text, TextSpanAttributes& span);
  // Whether a span takes the value from its paragraph's style, else its region's style.
  bool inherits;
  // A span written in full: the span's value, or nothing where it is the plain default.
  std::optional<kivcore::UTF16String> (*printSpan)(const TextSpanAttributes& span);
  // A span written against what it inherits (null: the default): its value where it
  // differs, else nothing.
  std::optional<kivcore::UTF16String> (*printSpanDifference)(const TextSpanAttributes& span,
                                                             const TTMLStyleInfo* inherited,
                                                             const SpanSizeBase& base);
};

// In the order the writers set them.
std::span<const StyleAttribute> GetStyleAttributes();

}  // namespace kivcaptioning
