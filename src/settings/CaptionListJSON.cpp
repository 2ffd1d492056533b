// The JSON form of a whole caption list: captions, paragraphs, spans, their styles and the
// list's metadata, keyed by the members' own names. Kept beside the typed JSON values so
// that the model itself needs no JSON code.
#include <any>
#include <cstdint>
#include <memory>
#include <type_traits>
#include <vector>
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
// What each object form reads, with the reader's defaults for missing members, and the model
// object made from it. The tree reader and the event reader below both fill these.

struct TextStyleFields {
  CaptioningColor foreground = kCaptioningColor_White;
  CaptioningColor background = kCaptioningColor_White;
  CaptioningColor edgeColor = kCaptioningColor_White;
  float edgeWidth = 0.0f;
  UTF16String fontName;
  TextSpanAttributes::FontStyle fontStyle{};
  float fontSize = 0.0f;
  bool underlined = false;
  TextSpanAttributes::TextTag tag{};
  TextSpanAttributes::TextOffset offset{};
  TextSpanAttributes::TextEdge edge{};

  TextSpanAttributes Make() const {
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
};

struct ParagraphStyleFields {
  CaptioningColor fill = kCaptioningColor_White;
  CaptioningColor border = kCaptioningColor_White;
  ParagraphStyleAttributes::BorderType borderType{};
  ParagraphStyleAttributes::TextAlignmentType alignment{};
  PrintDirection printDirection{};
  ScrollDirection scrollDirection{};
  ParagraphStyleAttributes::AnchorID anchor{};
  float ratio = 0.0f;

  ParagraphStyleAttributes Make() const {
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
};

struct SpanFields {
  UTF16String text;
  TextSpanAttributes style;  // a missing style is the class default
  bool lineBreak = false;

  // Not const: the style setter takes the style by non-const reference.
  std::shared_ptr<CaptionTextSpan> Make() {
    auto span = std::make_shared<CaptionTextSpan>();
    span->SetCaptionText(text);
    span->SetTextSpanStyleAttributes(style);
    if (lineBreak) span->SetIsLineBreak();
    return span;
  }
};

struct ParagraphFields {
  CaptionTextParagraph::SpanList spans;
  ParagraphStyleAttributes style;  // a missing style is the class default
  Position position;
  int lineHeight = 0;
  int lineWidth = 0;

  // The referenced style id is not read: the list's styles do not travel with it.
  std::shared_ptr<CaptionTextParagraph> Make() {
    auto paragraph = std::make_shared<CaptionTextParagraph>();
    for (const auto& span : spans) paragraph->AppendCaptionTextSpan(span);
    paragraph->SetParagraphStyleAttributes(style);
    paragraph->SetCaptionPosition(position);
    paragraph->SetParagraphLineHeight(lineHeight);
    paragraph->SetParagraphLineWidth(lineWidth);
    return paragraph;
  }
};

struct CaptionFields {
  Caption::ParagraphList paragraphs;
  std::int64_t begin = 0;
  std::int64_t end = 0;
  CaptionType type{};
  FloatRect area{0.0f, 0.0f, 0.0f, 0.0f};
  bool inPercent = false;
  RegionDisplayAlignment alignment{};
  UTF16String regionID;

