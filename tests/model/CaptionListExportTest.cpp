/*
 * Checks what a caption list does when it is prepared for STL export and when its styling is
 * stripped. PlacedList() builds the input and Header() the target format with its grid;
 * UpdateForSTLExport takes that header with the current grid, or the frame size in pixels for an
 * open list. Expected results come from running the per-caption steps on copies and comparing
 * hashes, so the tests pin which steps the list runs, not the positions themselves. A closed
 * target may need rebasing, an open one changes just header and format, and unusable input leaves
 * the list as it was.
 */
#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <memory>
#include <vector>

#include "CaptionModelTestUtil.h"
#include "kivcaptioning/CaptionList.h"
#include "kivcaptioning/STLMetadata.h"

namespace kivcaptioning {
namespace {

using kivmediatypes::TickTime;
using testutil::AtCell;
using testutil::MakeLine;
using testutil::MakeSpan;
using Rational = boost::rational<int>;

constexpr std::int64_t kSecond = kivmediatypes::kTicksPerSecond;

// Returned as a shared pointer because the list keeps this very object: the closed-list test
// changes the title after the export and sees the change through the list.
std::shared_ptr<STLMetadata> Header(StreamFormat standard, int characters, int rows) {
  auto header = std::make_shared<STLMetadata>();
  header->SetDisplayStandardCode(standard);
  header->SetMaximumNumberOfDisplayableCharacters(characters);
  header->SetMaximumNumberOfDisplayableRows(rows);
  return header;
}

// Two captions with a free-positioned and an anchored line each, placed on a grid (or, for
// 'OPEN', in pixels of a frame of that size).
CaptionList PlacedList(StreamFormat format, int columns, int rows) {
  CaptionList list;
  list.SetStreamFormat(format);
  for (int i = 0; i < 2; ++i) {
    auto caption = std::make_shared<Caption>();
    auto free = MakeLine(columns / 3, 1, ParagraphStyleAttributes::kAnchorID_FreePositioned);
    // Integer division picks the cell. On a 32 by 15 grid the free line goes to column 8 + i, row
    // 10; in a 1920 by 1080 frame to 480 + i, 720. The shift by i sets the two captions apart.
    free->SetCaptionPosition(AtCell(columns / 4 + i, rows * 2 / 3, columns, rows));
    TextSpanAttributes style;
    // A font, colour and edge that do not come from the default style, so that both stripping and
    // restyling have something to replace.
    style.SetFontName(u"calibri");
    style.SetForegroundColor(CaptioningColor(0.3f, 0.6f, 0.2f, 1.0f));
    style.SetForegroundEdgeColor(kCaptioningColor_Black, 2.0f);
    free->GetCaptionTextSpan(0)->SetTextSpanStyleAttributes(style);
    caption->AppendCaptionTextParagraph(free);
    auto anchored = MakeLine(columns / 4, 1, ParagraphStyleAttributes::kAnchorID_BottomCenter);
    // Middle column and last row, which is 16 and 14 on the 32 by 15 grid.
    anchored->SetCaptionPosition(AtCell(columns / 2, rows - 1, columns, rows));
    caption->AppendCaptionTextParagraph(anchored);
    // The captions run from 0 to 1 s and from 1 to 2 s. The times are set before the insertion
    // because the list files captions under their begin time.
    caption->SetBeginTime(TickTime(i * kSecond));
    caption->SetEndTime(TickTime((i + 1) * kSecond));
    list.InsertCaption(caption);
  }
  return list;
}

std::vector<kivcore::utility::Guid> CaptionHashes(const CaptionList& list) {
  std::vector<kivcore::utility::Guid> hashes;
  // The index goes into the hash call, so an expected hash must be taken with the same index and
  // the same second argument to be comparable.
  for (std::size_t i = 0; i < list.GetNumCaptions(); ++i) hashes.push_back(list.GetCaption(i)->CalculateHash(i, true));
  return hashes;
}

TEST(CaptionListExportTest, StripStylingResetsEverySpanAndOptionallyTheBoxes) {
  for (const bool clearBoxes : {false, true}) {
    CaptionList list = PlacedList(kStreamFormat_608_CC1, 32, 15);
    // Differs from the default rectangle, so that clearing and keeping can be told apart.
    const kivcore::geom::RectT<float> box(1.0f, 2.0f, 3.0f, 4.0f);
    for (std::size_t i = 0; i < list.GetNumCaptions(); ++i) {
      const auto paragraph = list.GetCaption(i)->GetCaptionTextParagraph(0);
      paragraph->SetCaptionBoundingBox(box);
      // A second span of another style, which packs into the first once both are plain.
      paragraph->AppendCaptionTextSpan(MakeSpan(u"more", 20.0f));
    }
    list.StripCaptionTextStyling(clearBoxes);
    for (std::size_t i = 0; i < list.GetNumCaptions(); ++i) {
      const auto paragraph = list.GetCaption(i)->GetCaptionTextParagraph(0);
      // Once both spans are plain they merge, which leaves one of the two.
      ASSERT_EQ(paragraph->GetNumSpans(), 1u) << i;
      EXPECT_TRUE(paragraph->GetCaptionTextSpan(0)->GetTextSpanStyleAttributes() == TextSpanAttributes()) << i;
      EXPECT_EQ(paragraph->GetCaptionBoundingBox(), clearBoxes ? kivcore::geom::RectT<float>() : box) << i;
    }
  }
}

TEST(CaptionListExportTest, ClosedListIsRebasedOnlyWhenTheHeaderGridDiffers) {
  const struct {
    int characters;
    int rows;
    // True as soon as one dimension differs from the current 32 by 15. In the last case the
    // columns match and just the rows differ.
    bool moves;
  } cases[] = {{40, 24, true}, {32, 15, false}, {32, 24, true}};
  for (const auto& c : cases) {
    CaptionList list = PlacedList(kStreamFormat_608_CC1, 32, 15);
    const std::vector<kivcore::utility::Guid> before = CaptionHashes(list);
    // What each caption becomes through the rebasing itself.
    std::vector<kivcore::utility::Guid> expected;
    for (std::size_t i = 0; i < list.GetNumCaptions(); ++i) {
      // The rebase runs on a copy. The list's own caption must stay as it is, or the export would
      // start from positions already moved.
      Caption copy = *list.GetCaption(i);
      copy.RebaseClosedPositions(kStreamFormat_608_CC1, 32, 15, kStreamFormat_Teletext_Level1, c.characters, c.rows);
      expected.push_back(copy.CalculateHash(i, true));
    }
    const auto header = Header(kStreamFormat_Teletext_Level1, c.characters, c.rows);

    list.UpdateForSTLExport(32, 15, header);
    EXPECT_EQ(list.GetStreamFormat(), kStreamFormat_Teletext_Level1);
    // The header is shared, not copied.
    header->SetOriginalProgramTitle(u"changed later");
    EXPECT_EQ(list.GetMetadata().GetTitle(), u"changed later");
    // With equal grids the format still changes, but the captions keep their hashes.
    EXPECT_EQ(CaptionHashes(list), c.moves ? expected : before) << c.characters << "x" << c.rows;
    if (c.moves) {
      // Without this check a rebase that moved nothing would pass the one above, since expected
      // would then equal before.
      EXPECT_NE(CaptionHashes(list), before) << c.characters << "x" << c.rows;
    }
  }
}

TEST(CaptionListExportTest, OpenListIsRebasedToTheHeaderGridAndRestyled) {
  CaptionList list = PlacedList(kStreamFormat_Open, 1920, 1080);
  std::vector<kivcore::utility::Guid> expected;
  for (std::size_t i = 0; i < list.GetNumCaptions(); ++i) {
    Caption copy = *list.GetCaption(i);
    // An open list holds pixel positions, so the frame size takes the place of the current grid. A
    // closed list gets the rebase alone; this one also needs its styles updated for the new
    // format.
    copy.RebaseOpenToClosedPositions(1920, 1080, kStreamFormat_Teletext_Level1, 37, 22);
    copy.UpdateStyles(kStreamFormat_Open, kStreamFormat_Teletext_Level1);
    expected.push_back(copy.CalculateHash(i, true));
  }
  const auto header = Header(kStreamFormat_Teletext_Level1, 37, 22);

  list.UpdateForSTLExport(1920, 1080, header);
  EXPECT_EQ(list.GetStreamFormat(), kStreamFormat_Teletext_Level1);
  EXPECT_EQ(CaptionHashes(list), expected);
  // The hashes would agree even if the style update did nothing, so the font and the edge width of
  // 2.0 from PlacedList() are checked to be gone.
  const auto span = list.GetCaption(0)->GetCaptionTextParagraph(0)->GetCaptionTextSpan(0);
  EXPECT_NE(span->GetTextSpanStyleAttributes().GetFontName(), u"calibri");
  EXPECT_EQ(span->GetTextSpanStyleAttributes().GetTextEdgeWidth(), 0.0f);
  // The format is stored as it is: the header keeps its own grid.
  EXPECT_EQ(header->GetMaximumNumberOfDisplayableCharacters(), 37);
  EXPECT_EQ(header->GetMaximumNumberOfDisplayableRows(), 22);
  EXPECT_EQ(list.GetMetadata().GetMaxCharactersInRow(), 37);
}

TEST(CaptionListExportTest, ToOpenOnlyTheHeaderAndFormatChange) {
  CaptionList list = PlacedList(kStreamFormat_608_CC1, 32, 15);
  const std::vector<kivcore::utility::Guid> before = CaptionHashes(list);
  // An open target needs no grid of its own.
  const auto header = Header(kStreamFormat_Open, 0, 0);
  list.UpdateForSTLExport(32, 15, header);
  EXPECT_EQ(list.GetStreamFormat(), kStreamFormat_Open);
  ASSERT_TRUE(list.GetMetadata().GetSTLMetadata());
  EXPECT_EQ(*list.GetMetadata().GetSTLMetadata(), *header);
  // The list is now marked open although its captions were placed on the 32 by 15 grid: towards an
  // open target they are neither rebased nor restyled.
  EXPECT_EQ(CaptionHashes(list), before);
}

TEST(CaptionListExportTest, NoHeaderOrAnUnusableGridLeavesTheListUntouched) {
  // The columns and rows are the arguments handed to the export. They are unsigned and wider than
  // int, so INT_MAX + 1 has to be turned down before it is narrowed. The last case shows that the
  // current size is checked even for an open target, which rebases nothing.
  const struct {
    const char* name;
    StreamFormat format;
    std::size_t columns;
    std::size_t rows;
    std::shared_ptr<STLMetadata> header;
  } cases[] = {
      {"no header", kStreamFormat_608_CC1, 32, 15, nullptr},
      // The grid of a header read from nothing but its version.
      {"header grid 0x0", kStreamFormat_608_CC1, 32, 15, Header(kStreamFormat_Teletext_Level1, 0, 0)},
      {"header rows 0", kStreamFormat_608_CC1, 32, 15, Header(kStreamFormat_Teletext_Level1, 40, 0)},
      {"header columns negative", kStreamFormat_608_CC1, 32, 15, Header(kStreamFormat_Teletext_Level1, -40, 24)},
      {"open list, header grid 0x0", kStreamFormat_Open, 1920, 1080, Header(kStreamFormat_Teletext_Level1, 0, 0)},
      {"current columns 0", kStreamFormat_608_CC1, 0, 15, Header(kStreamFormat_Teletext_Level1, 40, 24)},
      {"current rows 0", kStreamFormat_Open, 1920, 0, Header(kStreamFormat_Teletext_Level1, 40, 24)},
      {"current columns past int", kStreamFormat_608_CC1, std::size_t(INT_MAX) + 1, 15,
       Header(kStreamFormat_Teletext_Level1, 40, 24)},
      {"current rows past int, open target", kStreamFormat_608_CC1, 32, std::size_t(INT_MAX) + 33,
       Header(kStreamFormat_Open, 40, 24)},
  };
  for (const auto& c : cases) {
    // Usable sizes for placing the captions, whatever size the case passes to the export.
    const int columns = c.format == kStreamFormat_Open ? 1920 : 32;
    const int rows = c.format == kStreamFormat_Open ? 1080 : 15;
    CaptionList list = PlacedList(c.format, columns, rows);
    // Taken with the list's original format before and after the call, so that a change to the
    // list beyond its captions can show as well.
    const auto hash = list.CalculateHash(c.format, true);
    const std::vector<kivcore::utility::Guid> before = CaptionHashes(list);
    EXPECT_NO_THROW(list.UpdateForSTLExport(c.columns, c.rows, c.header)) << c.name;
    EXPECT_EQ(list.GetStreamFormat(), c.format) << c.name;
    EXPECT_FALSE(list.GetMetadata().GetSTLMetadata()) << c.name;
    EXPECT_EQ(CaptionHashes(list), before) << c.name;
    EXPECT_EQ(list.CalculateHash(c.format, true), hash) << c.name;
  }
}

}  // namespace
}  // namespace kivcaptioning
