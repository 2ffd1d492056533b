// The body: captions as timed paragraphs. Classic writing makes one p per paragraph with its
// whole style; new writing one p per caption, with br between its paragraphs and only what a
// span changes from what it inherits.
#include <string>

#include "ttml/TtmlStyleAttributes.h"
#include "ttml/write/CaptionXmlFileWriter.h"
#include "ttml/write/CaptionXmlWriterText.h"
#include "ttml/xml/TtmlDom.h"
#include "ttml/xml/TtmlVocabulary.h"

namespace kivcaptioning {

using kivcore::UTF16String;
using kivcore::geom::RectT;
using xercesc::DOMElement;
using Style = ParagraphStyleAttributes;

namespace {

// Blank-only text as no-break spaces, so that it is not collapsed away.
UTF16String SpanText(const UTF16String& text) {
  // One visible character is enough for the text to pass unchanged, its leading and trailing
  // blanks included.
  if (!IsWhitespaceOnly(text)) return text;
  UTF16String out = text;
  for (char16_t& c : out) {
    // Just the ordinary blank is replaced; a tab in blank-only text stays a tab.
    if (c == u' ') c = u'\u00A0';
  }
  return out;
}

// Null for a type that has no region of its own. Both callers test for that: classic writing then
// leaves the region attribute off, new writing keeps the region it had already chosen.
const XMLCh* ClassicRegionId(CaptionType type) {
  switch (type) {
    case kCaptionType_PopOn: return ttml::kRegionPop1;
    case kCaptionType_RollUp2: return ttml::kRegionRollup2;
    case kCaptionType_RollUp3: return ttml::kRegionRollup3;
    case kCaptionType_RollUp4: return ttml::kRegionRollup4;
    case kCaptionType_PaintOn: return ttml::kRegionPaint;
  }
  return nullptr;
}

const XMLCh* ParagraphAlignWord(Style::TextAlignmentType alignment) {
  switch (alignment) {
    case Style::kTextAlignment_Left: return ttml::kLeft;
    case Style::kTextAlignment_Center: return ttml::kCenter;
    case Style::kTextAlignment_Right: return ttml::kRight;
  }
  // A value outside the three cases counts as left.
  return ttml::kLeft;
}

}  // namespace

void CaptionXmlFileWriter::WriteCaption(DOMElement* div, const std::shared_ptr<Caption>& caption) {
  if (!div || !caption) return;
  if (mNewWriting) {
    WriteNewCaption(div, *caption);
  } else {
    WriteClassicCaption(div, *caption);
  }
}

// Every paragraph becomes a p of its own that repeats the caption's region and times, so a caption
// with two paragraphs gives two p elements with the same begin and end. A caption without
// paragraphs leaves nothing in the div.
void CaptionXmlFileWriter::WriteClassicCaption(DOMElement* div, const Caption& caption) {
  for (const auto& paragraph : caption.GetCaptionTextParagraphs()) {
    if (!paragraph) continue;
    DOMElement* p = AppendTtml(div, ttml::kP);
    if (!p) continue;
    if (const XMLCh* region = ClassicRegionId(caption.GetCaptionType())) {
      SetPlainAttribute(p, ttml::kRegionAttr, region);
    }
    // The id of the basic region also names the basic style, and classic paragraphs refer to that
    // style whatever style the caption's text names.
    SetPlainAttribute(p, ttml::kStyleAttr, ttml::kRegionBasic);
    // An invalid time leaves its attribute off instead of being formatted; begin and end are
    // tested separately, so one may stand without the other.
    if (caption.GetBeginTime() != kivmediatypes::kTickTime_Invalid) {
      SetPlainAttribute(p, ttml::kBegin, TimeText(caption.GetBeginTime()));
    }
    if (caption.GetEndTime() != kivmediatypes::kTickTime_Invalid) {
      SetPlainAttribute(p, ttml::kEnd, TimeText(caption.GetEndTime()));
    }
    if (paragraph->GetCaptionPosition() != kPosition_Uninitialized) {
      SetAttribute(p, ttml::kTTSNamespace, ttml::kTTSPrefix, ttml::kOrigin,
                   FormatClassicOrigin(paragraph->GetCaptionPosition()));
    }
    // In extension mode the style goes into a nested style element, appended ahead of the spans;
    // otherwise the same attributes sit on the p itself. The same choice is made for each span
    // below.
    if (mExtensionMode) {
      if (paragraph->GetParagraphLineWidth() > 0) {
        SetAttribute(p, ttml::kZemraNamespace, ttml::kZemraPrefix, ttml::kLineWidth,
                     Decimal(paragraph->GetParagraphLineWidth()));
      }
      WriteClassicParagraphStyle(*paragraph, AppendTtml(p, ttml::kStyle), true);
    } else {
      WriteClassicParagraphStyle(*paragraph, p, false);
    }
    CaptionTextParagraph::SpanList spans;
    paragraph->GetCaptionTextSpans(spans);
    for (const auto& span : spans) {
      // This test comes before the one for line breaks, so a line-break span gives a br only when
      // it carries some text.
      if (!span || span->GetSpanText().empty()) continue;
      if (span->GetIsLineBreak()) {
        AppendTtml(p, ttml::kBr);
        continue;
      }
      DOMElement* element = AppendTtml(p, ttml::kSpan);
      SetText(element, SpanText(span->GetSpanText()));
      WriteClassicSpanStyle(*span, mExtensionMode ? AppendTtml(element, ttml::kStyle) : element);
    }
  }
}

// The origin in cells or in percent. Cells need extension mode, and for open captions also a known
// grid, as there is otherwise nothing to count in.
UTF16String CaptionXmlFileWriter::FormatClassicOrigin(const Position& position) const {
  const bool open = IsOpenCaptions(mStreamFormat);
  const bool cells = mExtensionMode && !(open && (mColumns <= 0 || mRows <= 0));
  if (!cells) {
    // Percent places the position in a fixed area that starts at 10% and spans 80% of the frame: 0
    // gives 10, 1/2 gives 50 and 1 gives 90. The writer's own caption area plays no part here.
    const double x = AsDouble(position.GetX()) * 80.0 + 10.0;
    const double y = AsDouble(position.GetY()) * 80.0 + 10.0;
    return DoubleText(x) + u"% " + DoubleText(y) + u"%";
  }
  // A fraction of another grid is carried over to the writer's grid.
  auto cell = [](const boost::rational<int>& r, int count) {
    // When the denominator equals the grid, the numerator is already the cell: 5/32 on 32 columns
    // is 5. boost::rational keeps fractions reduced, so 8/32 arrives as 1/4 and has to be scaled
    // to 32 again. A zero numerator needs no scaling.
    if (r.numerator() > 0 && r.denominator() != count) return ValueWithScale(r, count, false);
    return r.numerator();
  };
  return Decimal(cell(position.GetX(), mColumns)) + u"c " + Decimal(cell(position.GetY(), mRows)) + u"c";
}

void CaptionXmlFileWriter::WriteClassicParagraphStyle(const CaptionTextParagraph& paragraph, DOMElement* target,
                                                      bool extensionMode) {
  if (!target) return;
  const Style style = paragraph.GetParagraphStyleAttributes();
  auto styling = [target](const XMLCh* local, const UTF16String& value) {
    SetAttribute(target, ttml::kTTSNamespace, ttml::kTTSPrefix, local, value);
  };
  // Left alignment writes no attribute.
  if (style.GetTextAlignment() == Style::kTextAlignment_Center) styling(ttml::kTextAlign, ttml::kCenter);
  if (style.GetTextAlignment() == Style::kTextAlignment_Right) styling(ttml::kTextAlign, ttml::kRight);
  if (extensionMode) {
    // These two carry the own prefix in the styling namespace; the reader takes either.
    auto own = [target](const XMLCh* local, const UTF16String& value) {
      SetAttribute(target, ttml::kTTSNamespace, ttml::kZemraPrefix, local, value);
    };
    if (style.GetAnchorID() != Style::kAnchorID_Unset) own(ttml::kAnchorID, Decimal(style.GetAnchorID()));
    const float ratio = style.GetLineHeightToTextRatio();
    // The value is the part of the ratio above 1, in percent: a ratio of 2.0 hands 100 to Half. At
    // exactly 1.5 the attribute is left off.
    if (ratio != 1.5f) own(ttml::kLineSpacing, Decimal(Half((ratio - 1.0f) * 100.0f)));
  }
  const XMLCh* mode = WritingModeWord(style.GetPrintDirection(), style.GetScrollDirection());
  // This compares pointers, not text: it relies on WritingModeWord returning the vocabulary's own
  // constant for left-to-right, top-to-bottom text, which is then not written.
  if (mode && mode != ttml::kLrtb) styling(ttml::kWritingMode, mode);
}

// Writes each attribute that the shared table can print for a span, without regard to what the
// paragraph or the basic style already sets. WriteSpanStyleDifferences is the counterpart that
// does compare.
void CaptionXmlFileWriter::WriteClassicSpanStyle(const CaptionTextSpan& span, DOMElement* target) {
  if (!target) return;
  const TextSpanAttributes a = span.GetTextSpanStyleAttributes();
  for (const StyleAttribute& attribute : GetStyleAttributes()) {
    // A table entry without this function has no classic form; an empty result means that this
    // span has nothing to write for it.
    if (!attribute.printSpan) continue;
    if (const auto text = attribute.printSpan(a)) {
      SetAttribute(target, ttml::kTTSNamespace, ttml::kTTSPrefix, attribute.name, *text);
    }
  }
}

// The first paragraph decides the style, the placement and the writing mode of the whole p; later
// paragraphs add just their spans. The list, stream format, metadata and caption area must be set
// before the call, since mList is used without a test.
void CaptionXmlFileWriter::WriteNewCaption(DOMElement* div, const Caption& caption) {
  DOMElement* p = AppendTtml(div, ttml::kP);
  if (!p) return;
  if (caption.GetBeginTime() != kivmediatypes::kTickTime_Invalid) {
    SetPlainAttribute(p, ttml::kBegin, TimeText(caption.GetBeginTime()));
  }
  if (caption.GetEndTime() != kivmediatypes::kTickTime_Invalid) {
    SetPlainAttribute(p, ttml::kEnd, TimeText(caption.GetEndTime()));
  }
  const auto paragraphs = caption.GetCaptionTextParagraphs();
  // The p with its times is already in the div at this point, so a caption whose first paragraph
  // is missing stays as an empty timed p.
  if (paragraphs.empty() || !paragraphs.front()) return;
  const CaptionTextParagraph& first = *paragraphs.front();

  UTF16String styleId;
  StylePtr style;
  // A style id that is absent, empty or unknown to the list falls back to the basic style. If the
  // list lacks that one too, style stays null and the spans are compared with the region's style
  // or the defaults.
  if (!first.GetReferencedStyleID(styleId) || styleId.empty() || !mList->GetStyle(styleId, style)) {
    styleId = ttml::kRegionBasic;
    style.reset();
    (void)mList->GetStyle(styleId, style);
  }
  SetPlainAttribute(p, ttml::kStyleAttr, styleId);

  UTF16String regionId;
  if (!caption.GetReferencedRegionID(regionId) || regionId.empty()) regionId = ttml::kRegionBasic;
  // For CEA lists the caption type overrides the region that the caption names. Pop-on captions go
  // to the basic region here, unlike in classic writing, while roll-up and paint-on captions use
  // the same ids as there.
  if (IsCEA608(mStreamFormat) || IsCEA708(mStreamFormat)) {
    if (caption.GetCaptionType() == kCaptionType_PopOn) {
      regionId = ttml::kRegionBasic;
    } else if (const XMLCh* id = ClassicRegionId(caption.GetCaptionType())) {
      regionId = id;
    }
  }
  RegionPtr region;
  // The id is looked up before it is written, so that the p does not refer to a region the list
  // does not hold. The basic region is the second try; if that fails as well, the attribute is
  // left off and placement works without a region.
  if (!mList->GetRegion(regionId, region)) {
    regionId = ttml::kRegionBasic;
    region.reset();
    (void)mList->GetRegion(regionId, region);
  }
  if (region) SetPlainAttribute(p, ttml::kRegionAttr, regionId);

  WriteParagraphPlacement(p, region, first);
  StylePtr regionStyle;
  if (region) (void)region->GetRegionStyleInfo(regionStyle);
  WriteSpans(p, style, regionStyle, first);
  // The br is written even for a null paragraph, which keeps its row: three paragraphs with a null
  // one in the middle give two br elements in succession.
  for (std::size_t i = 1; i < paragraphs.size(); ++i) {
    AppendTtml(p, ttml::kBr);
    if (paragraphs[i]) WriteSpans(p, style, regionStyle, *paragraphs[i]);
  }
}

void CaptionXmlFileWriter::WriteParagraphPlacement(DOMElement* p, const RegionPtr& region,
                                                   const CaptionTextParagraph& paragraph) {
  WriteParagraphAlignment(p, region, paragraph);
  const Style style = paragraph.GetParagraphStyleAttributes();
  // Without a region, left to right and top to bottom are taken as the inherited directions. The
  // paragraph's own mode is written when either direction differs from them.
  const PrintDirection print = region ? region->GetPrintDirection() : kPrintDirection_LeftToRight;
  const ScrollDirection scroll = region ? region->GetScrollDirection() : kScrollDirection_TopToBottom;
  if (print == style.GetPrintDirection() && scroll == style.GetScrollDirection()) return;
  if (const XMLCh* mode = WritingModeWord(style.GetPrintDirection(), style.GetScrollDirection())) {
    SetAttribute(p, ttml::kTTSNamespace, ttml::kTTSPrefix, ttml::kWritingMode, mode);
  }
}

// Places the paragraph in one of two ways. An anchor from top left to bottom right is expressed
// through alignment, and the caption position is then not written; any other anchor value gives an
// explicit origin.
void CaptionXmlFileWriter::WriteParagraphAlignment(DOMElement* p, const RegionPtr& region,
                                                   const CaptionTextParagraph& paragraph) {
  const RegionDisplayAlignment display = region ? region->GetRegionDisplayAlignment() : kRegionDisplayAlignment_Unset;
  // The unset values used without a region match no row or column below, so an anchored paragraph
  // then gets both alignment attributes.
  const TtmlTextAlignment text = region ? region->GetRegionTextAlignment() : kTtmlTextAlignment_Unset;
  const Style style = paragraph.GetParagraphStyleAttributes();
  const int anchor = style.GetAnchorID();
  if (anchor < Style::kAnchorID_TopLeft || anchor > Style::kAnchorID_BottomRight) {
    const UTF16String origin = ComputeParagraphOrigin(paragraph.GetCaptionPosition(), region);
    if (!origin.empty()) SetAttribute(p, ttml::kTTSNamespace, ttml::kTTSPrefix, ttml::kOrigin, origin);
    return;
  }
  struct Column {
    const XMLCh* word;
    TtmlTextAlignment region;
    Style::TextAlignmentType paragraph;
  };
  static constexpr Column kColumns[] = {{ttml::kLeft, kTtmlTextAlignment_Left, Style::kTextAlignment_Left},
                                        {ttml::kCenter, kTtmlTextAlignment_Center, Style::kTextAlignment_Center},
                                        {ttml::kRight, kTtmlTextAlignment_Right, Style::kTextAlignment_Right}};
  struct Row {
    const XMLCh* word;
    RegionDisplayAlignment region;
  };
  static constexpr Row kRows[] = {{ttml::kBefore, kRegionDisplayAlignment_Before},
                                  {ttml::kCenter, kRegionDisplayAlignment_Center},
                                  {ttml::kAfter, kRegionDisplayAlignment_After}};
  // Relies on the anchor ids running row by row from 0 to 8 in the order of the two tables. Anchor
  // 7 gives column 7 % 3 = 1, center, and row 7 / 3 = 2, after.
  const Column& column = kColumns[anchor % 3];
  const Row& row = kRows[anchor / 3];
  if (text != column.region) SetAttribute(p, ttml::kTTSNamespace, ttml::kTTSPrefix, ttml::kTextAlign, column.word);
  // The anchor's column took the text alignment, so the alignment of the rows among themselves
  // needs an attribute of its own when it differs. Left-aligned text at anchor 7 gets center as
  // its text alignment and left here.
  if (style.GetTextAlignment() != column.paragraph) {
    SetAttribute(p, ttml::kEBUTTSNamespace, ttml::kEBUTTSPrefix, ttml::kMultiRowAlign,
                 ParagraphAlignWord(style.GetTextAlignment()));
  }
  if (display != row.region) SetAttribute(p, ttml::kTTSNamespace, ttml::kTTSPrefix, ttml::kDisplayAlign, row.word);
}

// Turns a position within the caption area into an origin relative to the region. An empty result
// means that no origin is to be written: the position is uninitialized, or an open-caption list
// has no caption area in pixels.
UTF16String CaptionXmlFileWriter::ComputeParagraphOrigin(const Position& position, const RegionPtr& region) const {
  if (position == kPosition_Uninitialized) return {};
  RectT<float> area(0, 0, 0, 0);
  bool inPercent = false;
  const bool hasArea = region && region->GetRegionArea(area, inPercent);
  const bool basic = region && region->GetRegionID() == ttml::kRegionBasic;
  const float frameWidth = float(mFrameWidth);
  const float frameHeight = float(mFrameHeight);

  if (!IsOpenCaptions(mStreamFormat)) {
    const int columns = mMetadata.GetMaxCharactersInRow();
    const int rows = mMetadata.GetMaxNumberOfRow();
    // The basic region in extension mode takes the position straight in cells of the metadata's
    // grid, with no conversion through the frame.
    if (mExtensionMode && basic && columns > 0 && rows > 0) {
      return Decimal(ValueWithScale(position.GetX(), columns, true)) + u"c " +
             Decimal(ValueWithScale(position.GetY(), rows, true)) + u"c";
    }
    // The region's area in percent of the frame; a region without one covers the frame.
    RectT<float> percent(0.0f, 0.0f, 100.0f, 100.0f);
    if (hasArea && inPercent) {
      percent = area;
    } else if (hasArea && region->IsRegionAreaInCells() && columns > 0 && rows > 0) {
      // Cells become percent through the grid: a left edge at cell 8 of 32 columns is 25.
      percent = RectT<float>(area.left * 100.0f / float(columns), area.top * 100.0f / float(rows),
                             area.width * 100.0f / float(columns), area.height * 100.0f / float(rows));
    } else if (hasArea && frameWidth > 0.0f && frameHeight > 0.0f) {
      // An area in pixels needs the frame size; while that is unknown, the region counts as the
      // whole frame.
      percent = RectT<float>(area.left * 100.0f / frameWidth, area.top * 100.0f / frameHeight,
                             area.width * 100.0f / frameWidth, area.height * 100.0f / frameHeight);
    }
    // First to percent of the frame, then relative to the region. With a caption area from 10 and
    // 80 wide, 1/2 lies at 50; in a region with the same left edge and width that is (50 - 10) *
    // 100 / 80 = 50, in one covering the frame it stays 50.
    const float fx = float(AsDouble(position.GetX())) * mCaptionAreaPercent.width + mCaptionAreaPercent.left;
    const float fy = float(AsDouble(position.GetY())) * mCaptionAreaPercent.height + mCaptionAreaPercent.top;
    return FormatLengthPair((fx - percent.left) * 100.0f / percent.width, (fy - percent.top) * 100.0f / percent.height,
                            kPositionType_Percent);
  }

  if (mCaptionAreaPixels.width <= 0 || mCaptionAreaPixels.height <= 0) return {};
  int x = ValueWithScale(position.GetX(), mCaptionAreaPixels.width, true);
  int y = ValueWithScale(position.GetY(), mCaptionAreaPixels.height, true);
  // Must come before the offsets are added: here the pixels count from the corner of the caption
  // area, below from the corner of the frame.
  if (mExtensionMode && basic) return Decimal(x) + u"px " + Decimal(y) + u"px";
  x += mCaptionAreaPixels.left;
  y += mCaptionAreaPixels.top;
  if (hasArea && inPercent && frameWidth > 0.0f && frameHeight > 0.0f) {
    // The pixel is made a percentage of the frame before the region's corner is taken off, as both
    // must be in one unit. At x = 960 in a frame 1920 wide, a region from 10 and 80 wide gives (50
    // - 10) * 100 / 80 = 50.
    return FormatLengthPair((float(x) * 100.0f / frameWidth - area.left) * 100.0f / area.width,
                            (float(y) * 100.0f / frameHeight - area.top) * 100.0f / area.height, kPositionType_Percent);
  }
  return Decimal(x - Half(area.left)) + u"px " + Decimal(y - Half(area.top)) + u"px";
}

void CaptionXmlFileWriter::WriteSpans(DOMElement* p, const StylePtr& style, const StylePtr& regionStyle,
                                      const CaptionTextParagraph& paragraph) {
  // The line width belongs to the paragraph but is written on a span, because several paragraphs
  // share one p in new writing. It goes on the first span with text, once in each call and so once
  // a paragraph.
  bool widthPending = mExtensionMode && IsOpenCaptions(mStreamFormat);
  CaptionTextParagraph::SpanList spans;
  paragraph.GetCaptionTextSpans(spans);
  for (const auto& span : spans) {
    if (!span || span->GetSpanText().empty()) continue;
    if (span->GetIsLineBreak()) {
      AppendTtml(p, ttml::kBr);
      continue;
    }
    // The span is built outside the tree and joins the p at the end, when its text and attributes
    // are in place.
    DOMElement* element = CreateTtmlElement(mDocument, ttml::kSpan, mPrefix);
    if (!element) continue;
    if (widthPending && paragraph.GetParagraphLineWidth() > 0) {
      SetAttribute(element, ttml::kZemraNamespace, ttml::kZemraPrefix, ttml::kLineWidth,
                   Decimal(paragraph.GetParagraphLineWidth()) + u"px");
      widthPending = false;
    }
    SetText(element, SpanText(span->GetSpanText()));
    WriteSpanStyleDifferences(element, style, regionStyle, *span);
    p->appendChild(element);
  }
}

void CaptionXmlFileWriter::WriteSpanStyleDifferences(DOMElement* element, const StylePtr& style,
                                                     const StylePtr& regionStyle, const CaptionTextSpan& span) {
  if (!element) return;
  const TextSpanAttributes a = span.GetTextSpanStyleAttributes();
  // Rows and frame height go along with every comparison, for sizes that depend on them.
  const SpanSizeBase base{mMetadata.GetMaxNumberOfRow(), float(mFrameHeight)};
  for (const StyleAttribute& attribute : GetStyleAttributes()) {
    // Entries that do not take part in inheritance are passed over.
    if (!attribute.inherits) continue;
    // The paragraph's style where it has the value, else the region's, else the default.
    const TTMLStyleInfo* inherited = nullptr;
    // The source is chosen for each attribute separately, so one value may be compared with the
    // paragraph's style and the next with the region's.
    if (style && attribute.has(*style)) {
      inherited = style.get();
    } else if (regionStyle && attribute.has(*regionStyle)) {
      inherited = regionStyle.get();
    }
    // A null source stands for the default. No text means that the span agrees with what it
    // inherits and needs no attribute.
    if (const auto text = attribute.printSpanDifference(a, inherited, base)) {
      SetAttribute(element, ttml::kTTSNamespace, ttml::kTTSPrefix, attribute.name, *text);
    }
  }
}

}  // namespace kivcaptioning
