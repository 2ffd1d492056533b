#pragma once
// Teletext-coded text (the text field of EBU N19 subtitle blocks, the text of OP-47 row
// packets) into caption paragraphs, one row at a time. The attribute state (colours, box,
// size, italics) lives here between rows, as on a teletext row; callers reset it where a
// subtitle or row packet starts.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <boost/container/small_vector.hpp>

#include "kivcaptioning/CaptionTextParagraph.h"
#include "kivcaptioning/CaptionTextSpan.h"
#include "kivcaptioning/CaptioningColor.h"
#include "kivcaptioning/CaptioningImportSettings.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivcore/RefCountedObject.h"

namespace kivcaptioning {

// Bytes of coded text that end a row or the text of a block.
inline constexpr std::uint8_t kTextRowEnd = 0x8A;
inline constexpr std::uint8_t kTextUnusedSpace = 0x8F;

class EbuN19LineParser : public kivcore::utility::RefCountedObject {
 public:
  // Where a row's text goes when the file gives a justification code.
  enum Justification : int {
    kJustification_None = 0,  // placed by its own leading spaces
    kJustification_Left = 1,
    kJustification_Right = 2,
    kJustification_Center = 3,
  };

  explicit EbuN19LineParser(const std::shared_ptr<CaptioningImportSettings>& settings);
  ~EbuN19LineParser() override = default;

  // The text's stream format, the justification and anchor the settings give, and the
  // default span style for the frame; then resets the attributes.
  void Initialize(StreamFormat format, int frameWidth, int frameHeight);
  // Open subtitling takes the grid given; teletext and Australian formats keep their own.
  void SetRowsAndColumns(int rows, int columns);
  void SetCharacterCodeTable(int table) { mCharacterCodeTable = table; }
  // Kept only when the text alignment is taken from the file.
  void SetJustification(int justification);
  void ResetRowAttributes();

  // Decodes one row from `position` up to min(end, text.size()). True when a row was
  // completed: `position` is then behind it and `paragraph` holds the row when it had any
  // text, and `row` has moved on. False when the text ran out inside a row: nothing was
  // produced and `position` and the attribute state are as they were, so that the caller
  // can join more text and decode the row again.
  [[nodiscard]] bool DecodeRow(const std::vector<std::uint8_t>& text, std::size_t& position, const std::size_t& end,
                               int& row, std::shared_ptr<CaptionTextParagraph>& paragraph);

  void GetRowsAndColumns(int& rows, int& columns) const {
    rows = mRows;
    columns = mColumns;
  }
  ParagraphStyleAttributes::AnchorID GetAnchorID() const { return mAnchorID; }
  int GetJustification() const { return mJustification; }

 private:
  // A row holds a few spans: they stay inside the list while it is decoded.
  using SpanList = boost::container::small_vector<std::shared_ptr<CaptionTextSpan>, 4>;

  // What a row decode changes and a failed one gives back.
  struct AttributeState {
    TextSpanAttributes currentTextStyle;
    bool box = false;
    CaptioningColor boxColor = kCaptioningColor_Transparent;
  };

  void ApplySpacingAttribute(std::uint8_t code);
  void ApplyOpenSubtitlingCode(std::uint8_t code);
  void SetBox(bool on);
  void SetBackgroundFromBox();
  // The character of byte `c` (0x20..0x7F or 0xA0..0xFF), found at `i`; a diacritical mark
  // may take the byte after it too. 0 when the bytes give none.
  kivcore::UTF16Char DecodeCharacter(std::uint8_t c, const std::vector<std::uint8_t>& text, std::size_t& i,
                                     std::size_t stop) const;
  void FinishRow(SpanList& spans, int& row, std::shared_ptr<CaptionTextParagraph>& paragraph) const;

  bool IsTeletextGrid() const { return IsTeletext(mStreamFormat) || IsAustralianCaption(mStreamFormat); }

  std::shared_ptr<CaptioningImportSettings> mSettings;
  StreamFormat mStreamFormat = kStreamFormat_Undefined;
  int mRows = 0;
  int mColumns = 0;
  ParagraphStyleAttributes::AnchorID mAnchorID = ParagraphStyleAttributes::kAnchorID_Unset;
  TextSpanAttributes mDefaultTextStyle;
  int mCharacterCodeTable = 0;
  int mJustification = kJustification_None;
  bool mTextAlignmentFromFile = true;
  bool mUnderlineFromFile = true;
  bool mForegroundColorFromFile = true;
  bool mBackgroundColorFromFile = true;
  AttributeState mState;
  // The text of the span a row decode is on, kept to spare a new buffer each row.
  kivcore::UTF16String mRowText;
};

}  // namespace kivcaptioning
