/*
 * Stores a caption paragraph as an ordered list of shared spans with a paragraph style, a
 * fractional position and a cached line size, and edits, measures, places, compares and hashes it.
 * Positions are scaled to columns and rows only when asked for. Editing text or fonts does not
 * refresh the cached size, so one of the update or resize methods must run before the used
 * rectangle is read. The list getters hand out the paragraph's own spans, while copying and
 * appending paragraphs clone them. Entries may be null, and the methods that walk the list allow
 * for that.
 */
#include "kivcaptioning/CaptionTextParagraph.h"

#include <algorithm>
#include <cstdint>
#include <string>

#include "kivcore/Localizer.h"
#include "kivcore/Numeric.h"
#include "model/CaptionObjects.h"
#include "model/ColorHash.h"
#include "model/GridFraction.h"
#include "model/LineHeight.h"

namespace kivcaptioning {

using kivcore::UTF16String;
using kivcore::numeric::TruncateToInt;
using kivcore::utility::HashValueMixerState;
using kivcore::utility::UpdateHashGuid;
using kivcore::utility::UpdateHashText;
using kivcore::utility::UpdateHashValue;
using kivcore::utility::UpdateHashValues;

namespace {

// Anchors 0 to 8 form a three by three grid numbered row by row, so the predicates below test
// either a row or a column. Anchor 5, for example, is vertically centred and on the right. A value
// outside that range answers false to all six.
bool AnchorIn(ParagraphStyleAttributes::AnchorID anchor, int a, int b, int c) {
  return anchor == a || anchor == b || anchor == c;
}

// Gives 0 when there are no spans or only null ones.
float LargestFontSize(const CaptionTextParagraph::SpanList& spans) {
  float largest = 0.0f;
  for (const auto& span : spans) {
    if (span) largest = std::max(largest, span->TextSpanStyleAttributes().GetFontSize());
  }
  return largest;
}

}  // namespace

// ParagraphStyleAttributes

int ParagraphStyleAttributes::GetLineSpacing() const {
  // The spacing is the part of the ratio above 1, in percent: 1.5 gives 50. Adding 0.5 before
  // truncating absorbs small float errors, and SetLineSpacing(50) leads back to 1.5.
  return TruncateToInt<int>((mLineHeightToTextRatio - 1.0f) * 100.0f + 0.5f);
}

void ParagraphStyleAttributes::SetLineSpacing(int percent) {
  mLineHeightToTextRatio = static_cast<float>(percent) / 100.0f + 1.0f;
}

bool ParagraphStyleAttributes::IsAnchorTop() const { return AnchorIn(mAnchorID, 0, 1, 2); }
bool ParagraphStyleAttributes::IsAnchorVertCenter() const { return AnchorIn(mAnchorID, 3, 4, 5); }
bool ParagraphStyleAttributes::IsAnchorBottom() const { return AnchorIn(mAnchorID, 6, 7, 8); }
bool ParagraphStyleAttributes::IsAnchorLeft() const { return AnchorIn(mAnchorID, 0, 3, 6); }
bool ParagraphStyleAttributes::IsAnchorHorizCenter() const { return AnchorIn(mAnchorID, 1, 4, 7); }
bool ParagraphStyleAttributes::IsAnchorRight() const { return AnchorIn(mAnchorID, 2, 5, 8); }

UTF16String ParagraphStyleAttributes::GetAnchorIDName(AnchorID anchor) {
  // The key starts as the Unset text, so a value that matches no case also gets that name.
  const char* key = "$$$/kivcaptioning/model/CaptionTextParagraph/AnchorIDUnset=Unset";
  switch (anchor) {
    case kAnchorID_Multiple:
      key = "$$$/kivcaptioning/model/CaptionTextParagraph/AnchorIDMultiple=Multiple";
      break;
    case kAnchorID_Unset:
      break;
    case kAnchorID_TopLeft:
      key = "$$$/kivcaptioning/model/CaptionTextParagraph/AnchorIDTopLeft=Top Left";
      break;
    case kAnchorID_TopCenter:
      key = "$$$/kivcaptioning/model/CaptionTextParagraph/AnchorIDTopCenter=Top Center";
      break;
    case kAnchorID_TopRight:
      key = "$$$/kivcaptioning/model/CaptionTextParagraph/AnchorIDTopRight=Top Right";
      break;
    case kAnchorID_CenterLeft:
      key = "$$$/kivcaptioning/model/CaptionTextParagraph/AnchorIDCenterLeft=Center Left";
      break;
    case kAnchorID_CenterCenter:
      key = "$$$/kivcaptioning/model/CaptionTextParagraph/AnchorIDCenterCenter=Center Center";
      break;
    case kAnchorID_CenterRight:
      key = "$$$/kivcaptioning/model/CaptionTextParagraph/AnchorIDCenterRight=Center Right";
      break;
    case kAnchorID_BottomLeft:
      key = "$$$/kivcaptioning/model/CaptionTextParagraph/AnchorIDBottomLeft=Bottom Left";
      break;
    case kAnchorID_BottomCenter:
      key = "$$$/kivcaptioning/model/CaptionTextParagraph/AnchorIDBottomCenter=Bottom Center";
      break;
    case kAnchorID_BottomRight:
      key = "$$$/kivcaptioning/model/CaptionTextParagraph/AnchorIDBottomRight=Bottom Right";
      break;
    case kAnchorID_FreePositioned:
      key = "$$$/kivcaptioning/model/CaptionTextParagraph/AnchorIDFreePositioned=Free Positioned";
      break;
  }
  return kivcore::config::Localize(key);
}

bool ParagraphStyleAttributes::operator==(const ParagraphStyleAttributes& other) const {
  // The line height ratio takes part neither here nor in CalculateHash, so styles that differ only
  // in line spacing compare equal. The two field lists have to stay the same, or equal styles
  // could hash differently.
  return mFillColor == other.mFillColor && mBorderColor == other.mBorderColor && mBorderType == other.mBorderType &&
         mTextAlignment == other.mTextAlignment && mPrintDirection == other.mPrintDirection &&
         mScrollDirection == other.mScrollDirection && mAnchorID == other.mAnchorID;
}

void ParagraphStyleAttributes::CalculateHash(HashValueMixerState& state) const {
  detail::UpdateHashColor(state, mFillColor);
  detail::UpdateHashColor(state, mBorderColor);
  // The casts fix the width of each value, so the hash does not depend on the enums' underlying
  // types. The order of the fields is part of the result.
  UpdateHashValues(state, std::int32_t(mBorderType), std::int32_t(mTextAlignment), std::int32_t(mPrintDirection),
                   std::int32_t(mScrollDirection), std::int32_t(mAnchorID));
}

// CaptionTextParagraph: span list

CaptionTextParagraph::CaptionTextParagraph(const CaptionTextParagraph& other) { *this = other; }

CaptionTextParagraph& CaptionTextParagraph::operator=(const CaptionTextParagraph& other) {
  if (this == &other) return *this;
  // The clones are collected in a local list and moved in afterwards, so the old spans stay in
  // place if making a clone throws. Null entries are dropped, so the copy can hold fewer entries
  // than its source.
  SpanList spans;
  spans.reserve(other.mCaptionTextSpans.size());
  for (const auto& span : other.mCaptionTextSpans) {
    if (span) spans.push_back(MakeCaptionObject<CaptionTextSpan>(*span));
  }
  mCaptionTextSpans = std::move(spans);
  mParagraphStyleAttributes = other.mParagraphStyleAttributes;
  mOffset = other.mOffset;
  mLineWidth = other.mLineWidth;
  mLineHeight = other.mLineHeight;
  mReferencedStyleID = other.mReferencedStyleID;
  mCaptionBoundingBox = other.mCaptionBoundingBox;
  return *this;
}

void CaptionTextParagraph::AppendCaptionTextSpan(const SpanPtr& span) { mCaptionTextSpans.push_back(span); }

void CaptionTextParagraph::InsertCaptionTextSpan(std::size_t index, const SpanPtr& span) {
  // An index equal to the size is allowed and appends; anything beyond it is ignored without
  // notice.
  if (index > mCaptionTextSpans.size()) return;
  mCaptionTextSpans.insert(mCaptionTextSpans.begin() + static_cast<std::ptrdiff_t>(index), span);
}

void CaptionTextParagraph::RemoveCaptionTextSpan(const SpanPtr& span) {
  // The search compares pointers, not content: an equal span held by another object is not found,
  // and if the same pointer is listed twice only the first goes.
  auto it = std::find(mCaptionTextSpans.begin(), mCaptionTextSpans.end(), span);
  if (it != mCaptionTextSpans.end()) mCaptionTextSpans.erase(it);
}

void CaptionTextParagraph::ClearCaptionTextSpans() { mCaptionTextSpans.clear(); }

CaptionTextParagraph::SpanPtr CaptionTextParagraph::GetCaptionTextSpan(std::size_t index) const {
  // A null result can mean an index out of range or a null entry in the list.
  return index < mCaptionTextSpans.size() ? mCaptionTextSpans[index] : SpanPtr();
}

CaptionTextParagraph::SpanPtr CaptionTextParagraph::GetLastCaptionTextSpan() const {
  return mCaptionTextSpans.empty() ? SpanPtr() : mCaptionTextSpans.back();
}

// Only the pointers are copied. Changing a span through the result changes this paragraph; adding
// to or removing from the result does not.
void CaptionTextParagraph::GetCaptionTextSpans(SpanList& spans) const { spans = mCaptionTextSpans; }

void CaptionTextParagraph::GetCaptionTextSpans(std::vector<SpanPtr>& spans) const {
  spans.assign(mCaptionTextSpans.begin(), mCaptionTextSpans.end());
}

int CaptionTextParagraph::GetParagraphTextLength() const {
  // Lengths count UTF-16 code units, so a character outside the basic plane counts as two. The
  // 64-bit sum is clamped to int at the end instead of overflowing on the way.
  std::int64_t length = 0;
  for (const auto& span : mCaptionTextSpans) {
    if (span) length += static_cast<std::int64_t>(span->SpanText().size());
  }
  return detail::SaturateToInt(length);
}

UTF16String CaptionTextParagraph::GetFlattenedTextString() const {
  UTF16String text;
  for (const auto& span : mCaptionTextSpans) {
    if (span) text += span->SpanText();
  }
  return text;
}

bool CaptionTextParagraph::IsEmpty(bool checkText) const {
  // A paragraph with no spans is empty in either mode. Without checkText, one span is enough to
  // make it non-empty, even if that span is null or has no text.
  if (mCaptionTextSpans.empty()) return true;
  if (!checkText) return false;
  return std::all_of(mCaptionTextSpans.begin(), mCaptionTextSpans.end(),
                     [](const SpanPtr& span) { return !span || span->IsEmpty(); });
}

bool CaptionTextParagraph::GetReferencedStyleID(UTF16String& id) const {
  // On false the caller's id is left as it was.
  if (mReferencedStyleID.empty()) return false;
  id = mReferencedStyleID;
  return true;
}

// CaptionTextParagraph: editing

void CaptionTextParagraph::AppendParagraph(const CaptionTextParagraph& other) {
  if (other.mCaptionTextSpans.empty()) return;
  // A copy of the list first, so that appending a paragraph to itself stays finite.
  const SpanList source = other.mCaptionTextSpans;
  // The separator is a clone of the first appended span because its text is overwritten next,
  // which must not reach the other paragraph. Sharing that span's style also lets a later pack
  // merge the separator with the text after it.
  auto separator = source.front() ? MakeCaptionObject<CaptionTextSpan>(*source.front())
                                  : MakeCaptionObject<CaptionTextSpan>();
  separator->SetCaptionText(u"\r");
  mCaptionTextSpans.push_back(separator);
  for (const auto& span : source) {
    // Clones keep the two paragraphs independent, so later edits to one do not show in the other.
    if (span) mCaptionTextSpans.push_back(MakeCaptionObject<CaptionTextSpan>(*span));
  }
}

void CaptionTextParagraph::PackSpansWithMatchingStyle() {
  // The first entry is kept whatever it holds, even null or without text, so a list shorter than
  // two has nothing to pack.
  if (mCaptionTextSpans.size() < 2) return;
  // One compaction pass: kept spans move down to `kept`, so the span before each one read is
  // the last one kept, as it would be after erasing the dropped ones one by one.
  std::size_t kept = 1;
  for (std::size_t i = 1; i < mCaptionTextSpans.size(); ++i) {
    SpanPtr& current = mCaptionTextSpans[i];
    const SpanPtr& previous = mCaptionTextSpans[kept - 1];
    // Null entries after the first are not carried over, so the resize at the end drops them.
    if (!current) continue;
    // Comparing with the last kept span lets matching spans join across a dropped one. With styles
    // A "x", B without text and A "y", the middle span goes and the result is one span, "xy".
    if (previous && previous->GetTextSpanStyleAttributes() == current->GetTextSpanStyleAttributes()) {
      // The text is added to the existing span object, so anyone else holding that pointer sees
      // the longer text.
      previous->AppendCaptionText(current->GetSpanText());
    } else if (!current->IsEmpty()) {
      // Moving leaves a null pointer behind, which does no harm: that slot is either refilled by a
      // later kept span or cut off by the resize. The check avoids moving a span onto itself.
      if (kept != i) mCaptionTextSpans[kept] = std::move(current);
      ++kept;
    }
  }
  mCaptionTextSpans.resize(kept);
}

// Returns how many code units were taken off the front, so callers can shift text offsets. For the
// spans "  " and " ab", the first is erased, the second becomes "ab" and the result is 3.
std::size_t CaptionTextParagraph::RemoveLeadingSpaces(bool removeBlankSpans) {
  std::size_t removed = 0;
  std::size_t blank = 0;
  std::size_t stop = 0;
  bool stopped = false;
  for (; stop < mCaptionTextSpans.size(); ++stop) {
    const SpanPtr& span = mCaptionTextSpans[stop];
    // A null entry ends the search like text does: the blank spans before it are still erased, and
    // nothing after it is trimmed.
    if (!span) {
      stopped = true;
      break;
    }
    const UTF16String text = span->GetSpanText();
    UTF16String trimmed = text;
    kivcore::string::LeftTrim(trimmed);
    if (!trimmed.empty()) {
      // The span is written only if trimming shortened it.
      if (trimmed.size() < text.size()) {
        removed = text.size() - trimmed.size();
        span->SetCaptionText(trimmed);
      }
      stopped = true;
      break;
    }
    blank += text.size();
  }
  // The walk reached the end without finding text. The flag decides only this case: either the
  // whole list is cleared or nothing changes and the result is 0. Blank spans in front of text are
  // erased regardless of it.
  if (!stopped) {
    if (!removeBlankSpans) return 0;
    mCaptionTextSpans.clear();
    return blank;
  }
  if (stop == 0) return removed;
  // Everything before stop is blank, so whole spans can go; the span at stop has already been
  // trimmed.
  mCaptionTextSpans.erase(mCaptionTextSpans.begin(), mCaptionTextSpans.begin() + static_cast<std::ptrdiff_t>(stop));
  return removed + blank;
}

// CaptionTextParagraph: sizes

int CaptionTextParagraph::GetParagraphLineHeightFromFontSize() const {
  if (mCaptionTextSpans.empty()) return 0;
  // The largest span sets the height for the whole line: sizes 40 and 48 with a ratio of 1.5 give
  // 72.
  return TruncateToInt<int>(LargestFontSize(mCaptionTextSpans) * mParagraphStyleAttributes.GetLineHeightToTextRatio() +
                            0.5f);
}

void CaptionTextParagraph::UpdateClosedCaptionLineHeightAndWidthFromText() {
  // Heights are in rows here. One span above size 50 makes the whole paragraph two rows high,
  // which separates the sizes 40 and 80 set by ResizeToClosedTextSize.
  mLineHeight = 1;
  std::int64_t width = 0;
  for (const auto& span : mCaptionTextSpans) {
    if (!span) continue;
    width += static_cast<std::int64_t>(span->SpanText().size());
    if (span->TextSpanStyleAttributes().GetFontSize() > 50.0f) mLineHeight = 2;
  }
  mLineWidth = detail::SaturateToInt(width);
}

void CaptionTextParagraph::UpdateLineWidthAndHeightFromText(StreamFormat format, int columns, int rows) {
  if (IsTeletext(format) || IsAustralianCaption(format)) {
    UpdateClosedCaptionLineHeightAndWidthFromText();
  } else if (IsOpenEBUSubtitling(format)) {
    UpdateClosedCaptionLineHeightAndWidthFromText();
    // The row count of 1 or 2 from the call above is scaled to grid rows, so that call has to come
    // first.
    mLineHeight = detail::SaturateToInt(std::int64_t(mLineHeight) * GetOpenEbuLineHeight(columns, rows));
  } else if (IsOpenCaptions(format)) {
    // Only the height is updated; the width keeps its last value, because for open captions it is
    // supplied through ResizeOpenTextSize.
    mLineHeight = GetParagraphLineHeightFromFontSize();
  } else {
    // The remaining formats are one row high whatever the font size, with the width counted in
    // code units.
    mLineHeight = 1;
    mLineWidth = GetParagraphTextLength();
  }
}

void CaptionTextParagraph::ResizeOpenTextSize(float factor, int lineWidth) {
  float largest = 0.0f;
  for (const auto& span : mCaptionTextSpans) {
    if (!span) continue;
    TextSpanAttributes attributes = span->GetTextSpanStyleAttributes();
    // Sizes are truncated, not rounded: 40 times 1.22 is 48.8 and becomes 48. The line height is
    // then worked out from these final sizes.
    const float size = static_cast<float>(TruncateToInt<int>(attributes.GetFontSize() * factor));
    attributes.SetFontSize(size);
    span->SetTextSpanStyleAttributes(attributes);
    largest = std::max(largest, size);
  }
  mLineHeight = TruncateToInt<int>(largest * mParagraphStyleAttributes.GetLineHeightToTextRatio() + 0.5f);
  // The width comes from the caller and is stored as given, since the spans' text is not measured
  // here.
  mLineWidth = lineWidth;
}

void CaptionTextParagraph::ResizeToClosedTextSize(float threshold, int lineHeight) {
  mLineHeight = lineHeight;
  for (const auto& span : mCaptionTextSpans) {
    if (!span) continue;
    TextSpanAttributes attributes = span->GetTextSpanStyleAttributes();
    // With a threshold of 50 and a line height of 1, a span at 60 becomes 80 and makes the
    // paragraph 2 high, while one at 45 becomes 40. The loop does not set the height back, so one
    // large span is enough.
    if (attributes.GetFontSize() >= threshold) {
      attributes.SetFontSize(80.0f);
      mLineHeight = detail::SaturateToInt(std::int64_t(lineHeight) * 2);
    } else {
      attributes.SetFontSize(40.0f);
    }
    span->SetTextSpanStyleAttributes(attributes);
  }
  mLineWidth = GetParagraphTextLength();
}

// CaptionTextParagraph: placement

bool CaptionTextParagraph::GetCaptionRowAndColumn(StreamFormat format, int columns, int rows, int& row,
                                                  int& column) const {
  if (mOffset == kPosition_Uninitialized) {
    // An unplaced paragraph still gets usable values, the first column of the last row (row 14 of
    // 15), while the false result says that they are defaults.
    row = detail::SaturateToInt(std::int64_t(rows) - 1);
    column = 0;
    return false;
  }
  column = ValueWithScale(mOffset.GetX(), columns, true);
  row = ValueWithScale(mOffset.GetY(), rows, true);
  // Row 0 of a Teletext page is its header, so captions start at row 1 at the earliest.
  if (IsTeletext(format) && row == 0) row = 1;
  return true;
}

void CaptionTextParagraph::GetUsedRect(int columns, int rows, kivcore::geom::RectT<int>& rect) const {
  rect.left = ValueWithScale(mOffset.GetX(), columns, true);
  rect.top = ValueWithScale(mOffset.GetY(), rows, true);
  // The size comes from the cached fields, so it is only as fresh as the last update or resize,
  // and its unit follows the format that call was made for.
  rect.width = mLineWidth;
  rect.height = mLineHeight;
}

void CaptionTextParagraph::GetVerticalPosition(int rows, int& top, int& bottom) const {
  top = ValueWithScale(mOffset.GetY(), rows, true);
  // Adding in 64 bits and clamping keeps a large height from wrapping to a negative row. A top of
  // 13 with a height of 2 gives a bottom of 15.
  bottom = detail::SaturateToInt(std::int64_t(top) + detail::VerticalLineHeight(*this));
}

// CaptionTextParagraph: comparison and hashing

bool CaptionTextParagraph::operator==(const CaptionTextParagraph& other) const {
  // The cached line size, the bounding box and the referenced style are not compared, so
  // paragraphs can be equal and still differ in those.
  if (mParagraphStyleAttributes != other.mParagraphStyleAttributes || mOffset != other.mOffset ||
      mCaptionTextSpans.size() != other.mCaptionTextSpans.size()) {
    return false;
  }
  for (std::size_t i = 0; i < mCaptionTextSpans.size(); ++i) {
    const SpanPtr& a = mCaptionTextSpans[i];
    const SpanPtr& b = other.mCaptionTextSpans[i];
    // A null on either side counts as a difference; HasSameContent passes over such a pair
    // instead.
    if (!a || !b || *a != *b) return false;
  }
  return true;
}

bool CaptionTextParagraph::HasSameContent(const std::shared_ptr<CaptionTextParagraph>& other) const {
  if (!other || mCaptionTextSpans.size() != other->mCaptionTextSpans.size()) return false;
  // Unlike operator==, this also compares the cached line width, so both paragraphs should have
  // been measured the same way before the call.
  if (mOffset != other->mOffset || mLineWidth != other->mLineWidth) return false;
  if (mParagraphStyleAttributes != other->mParagraphStyleAttributes) return false;
  for (std::size_t i = 0; i < mCaptionTextSpans.size(); ++i) {
    const SpanPtr& a = mCaptionTextSpans[i];
    const SpanPtr& b = other->mCaptionTextSpans[i];
    if (a && b && !a->HasSameContent(b)) return false;
  }
  return true;
}

kivcore::utility::Guid CaptionTextParagraph::CalculateHash(std::size_t index) const {
  HashValueMixerState state;
  UpdateHashText(state, "CaptionTextParagraph");
  // Mixing in the index makes the same paragraph hash differently at another place in its caption.
  UpdateHashValue(state, std::uint64_t(index));
  mParagraphStyleAttributes.CalculateHash(state);
  UpdateHashValues(state, std::int32_t(mOffset.GetX().numerator()), std::int32_t(mOffset.GetX().denominator()),
                   std::int32_t(mOffset.GetY().numerator()), std::int32_t(mOffset.GetY().denominator()));
  for (std::size_t i = 0; i < mCaptionTextSpans.size(); ++i) {
    // Spans are hashed with their list index, so reordering them changes the result. A null entry
    // adds nothing itself but still shifts the indexes after it.
    if (mCaptionTextSpans[i]) UpdateHashGuid(state, mCaptionTextSpans[i]->CalculateHash(i));
  }
  return state.Result();
}

}  // namespace kivcaptioning
