// The JSON form of a whole caption list: captions, paragraphs, spans, their styles and the
// list's metadata, keyed by the members' own names. Kept beside the typed JSON values so
// that the model itself needs no JSON code.
//
// Each object form is one member table (settings/JSONMembers.h) over the fields a reader
// fills; the writer, the tree reader and the event reader below all walk it.
#include <any>
#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <vector>

#include "kivcaptioning/CaptionList.h"
#include "model/CatchAtBoundary.h"
#include "settings/JSONMembers.h"
#include "settings/TypedJSON.h"

namespace kivcaptioning {
namespace {

namespace ser = kivcore::serialization;
using json::Field;
using kivcore::UTF16String;
using kivmediatypes::TickTime;

constexpr const char* kFromJSONContext = "kivcaptioning::CaptionList::FromJSON";

using Color = json::Object<json::ColorForm>;

// ---- The object forms ----
// Each form's fields start at the reader's defaults for a missing member; Make builds the
// model object in the order its setters need, Of takes what the writer writes.

struct TextStyleForm {
  using Value = TextSpanAttributes;
  struct Fields {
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
  };
  static constexpr auto kMembers = std::tuple{
      Field<Color>("mForegroundColor", &Fields::foreground),
      Field<Color>("mBackgroundColor", &Fields::background),
      Field<Color>("mForegroundEdgeColor", &Fields::edgeColor),
      Field<json::Float>("mTextEdgeWidth", &Fields::edgeWidth),
      Field<json::String>("mFontName", &Fields::fontName),
      Field<json::UInt>("mFontStyle", &Fields::fontStyle),
      Field<json::Float>("mFontSize", &Fields::fontSize),
      Field<json::Bool>("mUnderlined", &Fields::underlined),
      Field<json::UInt>("mTag", &Fields::tag),
      Field<json::UInt>("mOffset", &Fields::offset),  // the subscript or superscript, not a position
      Field<json::UInt>("mEdgeType", &Fields::edge),
  };

  static Fields Of(const Value& s) {
    return {s.GetForegroundColor(), s.GetBackgroundColor(), s.GetForegroundEdgeColor(), s.GetTextEdgeWidth(),
            s.GetFontName(),        s.GetFontStyle(),       s.GetFontSize(),           s.IsUnderlined(),
            s.GetTextTag(),         s.GetTextOffset(),      s.GetTextEdge()};
  }
  static Value Make(const Fields& f) {
    TextSpanAttributes style;
    style.SetForegroundColor(f.foreground);
    style.SetBackgroundColor(f.background);
    // The edge setters keep colour alpha, width and type consistent; the stored edge type is
    // set last and wins.
    style.SetForegroundEdgeColor(f.edgeColor, 2.0f);
    style.SetTextEdgeWidth(f.edgeWidth);
    style.SetFontName(f.fontName);
    style.SetFontStyle(f.fontStyle);
    style.SetFontSize(f.fontSize);
    style.SetUnderlined(f.underlined);
    style.SetTextTag(f.tag);
    style.SetTextOffset(f.offset);
    style.SetTextEdge(f.edge);
    return style;
  }
  static Value Missing() { return Value(); }
};

struct ParagraphStyleForm {
  using Value = ParagraphStyleAttributes;
  struct Fields {
    CaptioningColor fill = kCaptioningColor_White;
    CaptioningColor border = kCaptioningColor_White;
    ParagraphStyleAttributes::BorderType borderType{};
    ParagraphStyleAttributes::TextAlignmentType alignment{};
    PrintDirection printDirection{};
    ScrollDirection scrollDirection{};
    ParagraphStyleAttributes::AnchorID anchor{};
    float ratio = 0.0f;
  };
  static constexpr auto kMembers = std::tuple{
      Field<Color>("mFillColor", &Fields::fill),
      Field<Color>("mBorderColor", &Fields::border),
      Field<json::UInt>("mBorderType", &Fields::borderType),
      Field<json::UInt>("mTextAlignment", &Fields::alignment),
      Field<json::UInt>("mPrintDirection", &Fields::printDirection),
      Field<json::UInt>("mScrollDirection", &Fields::scrollDirection),
      // The unset anchor, -1, goes out as the largest unsigned integer and reads back as -1.
      Field<json::UInt>("mAnchorID", &Fields::anchor),
      Field<json::Float>("mLineHeightToTextRatio", &Fields::ratio),
  };