  std::shared_ptr<Caption> Make() const {
    auto caption = std::make_shared<Caption>();
    for (const auto& paragraph : paragraphs) caption->AppendCaptionTextParagraph(paragraph);
    caption->SetBeginTime(TickTime(begin));
    caption->SetEndTime(TickTime(end));
    caption->SetCaptionType(type);
    caption->SetRegionArea(area, inPercent);
    caption->SetRegionDisplayAlignment(alignment);
    caption->SetReferencedRegionID(regionID);
    return caption;
  }
};

// From the tree.

TextSpanAttributes TextStyleFromJSON(const std::any& value) {
  RequireObject(value);
  TextStyleFields f;
  f.foreground = GetColorInObject(value, "mForegroundColor");
  f.background = GetColorInObject(value, "mBackgroundColor");
  f.edgeColor = GetColorInObject(value, "mForegroundEdgeColor");
  f.edgeWidth = GetFloatInObject(value, "mTextEdgeWidth");
  f.fontName = GetStringInObject(value, "mFontName");
  GetIntInObject(value, "mFontStyle", f.fontStyle);
  f.fontSize = GetFloatInObject(value, "mFontSize");
  f.underlined = GetBoolInObject(value, "mUnderlined");
  GetIntInObject(value, "mTag", f.tag);
  GetIntInObject(value, "mOffset", f.offset);
  GetIntInObject(value, "mEdgeType", f.edge);
  return f.Make();
}

ParagraphStyleAttributes ParagraphStyleFromJSON(const std::any& value) {
  RequireObject(value);
  ParagraphStyleFields f;
  f.fill = GetColorInObject(value, "mFillColor");
  f.border = GetColorInObject(value, "mBorderColor");
  GetIntInObject(value, "mBorderType", f.borderType);
  GetIntInObject(value, "mTextAlignment", f.alignment);
  GetIntInObject(value, "mPrintDirection", f.printDirection);
  GetIntInObject(value, "mScrollDirection", f.scrollDirection);
  GetIntInObject(value, "mAnchorID", f.anchor);
  f.ratio = GetFloatInObject(value, "mLineHeightToTextRatio");
  return f.Make();
}

std::shared_ptr<CaptionTextSpan> SpanFromJSON(const std::any& value) {
  RequireObject(value);
  SpanFields f;
  f.text = GetStringInObject(value, "mSpanText");
  if (const ser::JSONValuePtr style = ser::GetVariantInObject(value, "mTextSpanStyleAttributes")) {
    f.style = TextStyleFromJSON(*style);
  }
  f.lineBreak = GetBoolInObject(value, "mIsLineBreak");
  return f.Make();
}

std::shared_ptr<CaptionTextParagraph> ParagraphFromJSON(const std::any& value) {
  RequireObject(value);
  ParagraphFields f;
  for (const ser::JSONValuePtr& element : RequireArray(value, "mCaptionTextSpans")) {
    f.spans.push_back(SpanFromJSON(Element(element)));
  }
  if (const ser::JSONValuePtr style = ser::GetVariantInObject(value, "mParagraphStyleAttributes")) {
    f.style = ParagraphStyleFromJSON(*style);
  }
  f.position = GetPositionInObject(value, "mOffset");
  f.lineHeight = GetIntInObject(value, "mLineHeight");
  f.lineWidth = GetIntInObject(value, "mLineWidth");
  return f.Make();
}

std::shared_ptr<Caption> CaptionFromJSON(const std::any& value) {
  RequireObject(value);
  CaptionFields f;
  for (const ser::JSONValuePtr& element : RequireArray(value, "mCaptionTextParagraphs")) {
    f.paragraphs.push_back(ParagraphFromJSON(Element(element)));
  }
  f.begin = GetInt64InObject(value, "mBeginTime");
  f.end = GetInt64InObject(value, "mEndTime");
  GetIntInObject(value, "mCaptionType", f.type);
  f.area = GetRectInObject(value, "mRegionArea");
  f.inPercent = GetBoolInObject(value, "mRegionAreaInPercent");
  GetIntInObject(value, "mRegionDisplayAlignment", f.alignment);
  f.regionID = GetStringInObject(value, "mReferencedRegionID");
  return f.Make();
}

// Straight from the parser's events, with no tree of the captions: a list's text is mostly
// captions, and their tree would cost more than the parse. This reader takes only text that
// the tree reader reads without a fault, member by member as that reader does (unknown
// members are passed over, a repeated member counts the last time). On anything else (a
// kind a reader refuses, a missing array, a bad fraction) it throws, and FromJSON reads the
// text again through the tree, whose failures are the ones to report.
class CaptionListEvents final : public ser::JSONEventHandler {
 public:
  CaptionListEvents() : mListMembers(ser::JSONObject{}) {}

  // After a parse that succeeded: the captions in text order, and the list's other members
  // as the tree reader would see them.
  CaptionList::CaptionVector& Captions() { return mCaptions; }
  const std::any& ListMembers() const { return mListMembers; }

  bool Null() override { return mTree ? Passed(mTree->Null()) : Scalar(ser::JSONNull{}); }
  bool Bool(bool value) override { return mTree ? Passed(mTree->Bool(value)) : Scalar(value); }
  bool Int(std::int64_t value) override { return mTree ? Passed(mTree->Int(value)) : Scalar(value); }
  bool UInt(std::uint64_t value) override { return mTree ? Passed(mTree->UInt(value)) : Scalar(value); }
  bool Double(double value) override { return mTree ? Passed(mTree->Double(value)) : Scalar(value); }
  bool String(std::string& utf8) override;
  bool Key(std::string& utf8) override;
  bool BeginObject() override;
  bool EndObject() override;
  bool BeginArray() override;
  bool EndArray() override;

