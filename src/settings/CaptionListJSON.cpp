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

std::any TextStyleToJSON(const TextSpanAttributes& style) {
  std::any object = NewJSONObject();
  AddColorToObject(object, "mForegroundColor", style.GetForegroundColor());
  AddColorToObject(object, "mBackgroundColor", style.GetBackgroundColor());
  AddColorToObject(object, "mForegroundEdgeColor", style.GetForegroundEdgeColor());
  AddFloatToObject(object, "mTextEdgeWidth", style.GetTextEdgeWidth());
  AddStringToObject(object, "mFontName", style.GetFontName());
  AddUIntToObject(object, "mFontStyle", SignExtended(style.GetFontStyle()));
  AddFloatToObject(object, "mFontSize", style.GetFontSize());
  AddBoolToObject(object, "mUnderlined", style.IsUnderlined());
  AddUIntToObject(object, "mTag", SignExtended(style.GetTextTag()));
  AddUIntToObject(object, "mOffset", SignExtended(style.GetTextOffset()));
  AddUIntToObject(object, "mEdgeType", SignExtended(style.GetTextEdge()));
  return object;
}

std::any ParagraphStyleToJSON(const ParagraphStyleAttributes& style) {
  std::any object = NewJSONObject();
  AddColorToObject(object, "mFillColor", style.GetFillColor());
  AddColorToObject(object, "mBorderColor", style.GetBorderColor());
  AddUIntToObject(object, "mBorderType", SignExtended(style.GetBorderType()));
  AddUIntToObject(object, "mTextAlignment", SignExtended(style.GetTextAlignment()));
  AddUIntToObject(object, "mPrintDirection", SignExtended(style.GetPrintDirection()));
  AddUIntToObject(object, "mScrollDirection", SignExtended(style.GetScrollDirection()));
  AddUIntToObject(object, "mAnchorID", SignExtended(style.GetAnchorID()));
  AddFloatToObject(object, "mLineHeightToTextRatio", style.GetLineHeightToTextRatio());
  return object;
}

std::any SpanToJSON(const CaptionTextSpan& span) {
  std::any object = NewJSONObject();
  AddStringToObject(object, "mSpanText", span.GetSpanText());
  AddValueToObject(object, "mTextSpanStyleAttributes", TextStyleToJSON(span.GetTextSpanStyleAttributes()));
  AddBoolToObject(object, "mIsLineBreak", span.GetIsLineBreak());
  return object;
}

std::any ParagraphToJSON(const CaptionTextParagraph& paragraph) {
  std::any object = NewJSONObject();
  CaptionTextParagraph::SpanList spans;
  paragraph.GetCaptionTextSpans(spans);
  AddValueToObject(object, "mCaptionTextSpans", ObjectArrayToJSON(spans, SpanToJSON));
  AddValueToObject(object, "mParagraphStyleAttributes", ParagraphStyleToJSON(paragraph.GetParagraphStyleAttributes()));
  AddPositionToObject(object, "mOffset", paragraph.GetCaptionPosition());
  AddIntToObject(object, "mLineHeight", paragraph.GetParagraphLineHeight());
  AddIntToObject(object, "mLineWidth", paragraph.GetParagraphLineWidth());
  UTF16String styleID;
  paragraph.GetReferencedStyleID(styleID);
  AddStringToObject(object, "mReferencedStyleID", styleID);
  return object;
}

std::any CaptionToJSON(const Caption& caption) {
  std::any object = NewJSONObject();
  AddValueToObject(object, "mCaptionTextParagraphs",
                   ObjectArrayToJSON(caption.GetCaptionTextParagraphs(), ParagraphToJSON));
  AddIntToObject(object, "mBeginTime", caption.GetBeginTime().GetTicks());
  AddIntToObject(object, "mEndTime", caption.GetEndTime().GetTicks());
  AddUIntToObject(object, "mCaptionType", SignExtended(caption.GetCaptionType()));
  // An area without a positive size is no area: it goes out as zeros.
  FloatRect area(0.0f, 0.0f, 0.0f, 0.0f);
  bool inPercent = false;
  caption.GetRegionArea(area, inPercent);
  AddRectToObject(object, "mRegionArea", area);
  AddBoolToObject(object, "mRegionAreaInPercent", inPercent);
  AddUIntToObject(object, "mRegionDisplayAlignment", SignExtended(caption.GetRegionDisplayAlignment()));
  UTF16String regionID;
  caption.GetReferencedRegionID(regionID);
  AddStringToObject(object, "mReferencedRegionID", regionID);
  return object;
}

}  // namespace

// The metadata's fields as stored: while a header is attached the getters answer from it.
struct CaptioningMetadataJSON {
  static std::any ToJSON(const CaptioningMetadata& m) {
    std::any object = NewJSONObject();
    AddFloatToObject(object, "mCaptionsAreaRatio", m.mCaptionsAreaRatio);
    AddStringToObject(object, "mTitle", m.mTitle);
    AddStringToObject(object, "mDescription", m.mDescription);
    AddStringToObject(object, "mCopyright", m.mCopyright);
    AddStringToObject(object, "mLanguage", m.mLanguage);
    AddUIntToObject(object, "mTimeBase", SignExtended(m.mTimeBase));
    AddStringToObject(object, "mData", m.mData);
    AddIntToObject(object, "mSmpteBeginTime", m.mSmpteBeginTime.GetTicks());
    AddStringToObject(object, "mSmpteDataType", m.mSmpteDataType);
    AddStringToObject(object, "mSmpteDataEncoding", m.mSmpteDataEncoding);
    AddUIntToObject(object, "mLanguageCode", SignExtended(m.mLanguageCode));
    AddUIntToObject(object, "mLanguageGroup", SignExtended(m.mLanguageGroup));
    AddIntToObject(object, "mMaxCharactersInRow", m.mMaxCharactersInRow);
    AddIntToObject(object, "mMaxNumberOfRow", m.mMaxNumberOfRow);
    if (m.mSTLMetadata) AddSTLMetadataToObject(object, "mSTLMetadata", m.mSTLMetadata);
    AddBoolToObject(object, "mEasyReader", m.mEasyReader);
    return object;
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
  CaptionVector captions;
  GetCaptions(captions);
  std::any object = NewJSONObject();
  AddValueToObject(object, "mCaptions", ObjectArrayToJSON(captions, CaptionToJSON));
  // The stored flag, not the answer of GetIsWideScreen.
  AddBoolToObject(object, "mIsWideScreen", mIsWideScreen);
  AddUIntToObject(object, "mStreamFormat", SignExtended(static_cast<std::int32_t>(mStreamFormat)));
  AddValueToObject(object, "mCaptionsMetadata", CaptioningMetadataJSON::ToJSON(mCaptionsMetadata));
  return ser::GetJSONUTF8String(object, false);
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
