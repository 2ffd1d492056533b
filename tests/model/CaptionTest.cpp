/*
 * Checks Caption as a timed list of paragraphs: duration, region, text and position lookup, list
 * editing, hashing, copying and content comparison. Text and TwoLines build the inputs, and most
 * tests alter a copy of such a caption and compare it with the untouched one. Null entries are
 * allowed in the list and treated differently by each operation: text and paragraph lookup skip
 * them, hashing counts them when numbering the others, and copying drops them. The tests that
 * alter copies rely on those copies being deep.
 */
#include "kivcaptioning/Caption.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "model/CaptionModelTestUtil.h"

namespace kivcaptioning {
namespace {

using kivmediatypes::TickTime;
using testutil::MakeSpan;

constexpr std::int64_t kSecond = kivmediatypes::kTicksPerSecond;
// The tick value a new caption has for begin and end, and also the result of GetDuration when no
// duration can be given.
const TickTime kUnset(-101606400000000000LL);

// An empty string gives a paragraph with no span at all, not one with an empty span.
// AddMissingSpans and the emptiness checks depend on that difference.
std::shared_ptr<CaptionTextParagraph> Text(const kivcore::UTF16String& text) {
  auto paragraph = std::make_shared<CaptionTextParagraph>();
  if (!text.empty()) paragraph->AppendCaptionTextSpan(MakeSpan(text));
  return paragraph;
}

// Runs from second 1 to second 3. Its flattened text has 5 characters: two, a separator and two
// more.
Caption TwoLines() {
  Caption caption;
  caption.AppendCaptionTextParagraph(Text(u"ab"));
  caption.AppendCaptionTextParagraph(Text(u"cd"));
  caption.SetBeginTime(TickTime(1 * kSecond));
  caption.SetEndTime(TickTime(3 * kSecond));
  return caption;
}

// Covers a new caption first, then reuses it for the duration table and the region, which do not
// affect each other.
TEST(CaptionTest, DefaultsAndDurations) {
  Caption caption;
  EXPECT_EQ(caption.GetNumParagraphs(), 0u);
  EXPECT_EQ(caption.GetBeginTime(), kUnset);
  EXPECT_EQ(caption.GetEndTime(), kUnset);
  EXPECT_EQ(caption.GetDuration(), kUnset);
  EXPECT_TRUE(caption.IsEmpty(false));
  EXPECT_EQ(caption.GetCaptionType(), kCaptionType_PopOn);
  EXPECT_EQ(caption.GetRegionDisplayAlignment(), kRegionDisplayAlignment_Unset);
  // The outputs start with values no default would produce, so the checks can show that a failing
  // getter leaves the caller's rectangle alone.
  kivcore::geom::RectT<float> area(9, 9, 9, 9);
  bool inPercent = true;
  EXPECT_FALSE(caption.GetRegionArea(area, inPercent));
  EXPECT_EQ(area, kivcore::geom::RectT<float>(9, 9, 9, 9));
  kivcore::UTF16String id;
  EXPECT_FALSE(caption.GetReferencedRegionID(id));

  struct Row {
    std::int64_t begin, end, duration;
  };
  // An end before the begin, or either time unset, gives the unset value and not a negative or
  // huge length. Equal times are a valid duration of 0.
  const Row table[] = {{2 * kSecond, 1 * kSecond, kUnset.GetTicks()},
                       {1 * kSecond, 1 * kSecond, 0},
                       {1 * kSecond, 4 * kSecond, 3 * kSecond},
                       {kUnset.GetTicks(), 4 * kSecond, kUnset.GetTicks()},
                       {1 * kSecond, kUnset.GetTicks(), kUnset.GetTicks()},
                       // A difference beyond the tick range is no duration.
                       {INT64_MIN, INT64_MAX, kUnset.GetTicks()}};
  for (const auto& row : table) {
    caption.SetBeginTime(TickTime(row.begin));
    caption.SetEndTime(TickTime(row.end));
    EXPECT_EQ(caption.GetDuration().GetTicks(), row.duration);
  }

  // An area without height counts as no area: 10 wide and 0 high is rejected. Once width and
  // height are both above 0 it is returned with its percent flag.
  caption.SetRegionArea({0.0f, 0.0f, 10.0f, 0.0f}, false);
  EXPECT_FALSE(caption.GetRegionArea(area, inPercent));
  caption.SetRegionArea({1.0f, 2.0f, 10.0f, 5.0f}, true);
  EXPECT_TRUE(caption.GetRegionArea(area, inPercent));
  EXPECT_EQ(area, kivcore::geom::RectT<float>(1.0f, 2.0f, 10.0f, 5.0f));
  EXPECT_TRUE(inPercent);
}

// The flag chooses the separator between paragraphs, a line feed for true and a space for false.
// Each call replaces the contents of the output string.
TEST(CaptionTest, TextAndTextPositions) {
  const Caption caption = TwoLines();
  kivcore::UTF16String text;
  caption.GetCaptionText(text, true);
  EXPECT_EQ(text, u"ab\ncd");
  caption.GetCaptionText(text, false);
  EXPECT_EQ(text, u"ab cd");

  struct Row {
    std::size_t position;
    const char16_t* text;  // null: no paragraph
    std::size_t index;
  };
  // Position 2 is the end of the first paragraph and still belongs to it. Position 3, behind the
  // separator, starts the second, and 5 is its end. At 6 nothing is found and the index keeps its
  // old value of 77.
  const Row table[] = {{0, u"ab", 0}, {2, u"ab", 0}, {3, u"cd", 1}, {5, u"cd", 1}, {6, nullptr, 77}};
  for (const auto& row : table) {
    std::size_t index = 77;
    const auto paragraph = caption.GetCaptionTextParagraphByPosition(row.position, index);
    if (row.text == nullptr) {
      EXPECT_EQ(paragraph, nullptr) << row.position;
    } else {
      ASSERT_NE(paragraph, nullptr) << row.position;
      EXPECT_EQ(paragraph->GetFlattenedTextString(), row.text) << row.position;
    }
    EXPECT_EQ(index, row.index) << row.position;
  }

  // An empty paragraph adds no leading space, but it does keep its own line when line feeds are
  // asked for. The null entry adds nothing either way.
  Caption emptyFirst;
  emptyFirst.AppendCaptionTextParagraph(Text(u""));
  emptyFirst.AppendCaptionTextParagraph(nullptr);
  emptyFirst.AppendCaptionTextParagraph(Text(u"cd"));
  emptyFirst.GetCaptionText(text, false);
  EXPECT_EQ(text, u"cd");
  emptyFirst.GetCaptionText(text, true);
  EXPECT_EQ(text, u"\ncd");
  std::size_t index = 0;
  // The empty paragraph covers position 0 alone. One separator is still counted after it, so
  // position 1 is the start of the next text even though the space version of the text has no
  // separator there.
  EXPECT_EQ(emptyFirst.GetCaptionTextParagraphByPosition(1, index)->GetFlattenedTextString(), u"cd");
  EXPECT_EQ(index, 1u);  // null entries do not count
  // The last paragraph is third in the list but is reported as index 1, the same numbering the
  // position lookup uses.
  EXPECT_TRUE(emptyFirst.GetParagraphIndex(emptyFirst.GetLastCaptionTextParagraph(), index));
  EXPECT_EQ(index, 1u);
  // The search compares pointers: a new paragraph with equal text is not found.
  EXPECT_FALSE(emptyFirst.GetParagraphIndex(Text(u"cd"), index));
  EXPECT_FALSE(emptyFirst.IsEmpty(true));
}

TEST(CaptionTest, ParagraphListEditing) {
  Caption caption;
  const auto a = Text(u"a");
  const auto b = Text(u"b");
  // An index equal to the list size appends, as the next insertion at 0 shows. Anything beyond it
  // is ignored.
  caption.InsertCaptionTextParagraph(1, a);  // past the end: nothing
  EXPECT_EQ(caption.GetNumParagraphs(), 0u);
  caption.InsertCaptionTextParagraph(0, a);
  caption.InsertCaptionTextParagraph(0, b);
  EXPECT_EQ(caption.GetCaptionTextParagraph(0), b);
  EXPECT_EQ(caption.GetLastCaptionTextParagraph(), a);
  // An index out of range gives null, so callers can probe without checking the count first.
  EXPECT_EQ(caption.GetCaptionTextParagraph(2), nullptr);
  caption.RemoveCaptionTextParagraph(b);
  EXPECT_EQ(caption.GetCaptionTextParagraphs(), Caption::ParagraphList{a});

  caption.AppendCaptionTextParagraph(Text(u""));
  EXPECT_TRUE(caption.HasLineWidth() == false);
  // One paragraph with a width is enough; the second one still has none.
  a->SetParagraphLineWidth(1);
  EXPECT_TRUE(caption.HasLineWidth());
  // Gives a span to the paragraph that has none and leaves the filled one with its single span.
  caption.AddMissingSpans();
  EXPECT_EQ(caption.GetLastCaptionTextParagraph()->GetNumSpans(), 1u);
  EXPECT_EQ(a->GetNumSpans(), 1u);
  // The added span has no text, so its paragraph measures 0 columns.
  caption.UpdateLineWidthAndHeightFromText(kStreamFormat_608_CC1, 32, 15);
  EXPECT_EQ(a->GetParagraphLineHeight(), 1);
  EXPECT_EQ(caption.GetLastCaptionTextParagraph()->GetParagraphLineWidth(), 0);

  // A list with one textless paragraph is not empty as a list, but it is empty once the text is
  // looked at.
  Caption blank;
  blank.AppendCaptionTextParagraph(Text(u""));
  EXPECT_FALSE(blank.IsEmpty(false));
  EXPECT_TRUE(blank.IsEmpty(true));
  EXPECT_FALSE(blank.HasLineWidth());
}

// The first argument is mixed in as an index, and the flag decides whether begin and end count.
// Changing the end alone must therefore leave the hash without times equal.
TEST(CaptionTest, HashSeesTypeTimesAndParagraphs) {
  const Caption base = TwoLines();
  EXPECT_EQ(Caption(base).CalculateHash(0, true), base.CalculateHash(0, true));
  EXPECT_NE(base.CalculateHash(0, false), base.CalculateHash(1, false));

  Caption later = base;
  later.SetEndTime(TickTime(5 * kSecond));
  EXPECT_EQ(later.CalculateHash(0, false), base.CalculateHash(0, false));
  EXPECT_NE(later.CalculateHash(0, true), base.CalculateHash(0, true));
  later = base;
  later.SetBeginTime(TickTime(0));
  EXPECT_NE(later.CalculateHash(0, true), base.CalculateHash(0, true));

  // The last change swaps the two paragraphs, which keeps the same content in another order. Its
  // local pointer keeps the paragraph alive between removal and appending.
  const std::vector<std::function<void(Caption&)>> hashed = {
      [](Caption& c) { c.SetCaptionType(kCaptionType_RollUp2); },
      [](Caption& c) { c.GetCaptionTextParagraph(1)->GetCaptionTextSpan(0)->SetCaptionText(u"ce"); },
      [](Caption& c) { c.InsertCaptionTextParagraph(0, nullptr); },  // moves paragraph numbers
      [](Caption& c) {
        const auto first = c.GetCaptionTextParagraph(0);
        c.RemoveCaptionTextParagraph(first);
        c.AppendCaptionTextParagraph(first);
      },
  };
  for (std::size_t i = 0; i < hashed.size(); ++i) {
    // The deep copy matters here: with shared paragraphs the edit would reach the base too, and
    // both hashes would change together.
    Caption changed = base;
    hashed[i](changed);
    EXPECT_NE(changed.CalculateHash(0, false), base.CalculateHash(0, false)) << "change " << i;
  }

  // Region, alignment, region id and line width stay outside the hash. Mixing one of them in would
  // give captions with equal text and times different hashes.
  const std::vector<std::function<void(Caption&)>> neutral = {
      [](Caption& c) { c.SetRegionArea({1, 1, 5, 5}, true); },
      [](Caption& c) { c.SetRegionDisplayAlignment(kRegionDisplayAlignment_After); },
      [](Caption& c) { c.SetReferencedRegionID(u"r1"); },
      [](Caption& c) { c.GetCaptionTextParagraph(0)->SetParagraphLineWidth(30); },
  };
  for (std::size_t i = 0; i < neutral.size(); ++i) {
    Caption changed = base;
    neutral[i](changed);
    EXPECT_EQ(changed.CalculateHash(2, true), base.CalculateHash(2, true)) << "neutral change " << i;
  }
}

// Rebuilds the input of the hash by hand. The name without its terminator, the 8-byte index, the
// 4-byte type, the optional times and the paragraph hashes must come in this order and these
// widths, or hashes change for every caption.
TEST(CaptionTest, HashFeedsTheDocumentedBytes) {
  Caption caption = TwoLines();
  caption.InsertCaptionTextParagraph(1, nullptr);
  caption.SetCaptionType(kCaptionType_RollUp2);
  for (bool withTimes : {false, true}) {
    kivcore::utility::HashValueMixerState state;
    state.Update("Caption", 7);
    const std::uint64_t index = 4;
    state.Update(&index, 8);
    const std::int32_t type = kCaptionType_RollUp2;
    state.Update(&type, 4);
    if (withTimes) {
      const std::int64_t times[] = {1 * kSecond, 3 * kSecond};
      state.Update(times, sizeof times);
    }
    // Paragraphs hash with their place in the list, null entries counted.
    kivcore::utility::UpdateHashGuid(state, caption.GetCaptionTextParagraph(0)->CalculateHash(0));
    kivcore::utility::UpdateHashGuid(state, caption.GetCaptionTextParagraph(2)->CalculateHash(2));
    EXPECT_EQ(caption.CalculateHash(4, withTimes), state.Result()) << withTimes;
  }
}

// Runs the same checks on the copy constructor and on assignment, then edits both results and
// confirms that the source did not move.
TEST(CaptionTest, CopiesAreDeepAndShareNothing) {
  Caption source = TwoLines();
  source.SetCaptionType(kCaptionType_PaintOn);
  source.SetRegionArea({1, 2, 3, 4}, true);
  source.SetRegionDisplayAlignment(kRegionDisplayAlignment_Center);
  source.SetReferencedRegionID(u"region");
  // The null stands last, so dropping it shifts no paragraph number and the copies keep the
  // source's hash. In the middle it would change the hash.
  source.AppendCaptionTextParagraph(nullptr);
  const kivcore::utility::Guid before = source.CalculateHash(0, true);

  Caption copy(source);
  Caption assigned;
  assigned = source;
  for (Caption* c : {&copy, &assigned}) {
    EXPECT_EQ(c->GetNumParagraphs(), 2u);  // the null entry is dropped
    EXPECT_EQ(c->CalculateHash(0, true), before);
    EXPECT_EQ(c->GetCaptionType(), kCaptionType_PaintOn);
    EXPECT_EQ(c->GetRegionDisplayAlignment(), kRegionDisplayAlignment_Center);
    kivcore::UTF16String id;
    EXPECT_TRUE(c->GetReferencedRegionID(id));
    EXPECT_EQ(id, u"region");
    kivcore::geom::RectT<float> area;
    bool inPercent = false;
    EXPECT_TRUE(c->GetRegionArea(area, inPercent));
    EXPECT_TRUE(inPercent);
    EXPECT_NE(c->GetCaptionTextParagraph(0), source.GetCaptionTextParagraph(0));
    EXPECT_NE(c->GetCaptionTextParagraph(0)->GetCaptionTextSpan(0), source.GetCaptionTextParagraph(0)->GetCaptionTextSpan(0));
    c->GetCaptionTextParagraph(0)->GetCaptionTextSpan(0)->SetCaptionText(u"zz");
    c->GetCaptionTextParagraph(1)->SetCaptionPosition(testutil::AtCell(1, 1, 32, 15));
  }
  EXPECT_EQ(source.CalculateHash(0, true), before);
  kivcore::UTF16String text;
  source.GetCaptionText(text, false);
  EXPECT_EQ(text, u"ab cd");

  // Assigning a caption to itself must not clear the list before reading it. The text is the
  // edited one from the loop above.
  const Caption& alias = assigned;
  assigned = alias;
  assigned.GetCaptionText(text, false);
  EXPECT_EQ(text, u"zz cd");
}

// Times and caption type do not count, but text and the number of list entries do. A null argument
// is never equal.
TEST(CaptionTest, HasSameContent) {
  const auto base = std::make_shared<Caption>(TwoLines());
  auto other = std::make_shared<Caption>(*base);
  other->SetBeginTime(TickTime(0));
  other->SetCaptionType(kCaptionType_RollUp3);
  EXPECT_TRUE(base->HasSameContent(other));
  EXPECT_FALSE(base->HasSameContent(nullptr));
  other->GetCaptionTextParagraph(0)->GetCaptionTextSpan(0)->SetCaptionText(u"ax");
  EXPECT_FALSE(base->HasSameContent(other));
  // Starts again from an equal copy, so the extra null entry is the single difference: three
  // entries against two.
  other = std::make_shared<Caption>(*base);
  other->AppendCaptionTextParagraph(nullptr);
  EXPECT_FALSE(base->HasSameContent(other));
}

}  // namespace
}  // namespace kivcaptioning
