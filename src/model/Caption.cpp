/*
 * Keeps one caption as an ordered list of paragraph pointers with begin and end times, a type and
 * a region. Layout, packing and text queries are handed to the paragraphs, and this code combines
 * their answers. Appending and inserting accept a null pointer, so the loops here skip null
 * entries. The getters hand out the stored pointers, so a paragraph changed through one changes
 * this caption; only copying the caption makes new paragraphs.
 */
#include "kivcaptioning/Caption.h"

#include <algorithm>
#include <cstdint>

#include "kivcore/Hash.h"
#include "model/CaptionObjects.h"

namespace kivcaptioning {

using kivcore::UTF16String;
using kivcore::utility::HashValueMixerState;
using kivcore::utility::UpdateHashGuid;
using kivcore::utility::UpdateHashText;
using kivcore::utility::UpdateHashValues;

// The members are default-initialised first, then the assignment operator does the deep copy, so
// the copying rules stand in one place.
Caption::Caption(const Caption& other) { *this = other; }

// The copies are built in a local list and moved in at the end, so an exception while copying a
// paragraph leaves this caption unchanged. Null entries are dropped, so later paragraphs can move
// to a lower index in the copy.
Caption& Caption::operator=(const Caption& other) {
  if (this == &other) return *this;
  ParagraphStore paragraphs;
  paragraphs.reserve(other.mCaptionTextParagraphs.size());
  for (const auto& paragraph : other.mCaptionTextParagraphs) {
    if (paragraph) paragraphs.push_back(MakeCaptionObject<CaptionTextParagraph>(*paragraph));
  }
  mCaptionTextParagraphs = std::move(paragraphs);
  mBeginTime = other.mBeginTime;
  mEndTime = other.mEndTime;
  mCaptionType = other.mCaptionType;
  mRegionArea = other.mRegionArea;
  mRegionAreaInPercent = other.mRegionAreaInPercent;
  mRegionDisplayAlignment = other.mRegionDisplayAlignment;
  mReferencedRegionID = other.mReferencedRegionID;
  return *this;
}

// Paragraph list

void Caption::AppendCaptionTextParagraph(const ParagraphPtr& paragraph) { mCaptionTextParagraphs.push_back(paragraph); }

// An index equal to the size appends; a larger one is ignored, since an iterator past end() would
// be undefined behaviour.
void Caption::InsertCaptionTextParagraph(std::size_t index, const ParagraphPtr& paragraph) {
  if (index > mCaptionTextParagraphs.size()) return;
  mCaptionTextParagraphs.insert(mCaptionTextParagraphs.begin() + static_cast<std::ptrdiff_t>(index), paragraph);
}

// Matches by pointer, not by content, and removes the first match only.
void Caption::RemoveCaptionTextParagraph(const ParagraphPtr& paragraph) {
  auto it = std::find(mCaptionTextParagraphs.begin(), mCaptionTextParagraphs.end(), paragraph);
  if (it != mCaptionTextParagraphs.end()) mCaptionTextParagraphs.erase(it);
}

Caption::ParagraphPtr Caption::GetCaptionTextParagraph(std::size_t index) const {
  return index < mCaptionTextParagraphs.size() ? mCaptionTextParagraphs[index] : ParagraphPtr();
}

Caption::ParagraphPtr Caption::GetLastCaptionTextParagraph() const {
  return mCaptionTextParagraphs.empty() ? ParagraphPtr() : mCaptionTextParagraphs.back();
}

void Caption::GetCaptionTextParagraphs(ParagraphList& paragraphs) const {
  paragraphs.assign(mCaptionTextParagraphs.begin(), mCaptionTextParagraphs.end());
}

// The reported index counts non-null entries only: with null, A, B stored, B gives 1 although it
// sits in slot 2. On failure index is left as it was.
bool Caption::GetParagraphIndex(const ParagraphPtr& paragraph, std::size_t& index) const {
  if (!paragraph) return false;
  std::size_t count = 0;
  for (const auto& entry : mCaptionTextParagraphs) {
    if (!entry) continue;
    if (entry == paragraph) {
      index = count;
      return true;
    }
    ++count;
  }
  return false;
}

// Each paragraph covers its length plus one position for the separator after it. With lengths 5
// and 3, positions 0 to 5 give the first paragraph, 6 to 9 the second, and 10 gives an empty
// pointer with index unchanged.
Caption::ParagraphPtr Caption::GetCaptionTextParagraphByPosition(std::size_t textPosition, std::size_t& index) const {
  std::size_t start = 0;
  std::size_t count = 0;
  for (const auto& paragraph : mCaptionTextParagraphs) {
    if (!paragraph) continue;
    const std::size_t end = start + static_cast<std::size_t>(paragraph->GetParagraphTextLength());
    if (end >= textPosition) {
      index = count;
      return paragraph;
    }
    start = end + 1;
    ++count;
  }
  return {};
}

void Caption::AddMissingSpans() {
  for (const auto& paragraph : mCaptionTextParagraphs) {
    if (paragraph && paragraph->GetNumSpans() == 0) {
      paragraph->AppendCaptionTextSpan(MakeCaptionObject<CaptionTextSpan>());
    }
  }
}

void Caption::PackCaptionSpansWithMatchingStyle() {
  for (const auto& paragraph : mCaptionTextParagraphs) {
    if (paragraph) paragraph->PackSpansWithMatchingStyle();
  }
}

void Caption::UpdateLineWidthAndHeightFromText(StreamFormat format, int columns, int rows) {
  for (const auto& paragraph : mCaptionTextParagraphs) {
    if (paragraph) paragraph->UpdateLineWidthAndHeightFromText(format, columns, rows);
  }
}

// Times and region

kivmediatypes::TickTime Caption::GetDuration() const {
  // An unset begin or end gives no duration, not the 0 between two unset times.
  if (mBeginTime == kivmediatypes::kTickTime_Invalid || mEndTime == kivmediatypes::kTickTime_Invalid) {
    return kivmediatypes::kTickTime_Invalid;
  }
  // Equal times pass this check and give a duration of 0.
  if (mEndTime < mBeginTime) return kivmediatypes::kTickTime_Invalid;
  // Both unset-or-valid tick counts lie far inside the int64 range, but a host may store
  // any value: the difference is taken without overflow.
  std::int64_t duration = 0;
  // Even with the order checked, a very large end minus a negative begin may not fit in int64.
  if (__builtin_sub_overflow(mEndTime.GetTicks(), mBeginTime.GetTicks(), &duration)) {
    return kivmediatypes::kTickTime_Invalid;
  }
  return kivmediatypes::TickTime(duration);
}

// The negated comparisons also reject a NaN size, which a plain "<= 0" test would let through.
// When there is no usable area both outputs stay untouched.
bool Caption::GetRegionArea(kivcore::geom::RectT<float>& area, bool& inPercent) const {
  if (!(mRegionArea.width > 0.0f) || !(mRegionArea.height > 0.0f)) return false;
  area = mRegionArea;
  inPercent = mRegionAreaInPercent;
  return true;
}

void Caption::SetRegionArea(const kivcore::geom::RectT<float>& area, bool inPercent) {
  mRegionArea = area;
  mRegionAreaInPercent = inPercent;
}

// An empty ID means that no region is referenced; id is then not written.
bool Caption::GetReferencedRegionID(UTF16String& id) const {
  if (mReferencedRegionID.empty()) return false;
  id = mReferencedRegionID;
  return true;
}

// Text and comparison

void Caption::GetCaptionText(UTF16String& text, bool lineBreaks) const {
  text.clear();
  bool first = true;
  for (const auto& paragraph : mCaptionTextParagraphs) {
    if (!paragraph) continue;
    // With line breaks, empty paragraphs keep their line; with spaces, leading empty ones add
    // nothing. The paragraphs "", "A", "B" give "\nA\nB" in the first mode and "A B" in the
    // second.
    if (lineBreaks) {
      if (!first) text += u'\n';
    } else if (!text.empty()) {
      text += u' ';
    }
    first = false;
    text += paragraph->GetFlattenedTextString();
  }
}

// Without checkText only the list size counts, so a caption with a blank paragraph is not empty.
// With it, every paragraph must be null or empty itself.
bool Caption::IsEmpty(bool checkText) const {
  if (mCaptionTextParagraphs.empty()) return true;
  if (!checkText) return false;
  return std::all_of(mCaptionTextParagraphs.begin(), mCaptionTextParagraphs.end(),
                     [](const ParagraphPtr& paragraph) { return !paragraph || paragraph->IsEmpty(true); });
}

// The first paragraph that has text decides for the whole caption; later ones are not asked.
bool Caption::HasLineWidth() const {
  for (const auto& paragraph : mCaptionTextParagraphs) {
    if (paragraph && paragraph->GetParagraphTextLength() > 0) return paragraph->IsLineWidthSet();
  }
  return false;
}

// Compares paragraphs slot by slot. Times, caption type and region play no part, so captions shown
// at different times can match.
bool Caption::HasSameContent(const std::shared_ptr<Caption>& other) const {
  if (!other || mCaptionTextParagraphs.size() != other->mCaptionTextParagraphs.size()) return false;
  for (std::size_t i = 0; i < mCaptionTextParagraphs.size(); ++i) {
    const ParagraphPtr& a = mCaptionTextParagraphs[i];
    const ParagraphPtr& b = other->mCaptionTextParagraphs[i];
    if (a && b && !a->HasSameContent(b)) return false;
  }
  return true;
}

// The index is mixed in, so the same caption at another place in a list hashes differently. The
// order of the updates is part of the result: reordering them changes the hashes. Region data is
// not included.
kivcore::utility::Guid Caption::CalculateHash(std::size_t index, bool withTimes) const {
  HashValueMixerState state;
  UpdateHashText(state, "Caption");
  UpdateHashValues(state, std::uint64_t(index), std::int32_t(mCaptionType));
  if (withTimes) UpdateHashValues(state, std::int64_t(mBeginTime.GetTicks()), std::int64_t(mEndTime.GetTicks()));
  for (std::size_t i = 0; i < mCaptionTextParagraphs.size(); ++i) {
    if (mCaptionTextParagraphs[i]) UpdateHashGuid(state, mCaptionTextParagraphs[i]->CalculateHash(i));
  }
  return state.Result();
}

}  // namespace kivcaptioning
