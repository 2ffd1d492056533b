/*
 * Checks caption text styles on their own and then spans that combine a style with a text. The
 * style tests call setters on a fresh TextSpanAttributes and read back the fields, including those
 * a setter changes indirectly, such as the edge type after a width change. The span tests mostly
 * build their objects through Span() and compare them by operator, by HasSameContent and by
 * CalculateHash. AttributeChanges() supplies the style mutations that tie equality and hash to the
 * same set of fields.
 */
#include "kivcaptioning/CaptionTextSpan.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kivcaptioning {
namespace {

using A = TextSpanAttributes;
using kivcore::UTF16String;

std::string Narrow(const UTF16String& text) { return kivcore::string::UTF16to8(text); }

TEST(TextSpanAttributesTest, Defaults) {
  const A a;
  EXPECT_EQ(a.GetForegroundColor(), kCaptioningColor_White);
  EXPECT_EQ(a.GetBackgroundColor(), kCaptioningColor_Transparent);
  EXPECT_EQ(a.GetForegroundEdgeColor(), kCaptioningColor_Transparent);
  EXPECT_EQ(a.GetTextEdgeWidth(), 0.0f);
  EXPECT_EQ(a.GetFontName(), u"default");
  EXPECT_EQ(a.GetFontName(), A::kFontFamily_Default);
  EXPECT_EQ(a.GetFontStyle(), A::kFontStyle_Normal);
  EXPECT_EQ(a.GetFontSize(), 40.0f);
  EXPECT_FALSE(a.IsUnderlined());
  EXPECT_EQ(a.GetTextTag(), 0);
  EXPECT_EQ(a.GetTextOffset(), A::kTextOffset_Normal);
  EXPECT_EQ(a.GetTextEdge(), A::kTextEdge_None);
  // The stored name stays "default" while the resolved one is a concrete font, so the two getters
  // can differ on an untouched style.
  EXPECT_EQ(a.GetResolvedFontName(), u"Arial");
}

TEST(TextSpanAttributesTest, BoldAndItalicSwitchesFollowTheTable) {
  struct Row {
    int before, boldOn, boldOff, italicOn, italicOff;
  };
  // Styles 0 to 3 act as two bits, 1 for italic and 2 for bold, and each switch touches its own
  // bit: from 1, bold on gives 3 and italic off gives 0. The values 7 and -1 lie outside that
  // range and must pass through all four switches unchanged.
  const Row table[] = {{0, 2, 0, 1, 0}, {1, 3, 1, 1, 0}, {2, 2, 0, 3, 2}, {3, 3, 1, 3, 2},
                       {7, 7, 7, 7, 7}, {-1, -1, -1, -1, -1}};
  for (const auto& row : table) {
    // Takes the setter as a member pointer and starts from a new style on each call, so one switch
    // never builds on the result of another.
    auto apply = [&](auto setter, bool on) {
      A a;
      a.SetFontStyle(static_cast<A::FontStyle>(row.before));
      (a.*setter)(on);
      return static_cast<int>(a.GetFontStyle());
    };
    EXPECT_EQ(apply(&A::SetBolded, true), row.boldOn) << row.before;
    EXPECT_EQ(apply(&A::SetBolded, false), row.boldOff) << row.before;
    EXPECT_EQ(apply(&A::SetItalicized, true), row.italicOn) << row.before;
    EXPECT_EQ(apply(&A::SetItalicized, false), row.italicOff) << row.before;
    A a;
    a.SetFontStyle(static_cast<A::FontStyle>(row.before));
    // Compared with exact values rather than bits: 7 and -1 have both low bits set, yet must
    // report neither bold nor italic.
    EXPECT_EQ(a.IsBolded(), row.before == 2 || row.before == 3);
    EXPECT_EQ(a.IsItalicized(), row.before == 1 || row.before == 3);
  }
}

TEST(TextSpanAttributesTest, FontStyleStrings) {
  struct Row {
    int style;
    bool noWord;
    const char16_t* text;
  };
  // The flag matters for style 0, where it replaces "Regular" with an empty string; bold keeps its
  // word with the flag set. The out-of-range style 7 gives an empty string even without it.
  const Row table[] = {{0, false, u"Regular"}, {0, true, u""},           {1, false, u"Italic"},
                       {2, true, u"Bold"},      {3, false, u"Bold Italic"}, {7, false, u""}};
  for (const auto& row : table) {
    A a;
    a.SetFontStyle(static_cast<A::FontStyle>(row.style));
    EXPECT_EQ(a.GetFontStyleString(row.noWord), row.text) << row.style;
  }
  A a;
  // Compares addresses, not text: the getter has to return a reference to the shared constant, so
  // returning a temporary or another empty string would fail here.
  EXPECT_EQ(&a.GetFontStyleString(true), &A::kFontStyleString_EmptyRegular);
}

TEST(TextSpanAttributesTest, GenericFamiliesResolveToInterfaceFonts) {
  struct Row {
    const UTF16String& family;
    const char16_t* text;
    const char16_t* uiFont;
  };
  const Row table[] = {
      {A::kFontFamily_Default, u"default", u"Arial"},
      {A::kFontFamily_MonospacedWithSerifs, u"monospaceSerif", u"Courier New"},
      {A::kFontFamily_ProportionalWithSerifs, u"proportionalSerif", u"Times New Roman"},
      {A::kFontFamily_MonospacedWithoutSerifs, u"monospaceSansSerif", u"Lucida Console"},
      {A::kFontFamily_ProportionalWithoutSerifs, u"proportionalSansSerif", u"Arial"},
      {A::kFontFamily_Casual, u"casual", u"Comic Sans MS"},
      {A::kFontFamily_Cursive, u"cursive", u"Segoe Script"},
      {A::kFontFamily_SmallCapitals, u"smallCapitals", u"Arial"},
  };
  for (const auto& row : table) {
    EXPECT_EQ(row.family, row.text);
    EXPECT_TRUE(A::IsGenericFontName(row.family)) << Narrow(row.family);
    EXPECT_EQ(A::GetGenericUIFontName(row.family), row.uiFont) << Narrow(row.family);
    A a;
    a.SetFontName(row.family);
    EXPECT_EQ(a.GetResolvedFontName(), row.uiFont);
  }
  // Generic names match exactly. A capital letter, a trailing space or an empty name makes the
  // name an ordinary one.
  for (const UTF16String& name : {UTF16String(u"Default"), UTF16String(u"casual "), UTF16String()}) {
    EXPECT_FALSE(A::IsGenericFontName(name)) << Narrow(name);
  }
  // For a name that is not generic the static lookup answers with an empty string, whereas
  // GetResolvedFontName falls back to the name itself.
  EXPECT_EQ(A::GetGenericUIFontName(u"Helvetica"), u"");
  A a;
  a.SetFontName(u"Helvetica");
  EXPECT_EQ(a.GetResolvedFontName(), u"Helvetica");
}

TEST(TextSpanAttributesTest, EdgeColorSwitchesTheEdge) {
  A off;  // edge type 3, width 2, then a transparent edge colour
  off.SetTextEdge(A::kTextEdge_Uniform);
  off.SetTextEdgeWidth(2.0f);
  // Alpha 0 switches a uniform edge off: the type becomes None and the width 0, so the 5 passed
  // here is dropped. The red component is still stored.
  off.SetForegroundEdgeColor(CaptioningColor(1.0f, 0.0f, 0.0f, 0.0f), 5.0f);
  EXPECT_EQ(off.GetTextEdge(), A::kTextEdge_None);
  EXPECT_EQ(off.GetTextEdgeWidth(), 0.0f);
  EXPECT_EQ(off.GetForegroundEdgeColor(), CaptioningColor(1.0f, 0.0f, 0.0f, 0.0f));

  A on;
  // With no edge set, a visible colour turns on the uniform edge and takes the width passed with
  // it. Half opacity is enough.
  on.SetForegroundEdgeColor(CaptioningColor(0.0f, 0.0f, 0.0f, 0.5f), 4.0f);
  EXPECT_EQ(on.GetTextEdge(), A::kTextEdge_Uniform);
  EXPECT_EQ(on.GetTextEdgeWidth(), 4.0f);

  A raised;
  raised.SetTextEdge(A::kTextEdge_Raised);
  // An edge type other than None or Uniform is left alone. Only the colour is stored; the width
  // argument of 4 is ignored and the width stays 0.
  raised.SetForegroundEdgeColor(CaptioningColor(0.0f, 1.0f, 0.0f, 0.5f), 4.0f);
  EXPECT_EQ(raised.GetTextEdge(), A::kTextEdge_Raised);
  EXPECT_EQ(raised.GetTextEdgeWidth(), 0.0f);
  EXPECT_EQ(raised.GetForegroundEdgeColor(), CaptioningColor(0.0f, 1.0f, 0.0f, 0.5f));
}

TEST(TextSpanAttributesTest, EdgeWidthSwitchesTheEdge) {
  A off;
  off.SetTextEdge(A::kTextEdge_Uniform);
  off.SetForegroundEdgeColor(CaptioningColor(0.2f, 0.4f, 0.6f, 1.0f), 2.0f);
  // Width 0 is the mirror case: it clears the type and sets only the alpha to 0, so (0.2, 0.4,
  // 0.6) survives for a later width to bring back.
  off.SetTextEdgeWidth(0.0f);
  EXPECT_EQ(off.GetTextEdge(), A::kTextEdge_None);
  EXPECT_EQ(off.GetTextEdgeWidth(), 0.0f);
  EXPECT_EQ(off.GetForegroundEdgeColor(), CaptioningColor(0.2f, 0.4f, 0.6f, 0.0f));

  A unused;
  // With no edge to remove, width 0 must leave the style equal to a default one.
  unused.SetTextEdgeWidth(0.0f);
  EXPECT_EQ(unused, A());

  A grey;
  // Leaves a transparent grey with no edge. The width of 3 then raises alpha from 0 to 1, keeps
  // the grey and selects the uniform edge.
  grey.SetForegroundEdgeColor(CaptioningColor(0.5f, 0.5f, 0.5f, 0.0f), 0.0f);
  grey.SetTextEdgeWidth(3.0f);
  EXPECT_EQ(grey.GetForegroundEdgeColor(), CaptioningColor(0.5f, 0.5f, 0.5f, 1.0f));
  EXPECT_EQ(grey.GetTextEdgeWidth(), 3.0f);
  EXPECT_EQ(grey.GetTextEdge(), A::kTextEdge_Uniform);

  // The default transparent edge becomes an opaque black one.
  A black;
  black.SetTextEdgeWidth(1.0f);
  EXPECT_EQ(black.GetForegroundEdgeColor(), kCaptioningColor_Black);

  A inUse;
  inUse.SetTextEdge(A::kTextEdge_Depressed);
  inUse.SetForegroundEdgeColor(CaptioningColor(0.0f, 0.0f, 1.0f, 0.5f), 0.0f);
  // An edge type that is already set survives a new width, and a partly transparent colour keeps
  // its alpha of 0.5 instead of being made opaque.
  inUse.SetTextEdgeWidth(6.0f);
  EXPECT_EQ(inUse.GetTextEdge(), A::kTextEdge_Depressed);
  EXPECT_EQ(inUse.GetForegroundEdgeColor(), CaptioningColor(0.0f, 0.0f, 1.0f, 0.5f));
}

// Each changes one field that equality and the hash both see.
const std::vector<std::function<void(A&)>>& AttributeChanges() {
  // Built once, on the first call, and kept in a fixed order, because failure messages identify an
  // entry by its index. A new style field needs an entry here to be covered by the equality and
  // hash test. On a default style the width entry also brings in the black uniform edge.
  static const std::vector<std::function<void(A&)>> changes = {
      [](A& a) { a.SetForegroundColor(kCaptioningColor_Yellow); },
      [](A& a) { a.SetBackgroundColor(kCaptioningColor_Black); },
      [](A& a) { a.SetForegroundEdgeColor(kCaptioningColor_Red, 0.0f); },
      [](A& a) { a.SetTextEdgeWidth(2.0f); },
      [](A& a) { a.SetFontName(u"casual"); },
      [](A& a) { a.SetFontStyle(A::kFontStyle_Italic); },
      [](A& a) { a.SetFontSize(41.0f); },
      [](A& a) { a.SetUnderlined(true); },
      [](A& a) { a.SetTextTag(static_cast<A::TextTag>(3)); },
      [](A& a) { a.SetTextOffset(A::kTextOffset_Superscript); },
      [](A& a) { a.SetTextEdge(A::kTextEdge_Raised); },
  };
  return changes;
}

// Returns a shared pointer so that the result can be passed straight to HasSameContent as well as
// dereferenced for the operators.
std::shared_ptr<CaptionTextSpan> Span(const UTF16String& text, const A& attributes = A()) {
  auto span = std::make_shared<CaptionTextSpan>();
  span->SetCaptionText(text);
  span->SetTextSpanStyleAttributes(attributes);
  return span;
}

// Generic families and other names are held differently; neither shows in what a style gives
// back, in equality or in the hash.
TEST(TextSpanAttributesTest, FontNamesReadBackAsSetWhateverTheirKind) {
  // Mixes two generic families with ordinary names, the empty name and "casual ", which misses a
  // generic family by one space.
  const std::vector<UTF16String> names = {u"default", u"monospaceSansSerif", u"Helvetica Neue Condensed Bold",
                                          u"Arial", u"", u"casual "};
  for (const UTF16String& name : names) {
    A a;
    a.SetFontName(name);
    EXPECT_EQ(a.GetFontName(), name) << Narrow(name);
    A b;
    // Passes a temporary where the first style was given a named string; both ways must lead to
    // equal styles and equal hashes.
    b.SetFontName(UTF16String(name));
    EXPECT_EQ(a, b) << Narrow(name);
    EXPECT_EQ(Span(u"x", a)->CalculateHash(0), Span(u"x", b)->CalculateHash(0)) << Narrow(name);
    // A copy renamed leaves the original as it was.
    A copy = a;
    EXPECT_EQ(copy, a);
    copy.SetFontName(u"Other");
    EXPECT_EQ(a.GetFontName(), name) << Narrow(name);
    EXPECT_NE(copy, a) << Narrow(name);
  }
  // Naming the default family explicitly must be indistinguishable from never setting a name.
  A named;
  named.SetFontName(u"default");
  EXPECT_EQ(named, A());
  // One name is a prefix of the other, so a comparison that stopped at the shorter length would
  // wrongly find them equal.
  A helvetica;
  helvetica.SetFontName(u"Helvetica");
  A helveticaNeue;
  helveticaNeue.SetFontName(u"Helvetica Neue");
  EXPECT_NE(helvetica, helveticaNeue);
}

TEST(CaptionTextSpanTest, EveryStyleFieldCountsForEqualityAndHash) {
  const auto base = Span(u"abc");
  // Each mutation is applied alone to a default style and must be noticed by the operators, by
  // HasSameContent and by the hash.
  for (std::size_t i = 0; i < AttributeChanges().size(); ++i) {
    A changed;
    AttributeChanges()[i](changed);
    EXPECT_NE(changed, A()) << "change " << i;
    const auto other = Span(u"abc", changed);
    EXPECT_NE(*other, *base) << "change " << i;
    EXPECT_FALSE(other->HasSameContent(base)) << "change " << i;
    EXPECT_NE(other->CalculateHash(0), base->CalculateHash(0)) << "change " << i;
  }
  EXPECT_EQ(Span(u"abc")->CalculateHash(4), base->CalculateHash(4));
  EXPECT_NE(Span(u"abd")->CalculateHash(0), base->CalculateHash(0));
  // The argument is mixed into the hash, so the same span gives different values for 0 and 1.
  EXPECT_NE(base->CalculateHash(0), base->CalculateHash(1));
}

TEST(CaptionTextSpanTest, HashFeedsTheDocumentedBytes) {
  A attributes;
  attributes.SetFontName(u"ab");
  attributes.SetUnderlined(true);
  const auto span = Span(u"xy", attributes);

  // Rebuilds the hash by hand, piece by piece. Changing the order, width or type of a field in
  // CalculateHash changes its value and fails here.
  kivcore::utility::HashValueMixerState state;
  // The 15 bytes are the letters of the tag without its terminating zero.
  state.Update("CaptionTextSpan", 15);
  const std::uint64_t index = 7;
  state.Update(&index, 8);
  // Three colours of four floats each, 48 bytes in all: the white foreground first, then the two
  // transparent ones.
  const float colors[] = {1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  state.Update(colors, sizeof colors);
  // Two UTF-16 units take 4 bytes. Neither a length nor a terminator is fed in, here or for the
  // span text at the end.
  state.Update(u"ab", 4);
  const std::int32_t style = 0;
  state.Update(&style, 4);
  const float sizeAndWidth[] = {40.0f, 0.0f};
  state.Update(sizeAndWidth, 8);
  const std::uint8_t underline = 1;
  state.Update(&underline, 1);
  // Three 32-bit values in a row. The default text offset is hashed as 1, not 0, while the default
  // tag and edge are 0.
  const std::int32_t tagOffsetEdge[] = {0, 1, 0};
  state.Update(tagOffsetEdge, 12);
  state.Update(u"xy", 4);
  EXPECT_EQ(span->CalculateHash(7), state.Result());
}

TEST(CaptionTextSpanTest, LineBreaks) {
  A attributes;
  attributes.SetFontSize(80.0f);
  auto lineBreak = Span(u"", attributes);
  EXPECT_TRUE(lineBreak->IsEmpty());
  // Replaces the text with a newline, which is why the span stops being empty, and leaves the
  // style as it was.
  lineBreak->SetIsLineBreak();
  EXPECT_TRUE(lineBreak->GetIsLineBreak());
  EXPECT_EQ(lineBreak->GetSpanText(), u"\n");
  EXPECT_FALSE(lineBreak->IsEmpty());
  EXPECT_EQ(lineBreak->GetTextSpanStyleAttributes(), attributes);

  // The flag alone: unequal, yet the same content and the same hash.
  const auto plain = Span(u"\n", attributes);
  EXPECT_NE(*plain, *lineBreak);
  EXPECT_TRUE(plain->HasSameContent(lineBreak));
  EXPECT_EQ(plain->CalculateHash(2), lineBreak->CalculateHash(2));
  // A null argument counts as different content and must not be dereferenced.
  EXPECT_FALSE(plain->HasSameContent(nullptr));
}

TEST(CaptionTextSpanTest, TextEditingAndCopies) {
  CaptionTextSpan span;
  span.SetCaptionText(u"ab");
  span.AppendCaptionText(u"cd");
  span.AppendCaptionText(u'e');
  EXPECT_EQ(span.GetSpanText(), u"abcde");
  // The copy must own its text: appending to it may not show up in the original.
  CaptionTextSpan copy = span;
  copy.AppendCaptionText(u'f');
  EXPECT_EQ(span.GetSpanText(), u"abcde");
  EXPECT_EQ(copy.GetSpanText(), u"abcdef");
}

// Texts of every size class, up to and past the largest pooled block, read back, copy, grow,
// compare and hash as plain strings do.
TEST(CaptionTextSpanTest, TextsOfEveryLengthBehaveAlike) {
  // The lengths fall on both sides of 8, 32 and 128, with 0 and 1000 as the extremes.
  for (const std::size_t length : {0u, 1u, 7u, 8u, 31u, 32u, 127u, 128u, 129u, 1000u}) {
    SCOPED_TRACE(length);
    UTF16String text(length, u' ');
    // Cycles through the alphabet, so index 26 is 'a' again; a cut or slightly shifted copy then
    // shows up as a difference.
    for (std::size_t i = 0; i < length; ++i) text[i] = static_cast<char16_t>(u'a' + i % 26);
    const CaptionTextSpan fromRun(text.data(), text.size(), A());
    CaptionTextSpan set;
    set.SetCaptionText(text);
    EXPECT_EQ(fromRun.GetSpanText(), text);
    EXPECT_EQ(set.SpanText(), text);
    EXPECT_EQ(set.IsEmpty(), length == 0);
    EXPECT_TRUE(set == fromRun);
    EXPECT_EQ(set.CalculateHash(0), fromRun.CalculateHash(0));
    // Grows to twice the length plus one, for example from 128 to 257 characters, while the source
    // must keep its own text.
    CaptionTextSpan grown = set;
    grown.AppendCaptionText(text);
    grown.AppendCaptionText(u'!');
    EXPECT_EQ(grown.GetSpanText(), text + text + u"!");
    EXPECT_EQ(set.GetSpanText(), text);
    EXPECT_FALSE(grown == set);
    // Assigns a shorter text over a longer one, so no tail of the grown text may remain.
    grown = set;
    EXPECT_TRUE(grown == set);
  }
}

}  // namespace
}  // namespace kivcaptioning