 private:
  enum class Form { Root, Captions, Caption, Paragraphs, Paragraph, Spans, Span, TextStyle, ParagraphStyle,
                    Color, Rect, Position, Rational };
  // The members the readers read, by what they hold.
  enum class Field {
    None, Captions, Paragraphs, Spans, BeginTime, EndTime, CaptionType, RegionArea, RegionAreaInPercent,
    RegionDisplayAlignment, ReferencedRegionID, ParagraphStyle, Offset, LineHeight, LineWidth, SpanText, TextStyle,
    IsLineBreak, ForegroundColor, BackgroundColor, EdgeColor, EdgeWidth, FontName, FontStyle, FontSize, Underlined,
    Tag, TextOffset, EdgeType, FillColor, BorderColor, BorderType, TextAlignment, PrintDirection, ScrollDirection,
    AnchorID, Ratio, Red, Green, Blue, Alpha, Left, Top, Width, Height, X, Y, Numerator, Denominator
  };
  struct RationalFields {
    bool present = false;
    int numerator = 0;
    int denominator = 0;
    boost::rational<int> Make() const {
      return present ? MakeCheckedRational(numerator, denominator) : boost::rational<int>(0);
    }
  };
  struct Frame {
    Form form;
    Field field = Field::None;  // of the member whose value comes next
    bool hasArray = false;      // a caption's paragraphs or a paragraph's spans came
    CaptioningColor* color = nullptr;
    FloatRect* rect = nullptr;
    RationalFields* rational = nullptr;
  };

  static Field FieldOf(Form form, const std::string& key);
  static bool IsArray(Form form) { return form == Form::Captions || form == Form::Paragraphs || form == Form::Spans; }
  [[noreturn]] static void Refuse() { throw std::bad_any_cast(); }
  // Every float member of these forms reads as 0 when it is missing, and so when it is null.
  static float FloatOf(const std::any& value) { return IsAbsentFloat(value) ? 0.0f : GetFloatFromVariant(value); }
  template <class Enum>
  static void SetInt(Enum& out, const std::any& value) {
    out = static_cast<Enum>(static_cast<std::underlying_type_t<Enum>>(GetIntFromVariant(value)));
  }

  // A list member passed on to the tree: stored once whole.
  bool Passed(bool ok);
  bool Scalar(const std::any& value);
  void Push(Form form) { mFrames.push_back(Frame{form}); }

  std::vector<Frame> mFrames;
  int mSkipDepth = 0;                           // inside a member no reader reads
  std::unique_ptr<ser::JSONTreeBuilder> mTree;  // a list member the list's own reader reads
  std::string mTreeKey;
  bool mSawCaptions = false;

