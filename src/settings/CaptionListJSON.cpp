// The JSON form of a whole caption list: captions, paragraphs, spans, their styles and the
// list's metadata, keyed by the members' own names. Kept beside the typed JSON values so
// that the model itself needs no JSON code.
#include <any>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>

#include "kivcaptioning/CaptionList.h"
#include "model/CatchAtBoundary.h"
#include "settings/TypedJSON.h"

namespace kivcaptioning {
namespace {

namespace ser = kivcore::serialization;
using kivcore::UTF16String;
using kivmediatypes::TickTime;

constexpr const char* kFromJSONContext = "kivcaptioning::CaptionList::FromJSON";

// Enumerations travel as unsigned integers holding the 32-bit value sign-extended, so -1
// becomes the largest 64-bit value.
std::uint64_t SignExtended(std::int32_t value) { return static_cast<std::uint64_t>(static_cast<std::int64_t>(value)); }

// An array element for a reader that checks its kind; a null one fails like a refused kind.
const std::any& Element(const ser::JSONValuePtr& element) {
  if (!element) throw std::bad_any_cast();
  return *element;
}

// The elements of a member that must be present and an array.
const ser::JSONArray& RequireArray(const std::any& object, const char* key) {
  const ser::JSONValuePtr value = ser::GetVariantInObject(object, key);
  const auto* array = value ? std::any_cast<ser::JSONArray>(value.get()) : nullptr;
  if (!array) throw std::runtime_error(std::string("\"") + key + "\" missing or not an array");
  return *array;  // owned by `object`, which outlives the caller's use
}

// ---- Writers ----
// Straight into text, members in key order (see TextMembers).

void TextStyleToJSON(TextMembers& object, const TextSpanAttributes& style) {
  object.Object("mBackgroundColor", [&](TextMembers& c) { ColorMembers(c, style.GetBackgroundColor()); });
  object.UInt("mEdgeType", SignExtended(style.GetTextEdge()));
  object.String("mFontName", style.GetFontName());
  object.Float("mFontSize", style.GetFontSize());
  object.UInt("mFontStyle", SignExtended(style.GetFontStyle()));
  object.Object("mForegroundColor", [&](TextMembers& c) { ColorMembers(c, style.GetForegroundColor()); });
  object.Object("mForegroundEdgeColor", [&](TextMembers& c) { ColorMembers(c, style.GetForegroundEdgeColor()); });
  object.UInt("mOffset", SignExtended(style.GetTextOffset()));
  object.UInt("mTag", SignExtended(style.GetTextTag()));
  object.Float("mTextEdgeWidth", style.GetTextEdgeWidth());
  object.Bool("mUnderlined", style.IsUnderlined());
}

void ParagraphStyleToJSON(TextMembers& object, const ParagraphStyleAttributes& style) {
  object.UInt("mAnchorID", SignExtended(style.GetAnchorID()));
  object.Object("mBorderColor", [&](TextMembers& c) { ColorMembers(c, style.GetBorderColor()); });
  object.UInt("mBorderType", SignExtended(style.GetBorderType()));
  object.Object("mFillColor", [&](TextMembers& c) { ColorMembers(c, style.GetFillColor()); });
  object.Float("mLineHeightToTextRatio", style.GetLineHeightToTextRatio());
  object.UInt("mPrintDirection", SignExtended(style.GetPrintDirection()));
  object.UInt("mScrollDirection", SignExtended(style.GetScrollDirection()));
  object.UInt("mTextAlignment", SignExtended(style.GetTextAlignment()));
}

void SpanToJSON(TextMembers& object, const CaptionTextSpan& span) {
  object.Bool("mIsLineBreak", span.GetIsLineBreak());
  object.String("mSpanText", span.GetSpanText());
  object.Object("mTextSpanStyleAttributes",
                [&](TextMembers& style) { TextStyleToJSON(style, span.GetTextSpanStyleAttributes()); });
}

void ParagraphToJSON(TextMembers& object, const CaptionTextParagraph& paragraph) {
  CaptionTextParagraph::SpanList spans;
  paragraph.GetCaptionTextSpans(spans);
  object.ObjectArray("mCaptionTextSpans", spans, SpanToJSON);
  object.Int("mLineHeight", paragraph.GetParagraphLineHeight());
  object.Int("mLineWidth", paragraph.GetParagraphLineWidth());
  object.Object("mOffset", [&](TextMembers& position) { PositionMembers(position, paragraph.GetCaptionPosition()); });
  object.Object("mParagraphStyleAttributes",
                [&](TextMembers& style) { ParagraphStyleToJSON(style, paragraph.GetParagraphStyleAttributes()); });
  UTF16String styleID;
  paragraph.GetReferencedStyleID(styleID);
  object.String("mReferencedStyleID", styleID);
}

void CaptionToJSON(TextMembers& object, const Caption& caption) {
  object.Int("mBeginTime", caption.GetBeginTime().GetTicks());
  Caption::ParagraphList paragraphs;
  caption.GetCaptionTextParagraphs(paragraphs);
  object.ObjectArray("mCaptionTextParagraphs", paragraphs, ParagraphToJSON);
  object.UInt("mCaptionType", SignExtended(caption.GetCaptionType()));
  object.Int("mEndTime", caption.GetEndTime().GetTicks());
  UTF16String regionID;
  caption.GetReferencedRegionID(regionID);
  object.String("mReferencedRegionID", regionID);
  // An area without a positive size is no area: it goes out as zeros.
  FloatRect area(0.0f, 0.0f, 0.0f, 0.0f);
  bool inPercent = false;
  caption.GetRegionArea(area, inPercent);
  object.Object("mRegionArea", [&](TextMembers& rect) { RectMembers(rect, area); });
  object.Bool("mRegionAreaInPercent", inPercent);
  object.UInt("mRegionDisplayAlignment", SignExtended(caption.GetRegionDisplayAlignment()));
}

}  // namespace

// The metadata's fields as stored: while a header is attached the getters answer from it.
struct CaptioningMetadataJSON {
  static void ToJSON(TextMembers& object, const CaptioningMetadata& m) {
    object.Float("mCaptionsAreaRatio", m.mCaptionsAreaRatio);
    object.String("mCopyright", m.mCopyright);
    object.String("mData", m.mData);
    object.String("mDescription", m.mDescription);
    object.Bool("mEasyReader", m.mEasyReader);
    object.String("mLanguage", m.mLanguage);
    object.UInt("mLanguageCode", SignExtended(m.mLanguageCode));
    object.UInt("mLanguageGroup", SignExtended(m.mLanguageGroup));
    object.Int("mMaxCharactersInRow", m.mMaxCharactersInRow);
    object.Int("mMaxNumberOfRow", m.mMaxNumberOfRow);
    if (m.mSTLMetadata) object.Tree("mSTLMetadata", STLMetadataToJSON(m.mSTLMetadata));
    object.Int("mSmpteBeginTime", m.mSmpteBeginTime.GetTicks());
    object.String("mSmpteDataEncoding", m.mSmpteDataEncoding);
    object.String("mSmpteDataType", m.mSmpteDataType);
    object.UInt("mTimeBase", SignExtended(m.mTimeBase));
    object.String("mTitle", m.mTitle);
  }