  static Fields Of(const Value& s) {
    return {s.GetFillColor(),      s.GetBorderColor(),     s.GetBorderType(), s.GetTextAlignment(),
            s.GetPrintDirection(), s.GetScrollDirection(), s.GetAnchorID(),   s.GetLineHeightToTextRatio()};
  }
  static Value Make(const Fields& f) {
    ParagraphStyleAttributes style;
    style.SetFillColor(f.fill);
    style.SetBorderColor(f.border);
    style.SetBorderType(f.borderType);
    style.SetTextAlignment(f.alignment);
    style.SetPrintDirection(f.printDirection);
    style.SetScrollDirection(f.scrollDirection);
    style.SetLineHeightToTextRatio(f.ratio);
    style.SetAnchorID(f.anchor);
    return style;
  }
  static Value Missing() { return Value(); }
};

struct SpanForm {
  using Value = CaptionTextSpan;
  struct Fields {
    UTF16String text;
    TextSpanAttributes style;  // a missing style is the class default
    bool lineBreak = false;
  };
  static constexpr auto kMembers = std::tuple{
      Field<json::String>("mSpanText", &Fields::text),
      Field<json::Object<TextStyleForm>>("mTextSpanStyleAttributes", &Fields::style),
      Field<json::Bool>("mIsLineBreak", &Fields::lineBreak),
  };

  static Fields Of(const Value& span) {
    return {span.GetSpanText(), span.GetTextSpanStyleAttributes(), span.GetIsLineBreak()};
  }
  static std::shared_ptr<Value> Make(const Fields& f) {
    auto span = std::make_shared<CaptionTextSpan>();
    span->SetCaptionText(f.text);
    span->SetTextSpanStyleAttributes(f.style);
    if (f.lineBreak) span->SetIsLineBreak();
    return span;
  }
};

struct ParagraphForm {
  using Value = CaptionTextParagraph;
  struct Fields {
    CaptionTextParagraph::SpanList spans;
    ParagraphStyleAttributes style;  // a missing style is the class default
    Position position;
    int lineHeight = 0;
    int lineWidth = 0;
    UTF16String styleID;
  };
  static constexpr auto kMembers = std::tuple{
      Field<json::Array<SpanForm>>("mCaptionTextSpans", &Fields::spans),
      Field<json::Object<ParagraphStyleForm>>("mParagraphStyleAttributes", &Fields::style),
      Field<json::Object<json::PositionForm>>("mOffset", &Fields::position),
      Field<json::Int>("mLineHeight", &Fields::lineHeight),
      Field<json::Int>("mLineWidth", &Fields::lineWidth),
      // The list's styles do not travel with it, so the id is not read back.
      Field<json::WriteOnly<json::String>>("mReferencedStyleID", &Fields::styleID),
  };

  static Fields Of(const Value& paragraph) {
    Fields f{{},
             paragraph.GetParagraphStyleAttributes(),
             paragraph.GetCaptionPosition(),
             paragraph.GetParagraphLineHeight(),
             paragraph.GetParagraphLineWidth(),
             {}};
    paragraph.GetCaptionTextSpans(f.spans);
    paragraph.GetReferencedStyleID(f.styleID);
    return f;
  }
  static std::shared_ptr<Value> Make(const Fields& f) {
    auto paragraph = std::make_shared<CaptionTextParagraph>();
    for (const auto& span : f.spans) paragraph->AppendCaptionTextSpan(span);
    paragraph->SetParagraphStyleAttributes(f.style);
    paragraph->SetCaptionPosition(f.position);
    paragraph->SetParagraphLineHeight(f.lineHeight);
    paragraph->SetParagraphLineWidth(f.lineWidth);
    return paragraph;
  }
};

struct CaptionForm {
  using Value = Caption;
  struct Fields {
    Caption::ParagraphList paragraphs;
    TickTime begin{0};
    TickTime end{0};
    CaptionType type{};
    FloatRect area{0.0f, 0.0f, 0.0f, 0.0f};
    bool inPercent = false;
    RegionDisplayAlignment alignment{};
    UTF16String regionID;
  };
  static constexpr auto kMembers = std::tuple{
      Field<json::Array<ParagraphForm>>("mCaptionTextParagraphs", &Fields::paragraphs),
      Field<json::Int64>("mBeginTime", &Fields::begin),
      Field<json::Int64>("mEndTime", &Fields::end),
      Field<json::UInt>("mCaptionType", &Fields::type),
      Field<json::Object<json::RectForm>>("mRegionArea", &Fields::area),
      Field<json::Bool>("mRegionAreaInPercent", &Fields::inPercent),
      Field<json::UInt>("mRegionDisplayAlignment", &Fields::alignment),
      Field<json::String>("mReferencedRegionID", &Fields::regionID),
  };