  CaptionList::CaptionVector mCaptions;
  std::any mListMembers;
  // Only one object of each form is open at a time.
  CaptionFields mCaption;
  ParagraphFields mParagraph;
  SpanFields mSpan;
  TextStyleFields mTextStyle;
  ParagraphStyleFields mParagraphStyle;
  RationalFields mX, mY;
};

CaptionListEvents::Field CaptionListEvents::FieldOf(Form form, const std::string& key) {
  struct Name {
    const char* key;
    Field field;
  };
  static constexpr Name kCaption[] = {
      {"mCaptionTextParagraphs", Field::Paragraphs}, {"mBeginTime", Field::BeginTime},
      {"mEndTime", Field::EndTime}, {"mCaptionType", Field::CaptionType}, {"mRegionArea", Field::RegionArea},
      {"mRegionAreaInPercent", Field::RegionAreaInPercent},
      {"mRegionDisplayAlignment", Field::RegionDisplayAlignment}, {"mReferencedRegionID", Field::ReferencedRegionID}};
  // No "mReferencedStyleID": the tree reader does not read it either.
  static constexpr Name kParagraph[] = {{"mCaptionTextSpans", Field::Spans},
                                        {"mParagraphStyleAttributes", Field::ParagraphStyle},
                                        {"mOffset", Field::Offset},
                                        {"mLineHeight", Field::LineHeight},
                                        {"mLineWidth", Field::LineWidth}};
  static constexpr Name kSpan[] = {{"mSpanText", Field::SpanText},
                                   {"mTextSpanStyleAttributes", Field::TextStyle},
                                   {"mIsLineBreak", Field::IsLineBreak}};
  static constexpr Name kTextStyle[] = {
      {"mForegroundColor", Field::ForegroundColor}, {"mBackgroundColor", Field::BackgroundColor},
      {"mForegroundEdgeColor", Field::EdgeColor}, {"mTextEdgeWidth", Field::EdgeWidth},
      {"mFontName", Field::FontName}, {"mFontStyle", Field::FontStyle}, {"mFontSize", Field::FontSize},
      {"mUnderlined", Field::Underlined}, {"mTag", Field::Tag}, {"mOffset", Field::TextOffset},
      {"mEdgeType", Field::EdgeType}};
  static constexpr Name kParagraphStyle[] = {
      {"mFillColor", Field::FillColor}, {"mBorderColor", Field::BorderColor}, {"mBorderType", Field::BorderType},
      {"mTextAlignment", Field::TextAlignment}, {"mPrintDirection", Field::PrintDirection},
      {"mScrollDirection", Field::ScrollDirection}, {"mAnchorID", Field::AnchorID},
      {"mLineHeightToTextRatio", Field::Ratio}};
  static constexpr Name kColor[] = {
      {"red", Field::Red}, {"green", Field::Green}, {"blue", Field::Blue}, {"alpha", Field::Alpha}};
  static constexpr Name kRect[] = {
      {"left", Field::Left}, {"top", Field::Top}, {"width", Field::Width}, {"height", Field::Height}};
  static constexpr Name kPosition[] = {{"mX", Field::X}, {"mY", Field::Y}};
  static constexpr Name kRational[] = {{"numerator", Field::Numerator}, {"denominator", Field::Denominator}};

  auto find = [&key](const auto& names) {
    for (const Name& name : names) {
      if (key == name.key) return name.field;
    }
    return Field::None;
  };
  switch (form) {
    case Form::Root: return key == "mCaptions" ? Field::Captions : Field::None;
    case Form::Caption: return find(kCaption);
    case Form::Paragraph: return find(kParagraph);
    case Form::Span: return find(kSpan);
    case Form::TextStyle: return find(kTextStyle);
    case Form::ParagraphStyle: return find(kParagraphStyle);
    case Form::Color: return find(kColor);
    case Form::Rect: return find(kRect);
    case Form::Position: return find(kPosition);
    case Form::Rational: return find(kRational);
    case Form::Captions:
    case Form::Paragraphs:
    case Form::Spans: break;
  }
  return Field::None;
}

bool CaptionListEvents::Passed(bool ok) {
  if (mTree->IsComplete()) {
    AddValueToObject(mListMembers, mTreeKey.c_str(), std::move(*mTree->TakeRoot()));
    mTree.reset();
  }
  return ok;
}

bool CaptionListEvents::Key(std::string& utf8) {
  if (mSkipDepth != 0) return true;
  if (mTree) return mTree->Key(utf8);
  Frame& frame = mFrames.back();
  frame.field = FieldOf(frame.form, utf8);
  if (frame.form == Form::Root && frame.field == Field::None) {
    mTree = std::make_unique<ser::JSONTreeBuilder>();
    mTreeKey = utf8;
  }
  return true;
}

bool CaptionListEvents::String(std::string& utf8) {
  if (mSkipDepth != 0) return true;
  if (mTree) return Passed(mTree->String(utf8));
  if (mFrames.empty()) Refuse();
  // Text members take the bytes as they are (GetStringFromVariant would convert the same);
  // other members get the value as the tree holds it.
  switch (mFrames.back().field) {
    case Field::SpanText: mSpan.text = kivcore::string::UTF8to16(utf8); return true;
    case Field::FontName: mTextStyle.fontName = kivcore::string::UTF8to16(utf8); return true;
    case Field::ReferencedRegionID: mCaption.regionID = kivcore::string::UTF8to16(utf8); return true;
    default: return Scalar(ser::JSONString(std::move(utf8)));
  }
}

bool CaptionListEvents::Scalar(const std::any& value) {
  if (mSkipDepth != 0) return true;
  // A root that is no object, or an element of an array of objects.
  if (mFrames.empty() || IsArray(mFrames.back().form)) Refuse();
  Frame& frame = mFrames.back();
  switch (frame.field) {
    case Field::None: return true;
    case Field::BeginTime: mCaption.begin = GetInt64FromVariant(value); return true;
    case Field::EndTime: mCaption.end = GetInt64FromVariant(value); return true;
    case Field::CaptionType: SetInt(mCaption.type, value); return true;
    case Field::RegionAreaInPercent: mCaption.inPercent = GetBoolFromVariant(value); return true;
    case Field::RegionDisplayAlignment: SetInt(mCaption.alignment, value); return true;
    case Field::ReferencedRegionID: mCaption.regionID = GetStringFromVariant(value); return true;
    case Field::LineHeight: mParagraph.lineHeight = GetIntFromVariant(value); return true;
    case Field::LineWidth: mParagraph.lineWidth = GetIntFromVariant(value); return true;
    case Field::SpanText: mSpan.text = GetStringFromVariant(value); return true;
    case Field::IsLineBreak: mSpan.lineBreak = GetBoolFromVariant(value); return true;
    case Field::EdgeWidth: mTextStyle.edgeWidth = FloatOf(value); return true;
    case Field::FontName: mTextStyle.fontName = GetStringFromVariant(value); return true;
    case Field::FontStyle: SetInt(mTextStyle.fontStyle, value); return true;
    case Field::FontSize: mTextStyle.fontSize = FloatOf(value); return true;
    case Field::Underlined: mTextStyle.underlined = GetBoolFromVariant(value); return true;
    case Field::Tag: SetInt(mTextStyle.tag, value); return true;
    case Field::TextOffset: SetInt(mTextStyle.offset, value); return true;
    case Field::EdgeType: SetInt(mTextStyle.edge, value); return true;
    case Field::BorderType: SetInt(mParagraphStyle.borderType, value); return true;
    case Field::TextAlignment: SetInt(mParagraphStyle.alignment, value); return true;
    case Field::PrintDirection: SetInt(mParagraphStyle.printDirection, value); return true;
    case Field::ScrollDirection: SetInt(mParagraphStyle.scrollDirection, value); return true;
    case Field::AnchorID: SetInt(mParagraphStyle.anchor, value); return true;
    case Field::Ratio: mParagraphStyle.ratio = FloatOf(value); return true;
    case Field::Red: frame.color->SetRed(FloatOf(value)); return true;
    case Field::Green: frame.color->SetGreen(FloatOf(value)); return true;
    case Field::Blue: frame.color->SetBlue(FloatOf(value)); return true;
    case Field::Alpha: frame.color->SetAlpha(FloatOf(value)); return true;
    case Field::Left: frame.rect->left = FloatOf(value); return true;
    case Field::Top: frame.rect->top = FloatOf(value); return true;
    case Field::Width: frame.rect->width = FloatOf(value); return true;
    case Field::Height: frame.rect->height = FloatOf(value); return true;
    case Field::Numerator: frame.rational->numerator = GetIntFromVariant(value); return true;
    case Field::Denominator: frame.rational->denominator = GetIntFromVariant(value); return true;
    default: Refuse();  // an object or array member, or an element of an array of objects
  }
}

bool CaptionListEvents::BeginObject() {
  if (mSkipDepth != 0) {
    ++mSkipDepth;
    return true;
  }
  if (mTree) return Passed(mTree->BeginObject());
  if (mFrames.empty()) {
    Push(Form::Root);
    return true;
  }
  Frame& parent = mFrames.back();
  // A member's object starts from the defaults of a present but empty object.
  auto colour = [this](CaptioningColor& color) {
    color = CaptioningColor(0.0f, 0.0f, 0.0f, 0.0f);
    Push(Form::Color);
    mFrames.back().color = &color;
  };
  auto rational = [this](RationalFields& fields) {
    fields = RationalFields{true, 0, 0};
    Push(Form::Rational);
    mFrames.back().rational = &fields;
  };
  switch (parent.form) {
    case Form::Captions: mCaption = {}; Push(Form::Caption); return true;
    case Form::Paragraphs: mParagraph = {}; Push(Form::Paragraph); return true;
    case Form::Spans: mSpan = {}; Push(Form::Span); return true;
    default: break;
  }
  switch (parent.field) {
    case Field::None: mSkipDepth = 1; return true;
    case Field::RegionArea:
      mCaption.area = FloatRect(0.0f, 0.0f, 0.0f, 0.0f);
      Push(Form::Rect);
      mFrames.back().rect = &mCaption.area;
      return true;
    case Field::ParagraphStyle: mParagraphStyle = {}; Push(Form::ParagraphStyle); return true;
    case Field::TextStyle: mTextStyle = {}; Push(Form::TextStyle); return true;
    case Field::Offset: mX = {}; mY = {}; Push(Form::Position); return true;
    case Field::ForegroundColor: colour(mTextStyle.foreground); return true;
    case Field::BackgroundColor: colour(mTextStyle.background); return true;
    case Field::EdgeColor: colour(mTextStyle.edgeColor); return true;
    case Field::FillColor: colour(mParagraphStyle.fill); return true;
    case Field::BorderColor: colour(mParagraphStyle.border); return true;
    case Field::X: rational(mX); return true;
    case Field::Y: rational(mY); return true;
    default: Refuse();
  }
}

bool CaptionListEvents::BeginArray() {
  if (mSkipDepth != 0) {
    ++mSkipDepth;
    return true;
  }
  if (mTree) return Passed(mTree->BeginArray());
  if (mFrames.empty() || IsArray(mFrames.back().form)) Refuse();
  Frame& parent = mFrames.back();
  switch (parent.field) {
    case Field::None: mSkipDepth = 1; return true;
    case Field::Captions:
      mSawCaptions = true;
      mCaptions.clear();
      Push(Form::Captions);
      return true;
    case Field::Paragraphs:
      parent.hasArray = true;
      mCaption.paragraphs.clear();
      Push(Form::Paragraphs);
      return true;
    case Field::Spans:
      parent.hasArray = true;
      mParagraph.spans.clear();
      Push(Form::Spans);
      return true;
    default: Refuse();  // an element that is no object, or a member of another kind
  }
}

bool CaptionListEvents::EndArray() {
  if (mSkipDepth != 0) {
    --mSkipDepth;
    return true;
  }
  if (mTree) return Passed(mTree->EndArray());
  mFrames.pop_back();
  return true;
}

bool CaptionListEvents::EndObject() {
  if (mSkipDepth != 0) {
    --mSkipDepth;
    return true;
  }
  if (mTree) return Passed(mTree->EndObject());
  const Frame frame = mFrames.back();
  mFrames.pop_back();
  switch (frame.form) {
    case Form::Root:
      if (!mSawCaptions) Refuse();
      return true;
    case Form::Caption:
      if (!frame.hasArray) Refuse();
      mCaptions.push_back(mCaption.Make());
      return true;
    case Form::Paragraph:
      if (!frame.hasArray) Refuse();
      mCaption.paragraphs.push_back(mParagraph.Make());
      return true;
    case Form::Span: mParagraph.spans.push_back(mSpan.Make()); return true;
    case Form::TextStyle: mSpan.style = mTextStyle.Make(); return true;
    case Form::ParagraphStyle: mParagraph.style = mParagraphStyle.Make(); return true;
    case Form::Position: {
      // The tree reader's order: x, then y.
      const boost::rational<int> x = mX.Make();
      const boost::rational<int> y = mY.Make();
      mParagraph.position = Position(x, y);
      return true;
    }
    case Form::Color:
    case Form::Rect:
    case Form::Rational:
    case Form::Captions:
    case Form::Paragraphs:
    case Form::Spans: return true;
  }
  return true;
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
  // The list's own members, after its captions were stored: a failure here keeps them.
  auto readListMembers = [](CaptionList& list, const std::any& value) {
    const bool wide = GetBoolInObject(value, "mIsWideScreen");
    StreamFormat format{};
    GetIntInObject(value, "mStreamFormat", format);
    list.mIsWideScreen = wide;
    list.SetStreamFormat(format);

    const ser::JSONValuePtr metadataValue = ser::GetVariantInObject(value, "mCaptionsMetadata");
    // Assigning through SetMetadata also fills a zero grid from the format and derives the
    // wide-screen flag from a CEA-708 row length.
    list.SetMetadata(metadataValue ? CaptioningMetadataJSON::FromJSON(*metadataValue) : CaptioningMetadata());
  };

  // The usual text is read straight from the parser's events; the tree reader reads again
  // whatever that reader does not take, and so reports every failure as it always has.
  try {
    CaptionListEvents events;
    if (ser::JSONParseEvents(json, events)) {
      auto list = std::make_shared<CaptionList>();
      list->SetCaptions(events.Captions());
      readListMembers(*list, events.ListMembers());
      return list;
    }
  } catch (...) {
    // Read again below.
  }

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
    readListMembers(*list, value);
  });
  return list;
}

}  // namespace kivcaptioning
