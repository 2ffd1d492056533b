// The display model of the exported headers (pen style, display settings, open rows, pens,
// cells, rows, windows, the model and its editor), every member called once from outside
// the library.
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>
#include <boost/rational.hpp>
#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "display/ScreenDump.h"
#include "interface/ExportedTestUtil.h"
#include "kivcaptioning/CaptionDisplaySettings.h"
#include "kivcaptioning/CaptioningRenderableModel.h"
#include "kivcaptioning/CaptioningRenderableModelEditor.h"
#include "kivcaptioning/CaptioningRenderableModelWindow.h"
#include "kivcaptioning/CaptioningRenderableOpenRow.h"
#include "kivcaptioning/TextAttributes.h"
#include "kivcore/Geometry.h"
#include "kivcore/Hash.h"

namespace kivcaptioning {
namespace {

using interfacetest::ExpectRoundTrip;
using interfacetest::StateHash;
using kivcore::UTF16String;
using kivcore::geom::PointT;
using kivcore::geom::RectT;
using testutil::DumpModel;
using Rational = boost::rational<int>;
using Window = CaptioningRenderableModelWindow;
using Model = CaptioningRenderableModel;
using Editor = CaptioningRenderableModelEditor;

// The display classes are tested from the smallest part upwards: cell styles, settings, open rows,
// the pen, cells and rows, windows, the model that owns the windows, and last the editor that
// writes into a model. Closed formats put characters in cells of a grid, while open subtitles put
// spans in open rows measured in pixels, and a window accepts open rows only for an open format.
// Copies, clones and moves are compared by pointer and by hash to show what is shared. The editor
// works on the model's current window, so text needs a window to be defined and made current
// first.
TEST(ExportedTextAttributes, FieldsSpanStyleAndHash) {
  using T = TextAttributes;
  T t;
  ExpectRoundTrip(t, &T::SetForegroundColor, &T::GetForegroundColor, kCaptioningColor_Yellow);
  ExpectRoundTrip(t, &T::SetBackgroundColor, &T::GetBackgroundColor, kCaptioningColor_Blue);
  ExpectRoundTrip(t, &T::SetForegroundEdgeColor, &T::GetForegroundEdgeColor, kCaptioningColor_Red);
  ExpectRoundTrip(t, &T::SetTextEdgeWidth, &T::GetTextEdgeWidth, 2.0f);
  ExpectRoundTrip(t, &T::SetTextSize, &T::GetTextSize, T::kTextSize_Large);
  ExpectRoundTrip(t, &T::SetRowsUsed, &T::GetRowsUsed, 2);
  ExpectRoundTrip(t, &T::SetTextOffset, &T::GetTextOffset, T::kTextOffset_Subscript);
  ExpectRoundTrip(t, &T::SetTextTag, &T::GetTextTag, T::TextTag(3));
  ExpectRoundTrip(t, &T::SetGenericFontFamilyID, &T::GetGenericFontFamilyID, T::kGenericFontFamily_Casual);
  ExpectRoundTrip(t, &T::SetTextEdge, &T::GetTextEdge, T::kTextEdge_Uniform);
  ExpectRoundTrip(t, &T::SetUnderlined, &T::IsUnderlined, true);
  ExpectRoundTrip(t, &T::SetItalic, &T::IsItalic, true);

  // The span style read back from a cell: large text on two rows, always bold.
  const TextSpanAttributes span = t;
  EXPECT_EQ(span.GetForegroundColor(), kCaptioningColor_Yellow);
  EXPECT_EQ(span.GetFontName(), TextSpanAttributes::kFontFamily_Casual);
  EXPECT_EQ(span.GetFontSize(), 88.0f);
  // Only italic was set on the cell style, so the bold part is added by the conversion itself.
  EXPECT_EQ(span.GetFontStyle(), TextSpanAttributes::kFontStyle_BoldItalic);
  EXPECT_EQ(span.GetTextOffset(), TextSpanAttributes::kTextOffset_Subscript);
  // Two separate default objects hash alike, so the hash comes from the values and not from
  // addresses.
  EXPECT_EQ(StateHash(T()), StateHash(T()));
  EXPECT_NE(StateHash(t), StateHash(T()));
}

TEST(ExportedCaptionDisplaySettings, FieldsBaseDimensionsAndReferenceCount) {
  using D = CaptionDisplaySettings;
  D settings;
  ExpectRoundTrip(settings, &D::SetVideoFrameRect, &D::GetVideoFrameRect, RectT<int>(0, 0, 1920, 1080));
  ExpectRoundTrip(settings, &D::SetStreamFormat, &D::GetStreamFormat, kStreamFormat_Open);
  ExpectRoundTrip(settings, &D::SetRows, &D::GetRows, 15);
  ExpectRoundTrip(settings, &D::SetColumns, &D::GetColumns, 32);
  settings.SetCaptionRegionRect(RectT<float>(10.0f, 10.0f, 50.0f, 20.0f), true);
  bool inPercent = false;
  EXPECT_EQ(settings.GetCaptionRegionRect(inPercent), RectT<float>(10.0f, 10.0f, 50.0f, 20.0f));
  EXPECT_TRUE(inPercent);
  int width = 0;
  int height = 0;
  EXPECT_EQ(settings.GetRegionBaseDimensions(width, height), kStreamFormat_Open);
  // For an open format the base is the region in pixels: 50 % of 1920 is 960 and 20 % of 1080 is
  // 216.
  EXPECT_EQ(width, 960);
  EXPECT_EQ(height, 216);

  // Created by the host, released through the library's destructor.
  const boost::intrusive_ptr<D> held(new D(RectT<int>(0, 0, 1920, 1080), kStreamFormat_608_CC1,
                                           RectT<float>(0.0f, 0.0f, 100.0f, 100.0f), true, 15, 32));
  // Taking the raw pointer raises the count from 0 to 1, and when held goes out of scope the
  // object is deleted.
  EXPECT_EQ(held->RefCount(), 1);
  EXPECT_EQ(held->GetRegionBaseDimensions(width, height), kStreamFormat_608_CC1);
  // For a closed format the base is counted in cells, so the full region gives the 32 columns and
  // 15 rows and the pixel size plays no part.
  EXPECT_EQ(width, 32);
  EXPECT_EQ(height, 15);
  D copy(*held);
  // The counts are 1 and 0 at this point, so equality looks at the settings and leaves the
  // reference count out. A copy starts its own count and does not take over the source's.
  EXPECT_TRUE(copy == *held);
  EXPECT_EQ(copy.RefCount(), 0);
  copy = settings;
  EXPECT_TRUE(copy == settings);
  EXPECT_FALSE(copy == *held);
}

TEST(ExportedCaptioningRenderableOpenRow, SpansLayoutCopiesAndHash) {
  TextSpanAttributes attributes;
  attributes.SetFontSize(36.0f);
  CaptioningRenderableOpenSpan span(4, u"Hello", attributes);
  EXPECT_EQ(span.GetText(), u"Hello");
  EXPECT_EQ(span.GetTextSpanAttributes(), attributes);
  EXPECT_EQ(span.GetTextHeight(false), 36);
  EXPECT_GT(span.GetTextWidth(), 0);
  ExpectRoundTrip(span, &CaptioningRenderableOpenSpan::SetHorizontalStart,
                  &CaptioningRenderableOpenSpan::GetHorizontalStart, 10);
  ExpectRoundTrip(span, &CaptioningRenderableOpenSpan::SetVerticalStart,
                  &CaptioningRenderableOpenSpan::GetVerticalStart, 3);
  // The measured width can be replaced, and the bounds below use the value set here.
  ExpectRoundTrip(span, &CaptioningRenderableOpenSpan::SetTextWidth, &CaptioningRenderableOpenSpan::GetTextWidth, 90);
  // The arguments are the row's origin, to which the span adds its own start: 100 + 10 and 200 +
  // 3. The height of 36 is the font size.
  EXPECT_EQ(span.GetBounds(100, 200), RectT<int>(110, 203, 90, 36));
  const auto spanCopy = span.Clone();
  EXPECT_EQ(spanCopy->CalculateHash(1), span.CalculateHash(1));
  // The argument is a seed that goes into the hash, so equal spans compare equal only under the
  // same seed.
  EXPECT_NE(span.CalculateHash(1), span.CalculateHash(2));
  attributes.SetTextOffset(TextSpanAttributes::kTextOffset_Superscript);
  // Asked with true, superscript text comes out lower than the 36 of its font size.
  EXPECT_LT(CaptioningRenderableOpenSpan(0, u"x", attributes).GetTextHeight(true), 36);

  using R = CaptioningRenderableOpenRow;
  R row(500, 100);
  ExpectRoundTrip(row, &R::SetVerticalStart, &R::GetVerticalStart, 600);
  ExpectRoundTrip(row, &R::SetHorizontalStart, &R::GetHorizontalStart, 120);
  row.AddText(u"one ", attributes, 1.5f);
  row.AddText(u"two", attributes, 1.5f);
  // The line height is the font size times the factor, 36 * 1.5 = 54. The style has been
  // superscript since the check above, and that does not lower the line.
  EXPECT_EQ(row.GetLineHeight(), 54);
  EXPECT_GT(row.GetHorizontalTextOffset(), 0);
  R::SpanMap spans;
  row.GetOpenSpans(spans);
  // Spans are keyed from 0 in the order they were added.
  ASSERT_EQ(spans.size(), 2u);
  EXPECT_EQ(row.GetOpenSpan(1)->GetText(), u"two");
  // Each added span starts where the one before it ends, so the row's width is the right edge of
  // the last span.
  EXPECT_EQ(row.GetOpenSpan(1)->GetHorizontalStart(),
            row.GetOpenSpan(0)->GetHorizontalStart() + row.GetOpenSpan(0)->GetTextWidth());
  EXPECT_EQ(row.GetRowWidth(), row.GetOpenSpan(1)->GetHorizontalStart() + row.GetOpenSpan(1)->GetTextWidth());
  const auto rowCopy = row.Clone();
  // The clone has spans of its own, which is why it can serve as the unchanged side of the last
  // hash check.
  EXPECT_NE(rowCopy->GetOpenSpan(0), row.GetOpenSpan(0));
  EXPECT_EQ(rowCopy->CalculateHash(7), row.CalculateHash(7));
  row.SetRowWidth(1);
  EXPECT_EQ(row.GetRowWidth(), 1);
  row.DeleteOpenSpan(0);
  EXPECT_EQ(row.GetOpenSpan(0), nullptr);
  row.DeleteAllOpenSpans();
  // The map still holds the two spans read earlier, so finding it empty shows that the call
  // replaces its content and does not add to it.
  row.GetOpenSpans(spans);
  EXPECT_TRUE(spans.empty());
  EXPECT_NE(row.CalculateHash(7), rowCopy->CalculateHash(7));
}

TEST(ExportedCaptionPen, MovesWithAndWithoutWrap) {
  CaptionPen pen;
  // A new pen has the limits of the undefined format until the maxima are set.
  EXPECT_EQ(pen.GetMaxColumns(), GetCaptionColumns(kStreamFormat_Undefined, false));
  EXPECT_EQ(pen.GetMaxRows(), GetCaptionRows(kStreamFormat_Undefined));
  pen.SetMaxColumns(4);
  pen.SetMaxRows(2);
  pen.SetXPosition(3);
  pen.SetYPosition(1);
  // With 4 columns the valid positions are 0 to 3, so 4 is ignored and the pen stays at (3, 1).
  pen.SetXPosition(4);
  EXPECT_EQ(std::make_pair(pen.GetXPosition(), pen.GetYPosition()), std::make_pair(3, 1));
  struct Move {
    // A pointer to member lets one table drive all four moves; x and y are where the pen must
    // stand after the move.
    void (CaptionPen::*move)(bool);
    bool wrap;
    int x;
    int y;
  };
  // From the last cell of a 4 by 2 grid, round the grid and back.
  const Move moves[] = {
      {&CaptionPen::IncrementXPosition, true, 0, 0},  {&CaptionPen::DecrementXPosition, true, 3, 1},
      {&CaptionPen::DecrementXPosition, false, 2, 1}, {&CaptionPen::IncrementYPosition, true, 2, 0},
      {&CaptionPen::DecrementYPosition, false, 2, 0}, {&CaptionPen::DecrementYPosition, true, 2, 1},
      {&CaptionPen::IncrementYPosition, false, 2, 1}, {&CaptionPen::IncrementXPosition, false, 3, 1},
  };
  // Each move starts where the last one ended. A wrapping step right from (3, 1) leaves the row,
  // passes to the next and, as there is none, lands on (0, 0); the step back returns to (3, 1).
  // Vertical wraps keep the column: (2, 1) goes to (2, 0). Without wrap a step over the edge does
  // nothing, as with up from (2, 0) and down from (2, 1).
  for (const Move& m : moves) {
    (pen.*m.move)(m.wrap);
    // The pointer difference is the index of the move, printed when the check fails.
    EXPECT_EQ(std::make_pair(pen.GetXPosition(), pen.GetYPosition()), std::make_pair(m.x, m.y)) << &m - moves;
  }
  pen.ResetXPosition();
  pen.ResetYPosition();
  EXPECT_EQ(std::make_pair(pen.GetXPosition(), pen.GetYPosition()), std::make_pair(0, 0));
}

TEST(ExportedCaptioningRenderableModelRow, CellsCopiesAndHash) {
  CaptioningRenderableModelCell cell;
  // A new cell holds a space, not a null character.
  EXPECT_EQ(cell.GetCharacter(), u' ');
  TextAttributes italic;
  italic.SetItalic(true);
  cell.SetCharacter(u'A', italic);
  EXPECT_EQ(cell.GetCharacter(), u'A');
  EXPECT_TRUE(cell.GetTextAttributes().IsItalic());
  EXPECT_EQ(cell.Clone()->CalculateHash(3), cell.CalculateHash(3));
  EXPECT_NE(cell.CalculateHash(3), cell.CalculateHash(4));

  CaptioningRenderableModelRow row(4);
  // The row is made with 4 columns but no cells, so a cell must be created before it can be
  // written.
  EXPECT_EQ(row.GetCell(0), nullptr);
  row.CreateCell(1);
  // Column 9 lies outside 0 to 3 and is ignored; the list read below still has 4 entries, one per
  // column.
  row.CreateCell(9);
  row.GetCell(1)->SetCharacter(u'B', italic);
  std::vector<CaptioningRenderableModelRow::CellPtr> cells;
  row.GetCells(cells);
  ASSERT_EQ(cells.size(), 4u);
  EXPECT_EQ(cells[1]->GetCharacter(), u'B');
  const auto copy = row.Clone();
  EXPECT_NE(copy->GetCell(1), row.GetCell(1));
  EXPECT_EQ(copy->CalculateHash(2), row.CalculateHash(2));
  // Deleting from the row leaves the clone as it was, so the two hashes must now differ.
  row.DeleteCell(1);
  EXPECT_EQ(row.GetCell(1), nullptr);
  EXPECT_NE(copy->CalculateHash(2), row.CalculateHash(2));
  copy->DeleteAllCells();
  EXPECT_EQ(copy->GetCell(1), nullptr);
}

TEST(ExportedCaptioningRenderableModelWindow, FieldsAndPlacement) {
  Window window(kStreamFormat_708_Service1, 15, 32, 0.8f, PointT<int>(1536, 864));
  // A window made directly has the id -1; one defined through a model gets its number there.
  EXPECT_EQ(window.GetWindowID(), -1);
  ExpectRoundTrip(window, &Window::SetWindowPriority, &Window::GetWindowPriority, 5);
  ExpectRoundTrip(window, &Window::SetAnchorID, &Window::GetAnchorID, Window::kAnchorID_BottomCenter);
  ExpectRoundTrip(window, &Window::SetVisible, &Window::GetVisible, true);
  ExpectRoundTrip(window, &Window::SetCaptionsAreaRatio, &Window::GetCaptionsAreaRatio, 0.9f);
  ExpectRoundTrip(window, &Window::SetFillColor, &Window::GetFillColor, kCaptioningColor_Blue);
  ExpectRoundTrip(window, &Window::SetBorderColor, &Window::GetBorderColor, kCaptioningColor_Red);
  ExpectRoundTrip(window, &Window::SetBorderType, &Window::GetBorderType, ParagraphStyleAttributes::kBorderType_Raised);
  ExpectRoundTrip(window, &Window::SetWindowJustification, &Window::GetWindowJustification,
                  kCaptioningJustification_Center);
  ExpectRoundTrip(window, &Window::SetPrintDirection, &Window::GetPrintDirection, kPrintDirection_RightToLeft);
  ExpectRoundTrip(window, &Window::SetScrollDirection, &Window::GetScrollDirection, kScrollDirection_TopToBottom);
  ExpectRoundTrip(window, &Window::SetPaintingStyle, &Window::GetPaintingStyle, kPaintingStyle_RollUp2);
  ExpectRoundTrip(window, &Window::SetRowCount, &Window::GetRowCount, 4);
  ExpectRoundTrip(window, &Window::SetColumnCount, &Window::GetColumnCount, 20);
  // The ratio was changed to 0.9 above, yet the draw area is still the one passed to the
  // constructor, so the setter does not recompute it.
  EXPECT_EQ(window.GetCaptionDrawAreaSize(), PointT<int>(1536, 864));

  // Anchored bottom centre at 50 % and 100 %: the window's 4 by 20 cells sit above the
  // anchor, centred on it.
  window.SetAnchorPosition(50, 100, true);
  int horizontal = 0;
  int vertical = 0;
  bool relative = false;
  window.GetAnchorPosition(horizontal, vertical, relative);
  EXPECT_EQ(std::make_pair(horizontal, vertical), std::make_pair(50, 100));
  EXPECT_TRUE(relative);
  // The anchor is at column 16 of 32 and at the bottom of the 15 rows. Half of the 20 columns is
  // 10, so the left edge is 16 - 10 = 6, and the top is 15 - 4 = 11. As fractions these are 6/32 =
  // 3/16 and 11/15.
  window.CalculateWindowPosition(4, 20, kCaptionType_PopOn);
  EXPECT_EQ(window.GetPosition(), Position(Rational(3, 16), Rational(11, 15)));
  PointT<int> leftTop;
  window.GetWindowLeftTopPoint(leftTop);
  EXPECT_EQ(leftTop, PointT<int>(6, 11));

  // The preset writes over the raised border and the blue fill set above.
  window.SetWindowStyle(2);
  EXPECT_EQ(window.GetBorderType(), ParagraphStyleAttributes::kBorderType_None);
  EXPECT_TRUE(window.GetFillColor().IsTransparent());
}

TEST(ExportedCaptioningRenderableModelWindow, RowsOpenRowsCopiesAndHash) {
  Window window(kStreamFormat_608_CC1, 4, 8, 0.8f, PointT<int>(0, 0));
  EXPECT_EQ(window.GetRow(0), nullptr);
  for (int r = 0; r < 4; ++r) {
    window.CreateRow(r);
    window.GetRow(r)->CreateCell(0);
    // Rows 0 to 3 begin with a, b, c and d, so every later shift can be followed by its letter.
    window.GetRow(r)->GetCell(0)->SetCharacter(static_cast<kivcore::UTF16Char>(u'a' + r), TextAttributes());
  }
  // A dash stands for a row that is null. A row that exists must have cell 0, or the lambda would
  // dereference null.
  const auto letter = [&](int r) { return window.GetRow(r) ? window.GetRow(r)->GetCell(0)->GetCharacter() : u'-'; };
  // Clearing row 3 drops the row itself, which gives a, b, c, dash; the shift by 1 then makes it
  // dash, a, b, c.
  window.ClearRows(3, 3);
  EXPECT_EQ(letter(3), u'-');
  window.ShiftRows(1);
  EXPECT_EQ(letter(0), u'-');
  EXPECT_EQ(letter(3), u'c');
  // Up one row, with keep - 1 rows of text above the empty bottom row.
  window.RollUpRows(2);
  // From dash, a, b, c the roll first moves everything up to a, b, c, dash. Keeping 2 rows leaves
  // one of text above the empty bottom row, so a and b go and c stays in row 2.
  EXPECT_EQ(letter(1), u'-');
  EXPECT_EQ(letter(2), u'c');
  EXPECT_EQ(letter(3), u'-');
  std::vector<Window::RowPtr> rows;
  window.GetRows(rows);
  // The list has an entry for each row of the window, the dropped ones included.
  EXPECT_EQ(rows.size(), 4u);
  // A 608 window keeps its text in cells, so it refuses an open row and returns the reserved key.
  EXPECT_EQ(window.CreateOpenRow(Position(Rational(0), Rational(0)), ParagraphStyleAttributes()), Window::kNoOpenRow);

  // Copies share the rows, Clone copies them; the hash sees the text.
  const Window shared(window);
  EXPECT_EQ(shared.GetRow(2), window.GetRow(2));
  // The target starts as a 1 by 1 window, so equal hashes show that the grid size is taken over
  // with the rows.
  Window assigned(kStreamFormat_608_CC1, 1, 1, 0.8f, PointT<int>(0, 0));
  assigned = window;
  EXPECT_EQ(StateHash(assigned), StateHash(window));
  const auto clone = window.Clone();
  EXPECT_NE(clone->GetRow(2), window.GetRow(2));
  window.ClearText();
  // ClearText empties the rows but keeps them: row 2 can still be dereferenced and only its cell
  // is gone, unlike after ClearRows.
  EXPECT_EQ(window.GetRow(2)->GetCell(0), nullptr);
  EXPECT_NE(StateHash(*clone), StateHash(window));

  // Open subtitles keep their text in open rows placed on the draw area.
  Window open(kStreamFormat_Open, 99, 99, 0.8f, PointT<int>(1000, 500));
  const std::uint64_t key = open.CreateOpenRow(Position(Rational(1, 10), Rational(1, 2)), ParagraphStyleAttributes());
  ASSERT_NE(key, Window::kNoOpenRow);
  ASSERT_NE(open.GetOpenRow(key), nullptr);
  // The position is a fraction of the draw area: 1/10 of 1000 is 100 and 1/2 of 500 is 250.
  EXPECT_EQ(open.GetOpenRow(key)->GetHorizontalStart(), 100);
  EXPECT_EQ(open.GetOpenRow(key)->GetVerticalStart(), 250);
  Window::OpenRowMap openRows;
  open.GetOpenRows(openRows);
  EXPECT_EQ(openRows.size(), 1u);
}

TEST(ExportedCaptioningRenderableModel, WindowsOrderCopiesAndHashes) {
  Model model;
  model.SetStreamFormat(kStreamFormat_608_CC1);
  EXPECT_EQ(model.GetStreamFormat(), kStreamFormat_608_CC1);
  EXPECT_EQ(model.GetMaxRows(), 15);
  // Zero rows are ignored and the 15 of the 608 format remain, while the 40 columns are accepted
  // and passed on to windows defined later.
  model.SetMaxRows(0);
  model.SetMaxColumns(40);
  EXPECT_EQ(model.GetMaxRows(), 15);
  EXPECT_EQ(model.GetMaxColumns(), 40);
  ExpectRoundTrip(model, &Model::SetTimeOffset, &Model::GetTimeOffset, kivmediatypes::kTickTime_OneSecond);
  model.SetVideoSize(PointT<int>(1920, 1080), 0.8f);
  EXPECT_EQ(model.GetVideoSize(), PointT<int>(1920, 1080));
  // The draw area is the video size times the ratio: 1920 * 0.8 = 1536 and 1080 * 0.8 = 864.
  EXPECT_EQ(model.GetCaptionDrawAreaSize(), PointT<int>(1536, 864));

  for (int id : {1, 4, 6}) model.DefineWindow(id);
  // Id 8 is out of range, so no window is made and the lookup below gives null.
  model.DefineWindow(8);
  model.GetWindow(4)->SetWindowPriority(3);
  model.GetWindow(4)->SetVisible(true);
  EXPECT_EQ(model.GetWindow(8), nullptr);
  EXPECT_EQ(model.GetWindow(6)->GetWindowID(), 6);
  EXPECT_EQ(model.GetWindow(6)->GetColumnCount(), 40);
  std::vector<int> order;
  model.GetWindowRenderOrder(order);
  // Window 4 was given priority 3 and comes first. Windows 1 and 6 keep the priority they were
  // made with, and of these the higher id comes first. Window 8 does not appear.
  EXPECT_EQ(order, (std::vector<int>{4, 6, 1}));
  model.DeleteWindow(6);
  std::vector<Model::WindowPtr> windows;
  model.GetWindows(windows);
  // The list is indexed by window id and has its full length, with null for a deleted window.
  ASSERT_EQ(windows.size(), std::size_t(Model::kMaxWindows));
  EXPECT_EQ(windows[6], nullptr);
  EXPECT_EQ(model.GetCurrentlyActiveWindow(), nullptr);

  // Copies share the windows, Clone copies them, a move takes them; the hash sees the
  // visible windows only.
  const RectT<int> rect(0, 0, 1920, 1080);
  const PointT<float> point(0.0f, 0.0f);
  const auto hash = model.CalculateHash(rect, point);
  const auto clone = model.Clone();
  EXPECT_NE(clone->GetWindow(4), model.GetWindow(4));
  EXPECT_EQ(clone->CalculateHash(rect, point), hash);
  Model shared(model);
  EXPECT_EQ(shared.GetWindow(4), model.GetWindow(4));
  Model assigned;
  assigned = shared;
  Model moved(std::move(shared));
  EXPECT_EQ(moved.GetWindow(4), model.GetWindow(4));
  // The source of a move loses its windows and its time offset goes back to zero.
  EXPECT_EQ(shared.GetWindow(4), nullptr);
  EXPECT_EQ(shared.GetTimeOffset(), kivmediatypes::kTickTime_Zero);
  Model moveAssigned;
  moveAssigned = std::move(moved);
  EXPECT_EQ(moveAssigned.CalculateHash(rect, point), hash);
  // Window 1 existed all along but was hidden, so showing it is what changes the hash.
  model.GetWindow(1)->SetVisible(true);
  EXPECT_NE(model.CalculateHash(rect, point), hash);

  // A request hash is made from the id, the time and the format; the last check changes the time
  // alone.
  const auto id = kivcore::utility::Guid::CreateUnique();
  EXPECT_EQ(Model::CalculateRequestHash(id, kivmediatypes::kTickTime_OneSecond, kStreamFormat_608_CC1),
            Model::CalculateRequestHash(id, kivmediatypes::kTickTime_OneSecond, kStreamFormat_608_CC1));
  EXPECT_NE(Model::CalculateRequestHash(id, kivmediatypes::kTickTime_OneSecond, kStreamFormat_608_CC1),
            Model::CalculateRequestHash(id, kivmediatypes::kTickTime_Zero, kStreamFormat_608_CC1));
}

// A CC1 model with window 0 shown and current, filled in the given painting style.
std::shared_ptr<Model> MakeModel(PaintingStyle style) {
  auto model = std::make_shared<Model>();
  model->SetStreamFormat(kStreamFormat_608_CC1);
  model->DefineWindow(0);
  model->GetWindow(0)->SetPaintingStyle(style);
  model->GetWindow(0)->SetVisible(true);
  // The editor is a temporary, but the choice of window is kept by the model, so editors the tests
  // make later start in window 0.
  Editor(model).SetCurrentWindow(0);
  return model;
}

void Type(Editor& editor, const char* text) {
  // Each char is widened to one UTF-16 unit, so the text has to be ASCII. The pen moves on with
  // every character.
  for (; *text; ++text) EXPECT_TRUE(editor.SetCharacter(static_cast<kivcore::UTF16Char>(*text))) << *text;
}

TEST(ExportedCaptioningRenderableModelEditor, WindowStatePenStyleAndCopies) {
  const auto model = MakeModel(kPaintingStyle_PopOn);
  Editor editor(model);
  EXPECT_EQ(editor.GetCurrentWindowPaintingStyle(), kPaintingStyle_PopOn);
  editor.SetWindowFillColor(kCaptioningColor_Blue);
  editor.SetWindowBorderColor(kCaptioningColor_Red);
  editor.SetWindowBorderType(ParagraphStyleAttributes::kBorderType_Uniform);
  editor.SetWindowJustification(kCaptioningJustification_Right);
  // The setters on the editor take no window id; they act on the current window, here 0.
  const auto window = model->GetWindow(0);
  EXPECT_EQ(window->GetFillColor(), kCaptioningColor_Blue);
  EXPECT_EQ(window->GetBorderColor(), kCaptioningColor_Red);
  EXPECT_EQ(window->GetBorderType(), ParagraphStyleAttributes::kBorderType_Uniform);
  EXPECT_EQ(window->GetWindowJustification(), kCaptioningJustification_Right);
  // The cached visibility is kept by id, and window 3 need not be defined for it.
  editor.SetCachedWindowVisible(3, true);
  EXPECT_TRUE(editor.GetCachedWindowVisible(3));
  editor.SetCachedWindowVisible(3, false);
  EXPECT_FALSE(editor.GetCachedWindowVisible(3));
  editor.SetPaintingStyleValid(false);
  EXPECT_FALSE(editor.GetPaintingStyleValid());
  // While the painting style is invalid, characters are refused with false. It has to be made
  // valid again for the typing further down.
  EXPECT_FALSE(editor.SetCharacter(u'x'));
  editor.SetPaintingStyleValid(true);

  // The pen style is the model's, shared by every editor of it.
  editor.SetForegroundColor(kCaptioningColor_Green);
  editor.SetBackgroundColor(kCaptioningColor_Black);
  editor.SetForegroundEdgeColor(kCaptioningColor_Red);
  editor.SetTextEdgeWidth(1.0f);
  Editor copy(editor);
  EXPECT_EQ(copy.GetTextAttributes().GetForegroundColor(), kCaptioningColor_Green);
  EXPECT_EQ(copy.GetTextAttributes().GetForegroundEdgeColor(), kCaptioningColor_Red);
  EXPECT_EQ(copy.GetTextAttributes().GetTextEdgeWidth(), 1.0f);
  // The preset replaces edge and colour together. The copy was made before this call and still
  // sees the change.
  editor.SetPenStyle(6);
  EXPECT_EQ(copy.GetTextAttributes().GetTextEdge(), TextAttributes::kTextEdge_Uniform);
  EXPECT_EQ(copy.GetTextAttributes().GetForegroundColor(), kCaptioningColor_White);
  // An editor may be made without a model. It then reports windows as visible in its cache and has
  // no current window.
  Editor assigned(nullptr);
  EXPECT_TRUE(assigned.GetCachedWindowVisible(0));
  EXPECT_EQ(assigned.GetCurrentWindowPaintingStyle(), kPaintingStyle_NoWindow);
  assigned = copy;
  Editor moved(std::move(copy));
  Editor moveAssigned(nullptr);
  moveAssigned = std::move(moved);
  EXPECT_EQ(moveAssigned.GetTextAttributes().GetTextEdge(), TextAttributes::kTextEdge_Uniform);

  Type(editor, "Hi");
  editor.ClearWindow(-2);
  // The text is gone, but the window is still defined and shown.
  EXPECT_EQ(DumpModel(*model), "[0 shown]\n");
  editor.DeleteWindow(0);
  // Deleting the current window leaves the editor without one, so the painting style is that of no
  // window.
  EXPECT_EQ(editor.GetCurrentWindowPaintingStyle(), kPaintingStyle_NoWindow);
  EXPECT_EQ(model->GetWindow(0), nullptr);
}

TEST(ExportedCaptioningRenderableModelEditor, PenMovesAndText) {
  const auto model = MakeModel(kPaintingStyle_PaintOn);
  Editor editor(model);
  editor.SetPenYLocation(2);
  editor.SetPenXLocation(3);
  EXPECT_EQ(std::make_pair(editor.GetPenXLocation(), editor.GetPenYLocation()), std::make_pair(3, 2));
  // The letters fill columns 3 to 6 and leave the pen at 7. Backspace removes d and steps to 6,
  // the decrement goes to 5, and deleting to the end of the row drops c. The transparent space
  // then fills column 5 and z lands in 6, which the dump shows as "...ab z".
  Type(editor, "abcd");
  editor.BackSpace();
  editor.DecrementPenXLocation(false);
  editor.DeleteToEndOfRow();
  editor.SetTransparentSpace();
  TextAttributes italic;
  italic.SetItalic(true);
  EXPECT_TRUE(editor.SetCharacter(u'z', italic));
  EXPECT_EQ(DumpModel(*model), "[0 shown]\n2|...ab z\n");
  EXPECT_TRUE(model->GetWindow(0)->GetRow(2)->GetCell(6)->GetTextAttributes().IsItalic());

  // A carriage return goes to column 0 and one row down, from row 2 to 3.
  editor.CarriageReturn();
  EXPECT_EQ(std::make_pair(editor.GetPenXLocation(), editor.GetPenYLocation()), std::make_pair(0, 3));
  editor.IncrementPenXLocation(false);
  editor.IncrementPenYLocation(false);
  editor.DecrementPenYLocation(false);
  EXPECT_EQ(std::make_pair(editor.GetPenXLocation(), editor.GetPenYLocation()), std::make_pair(1, 3));
  // A negative shift moves text up, from row 2 to 1. Row 0 is empty, so clearing it must leave the
  // text alone.
  editor.ShiftRows(-1);
  editor.ClearRows(0, 0);
  EXPECT_EQ(DumpModel(*model), "[0 shown]\n1|...ab z\n");
  editor.SetPenYLocation(1);
  // Unlike CarriageReturn, this stays on the row and erases it, so the pen must be put on row 1
  // first.
  editor.HorizontalCarriageReturn();
  EXPECT_EQ(editor.GetPenXLocation(), 0);
  EXPECT_EQ(DumpModel(*model), "[0 shown]\n");
  Type(editor, "q");
  editor.ResetPenXLocation();
  editor.ResetPenYLocation();
  EXPECT_EQ(std::make_pair(editor.GetPenXLocation(), editor.GetPenYLocation()), std::make_pair(0, 0));
  // The q was typed on row 1 and the pen is home on row 0 by now, so the form feed has to clear
  // the whole window and not just the pen's row.
  editor.FormFeed();
  EXPECT_EQ(DumpModel(*model), "[0 shown]\n");

  // A new direction clears the window and turns the scroll direction with it.
  Type(editor, "q");
  editor.SetPrintDirection(kPrintDirection_TopToBottom);
  EXPECT_EQ(model->GetWindow(0)->GetScrollDirection(), kScrollDirection_LeftToRight);
  EXPECT_EQ(DumpModel(*model), "[0 shown]\n");
  // The link works both ways: printing top to bottom gave scrolling left to right, and scrolling
  // bottom to top gives printing left to right.
  editor.SetScrollDirection(kScrollDirection_BottomToTop);
  EXPECT_EQ(model->GetWindow(0)->GetPrintDirection(), kPrintDirection_LeftToRight);
}

TEST(ExportedCaptioningRenderableModelEditor, OpenRows) {
  auto model = std::make_shared<Model>();
  model->SetStreamFormat(kStreamFormat_Open);
  // With a ratio of 1 the draw area is the whole 1000 by 500 frame.
  model->SetVideoSize(PointT<int>(1000, 500), 1.0f);
  model->DefineWindow(0);
  Editor editor(model);
  // Window 0 is defined but not yet current, so there is nowhere to put the row and the reserved
  // key comes back.
  EXPECT_EQ(editor.CreateOpenRow(Position(Rational(0), Rational(0)), ParagraphStyleAttributes()), Window::kNoOpenRow);
  editor.SetCurrentWindow(0);
  const std::uint64_t key = editor.CreateOpenRow(Position(Rational(0), Rational(1, 2)), ParagraphStyleAttributes());
  ASSERT_NE(key, Window::kNoOpenRow);
  auto span = std::make_shared<CaptionTextSpan>();
  span->SetCaptionText(u"Open");
  TextSpanAttributes attributes;
  attributes.SetForegroundColor(kCaptioningColor_Cyan);
  span->SetTextSpanStyleAttributes(attributes);
  // The key from CreateOpenRow names the row. The first span put there gets key 0, and its style
  // becomes the pen style, which is why the editor reports cyan below.
  editor.SetSpanToRow(key, span, 1.5f);
  const auto row = model->GetWindow(0)->GetOpenRow(key);
  ASSERT_NE(row, nullptr);
  ASSERT_NE(row->GetOpenSpan(0), nullptr);
  EXPECT_EQ(row->GetOpenSpan(0)->GetText(), u"Open");
  EXPECT_EQ(editor.GetTextAttributes().GetForegroundColor(), kCaptioningColor_Cyan);
}

}  // namespace
}  // namespace kivcaptioning