  static Fields Of(const Value& caption) {
    Fields f{{}, caption.GetBeginTime(), caption.GetEndTime(), caption.GetCaptionType(), {0.0f, 0.0f, 0.0f, 0.0f},
             false, caption.GetRegionDisplayAlignment(), {}};
    caption.GetCaptionTextParagraphs(f.paragraphs);
    // An area without a positive size is no area: it goes out as zeros.
    caption.GetRegionArea(f.area, f.inPercent);
    caption.GetReferencedRegionID(f.regionID);
    return f;
  }
  static std::shared_ptr<Value> Make(const Fields& f) {
    auto caption = std::make_shared<Caption>();
    for (const auto& paragraph : f.paragraphs) caption->AppendCaptionTextParagraph(paragraph);
    caption->SetBeginTime(f.begin);
    caption->SetEndTime(f.end);
    caption->SetCaptionType(f.type);
    caption->SetRegionArea(f.area, f.inPercent);
    caption->SetRegionDisplayAlignment(f.alignment);
    caption->SetReferencedRegionID(f.regionID);
    return caption;
  }
};

using STLMetadataKind = json::TreeOf<std::shared_ptr<STLMetadata>, STLMetadataToJSON, GetSTLMetadataInObject>;

}  // namespace

// The metadata's fields as stored (while a header is attached the getters answer from it).
// Only present members are read, over the defaults of a default-constructed metadata.
struct CaptioningMetadataJSON {
  using Value = CaptioningMetadata;
  using Fields = CaptioningMetadata;
  using M = CaptioningMetadata;
  static constexpr auto kMembers = std::tuple{
      Field<json::Float>("mCaptionsAreaRatio", &M::mCaptionsAreaRatio),
      Field<json::String>("mTitle", &M::mTitle),
      Field<json::String>("mDescription", &M::mDescription),
      Field<json::String>("mCopyright", &M::mCopyright),
      Field<json::String>("mLanguage", &M::mLanguage),
      Field<json::UInt>("mTimeBase", &M::mTimeBase),
      Field<json::String>("mData", &M::mData),
      Field<json::Int64>("mSmpteBeginTime", &M::mSmpteBeginTime),
      Field<json::String>("mSmpteDataType", &M::mSmpteDataType),
      Field<json::String>("mSmpteDataEncoding", &M::mSmpteDataEncoding),
      Field<json::UInt>("mLanguageCode", &M::mLanguageCode),
      Field<json::UInt>("mLanguageGroup", &M::mLanguageGroup),
      Field<json::Int>("mMaxCharactersInRow", &M::mMaxCharactersInRow),
      Field<json::Int>("mMaxNumberOfRow", &M::mMaxNumberOfRow),
      Field<json::IfSet<STLMetadataKind>>("mSTLMetadata", &M::mSTLMetadata),
      Field<json::Bool>("mEasyReader", &M::mEasyReader),
  };
  static const Fields& Of(const Value& metadata) { return metadata; }
  static const Value& Make(const Fields& metadata) { return metadata; }
  static Value Missing() { return Value(); }
};

namespace {

// The list itself. Its captions are read and stored first, so that a failure later keeps
// them; the other members follow one by one.
struct ListForm {
  struct Fields {
    CaptionList::CaptionVector captions;
    bool wide = false;
    StreamFormat format{};
    CaptioningMetadata metadata;
  };
  static constexpr auto kCaptions = Field<json::Array<CaptionForm>>("mCaptions", &Fields::captions);
  // The stored flag, not the answer of GetIsWideScreen.
  static constexpr auto kWide = Field<json::Bool>("mIsWideScreen", &Fields::wide);
  static constexpr auto kFormat = Field<json::UInt>("mStreamFormat", &Fields::format);
  static constexpr auto kMetadata =
      Field<json::Object<CaptioningMetadataJSON>>("mCaptionsMetadata", &Fields::metadata);
  static constexpr auto kMembers = std::tuple{kCaptions, kWide, kFormat, kMetadata};
};

// ---- The event reader ----
// Straight from the parser's events, with no tree of the captions: a list's text is mostly
// captions, and their tree would cost more than the parse. This reader takes only text that
// the tree reader reads without a fault, member by member as that reader does (unknown
// members are passed over, a repeated member counts the last time). On anything else (a
// kind a reader refuses, a missing array, a bad fraction) it throws, and FromJSON reads the
// text again through the tree, whose failures are the ones to report.

template <class Kind>
struct ObjectKindOf : std::false_type {};
template <class Form>
struct ObjectKindOf<json::Object<Form>> : std::true_type {
  using FormType = Form;
};
template <class Kind>
struct ArrayKindOf : std::false_type {};
template <class Form>
struct ArrayKindOf<json::Array<Form>> : std::true_type {
  using FormType = Form;
};

template <class Row>
using RowKind = typename std::remove_cvref_t<Row>::KindType;

// The fields of the forms this reader fills, only one object of each open at a time. The
// list's other members (the metadata among them) go to the tree.
using OpenFields =
    std::tuple<ListForm::Fields, CaptionForm::Fields, ParagraphForm::Fields, SpanForm::Fields, TextStyleForm::Fields,
               ParagraphStyleForm::Fields, json::ColorForm::Fields, json::RectForm::Fields,
               json::PositionForm::Fields, json::RationalForm::Fields>;

template <class Form, class Tuple = OpenFields>
inline constexpr bool kOpens = false;
template <class Form, class... Fields>
inline constexpr bool kOpens<Form, std::tuple<Fields...>> =
    (std::is_same_v<typename Form::Fields, Fields> || ...);

// An object member this reader fills itself.
template <class Kind>
inline constexpr bool kOpensObject = false;
template <class Form>
inline constexpr bool kOpensObject<json::Object<Form>> = kOpens<Form>;

class CaptionListEvents final : public ser::JSONEventHandler {
 public:
  CaptionListEvents() : mListMembers(ser::JSONObject{}) {}

