/*
 * Checks how UpdateAnchorIDs joins the rows of a caption into blocks and gives each block an
 * alignment, a position and an anchor, and how GroupParagraphsByRows finds those blocks. A Case
 * lists lines on a grid; MakeList turns them into a list with one caption, UpdateAnchorIDs changes
 * that list in place, and Results reduces it to values that can be compared with the expected
 * ones. The centre-justified feature is shared state outside the list, so the fixture sets it
 * before the update and clears it after each case.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "cea708/Caption708TestUtil.h"
#include "kivappsupport/Feature.h"
#include "kivcaptioning/CaptioningData.h"
#include "model/CaptionModelTestUtil.h"

namespace kivcaptioning {
namespace {

using Alignment = ParagraphStyleAttributes::TextAlignmentType;
using R = boost::rational<int>;
constexpr Alignment kLeft = ParagraphStyleAttributes::kTextAlignment_Left;
constexpr Alignment kCenter = ParagraphStyleAttributes::kTextAlignment_Center;
constexpr Alignment kRight = ParagraphStyleAttributes::kTextAlignment_Right;

// Cells count from 0, and a line covers the columns from column up to column + length: 12 letters
// at column 20 end at the right edge of a 32-column grid.
struct Line {
  int row;
  int column;
  int length;
  Alignment alignment = kLeft;
};

// What a paragraph holds afterwards: its text, x, alignment and anchor.
struct Result {
  std::string text;
  // A fraction of the grid's width, kept exact: column 4 of 32 is 1/8, and it compares equal
  // however it is written.
  R x;
  Alignment alignment;
  int anchor;
  bool operator==(const Result&) const = default;
};
// Lets a failed comparison print the results readably.
std::ostream& operator<<(std::ostream& out, const Result& r) {
  return out << "{'" << r.text << "' x=" << r.x << " align=" << r.alignment << " anchor=" << r.anchor << "}";
}

struct Case {
  const char* name;
  StreamFormat format;
  int rows;  // of the list's grid
  int columns;
  std::vector<Line> lines;
  bool centerJustified;
  std::vector<Result> expected;
};

// One caption of the lines; line i is a run of letter 'a' + i.
std::shared_ptr<CaptionList> MakeList(const Case& c) {
  auto list = std::make_shared<CaptionList>();
  list->SetStreamFormat(c.format);
  // This is a copy, so the changed grid takes effect only once it is set back on the list; the
  // paragraph style below works the same way.
  CaptioningMetadata metadata = list->GetMetadata();
  metadata.SetMaxNumberOfRow(c.rows);
  metadata.SetMaxCharactersInRow(c.columns);
  list->SetMetadata(metadata);
  auto caption = std::make_shared<Caption>();
  caption->SetBeginTime(kivmediatypes::TickTime(0));
  caption->SetEndTime(kivmediatypes::kTickTime_OneSecond);
  for (std::size_t i = 0; i < c.lines.size(); ++i) {
    const Line& line = c.lines[i];
    auto paragraph = testutil::MakeParagraph({testutil::MakeSpan(
        kivcore::UTF16String(static_cast<std::size_t>(line.length), static_cast<char16_t>(u'a' + i)))});
    // AtCell takes the column before the row and the grid's columns before its rows, the reverse
    // of the order in Line and Case.
    paragraph->SetCaptionPosition(testutil::AtCell(line.column, line.row, c.columns, c.rows));
    ParagraphStyleAttributes style = paragraph->GetParagraphStyleAttributes();
    style.SetTextAlignment(line.alignment);
    paragraph->SetParagraphStyleAttributes(style);
    caption->AppendCaptionTextParagraph(paragraph);
  }
  list->InsertCaption(caption);
  return list;
}

std::vector<Result> Results(const CaptionList& list) {
  std::vector<Result> out;
  // Caption 0 is the only one MakeList inserts.
  for (const auto& paragraph : list.GetCaption(0)->GetCaptionTextParagraphs()) {
    const auto style = paragraph->GetParagraphStyleAttributes();
    std::string text = kivcore::string::UTF16to8(paragraph->GetFlattenedTextString());
    // Lines merged into one paragraph are separated by a carriage return, shown as '|' so that the
    // expected texts stay readable.
    for (char& ch : text) ch = ch == '\r' ? '|' : ch;
    out.push_back({text, paragraph->GetCaptionPosition().GetX(), style.GetTextAlignment(), style.GetAnchorID()});
  }
  return out;
}

class UpdateAnchorIDsTest : public testing::TestWithParam<Case> {
 protected:
  // The feature would otherwise stay on for whatever test runs next; TearDown also runs when the
  // case has failed.
  void TearDown() override { kivappsupport::feature::SetFeatureEnabled("CenterJustifiedCaptions", false); }
};

TEST_P(UpdateAnchorIDsTest, BlocksAndAlignments) {
  const Case& c = GetParam();
  kivappsupport::feature::SetFeatureEnabled("CenterJustifiedCaptions", c.centerJustified);
  const auto list = MakeList(c);
  UpdateAnchorIDs(c.format, list);
  EXPECT_EQ(Results(*list), c.expected);
}

constexpr StreamFormat kCC1 = kStreamFormat_608_CC1;
constexpr int kFree = ParagraphStyleAttributes::kAnchorID_FreePositioned;
constexpr int kUnset = ParagraphStyleAttributes::kAnchorID_Unset;

// A merged block starts at its leftmost column. Left: both lines start at 4, so x is 4/32. Centre:
// 13 + 5/2 and 12 + 7/2 are both 15.5, and x is 12/32. Right: 20 + 4 and 16 + 8 both end at 24,
// and x is 16/32. With no common alignment, the lines at 2 to 15 and 13 to 18 share no edge or
// middle and stay apart, unless centre justification is on.
const Case kCases[] = {
    {"open subtitles unchanged",
     kStreamFormat_Open,
     15,
     32,
     {{13, 4, 3}, {14, 4, 3}},
     false,
     {{"aaa", R(4, 32), kLeft, kUnset}, {"bbb", R(4, 32), kLeft, kUnset}}},
    {"format 0 unchanged",
     kStreamFormat_Undefined,
     15,
     32,
     {{13, 20, 12}},
     false,
     {{"aaaaaaaaaaaa", R(20, 32), kLeft, kUnset}}},
    {"shared left edge merges",
     kCC1,
     15,
     32,
     {{13, 4, 3}, {14, 4, 8}},
     false,
     {{"aaa|bbbbbbbb", R(1, 8), kLeft, kFree}}},
    {"shared centre merges",
     kCC1,
     15,
     32,
     {{13, 13, 5}, {14, 12, 7}},
     false,
     {{"aaaaa|bbbbbbb", R(3, 8), kCenter, kFree}}},
    {"shared right edge merges",
     kCC1,
     15,
     32,
     {{13, 20, 4}, {14, 16, 8}},
     false,
     {{"aaaa|bbbbbbbb", R(1, 2), kRight, kFree}}},
    {"single line at the right edge",
     kCC1,
     15,
     32,
     {{14, 20, 12}},
     false,
     {{"aaaaaaaaaaaa", R(20, 32), kRight, kFree}}},
    {"single line at column 0", kCC1, 15, 32, {{14, 0, 4, kRight}}, false, {{"aaaa", R(0), kLeft, kFree}}},
    {"single line placed nowhere keeps its alignment",
     kCC1,
     15,
     32,
     {{14, 5, 10, kRight}},
     false,
     {{"aaaaaaaaaa", R(5, 32), kRight, kFree}}},
    {"rows apart are two blocks",
     kCC1,
     15,
     32,
     {{5, 4, 3}, {10, 4, 3}},
     false,
     {{"aaa", R(4, 32), kLeft, kFree}, {"bbb", R(4, 32), kLeft, kFree}}},
    {"no common alignment",
     kCC1,
     15,
     32,
     {{13, 2, 13, kRight}, {14, 13, 5}},
     false,
     {{"aaaaaaaaaaaaa", R(2, 32), kRight, kFree}, {"bbbbb", R(13, 32), kCenter, kFree}}},
    {"centre justified by the longest line",
     kCC1,
     15,
     32,
     {{13, 2, 13, kRight}, {14, 13, 5}},
     true,
     {{"aaaaaaaaaaaaa|bbbbb", R(1, 16), kCenter, kFree}}},
    // Of equal lengths the upper line is taken first: it passes as the centre, the lower
    // one is centred on the grid.
    {"centre justified ties by row",
     kCC1,
     15,
     32,
     {{13, 0, 10}, {14, 11, 10}},
     true,
     {{"aaaaaaaaaa|bbbbbbbbbb", R(0), kCenter, kFree}}},
    {"EBU stored right alignment merges",
     kStreamFormat_Open_Ebu,
     24,
     40,
     {{20, 3, 5, kRight}, {21, 9, 10, kRight}},
     false,
     {{"aaaaa|bbbbbbbbbb", R(3, 40), kRight, kFree}}},
    {"EBU mixed alignments judged on the grid",
     kStreamFormat_Open_Ebu,
     24,
     40,
     {{20, 0, 5, kRight}, {21, 30, 10, kLeft}},
     false,
     {{"aaaaa", R(0), kLeft, kFree}, {"bbbbbbbbbb", R(30, 40), kRight, kFree}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, UpdateAnchorIDsTest, testing::ValuesIn(kCases), testutil::CaseName<Case>);

TEST(GroupParagraphsByRowsTest, ChainsRowsAtTheFirstParagraphsHeight) {
  // Rows 3, 4 and 5 chain; 9 breaks the chain; 10 follows 9 and joins its block.
  std::vector<std::shared_ptr<CaptionTextParagraph>> paragraphs;
  for (int row : {3, 4, 5, 9, 10}) {
    auto paragraph = testutil::MakeParagraph({testutil::MakeSpan(u"xy")});
    paragraph->SetCaptionPosition(testutil::AtCell(1, row, 32, 15));
    paragraphs.push_back(paragraph);
  }
  // The null lands between rows 4 and 5. It must neither break their chain nor be counted, so the
  // first block still has three paragraphs.
  paragraphs.insert(paragraphs.begin() + 2, nullptr);
  const auto blocks = GroupParagraphsByRows(CaptioningMetadata(), paragraphs, kCC1, 32);
  // Blocks are keyed by the row of their first paragraph, 3 and 9 here. The ASSERT stops the test
  // before the lookups by key if the grouping is wrong.
  ASSERT_EQ(blocks.size(), 2u);
  EXPECT_EQ(blocks.at(3).size(), 3u);
  EXPECT_EQ(blocks.at(9).size(), 2u);
  // Each paragraph's size comes from its text.
  EXPECT_EQ(paragraphs[0]->GetParagraphLineWidth(), 2);
  EXPECT_EQ(paragraphs[0]->GetParagraphLineHeight(), 1);
}

}  // namespace
}  // namespace kivcaptioning
