/*
 * Drives the caption editor over a model and checks the outcome as a text dump of the windows, the
 * pen position and the attributes of single cells. MakeModel builds the usual two-window model,
 * Play turns a short script into editor calls, and the table of scripts covers most plain editing
 * cases. The later tests call the editor directly for what a script cannot express, such as
 * refused text, direction changes, style runs and open subtitles. The pen position and the current
 * window belong to the model, so different editors over one model continue each other's work.
 */
#include "kivcaptioning/CaptioningRenderableModelEditor.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "display/ScreenDump.h"

namespace kivcaptioning {
namespace {

using Editor = CaptioningRenderableModelEditor;
using Model = CaptioningRenderableModel;
using R = boost::rational<int>;
using testutil::DumpModel;
using testutil::DumpWindow;

// A CC1 model with windows 0 (shown) and 1 (hidden) of the given style; window 0 is current.
std::shared_ptr<Model> MakeModel(PaintingStyle style = kPaintingStyle_PopOn) {
  auto model = std::make_shared<Model>();
  model->SetStreamFormat(kStreamFormat_608_CC1);
  for (int id : {0, 1}) {
    model->DefineWindow(id);
    model->GetWindow(id)->SetPaintingStyle(style);
  }
  model->GetWindow(0)->SetVisible(true);
  // A temporary editor is enough, because the choice of current window is stored in the model and
  // is seen by the editors created later.
  Editor(model).SetCurrentWindow(0);
  return model;
}

// Plays a script of editor commands separated by ';':
//   win N, row N, col N   current window, pen row, pen column
//   type TEXT             each character with the pen style
//   tab N                 N moves along the row without wrap (the CEA-608 tab offsets)
//   cr, bs, der, hcr, ff, tsp
//   flip A B              toggles the visibility of windows A and B (end of caption)
//   green, italic         pen foreground green, pen italics on
void Play(const std::shared_ptr<Model>& model, const std::string& script) {
  // A new editor for each call still finds the pen where the last one left it, so a test can split
  // a script over several calls and mix it with direct editor calls.
  Editor editor(model);
  std::istringstream commands(script);
  std::string command;
  // Nothing is trimmed around the separator: a blank after ';' would leave an empty command name
  // and end in the unknown command failure. Typed text cannot contain ';' either.
  while (std::getline(commands, command, ';')) {
    const auto space = command.find(' ');
    // Without a space, find gives npos and substr returns the whole command. Only the first space
    // splits, so "type Hello World" keeps "Hello World" as its argument.
    const std::string op = command.substr(0, space);
    const std::string arg = space == std::string::npos ? "" : command.substr(space + 1);
    if (op == "win") {
      editor.SetCurrentWindow(std::stoi(arg));
    } else if (op == "row") {
      editor.SetPenYLocation(std::stoi(arg));
    } else if (op == "col") {
      editor.SetPenXLocation(std::stoi(arg));
    } else if (op == "type") {
      // Each character must be accepted, so a script may type only while a current window takes
      // text. Tests of refused text call SetCharacter themselves.
      for (char c : arg) EXPECT_TRUE(editor.SetCharacter(static_cast<kivcore::UTF16Char>(c))) << command;
    } else if (op == "tab") {
      // With wrapping off, moves beyond the last column have no effect: from column 31 a "tab 3"
      // leaves the pen at 31.
      for (int i = std::stoi(arg); i > 0; --i) editor.IncrementPenXLocation(false);
    } else if (op == "cr") {
      editor.CarriageReturn();
    } else if (op == "bs") {
      editor.BackSpace();
    } else if (op == "der") {
      editor.DeleteToEndOfRow();
    } else if (op == "hcr") {
      editor.HorizontalCarriageReturn();
    } else if (op == "ff") {
      editor.FormFeed();
    } else if (op == "tsp") {
      editor.SetTransparentSpace();
    } else if (op == "flip") {
      std::istringstream ids(arg);
      // Reads ids until extraction fails and inverts each window by itself, so "flip 0 1" turns
      // shown and hidden into hidden and shown.
      for (int id; ids >> id;) model->GetWindow(id)->SetVisible(!model->GetWindow(id)->GetVisible());
    } else if (op == "green") {
      editor.SetForegroundColor(kCaptioningColor_Green);
    } else if (op == "italic") {
      editor.GetTextAttributes().SetItalic(true);
    } else {
      // A mistyped command fails the test instead of being skipped, which could let a wrong script
      // pass.
      ADD_FAILURE() << "unknown command " << command;
    }
  }
}

// The window, row and cell must all exist, since each pointer is followed without a check. The
// attributes come back by value, so later edits do not change them.
TextAttributes CellAttributes(const Model& model, int window, int row, int column) {
  return model.GetWindow(window)->GetRow(row)->GetCell(column)->GetTextAttributes();
}

// One script with its expected end state. The script starts on a fresh model whose two windows
// both have the given style; screen is the dump of the whole model, including windows the script
// leaves alone.
struct ScriptCase {
  const char* name;
  PaintingStyle style;
  const char* script;
  std::string screen;
  int penX;
  int penY;
  // Optional extra check for what the dump does not show, such as colours and italics. A lambda
  // without captures converts to this pointer; null means there is nothing more to check.
  void (*check)(const Model&) = nullptr;
};

// These headers must stay above kScripts: the table joins them into its strings during static
// initialisation, which runs in order of definition within a source file. A window without text
// dumps as its header alone.
const std::string kShown = "[0 shown]\n";
const std::string kHidden = "[1 hidden]\n";

// A dump line is the row, '|', then the cells up to the last one used, with '.' for an empty cell:
// "14|....Hi" is text from column 4, which leaves the pen at 6. In roll-up styles the pen's row is
// the base: with two rows on base 14, the second return pushes "One" out and leaves "Two" on 13.
// On base row 1 a depth of four has room for two rows only. Forty characters fill columns 0 to 30,
// and the rest overwrite column 31 until the final '9' stays.
const ScriptCase kScripts[] = {
    {"pop-on loads the hidden memory, then flips", kPaintingStyle_PopOn, "win 1;row 14;col 4;type Hi;flip 0 1",
     "[0 hidden]\n[1 shown]\n14|....Hi\n", 6, 14},
    {"pop-on carriage return starts the next row", kPaintingStyle_PopOn, "row 13;type Top;cr;type Bottom",
     kShown + "13|Top\n14|Bottom\n" + kHidden, 6, 14},
    {"pop-on carriage return on the last row wraps to the top", kPaintingStyle_PopOn, "row 14;type A;cr;type B",
     kShown + "0|B\n14|A\n" + kHidden, 1, 0},
    {"roll-up 2 at the bottom", kPaintingStyle_RollUp2, "row 14;type One;cr;type Two;cr;type Three",
     kShown + "13|Two\n14|Three\n" + kHidden, 5, 14},
    {"roll-up 3 at the bottom", kPaintingStyle_RollUp3, "row 14;type One;cr;type Two;cr;type Three;cr;type Four",
     kShown + "12|Two\n13|Three\n14|Four\n" + kHidden, 4, 14},
    {"roll-up 4 at the bottom", kPaintingStyle_RollUp4,
     "row 14;type One;cr;type Two;cr;type Three;cr;type Four;cr;type Five",
     kShown + "11|Two\n12|Three\n13|Four\n14|Five\n" + kHidden, 4, 14},
    {"roll-up 2 on a raised base row", kPaintingStyle_RollUp2, "row 10;type One;cr;type Two;cr;type Three",
     kShown + "9|Two\n10|Three\n" + kHidden, 5, 10},
    {"roll-up 3 on a raised base row", kPaintingStyle_RollUp3, "row 8;type One;cr;type Two;cr;type Three;cr;type Four",
     kShown + "6|Two\n7|Three\n8|Four\n" + kHidden, 4, 8},
    {"roll-up 4 on a raised base row", kPaintingStyle_RollUp4,
     "row 5;type One;cr;type Two;cr;type Three;cr;type Four;cr;type Five",
     kShown + "2|Two\n3|Three\n4|Four\n5|Five\n" + kHidden, 4, 5},
    {"roll-up 4 on row 1 keeps only what fits above", kPaintingStyle_RollUp4, "row 1;type One;cr;type Two;cr;type Three",
     kShown + "0|Two\n1|Three\n" + kHidden, 5, 1},
    {"paint-on overwrites in place", kPaintingStyle_PaintOn, "row 3;col 5;type Paint;col 5;type Q",
     kShown + "3|.....Qaint\n" + kHidden, 6, 3},
    {"delete to end of row", kPaintingStyle_PopOn, "row 14;type Hello World;col 5;der", kShown + "14|Hello\n" + kHidden,
     5, 14},
    {"backspace at column 0 deletes column 0", kPaintingStyle_PopOn, "row 14;type AB;col 0;bs",
     kShown + "14|.B\n" + kHidden, 0, 14},
    {"backspace after text deletes the last character", kPaintingStyle_RollUp2, "row 14;type ABC;bs",
     kShown + "14|AB\n" + kHidden, 2, 14},
    {"tab offsets stop at the last column", kPaintingStyle_PopOn, "col 28;tab 2;type Y;tab 3;type Z",
     kShown + "0|" + std::string(30, '.') + "YZ\n" + kHidden, 31, 0},
    {"text past the last column overwrites it", kPaintingStyle_PopOn,
     "type 0123456789012345678901234567890123456789",
     kShown + "0|01234567890123456789012345678909\n" + kHidden, 31, 0},
    {"form feed clears and homes the pen", kPaintingStyle_PopOn, "row 5;col 3;type X;ff;type Y",
     kShown + "0|Y\n" + kHidden, 1, 0},
    {"horizontal carriage return empties the row", kPaintingStyle_PopOn, "row 14;type Hello;hcr;type Bye",
     kShown + "14|Bye\n" + kHidden, 3, 14},
    {"pen style changes reach only later cells", kPaintingStyle_PopOn, "row 2;type A;green;type G;italic;type I;tsp",
     kShown + "2|AGI \n" + kHidden, 4, 2,
     [](const Model& m) {
       // 'A' was typed before the pen turned green, so it keeps the default white: a cell takes
       // the pen style at the moment of writing.
       EXPECT_EQ(CellAttributes(m, 0, 2, 0).GetForegroundColor(), kCaptioningColor_White);
       EXPECT_EQ(CellAttributes(m, 0, 2, 1).GetForegroundColor(), kCaptioningColor_Green);
       EXPECT_FALSE(CellAttributes(m, 0, 2, 1).IsItalic());
       EXPECT_TRUE(CellAttributes(m, 0, 2, 2).IsItalic());
       EXPECT_EQ(CellAttributes(m, 0, 2, 2).GetBackgroundColor(), kCaptioningColor_Black);
       // The transparent space: see-through colours, every other attribute the default.
       const TextAttributes space = CellAttributes(m, 0, 2, 3);
       EXPECT_EQ(space.GetForegroundColor(), kCaptioningColor_Transparent);
       EXPECT_EQ(space.GetBackgroundColor(), kCaptioningColor_Transparent);
       EXPECT_EQ(space.GetForegroundEdgeColor(), kCaptioningColor_Transparent);
       // The pen is still italic when the space is placed, so this shows that the space does not
       // take over the pen's italics.
       EXPECT_FALSE(space.IsItalic());
     }},
};

TEST(CaptioningRenderableModelEditorTest, Scripts) {
  for (const ScriptCase& c : kScripts) {
    const auto model = MakeModel(c.style);
    Play(model, c.script);
    EXPECT_EQ(DumpModel(*model), c.screen) << c.name;
    // Play's editor is gone by now; a new one reads the same pen position from the model.
    const Editor editor(model);
    EXPECT_EQ(editor.GetPenXLocation(), c.penX) << c.name;
    EXPECT_EQ(editor.GetPenYLocation(), c.penY) << c.name;
    if (c.check) c.check(*model);
  }
}

TEST(CaptioningRenderableModelEditorTest, NoCurrentWindowIgnoresPenAndText) {
  const auto model = MakeModel();
  Editor editor(model);
  // Window 9 was not defined. Selecting it leaves no current window at all rather than keeping
  // window 0.
  editor.SetCurrentWindow(9);
  EXPECT_EQ(model->GetCurrentlyActiveWindow(), nullptr);
  EXPECT_FALSE(editor.SetCharacter(u'a'));
  editor.SetPenXLocation(3);
  editor.IncrementPenYLocation(true);
  editor.CarriageReturn();
  editor.BackSpace();
  editor.FormFeed();
  editor.HorizontalCarriageReturn();
  editor.SetPrintDirection(kPrintDirection_TopToBottom);
  // Without a current window the pen position reads as 0, 0, whatever moves were asked for.
  EXPECT_EQ(editor.GetPenXLocation(), 0);
  EXPECT_EQ(editor.GetPenYLocation(), 0);
  EXPECT_EQ(editor.GetCurrentWindowPaintingStyle(), kPaintingStyle_NoWindow);
  EXPECT_EQ(editor.CreateOpenRow(Position(0, 0), ParagraphStyleAttributes()),
            CaptioningRenderableModelWindow::kNoOpenRow);
  // Window 0 was current before, so an edit that wrongly fell back to it would show up here or in
  // its print direction below.
  EXPECT_EQ(DumpModel(*model), kShown + kHidden);
  EXPECT_EQ(model->GetWindow(0)->GetPrintDirection(), kPrintDirection_LeftToRight);
}

// Without a model nothing may be dereferenced: the pen style is the editor's own.
TEST(CaptioningRenderableModelEditorTest, NoModelNeitherCrashesNorWrites) {
  Editor editor(nullptr);
  // The reference stays tied to the editor's pen: italics set through it are visible in the next
  // GetTextAttributes call.
  TextAttributes& pen = editor.GetTextAttributes();
  EXPECT_EQ(pen.GetForegroundColor(), kCaptioningColor_White);
  pen.SetItalic(true);
  EXPECT_TRUE(editor.GetTextAttributes().IsItalic());
  EXPECT_FALSE(editor.SetCharacter(u'a'));
  EXPECT_FALSE(editor.SetCharacter(u'a', TextAttributes()));
  editor.SetTransparentSpace();
  editor.SetCurrentWindow(0);
  editor.DeleteWindow(0);
  editor.ClearWindow(-2);
  editor.SetForegroundColor(kCaptioningColor_Red);
  editor.SetPenStyle(3);
  editor.SetCachedWindowVisible(2, false);
  editor.SetPaintingStyleValid(true);
  editor.SetSpanToRow(0, std::make_shared<CaptionTextSpan>(), 1.5f);
  // The two getters have different fallbacks without a model: cached visibility reads as true,
  // even after setting false, while the painting style reads as not valid.
  EXPECT_TRUE(editor.GetCachedWindowVisible(2));
  EXPECT_FALSE(editor.GetPaintingStyleValid());
  EXPECT_EQ(editor.GetCurrentWindowPaintingStyle(), kPaintingStyle_NoWindow);
  EXPECT_EQ(editor.GetPenXLocation(), 0);
}

// With the painting style marked as not valid, characters, pen moves and carriage returns are
// refused, but operations on whole rows or on the window still work.
TEST(CaptioningRenderableModelEditorTest, InvalidPaintingStyleBlocksPenAndTextOnly) {
  const auto model = MakeModel();
  Play(model, "row 3;type ab;row 4;col 0;type cd");
  Editor editor(model);
  editor.SetPaintingStyleValid(false);
  EXPECT_FALSE(editor.GetPaintingStyleValid());
  EXPECT_FALSE(editor.SetCharacter(u'x'));
  editor.SetPenXLocation(0);
  editor.CarriageReturn();
  // The script left the pen after "cd" on row 4. Neither the move to column 0 nor the carriage
  // return changed that.
  EXPECT_EQ(editor.GetPenXLocation(), 2);
  EXPECT_EQ(editor.GetPenYLocation(), 4);

  // A negative count shifts rows up: "ab" goes from row 3 to 2 and "cd" from 4 to 3.
  editor.ShiftRows(-1);
  editor.SetWindowFillColor(kCaptioningColor_Transparent);
  EXPECT_EQ(DumpWindow(*model->GetWindow(0)), "2|ab\n3|cd\n");
  editor.ClearRows(3, 3);
  EXPECT_EQ(DumpWindow(*model->GetWindow(0)), "2|ab\n");
  EXPECT_EQ(model->GetWindow(0)->GetFillColor(), kCaptioningColor_Transparent);
}

// X runs along the print direction, Y across it; directions that do not cross keep the pen.
TEST(CaptioningRenderableModelEditorTest, PenMovesAlongTheWindowDirections) {
  struct Move {
    int dx;
    int dy;
  };
  // Increment X, decrement X, increment Y, decrement Y, by print direction; for a scroll
  // direction that crosses it.
  const Move kMoves[4][4] = {
      {{1, 0}, {-1, 0}, {0, 1}, {0, -1}},
      {{-1, 0}, {1, 0}, {0, -1}, {0, 1}},
      {{0, 1}, {0, -1}, {1, 0}, {-1, 0}},
      {{0, -1}, {0, 1}, {-1, 0}, {1, 0}},
  };
  // Runs all 16 pairs of directions with 4 moves each. The casts rely on the enumerators' order:
  // in both enums 0 and 1 are horizontal, 2 and 3 vertical.
  for (int print = 0; print < 4; ++print) {
    for (int scroll = 0; scroll < 4; ++scroll) {
      // True when one direction is horizontal and the other vertical. Print 0 with scroll 2
      // crosses; print 0 with scroll 1 does not, as both are horizontal.
      const bool crosses = (print < 2) != (scroll < 2);
      for (int op = 0; op < 4; ++op) {
        const auto model = MakeModel();
        const auto window = model->GetWindow(0);
        window->SetPrintDirection(static_cast<PrintDirection>(print));
        window->SetScrollDirection(static_cast<ScrollDirection>(scroll));
        Editor editor(model);
        // Starting at 5, 5 leaves room on every side, so no edge of the grid can hide a wrong
        // step.
        editor.SetPenXLocation(5);
        editor.SetPenYLocation(5);
        switch (op) {
          case 0: editor.IncrementPenXLocation(false); break;
          case 1: editor.DecrementPenXLocation(false); break;
          case 2: editor.IncrementPenYLocation(false); break;
          default: editor.DecrementPenYLocation(false); break;
        }
        // For print 2, top to bottom, incrementing X gives {0, 1}: the pen goes from column 5, row
        // 5 to column 5, row 6.
        const Move expected = crosses ? kMoves[print][op] : Move{0, 0};
        EXPECT_EQ(editor.GetPenXLocation(), 5 + expected.dx) << print << scroll << op;
        EXPECT_EQ(editor.GetPenYLocation(), 5 + expected.dy) << print << scroll << op;
      }
    }
  }
}

TEST(CaptioningRenderableModelEditorTest, CharactersFollowThePrintDirection) {
  const auto model = MakeModel();
  Editor editor(model);
  // Set on the window itself, because the editor's own direction setters clear the window and home
  // the pen when the direction changes.
  model->GetWindow(0)->SetPrintDirection(kPrintDirection_TopToBottom);
  model->GetWindow(0)->SetScrollDirection(kScrollDirection_RightToLeft);
  Play(model, "col 2;type ab");
  EXPECT_EQ(DumpWindow(*model->GetWindow(0)), "0|..a\n1|..b\n");
  EXPECT_EQ(editor.GetPenYLocation(), 2);

  // Both directions are now horizontal, so the pen does not advance: 'c' and 'd' land on the same
  // cell at row 2, column 2, and only 'd' remains.
  model->GetWindow(0)->SetPrintDirection(kPrintDirection_LeftToRight);
  model->GetWindow(0)->SetScrollDirection(kScrollDirection_LeftToRight);
  Play(model, "type cd");
  EXPECT_EQ(DumpWindow(*model->GetWindow(0)), "0|..a\n1|..b\n2|..d\n");
  EXPECT_EQ(editor.GetPenXLocation(), 2);
  EXPECT_EQ(editor.GetPenYLocation(), 2);
}

// Several characters in one call land exactly as they would one by one, whatever the
// direction, at the last column (of the grid, or of a window narrower than its grid), in a
// window that takes none, and with no window at all.
TEST(CaptioningRenderableModelEditorTest, SetCharactersActsAsSetCharacterOneByOne) {
  // A starting situation for the comparison. No expected screen is stored, since the two ways of
  // writing are compared with each other.
  struct Case {
    const char* name;
    PrintDirection print;
    ScrollDirection scroll;
    const char* setup;
    bool valid;
    // The window's column count when not its grid's.
    int columns = 0;
  };
  const Case cases[] = {
      {"left to right", kPrintDirection_LeftToRight, kScrollDirection_BottomToTop, "row 3;col 1", true},
      {"up to the last column", kPrintDirection_LeftToRight, kScrollDirection_BottomToTop, "row 3;col 29", true},
      {"right to left", kPrintDirection_RightToLeft, kScrollDirection_BottomToTop, "row 3;col 4", true},
      {"top to bottom", kPrintDirection_TopToBottom, kScrollDirection_RightToLeft, "row 1;col 2", true},
      {"past the last row", kPrintDirection_TopToBottom, kScrollDirection_RightToLeft, "row 13;col 2", true},
      {"a pen that stays", kPrintDirection_LeftToRight, kScrollDirection_LeftToRight, "row 2;col 2", true},
      {"painting style off", kPrintDirection_LeftToRight, kScrollDirection_BottomToTop, "row 3;col 1", false},
      {"filling a narrow window", kPrintDirection_LeftToRight, kScrollDirection_BottomToTop, "row 3;col 0", true, 7},
      {"past a narrow window", kPrintDirection_LeftToRight, kScrollDirection_BottomToTop, "row 3;col 4", true, 8},
  };
  // Seven characters: they fill the 7-column window exactly, while from column 4 of the 8-column
  // window only four cells are left and the last one is overwritten.
  const std::u16string text = u"ab cdef";
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::size_t placed[2] = {};
    std::string screens[2];
    // Way 0 writes the text in one call, way 1 character by character, each on a model of its own
    // prepared in the same way.
    for (int way = 0; way < 2; ++way) {
      const auto model = MakeModel();
      model->GetWindow(0)->SetPrintDirection(c.print);
      model->GetWindow(0)->SetScrollDirection(c.scroll);
      if (c.columns != 0) model->GetWindow(0)->SetColumnCount(c.columns);
      Play(model, c.setup);
      Editor editor(model);
      // Must come after the first setup, whose pen moves would be ignored once the style is not
      // valid.
      editor.SetPaintingStyleValid(c.valid);
      // A cell already there in the path, of another style.
      TextAttributes italic;
      italic.SetItalic(true);
      // Writing 'x' can move the pen, so the setup is played again to start the text on top of
      // this cell. When the style is not valid, both the character and the second setup are
      // ignored and the pen is still in place.
      editor.SetCharacter(u'x', italic);
      Play(model, c.setup);
      if (way == 0) {
        placed[way] = editor.SetCharacters(text.data(), text.size(), editor.GetTextAttributes());
      } else {
        for (char16_t ch : text) placed[way] += editor.SetCharacter(ch) ? 1 : 0;
      }
      // The pen position is appended to the dump, so one comparison covers both.
      screens[way] = DumpModel(*model) + "pen " + std::to_string(editor.GetPenXLocation()) + "," +
                     std::to_string(editor.GetPenYLocation());
    }
    EXPECT_EQ(placed[0], placed[1]);
    EXPECT_EQ(screens[0], screens[1]);
  }
  Editor none(std::make_shared<Model>());
  EXPECT_EQ(none.SetCharacters(text.data(), text.size(), TextAttributes()), 0u);
  // No characters make no row.
  const auto model = MakeModel();
  Play(model, "row 6");
  EXPECT_EQ(Editor(model).SetCharacters(text.data(), 0, TextAttributes()), 0u);
  // Rows are created when something is written. Moving the pen to row 6 and writing zero
  // characters leaves the row null.
  EXPECT_FALSE(model->GetWindow(0)->GetRow(6));
}

// Cells of one style run hold the same style byte for byte, through overwrites, deletions,
// backspaces and more new runs than a row can number without starting again; a cell handed
// out for writing withdraws the runs until the row is emptied.
TEST(CaptioningRenderableModelEditorTest, StyleRunsHoldOneStyleEach) {
  const auto model = MakeModel();
  Editor editor(model);
  TextAttributes styles[3];
  styles[1].SetItalic(true);
  styles[2].SetForegroundColor(kCaptioningColor_Green);
  // A fixed seed makes a failing sequence repeat on the next run.
  unsigned seed = 7;
  const auto next = [&seed](unsigned n) {
    // Unsigned arithmetic wraps modulo 2^32 by definition, which this generator depends on. The
    // upper 16 bits are used because the low bits of such a generator repeat after short periods.
    seed = seed * 1103515245u + 12345u;
    return (seed >> 16) % n;
  };
  // Takes the row as const, so that reading its cells does not count as handing them out for
  // writing, which would withdraw the runs under test. A failed ASSERT leaves only this lambda,
  // not the whole test.
  const auto check = [](const CaptioningRenderableModelRow& row) {
    ASSERT_TRUE(row.HasStyleRuns());
    for (int a = 0; a < row.GetColumnCount(); ++a) {
      for (int b = a + 1; b < row.GetColumnCount(); ++b) {
        // Run number 0 marks an empty cell. All pairs are compared, not just neighbours, so equal
        // numbers in separate places must also mean equal styles.
        if (row.GetStyleRun(a) == 0 || row.GetStyleRun(a) != row.GetStyleRun(b)) continue;
        ASSERT_TRUE(row.GetCell(a)->GetTextAttributes().HasSameBytes(row.GetCell(b)->GetTextAttributes()))
            << "columns " << a << " and " << b;
      }
      EXPECT_EQ(row.GetStyleRun(a) == 0, row.GetCell(a) == nullptr);
    }
  };
  Play(model, "row 4");
  for (int step = 0; step < 3000; ++step) {
    editor.SetPenXLocation(static_cast<int>(next(32)));
    const unsigned action = next(10);
    // About one step in ten is a backspace and one in ten a deletion to the end of the row; the
    // others write one or two characters in one of three styles.
    if (action == 0) {
      editor.BackSpace();
    } else if (action == 1) {
      editor.DeleteToEndOfRow();
    } else {
      const char16_t pair[2] = {static_cast<char16_t>(u'a' + next(26)), u'z'};
      editor.SetCharacters(pair, 1 + next(2), styles[next(3)]);
    }
    const auto row = model->GetWindow(0)->GetRow(4);
    ASSERT_TRUE(row);
    check(*row);
  }
  const auto row = model->GetWindow(0)->GetRow(4);
  // The result is not used: asking a non-const row for a cell is enough to withdraw its runs,
  // because the caller could change the style through it.
  row->GetCell(0);
  EXPECT_FALSE(row->HasStyleRuns());
  row->DeleteAllCells();
  EXPECT_TRUE(row->HasStyleRuns());
  // One character a new run, well past the 255 numbers.
  for (int step = 0; step < 600; ++step) {
    // The style changes with every step, so each character needs a new run. 600 steps go round the
    // 32 columns more than 18 times and force the numbering to start again.
    editor.SetPenXLocation(step % 32);
    editor.SetCharacter(u'q', styles[step % 3]);
  }
  check(*row);
  // Runs are read as the characters after a run's first cell.
  Play(model, "col 0");
  const std::u16string same = u"abcd";
  editor.SetCharacters(same.data(), same.size(), styles[1]);
  // A run can span 32 columns and its first cell is not copied, so 31 characters are the most that
  // can arrive.
  std::u16string rest(31, u'-');
  // Returns the column after the run's end. "abcd" fills columns 0 to 3, so the result is 4 and
  // the buffer receives "bcd".
  EXPECT_EQ(row->CopyRunCharacters(0, 32, rest.data()), 4);
  EXPECT_EQ(rest.substr(0, 3), u"bcd");
  // The second argument caps the search at column 2. From the last column the end is 32 with
  // nothing to copy, and a start beyond the row comes back unchanged as 40.
  EXPECT_EQ(row->CopyRunCharacters(0, 2, rest.data()), 2);
  EXPECT_EQ(row->CopyRunCharacters(31, 32, rest.data()), 32);
  EXPECT_EQ(row->CopyRunCharacters(40, 32, rest.data()), 40);

  // Characters written one by one join a run in a CEA-608 model, whose screen is read by
  // its runs, and take one each elsewhere.
  for (const StreamFormat format : {kStreamFormat_608_CC1, kStreamFormat_708_Service1}) {
    SCOPED_TRACE(format);
    const auto other = MakeModel();
    other->SetStreamFormat(format);
    Play(other, "row 2;type abc");
    EXPECT_EQ(other->GetWindow(0)->GetRow(2)->CopyRunCharacters(0, 32, rest.data()),
              format == kStreamFormat_608_CC1 ? 3 : 1);
  }
}

// Window 0 placed with its left-top cell at (0, 5): anchor row 25 of 75.
std::shared_ptr<Model> ModelWithWindowAtRow5(PaintingStyle style) {
  const auto model = MakeModel(style);
  const auto window = model->GetWindow(0);
  // Row 25 of 75 anchor units on a grid of 15 rows gives 25 * 15 / 75 = row 5. With 10 rows the
  // window then reaches down to row 14.
  window->SetAnchorPosition(0, 25, false);
  window->CalculateWindowPosition(10, 32, kCaptionType_PopOn);
  kivcore::geom::PointT<int> leftTop;
  window->GetWindowLeftTopPoint(leftTop);
  // Checks the fixture itself, since the tests below rely on the top row being 5. The extra
  // parentheses keep the comma inside the braces from splitting the macro arguments.
  EXPECT_EQ(leftTop, (kivcore::geom::PointT<int>{0, 5}));
  return model;
}

TEST(CaptioningRenderableModelEditorTest, ChangingDirectionClearsAndHomesThePen) {
  auto model = ModelWithWindowAtRow5(kPaintingStyle_None);
  Editor editor(model);
  Play(model, "row 9;col 7;type x");
  // Setting the direction the window already has is not a change, so the text stays.
  editor.SetPrintDirection(kPrintDirection_LeftToRight);
  EXPECT_EQ(DumpWindow(*model->GetWindow(0)), "9|.......x\n");

  editor.SetPrintDirection(kPrintDirection_TopToBottom);
  EXPECT_EQ(DumpWindow(*model->GetWindow(0)), "");
  EXPECT_EQ(editor.GetPenXLocation(), 0);
  // Home is the window's own left-top cell, hence row 5 and not row 0.
  EXPECT_EQ(editor.GetPenYLocation(), 5);
  // Print and scroll directions are kept crossing: when one setter makes them parallel, the other
  // direction is replaced. Printing downwards forces a horizontal scroll here, and the vertical
  // scroll set next brings back printing from left to right.
  EXPECT_EQ(model->GetWindow(0)->GetScrollDirection(), kScrollDirection_LeftToRight);

  editor.SetScrollDirection(kScrollDirection_TopToBottom);
  EXPECT_EQ(model->GetWindow(0)->GetPrintDirection(), kPrintDirection_LeftToRight);
  editor.SetScrollDirection(kScrollDirection_RightToLeft);
  EXPECT_EQ(model->GetWindow(0)->GetPrintDirection(), kPrintDirection_TopToBottom);

  // In text mode the pen keeps its row.
  model = ModelWithWindowAtRow5(kPaintingStyle_Text);
  Editor textEditor(model);
  Play(model, "col 7;type x");
  textEditor.SetPrintDirection(kPrintDirection_RightToLeft);
  EXPECT_EQ(textEditor.GetPenXLocation(), 0);
  // The window starts at row 5, but the pen stays on row 0 where it was; only the column is reset.
  EXPECT_EQ(textEditor.GetPenYLocation(), 0);
}

TEST(CaptioningRenderableModelEditorTest, CarriageReturnInADecoderWindow) {
  const auto model = ModelWithWindowAtRow5(kPaintingStyle_None);
  Editor editor(model);
  Play(model, "row 4;type above;row 5;type top;row 7;col 3;type mid");
  // Row 7 is not the window's last, so the pen just goes to column 0 of row 8 and no row shifts.
  editor.CarriageReturn();
  EXPECT_EQ(editor.GetPenXLocation(), 0);
  EXPECT_EQ(editor.GetPenYLocation(), 8);

  // On the window's last row the rows shift up and what passes above its top goes.
  Play(model, "row 14;col 2;type end");
  // All rows move up by one: "mid" goes from 7 to 6 and "end" from 14 to 13. "top" would reach row
  // 4, above the window's top at 5, and is dropped together with "above".
  editor.CarriageReturn();
  EXPECT_EQ(DumpWindow(*model->GetWindow(0)), "6|...mid\n13|..end\n");
  EXPECT_EQ(editor.GetPenXLocation(), 0);
  EXPECT_EQ(editor.GetPenYLocation(), 14);
}

TEST(CaptioningRenderableModelEditorTest, CarriageReturnInTextModeBelowTheLastRowOnly) {
  const auto model = MakeModel(kPaintingStyle_None);
  Play(model, "row 14;type abc");
  model->GetWindow(0)->SetPaintingStyle(kPaintingStyle_Text);
  Editor editor(model);
  // In text mode a return on the last row neither wraps to the top nor rolls the text, and the pen
  // keeps even its column.
  editor.CarriageReturn();
  EXPECT_EQ(DumpWindow(*model->GetWindow(0)), "14|abc\n");
  EXPECT_EQ(editor.GetPenXLocation(), 3);
  EXPECT_EQ(editor.GetPenYLocation(), 14);
}

TEST(CaptioningRenderableModelEditorTest, PredefinedPenStyles) {
  const auto model = MakeModel();
  Editor editor(model);
  TextAttributes& pen = editor.GetTextAttributes();
  pen.SetItalic(true);
  pen.SetTextSize(TextAttributes::kTextSize_Large);
  pen.SetForegroundColor(kCaptioningColor_Red);
  pen.SetRowsUsed(2);
  pen.SetForegroundEdgeColor(kCaptioningColor_Cyan);
  // Only ids 1 to 7 name a style; others leave the pen as it is.
  for (int ignored : {0, 8, -1}) editor.SetPenStyle(ignored);
  EXPECT_TRUE(pen.IsItalic());

  editor.SetPenStyle(2);
  EXPECT_FALSE(pen.IsItalic());
  EXPECT_EQ(pen.GetTextSize(), TextAttributes::kTextSize_Standard);
  EXPECT_EQ(pen.GetForegroundColor(), kCaptioningColor_White);
  EXPECT_EQ(pen.GetBackgroundColor(), kCaptioningColor_Black);
  EXPECT_EQ(pen.GetGenericFontFamilyID(), TextAttributes::kGenericFontFamily_MonospacedWithSerifs);
  // Style 2 resets italics, size, colours and font but not the edge colour or the rows used, which
  // keep the values set above.
  EXPECT_EQ(pen.GetForegroundEdgeColor(), kCaptioningColor_Cyan);
  EXPECT_EQ(pen.GetRowsUsed(), 2);

  editor.SetPenStyle(6);
  EXPECT_EQ(pen.GetBackgroundColor(), kCaptioningColor_Transparent);
  EXPECT_EQ(pen.GetTextEdge(), TextAttributes::kTextEdge_Uniform);
  EXPECT_EQ(pen.GetForegroundEdgeColor(), kCaptioningColor_Black);
  EXPECT_EQ(pen.GetGenericFontFamilyID(), TextAttributes::kGenericFontFamily_MonospacedWithoutSerifs);
  editor.SetPenStyle(7);
  EXPECT_EQ(pen.GetGenericFontFamilyID(), TextAttributes::kGenericFontFamily_ProportionalWithoutSerifs);
  editor.SetPenStyle(1);
  // Each style sets the edge type again, so the uniform edge from style 6 does not linger.
  EXPECT_EQ(pen.GetTextEdge(), TextAttributes::kTextEdge_None);
  EXPECT_EQ(pen.GetGenericFontFamilyID(), TextAttributes::kGenericFontFamily_Default);
}

TEST(CaptioningRenderableModelEditorTest, WindowChoiceAndCachedVisibility) {
  const auto model = MakeModel();
  Editor editor(model);
  Play(model, "type zero;win 1;type one");
  editor.ClearWindow(0);
  EXPECT_EQ(DumpModel(*model), kShown + kHidden + "0|one\n");
  // The id -2 stands for the current window, which is window 1 here.
  editor.ClearWindow(-2);
  EXPECT_EQ(DumpModel(*model), kShown + kHidden);

  editor.DeleteWindow(0);
  // Deleting another window leaves the current one selected; deleting the current one leaves none.
  EXPECT_EQ(model->GetCurrentlyActiveWindow(), model->GetWindow(1));
  editor.DeleteWindow(1);
  EXPECT_EQ(model->GetCurrentlyActiveWindow(), nullptr);

  for (int id = 0; id < 8; ++id) EXPECT_FALSE(editor.GetCachedWindowVisible(id));
  editor.SetCachedWindowVisible(5, true);
  editor.SetCachedWindowVisible(8, true);
  EXPECT_TRUE(editor.GetCachedWindowVisible(5));
  EXPECT_FALSE(editor.GetCachedWindowVisible(4));
  EXPECT_TRUE(editor.GetCachedWindowVisible(8));
  // Ids outside 0 to 7 have no stored flag and read as visible, here without ever being set.
  EXPECT_TRUE(editor.GetCachedWindowVisible(-1));
  editor.SetCachedWindowVisible(5, false);
  EXPECT_FALSE(editor.GetCachedWindowVisible(5));
  // Copies of the editor share the model.
  const Editor copy = editor;
  editor.SetPaintingStyleValid(false);
  // The copy was made before the change and still sees it, because the flag is held by the shared
  // model.
  EXPECT_FALSE(copy.GetPaintingStyleValid());
}

TEST(CaptioningRenderableModelEditorTest, OpenSubtitleRowsAndSpans) {
  auto model = std::make_shared<Model>();
  model->SetVideoSize({1920, 1080}, 0.8f);
  model->SetStreamFormat(kStreamFormat_Open);
  model->DefineWindow(0);
  Editor editor(model);
  editor.SetCurrentWindow(0);

  // Open subtitles keep no cells: a character is accepted and dropped, also by a model
  // that took this one's place.
  EXPECT_TRUE(editor.SetCharacter(u'x'));
  EXPECT_EQ(editor.GetPenXLocation(), 0);
  {
    Model source;
    source.SetVideoSize({1920, 1080}, 0.8f);
    source.SetStreamFormat(kStreamFormat_Open);
    auto moved = std::make_shared<Model>(std::move(source));
    moved->DefineWindow(0);
    Editor movedEditor(moved);
    movedEditor.SetCurrentWindow(0);
    EXPECT_TRUE(movedEditor.SetCharacter(u'x'));
    EXPECT_EQ(movedEditor.GetPenXLocation(), 0);
  }

  const auto key = editor.CreateOpenRow(Position(R(1, 2), R(3, 4)), ParagraphStyleAttributes());
  EXPECT_EQ(key, 0u);
  auto span = std::make_shared<CaptionTextSpan>();
  span->SetCaptionText(u"Hello");
  TextSpanAttributes style;
  style.SetForegroundColor(kCaptioningColor_Yellow);
  style.SetBackgroundColor(kCaptioningColor_Blue);
  span->SetTextSpanStyleAttributes(style);
  editor.SetSpanToRow(key, span, 1.5f);
  // No row has this key, and the next call passes no span; both are ignored, so the row ends up
  // with a single span.
  editor.SetSpanToRow(key + 1, span, 1.5f);
  editor.SetSpanToRow(key, nullptr, 1.5f);

  // Placing the span also copied its colours to the pen.
  EXPECT_EQ(editor.GetTextAttributes().GetForegroundColor(), kCaptioningColor_Yellow);
  EXPECT_EQ(editor.GetTextAttributes().GetBackgroundColor(), kCaptioningColor_Blue);
  const auto row = model->GetWindow(0)->GetOpenRow(key);
  ASSERT_NE(row, nullptr);
  // The position is a fraction of the video size scaled by 0.8: 1920 * 0.8 * 1/2 = 768 across and
  // 1080 * 0.8 * 3/4 = 648 down.
  EXPECT_EQ(row->GetHorizontalStart(), 768);
  EXPECT_EQ(row->GetVerticalStart(), 648);
  ASSERT_NE(row->GetOpenSpan(0), nullptr);
  EXPECT_EQ(row->GetOpenSpan(0)->GetText(), u"Hello");
  EXPECT_EQ(row->GetOpenSpan(0)->GetHorizontalStart(), row->GetHorizontalTextOffset());
  EXPECT_EQ(row->GetOpenSpan(1), nullptr);
}

}  // namespace
}  // namespace kivcaptioning