  // After a parse that succeeded: the captions in text order, and the list's other members
  // as the tree reader would see them.
  CaptionList::CaptionVector& Captions() { return std::get<ListForm::Fields>(mOpen).captions; }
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
  struct Frame;
  // What the reader does with the members of one form, through its member table.
  struct Ops {
    int (*find)(std::string_view key);
    void (*scalar)(CaptionListEvents& self, const Frame& frame, const std::any& value);
    bool (*text)(CaptionListEvents& self, const Frame& frame, std::string& utf8);
    void (*openObject)(CaptionListEvents& self, const Frame& frame);
    void (*openArray)(CaptionListEvents& self, Frame& frame);
    // The object read for the frame's member (or for an element of it) is complete.
    void (*close)(CaptionListEvents& self, const Frame& frame);
    void (*reset)(CaptionListEvents& self);
    std::uint32_t requiredArrays;  // one bit per row
  };
  struct Frame {
    const Ops* ops;
    bool elements = false;     // the elements of an array member of the frame below
    int member = -1;           // the row of the member whose value comes next
    std::uint32_t arrays = 0;  // one bit per array member that came
  };

  [[noreturn]] static void Refuse() { throw std::bad_any_cast(); }

  template <class Form>
  typename Form::Fields& FieldsOf() {
    return std::get<typename Form::Fields>(mOpen);
  }