  // Only present members are read, over the defaults of a default-constructed metadata.
  static CaptioningMetadata FromJSON(const std::any& value) {
    RequireObject(value);
    CaptioningMetadata m;
    GetFloatInObjectIfPresent(value, "mCaptionsAreaRatio", m.mCaptionsAreaRatio);
    GetStringInObjectIfPresent(value, "mTitle", m.mTitle);
    GetStringInObjectIfPresent(value, "mDescription", m.mDescription);
    GetStringInObjectIfPresent(value, "mCopyright", m.mCopyright);
    GetStringInObjectIfPresent(value, "mLanguage", m.mLanguage);
    GetIntInObjectIfPresent(value, "mTimeBase", m.mTimeBase);
    GetStringInObjectIfPresent(value, "mData", m.mData);
    std::int64_t ticks = 0;
    if (GetInt64InObjectIfPresent(value, "mSmpteBeginTime", ticks)) m.mSmpteBeginTime = TickTime(ticks);
    GetStringInObjectIfPresent(value, "mSmpteDataType", m.mSmpteDataType);
    GetStringInObjectIfPresent(value, "mSmpteDataEncoding", m.mSmpteDataEncoding);
    GetIntInObjectIfPresent(value, "mLanguageCode", m.mLanguageCode);
    GetIntInObjectIfPresent(value, "mLanguageGroup", m.mLanguageGroup);
    GetIntInObjectIfPresent(value, "mMaxCharactersInRow", m.mMaxCharactersInRow);
    GetIntInObjectIfPresent(value, "mMaxNumberOfRow", m.mMaxNumberOfRow);
    GetSTLMetadataInObjectIfPresent(value, "mSTLMetadata", m.mSTLMetadata);
    GetBoolInObjectIfPresent(value, "mEasyReader", m.mEasyReader);
    return m;
  }
};

namespace {

// ---- Readers ----

TextSpanAttributes TextStyleFromJSON(const std::any& value) {
  RequireObject(value);
  const CaptioningColor foreground = GetColorInObject(value, "mForegroundColor");
  const CaptioningColor background = GetColorInObject(value, "mBackgroundColor");
  const CaptioningColor edgeColor = GetColorInObject(value, "mForegroundEdgeColor");
  const float edgeWidth = GetFloatInObject(value, "mTextEdgeWidth");
  const UTF16String fontName = GetStringInObject(value, "mFontName");
  TextSpanAttributes::FontStyle fontStyle{};
  GetIntInObject(value, "mFontStyle", fontStyle);
  const float fontSize = GetFloatInObject(value, "mFontSize");
  const bool underlined = GetBoolInObject(value, "mUnderlined");
  TextSpanAttributes::TextTag tag{};
  GetIntInObject(value, "mTag", tag);
  TextSpanAttributes::TextOffset offset{};
  GetIntInObject(value, "mOffset", offset);
  TextSpanAttributes::TextEdge edge{};
  GetIntInObject(value, "mEdgeType", edge);

  TextSpanAttributes style;
  style.SetForegroundColor(foreground);
  style.SetBackgroundColor(background);
  // The edge setters keep colour alpha, width and type consistent; the stored edge type is
  // set last and wins.
  style.SetForegroundEdgeColor(edgeColor, 2.0f);
  style.SetTextEdgeWidth(edgeWidth);
  style.SetFontName(fontName);
  style.SetFontStyle(fontStyle);
  style.SetFontSize(fontSize);
  style.SetUnderlined(underlined);
  style.SetTextTag(tag);
  style.SetTextOffset(offset);
  style.SetTextEdge(edge);
  return style;
}

ParagraphStyleAttributes ParagraphStyleFromJSON(const std::any& value) {
  RequireObject(value);
  const CaptioningColor fill = GetColorInObject(value, "mFillColor");
  const CaptioningColor border = GetColorInObject(value, "mBorderColor");
  ParagraphStyleAttributes::BorderType borderType{};
  GetIntInObject(value, "mBorderType", borderType);
  ParagraphStyleAttributes::TextAlignmentType alignment{};
  GetIntInObject(value, "mTextAlignment", alignment);
  PrintDirection printDirection{};
  GetIntInObject(value, "mPrintDirection", printDirection);
  ScrollDirection scrollDirection{};
  GetIntInObject(value, "mScrollDirection", scrollDirection);
  ParagraphStyleAttributes::AnchorID anchor{};
  GetIntInObject(value, "mAnchorID", anchor);
  const float ratio = GetFloatInObject(value, "mLineHeightToTextRatio");

  ParagraphStyleAttributes style;
  style.SetFillColor(fill);
  style.SetBorderColor(border);
  style.SetBorderType(borderType);
  style.SetTextAlignment(alignment);
  style.SetPrintDirection(printDirection);
  style.SetScrollDirection(scrollDirection);
  style.SetLineHeightToTextRatio(ratio);
  style.SetAnchorID(anchor);
  return style;
}

std::shared_ptr<CaptionTextSpan> SpanFromJSON(const std::any& value) {
  RequireObject(value);
  const UTF16String text = GetStringInObject(value, "mSpanText");
  const ser::JSONValuePtr styleValue = ser::GetVariantInObject(value, "mTextSpanStyleAttributes");
  const TextSpanAttributes style = styleValue ? TextStyleFromJSON(*styleValue) : TextSpanAttributes();
  const bool lineBreak = GetBoolInObject(value, "mIsLineBreak");

  auto span = std::make_shared<CaptionTextSpan>();
  span->SetCaptionText(text);
  span->SetTextSpanStyleAttributes(style);
  if (lineBreak) span->SetIsLineBreak();
  return span;
}

std::shared_ptr<CaptionTextParagraph> ParagraphFromJSON(const std::any& value) {
  RequireObject(value);
  CaptionTextParagraph::SpanList spans;
  for (const ser::JSONValuePtr& element : RequireArray(value, "mCaptionTextSpans")) {
    spans.push_back(SpanFromJSON(Element(element)));
  }
  const ser::JSONValuePtr styleValue = ser::GetVariantInObject(value, "mParagraphStyleAttributes");
  const ParagraphStyleAttributes style = styleValue ? ParagraphStyleFromJSON(*styleValue) : ParagraphStyleAttributes();
  const Position position = GetPositionInObject(value, "mOffset");
  const int lineHeight = GetIntInObject(value, "mLineHeight");
  const int lineWidth = GetIntInObject(value, "mLineWidth");

  // The referenced style id is not read: the list's styles do not travel with it.
  auto paragraph = std::make_shared<CaptionTextParagraph>();
  for (const auto& span : spans) paragraph->AppendCaptionTextSpan(span);
  paragraph->SetParagraphStyleAttributes(style);
  paragraph->SetCaptionPosition(position);
  paragraph->SetParagraphLineHeight(lineHeight);
  paragraph->SetParagraphLineWidth(lineWidth);
  return paragraph;
}

std::shared_ptr<Caption> CaptionFromJSON(const std::any& value) {
  RequireObject(value);
  auto caption = std::make_shared<Caption>();
  Caption::ParagraphList paragraphs;
  for (const ser::JSONValuePtr& element : RequireArray(value, "mCaptionTextParagraphs")) {
    paragraphs.push_back(ParagraphFromJSON(Element(element)));
  }
  for (const auto& paragraph : paragraphs) caption->AppendCaptionTextParagraph(paragraph);
  caption->SetBeginTime(TickTime(GetInt64InObject(value, "mBeginTime")));
  caption->SetEndTime(TickTime(GetInt64InObject(value, "mEndTime")));
  CaptionType type{};
  GetIntInObject(value, "mCaptionType", type);
  caption->SetCaptionType(type);
  const FloatRect area = GetRectInObject(value, "mRegionArea");
  caption->SetRegionArea(area, GetBoolInObject(value, "mRegionAreaInPercent"));
  RegionDisplayAlignment alignment{};
  GetIntInObject(value, "mRegionDisplayAlignment", alignment);
  caption->SetRegionDisplayAlignment(alignment);
  caption->SetReferencedRegionID(GetStringInObject(value, "mReferencedRegionID"));
  return caption;
}

}  // namespace

kivcore::UTF8String CaptionList::ToJSON() const {
  // Written as the captions are walked: no tree of the whole list is ever built.
  CaptionVector captions;
  GetCaptions(captions);
  ser::JSONTextWriter writer(false);
  TextMembers object(writer);
  writer.BeginObject();
  object.ObjectArray("mCaptions", captions, CaptionToJSON);
  object.Object("mCaptionsMetadata", [&](TextMembers& metadata) { CaptioningMetadataJSON::ToJSON(metadata, mCaptionsMetadata); });
  // The stored flag, not the answer of GetIsWideScreen.
  object.Bool("mIsWideScreen", mIsWideScreen);
  object.UInt("mStreamFormat", SignExtended(static_cast<std::int32_t>(mStreamFormat)));
  writer.EndObject();
  return writer.TakeText();
}

std::shared_ptr<CaptionList> CaptionList::FromJSON(const kivcore::UTF8String& json) {
  auto list = std::make_shared<CaptionList>();
  detail::CatchAtBoundary(kFromJSONContext, [&] {
    const ser::JSONValuePtr root = ser::JSONParse(json);
    if (!root) throw std::runtime_error("JSON not well-formed");
    const std::any& value = *root;
    // Every caption is read before any is stored, so a failure leaves none.
    CaptionVector captions;
    for (const ser::JSONValuePtr& element : RequireArray(value, "mCaptions")) {
      captions.push_back(CaptionFromJSON(Element(element)));
    }
    list->SetCaptions(captions);

    const bool wide = GetBoolInObject(value, "mIsWideScreen");
    StreamFormat format{};
    GetIntInObject(value, "mStreamFormat", format);
    list->mIsWideScreen = wide;
    list->SetStreamFormat(format);

    const ser::JSONValuePtr metadataValue = ser::GetVariantInObject(value, "mCaptionsMetadata");
    // Assigning through SetMetadata also fills a zero grid from the format and derives the
    // wide-screen flag from a CEA-708 row length.
    list->SetMetadata(metadataValue ? CaptioningMetadataJSON::FromJSON(*metadataValue) : CaptioningMetadata());
  });
  return list;
}

}  // namespace kivcaptioning
