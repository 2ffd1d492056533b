#pragma once
// SubRip (SRT) reading: numbered entries of a timing line and text lines, with HTML-like
// style tags, font colours and "{\an}" anchors in the text.
#include <array>
#include <cstddef>
#include <memory>

#include "kivcaptioning/Caption.h"
#include "kivcaptioning/CaptionList.h"
#include "kivcaptioning/CaptioningColor.h"
#include "kivcaptioning/StreamFormat.h"
#include "serialization/CaptionTextFileParser.h"

namespace kivcaptioning {

// A colour attribute value: a name (any case), "#RRGGBB[AA]", "rgb(r,g,b)" or
// "rgba(r,g,b,a)" with 0 to 255 components; anything else reads as opaque white.
CaptioningColor ParseSubRipColor(const kivcore::UTF16String& value);

// An entry's text with the places of its style tags found once, so that asking whether a
// tag is closed later or was opened earlier costs nothing per tag.
struct SubRipTaggedText {
  explicit SubRipTaggedText(kivcore::UTF16String entryText);

  enum Tag : std::size_t { kItalic, kBold, kUnderline, kFont, kTagCount };
  kivcore::UTF16String text;
  std::array<std::size_t, kTagCount> firstOpen{};  // npos when the text has no opening tag
  std::array<std::size_t, kTagCount> lastClose{};  // npos when it has no closing tag
};

class SubRipFileParser final : public CaptionTextFileParserWStream {
 public:
  // Text already in memory.
  explicit SubRipFileParser(std::unique_ptr<kivcore::iUTF16StringStream>&& stream);
  // The whole file, UTF-8 (with or without a byte-order mark) or UTF-16 with one.
  explicit SubRipFileParser(const kivcore::filesupport::File& file);
  ~SubRipFileParser() override = default;

  static kivcore::UTF16String GetFileFormatExtension();
  static kivcore::UTF16String GetFileFormatName();

 protected:
  // SubRip has no header; the content is not examined.
  bool ValidateHeader() override { return IsStreamGood(); }
  void SetDefaultStyle() override;
  bool DecodeNativeDataIntoCaptions(std::shared_ptr<CaptionTrackList>& out,
                                    const kivmediatypes::TickTime& start) override;
  // No SubRip data travels in an encoded stream.
  bool DecodeNativeDataIntoCaptions(EncodedStream&, const kivmediatypes::TickTime&) override { return false; }
  // Entries are read whole by ParseNextCaption.
  bool ParseInputLine(const kivcore::UTF16String&) override { return false; }
  // One entry; false at the end of the text or before the first index line.
  bool ParseNextCaption() override;
  bool ConvertTextToBinaryData(const kivcore::UTF16String&, BinaryData&) override { return false; }

 private:
  // SubRip times are hh:mm:ss,mmm.
  void UseMillisecondClock();
  // False for a line that is no timing line, an unreadable time and an end before the
  // begin; an end equal to the begin lasts one second.
  bool ProcessTimecodeDataLine(const kivcore::UTF16String& line, kivmediatypes::TickTime& begin,
                               kivmediatypes::TickTime& end) const;
  // The entry's text lines joined by CR, up to the next index line (which is given back).
  void GatherEntryText(kivcore::UTF16String& text, bool firstLineIsText);
  bool EndsEntryText(const kivcore::UTF16String& line);
  void ReadCaptionText();
  void ProcessTextLine(const kivcore::UTF16String& text);
  void PostProcessCaption(Caption& caption) const;
  // Into the list under its begin time; a caption already held there takes its text.
  void StoreCurrentCaption();

  bool GetNextSpan(const SubRipTaggedText& text, std::size_t& position, TextSpanAttributes& attributes,
                   std::shared_ptr<CaptionTextSpan>& span) const;
  // Consumes the run of recognised tags at `position`; true when there was one.
  bool GetStyleUpdate(const SubRipTaggedText& text, std::size_t& position, TextSpanAttributes& style) const;
  bool ConsumeTag(const SubRipTaggedText& text, std::size_t& position, TextSpanAttributes& style) const;
  // The attributes of a "<font" tag at `position`, which always moves past its ">"; true
  // when a colour was read.
  bool GetColorUpdate(const kivcore::UTF16String& text, std::size_t& position, TextSpanAttributes& style) const;
  // Applies and removes the first "{\an" N "}" of the text.
  void ApplyAnchorTag(kivcore::UTF16String& text, CaptionTextParagraph& paragraph) const;
  void SetAnchorIDFromValue(CaptionTextParagraph& paragraph, std::int64_t value) const;

  std::shared_ptr<CaptionList> mCaptionList = std::make_shared<CaptionList>();
  std::shared_ptr<Caption> mCurrentCaption;
  int mRows = 0;
  int mColumns = 0;
  StreamFormat mStreamFormat = kStreamFormat_Open;
};

}  // namespace kivcaptioning