  template <class Form>
  static void OnScalar(CaptionListEvents& self, const Frame& frame, const std::any& value) {
    json::VisitMember<Form>(frame.member, [&](const auto& row) {
      using Kind = RowKind<decltype(row)>;
      if constexpr (Kind::kScalar) {
        row.Set(self.FieldsOf<Form>(), Kind::template Decode<typename std::remove_cvref_t<decltype(row)>::ValueType>(value));
      } else {
        Refuse();  // an object or array member
      }
    });
  }

  // Text members take the bytes as they are; other members get the value as the tree holds it.
  template <class Form>
  static bool OnText(CaptionListEvents& self, const Frame& frame, std::string& utf8) {
    bool taken = false;
    json::VisitMember<Form>(frame.member, [&](const auto& row) {
      if constexpr (std::is_same_v<RowKind<decltype(row)>, json::String>) {
        row.Set(self.FieldsOf<Form>(), kivcore::string::UTF8to16(utf8));
        taken = true;
      }
    });
    return taken;
  }

  // A member's object starts from the defaults of a present but empty object.
  template <class Form>
  static void OnOpenObject(CaptionListEvents& self, const Frame& frame) {
    json::VisitMember<Form>(frame.member, [&](const auto& row) {
      using Kind = RowKind<decltype(row)>;
      if constexpr (kOpensObject<Kind>) {
        using Child = typename ObjectKindOf<Kind>::FormType;
        self.FieldsOf<Child>() = {};
        self.mFrames.push_back(Frame{&kOps<Child>});
      } else {
        Refuse();
      }
    });
  }

  template <class Form>
  static void OnOpenArray(CaptionListEvents& self, Frame& frame) {
    json::VisitMember<Form>(frame.member, [&](const auto& row) {
      using Kind = RowKind<decltype(row)>;
      if constexpr (ArrayKindOf<Kind>::value) {
        using Element = typename ArrayKindOf<Kind>::FormType;
        row.Ref(self.FieldsOf<Form>()).clear();
        frame.arrays |= 1u << frame.member;
        self.mFrames.push_back(Frame{&kOps<Element>, true});
      } else {
        Refuse();  // an element that is no object, or a member of another kind
      }
    });
  }

  template <class Form>
  static void OnClose(CaptionListEvents& self, const Frame& frame) {
    json::VisitMember<Form>(frame.member, [&](const auto& row) {
      using Kind = RowKind<decltype(row)>;
      if constexpr (kOpensObject<Kind>) {
        using Child = typename ObjectKindOf<Kind>::FormType;
        row.Set(self.FieldsOf<Form>(), Child::Make(self.FieldsOf<Child>()));
      } else if constexpr (ArrayKindOf<Kind>::value) {
        using Element = typename ArrayKindOf<Kind>::FormType;
        row.Ref(self.FieldsOf<Form>()).push_back(Element::Make(self.FieldsOf<Element>()));
      }
    });
  }

  template <class Form>
  static constexpr std::uint32_t RequiredArrays() {
    std::uint32_t bits = 0;
    std::uint32_t bit = 1;
    std::apply([&](const auto&... row) { ((bits |= ArrayKindOf<RowKind<decltype(row)>>::value ? bit : 0, bit <<= 1), ...); },
               Form::kMembers);
    return bits;
  }

  template <class Form>
  static void OnReset(CaptionListEvents& self) {
    self.FieldsOf<Form>() = {};
  }

  template <class Form>
  static const Ops kOps;

  // A list member passed on to the tree: stored once whole.
  bool Passed(bool ok);
  bool Scalar(const std::any& value);

  std::vector<Frame> mFrames;
  int mSkipDepth = 0;                           // inside a member no reader reads
  std::unique_ptr<ser::JSONTreeBuilder> mTree;  // a list member the list's own reader reads
  std::string mTreeKey;
  std::any mListMembers;
  OpenFields mOpen;
};

template <class Form>
const CaptionListEvents::Ops CaptionListEvents::kOps = {
    json::FindMember<Form>, OnScalar<Form>, OnText<Form>,  OnOpenObject<Form>,
    OnOpenArray<Form>,      OnClose<Form>,  OnReset<Form>, RequiredArrays<Form>()};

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
  if (frame.ops == &kOps<ListForm> && utf8 != ListForm::kCaptions.key) {
    mTree = std::make_unique<ser::JSONTreeBuilder>();
    mTreeKey = utf8;
    return true;
  }
  frame.member = frame.ops->find(utf8);
  return true;
}

bool CaptionListEvents::String(std::string& utf8) {
  if (mSkipDepth != 0) return true;
  if (mTree) return Passed(mTree->String(utf8));
  if (!mFrames.empty() && !mFrames.back().elements && mFrames.back().member >= 0 &&
      mFrames.back().ops->text(*this, mFrames.back(), utf8)) {
    return true;
  }
  return Scalar(ser::JSONString(std::move(utf8)));
}

bool CaptionListEvents::Scalar(const std::any& value) {
  if (mSkipDepth != 0) return true;
  // A root that is no object, or an element of an array of objects.
  if (mFrames.empty() || mFrames.back().elements) Refuse();
  const Frame& frame = mFrames.back();
  if (frame.member >= 0) frame.ops->scalar(*this, frame, value);
  return true;
}

bool CaptionListEvents::BeginObject() {
  if (mSkipDepth != 0) {
    ++mSkipDepth;
    return true;
  }
  if (mTree) return Passed(mTree->BeginObject());
  if (mFrames.empty()) {
    mFrames.push_back(Frame{&kOps<ListForm>});
    return true;
  }
  const Frame& parent = mFrames.back();
  if (parent.elements) {
    parent.ops->reset(*this);
    mFrames.push_back(Frame{parent.ops});
  } else if (parent.member < 0) {
    mSkipDepth = 1;
  } else {
    parent.ops->openObject(*this, parent);
  }
  return true;
}

bool CaptionListEvents::BeginArray() {
  if (mSkipDepth != 0) {
    ++mSkipDepth;
    return true;
  }
  if (mTree) return Passed(mTree->BeginArray());
  if (mFrames.empty() || mFrames.back().elements) Refuse();
  Frame& parent = mFrames.back();
  if (parent.member < 0) {
    mSkipDepth = 1;
  } else {
    parent.ops->openArray(*this, parent);
  }
  return true;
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
  // A caption without its paragraphs, a paragraph without its spans, a list without captions.
  if ((frame.arrays & frame.ops->requiredArrays) != frame.ops->requiredArrays) Refuse();
  if (mFrames.empty()) return true;
  // The owner of an array's element is the frame below the array's.
  const Frame& owner = mFrames.back().elements ? mFrames[mFrames.size() - 2] : mFrames.back();
  owner.ops->close(*this, owner);
  return true;
}

}  // namespace

kivcore::UTF8String CaptionList::ToJSON() const {
  // Written as the captions are walked: no tree of the whole list is ever built.
  ListForm::Fields f{{}, mIsWideScreen, mStreamFormat, mCaptionsMetadata};
  GetCaptions(f.captions);
  ser::JSONTextWriter writer(false);
  TextMembers object(writer);
  writer.BeginObject();
  json::WriteMembers<ListForm>(object, f);
  writer.EndObject();
  return writer.TakeText();
}

std::shared_ptr<CaptionList> CaptionList::FromJSON(const kivcore::UTF8String& json) {
  // The list's own members, after its captions were stored: a failure here keeps them, and
  // a failure in the metadata keeps the flag and the format too.
  auto readListMembers = [](CaptionList& list, const std::any& value) {
    ListForm::Fields f;
    json::ReadMember(value, ListForm::kWide, f, json::Missing::kDefault);
    json::ReadMember(value, ListForm::kFormat, f, json::Missing::kDefault);
    list.mIsWideScreen = f.wide;  // stored directly, without SetIsWideScreen
    list.SetStreamFormat(f.format);
    json::ReadMember(value, ListForm::kMetadata, f, json::Missing::kDefault);
    // Assigning through SetMetadata also fills a zero grid from the format and derives the
    // wide-screen flag from a CEA-708 row length.
    list.SetMetadata(f.metadata);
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
    // Every caption is read before any is stored, so a failure leaves none.
    ListForm::Fields f;
    json::ReadMember(*root, ListForm::kCaptions, f, json::Missing::kKeep);
    list->SetCaptions(f.captions);
    readListMembers(*list, *root);
  });
  return list;
}

}  // namespace kivcaptioning
