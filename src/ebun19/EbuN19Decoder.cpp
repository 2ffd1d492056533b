// The EBU N19 header into metadata, and the subtitle blocks into captions.
#include "ebun19/EbuN19Decoder.h"

#include <algorithm>
#include <limits>
#include <optional>
#include <string>

#include <boost/date_time/gregorian/gregorian.hpp>

#include "kivcaptioning/STLMetadata.h"
#include "kivcore/Logging.h"
#include "kivcore/Numeric.h"
#include "model/CaptionObjects.h"
#include "model/CaptioningLanguageLookups.h"
#include "teletext/EbuCodePages.h"

namespace kivcaptioning {
namespace {

using Bytes = std::span<const std::uint8_t>;
using kivcore::UTF16Char;
using kivcore::UTF16String;
using kivmediatypes::TickTime;
using kivmediatypes::TimeDisplay;

// The longest row a subtitle can hold: 99 cells (the widest grid), each a diacritical mark
// and its letter with a code on either side. A row cut across blocks that grows past this
// is finished where it stands, so that joining blocks stays linear in the file's size.
constexpr std::size_t kMaxCutRowBytes = 4 * 99;

// One byte per character.
UTF16String ByteText(Bytes bytes) { return UTF16String(bytes.begin(), bytes.end()); }

// A header text field ends at its first NUL; control characters in it are dropped, so that
// they reach neither the metadata nor the documents written from it.
Bytes UpToNul(Bytes bytes) { return bytes.first(std::size_t(std::find(bytes.begin(), bytes.end(), 0) - bytes.begin())); }
UTF16String WithoutControls(UTF16String text) {
  std::erase_if(text, [](UTF16Char c) { return c < 0x20 || (c >= 0x7F && c <= 0x9F); });
  return text;
}

// An optional sign and decimal digits filling the field, fitting an int; anything else 0.
int WholeFieldNumber(Bytes bytes) {
  std::size_t i = 0;
  const bool negative = !bytes.empty() && bytes[0] == '-';
  if (!bytes.empty() && (bytes[0] == '-' || bytes[0] == '+')) i = 1;
  if (i == bytes.size()) return 0;
  std::int64_t value = 0;
  for (; i < bytes.size(); ++i) {
    if (bytes[i] < '0' || bytes[i] > '9') return 0;
    value = value * 10 + (bytes[i] - '0');
  }
  if (negative) value = -value;
  if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) return 0;
  return int(value);
}

// The decimal digits after leading white space, up to the first other byte; none gives 0.
int LeadingNumber(Bytes bytes) {
  std::size_t i = 0;
  while (i < bytes.size() && (bytes[i] == ' ' || (bytes[i] >= '\t' && bytes[i] <= '\r'))) ++i;
  std::int64_t value = 0;
  for (; i < bytes.size() && bytes[i] >= '0' && bytes[i] <= '9'; ++i) {
    value = std::min<std::int64_t>(value * 10 + (bytes[i] - '0'), std::numeric_limits<int>::max());
  }
  return int(value);
}

// YYMMDD, years from 70 in the last century; a text that is no date gives 1400-01-01.
STLMetadata::Date ReadDate(Bytes bytes) {
  const STLMetadata::Date none(1400, 1, 1);
  if (bytes.size() != 6 || !std::all_of(bytes.begin(), bytes.end(), [](std::uint8_t b) { return b >= '0' && b <= '9'; }))
    return none;
  const auto two = [&](std::size_t i) { return (bytes[i] - '0') * 10 + (bytes[i + 1] - '0'); };
  const int year = (bytes[0] < '7' ? 2000 : 1900) + two(0);
  const int month = two(2);
  const int day = two(4);
  if (month < 1 || month > 12 || day < 1) return none;
  if (day > boost::gregorian::gregorian_calendar::end_of_month_day(year, month)) return none;
  return STLMetadata::Date(year, month, day);
}

// HHMMSSFF at the rate of the time display; text that is no time code gives 0.
TickTime ReadTimeCode(Bytes bytes, const TimeDisplay& display) {
  std::string text;
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (i != 0 && i % 2 == 0) text.push_back(':');
    text.push_back(char(bytes[i]));
  }
  const TickTime time = kivmediatypes::TimecodeToTime(
      text, kivmediatypes::GetFrameRateForTimeDisplay(display, kivmediatypes::kFrameRate_25), display, 0);
  return time == kivmediatypes::kTickTime_Invalid ? TickTime(0) : time;
}

// The text of a block up to and including its first unused-space byte: nothing after it is
// text.
Bytes BlockText(const TtiBlock& block) {
  const auto end = std::find(block.text.begin(), block.text.end(), kTextUnusedSpace);
  return Bytes(block.text.begin(), end == block.text.end() ? end : end + 1);
}

// Comment blocks and user-data blocks carry no subtitle text.
bool CarriesText(const TtiBlock& block) {
  return block.commentFlag == 0 && block.extensionBlockNumber != kEbnUserData;
}

// The stream format of a display standard code. A blank code ("undefined") reads as teletext
// level 1, the standard the writer gives a list of no standard of its own; nothing for a
// code the format does not define.
std::optional<StreamFormat> DisplayStandardFormat(std::uint8_t code) {
  switch (code) {
    case '0':
      return kStreamFormat_Open_Ebu;
    case '1':
    case ' ':
      return kStreamFormat_Teletext_Level1;
    case '2':
      return kStreamFormat_Teletext_Level2;
    default:
      return std::nullopt;
  }
}

// The blocks of the subtitle whose first block is at `first`, into `group`; gives where the
// next subtitle starts. Each block is looked at once: a group takes the blocks of its
// subtitle number up to the last one, passes over blocks of smaller numbers (they belong to
// no subtitle) and ends before a greater number, where the next group starts.
std::size_t CollectGroup(const std::vector<TtiBlock>& blocks, std::size_t first, std::vector<std::size_t>& group) {
  group.assign(1, first);
  const std::uint16_t number = blocks[first].subtitleNumber;
  std::size_t i = first + 1;
  if (blocks[first].extensionBlockNumber == kEbnLastBlock) return i;
  for (; i < blocks.size(); ++i) {
    if (blocks[i].subtitleNumber > number) break;
    if (blocks[i].subtitleNumber < number) continue;
    group.push_back(i);
    if (blocks[i].extensionBlockNumber == kEbnLastBlock) return i + 1;
  }
  return i;
}

}  // namespace

bool EbuN19Decoder::CheckHeader(std::span<const std::uint8_t, kGsiBlockSize> gsi, TimeDisplay& display) {
  const UTF16String diskFormat = ByteText(GsiFieldBytes(gsi, GsiField::kDiskFormatCode));
  TimeDisplay found;
  if (diskFormat == u"STL25.01") {
    found = TimeDisplay(kivmediatypes::kTimeDisplay_25Timecode);
  } else if (diskFormat == u"STL30.01") {
    found = TimeDisplay(kivmediatypes::kTimeDisplay_30Timecode);
  } else {
    return false;
  }
  if (!DisplayStandardFormat(GsiFieldBytes(gsi, GsiField::kDisplayStandardCode)[0])) return false;
  const Bytes table = GsiFieldBytes(gsi, GsiField::kCharacterCodeTable);
  if (table[0] != '0' || table[1] < '0' || table[1] > '4') return false;
  display = found;
  return true;
}

bool EbuN19Decoder::Decode(std::span<const std::uint8_t, kGsiBlockSize> gsi, const std::vector<TtiBlock>& blocks,
                           CaptionTrackList& out, int frameWidth, int frameHeight,
                           const std::shared_ptr<CaptioningImportSettings>& settings) {
  mSettings = settings ? settings : std::make_shared<CaptioningImportSettings>();
  mCaptionList = std::make_shared<CaptionList>();
  mLatestBegin.reset();

  bool mandatory = false;
  mTargetStreamFormat = mSettings->GetTargetStreamFormat(mandatory);
  mCaptionList->SetStreamFormat(mTargetStreamFormat);
  if (!mandatory) mTargetStreamFormat = kStreamFormat_Undefined;

  bool proportional = false;
  const float fontSize = mSettings->GetFontSize(proportional, mandatory);
  mFontSize = 0.0f;
  mFontScale = 0.0f;
  if (mandatory) {
    if (mTargetStreamFormat == kStreamFormat_Open && proportional) {
      mFontScale = fontSize / 100.0f;
    } else {
      mFontSize = fontSize;
    }
  }

  CaptioningMetadata metadata = mCaptionList->GetMetadata();
  mSettings->GetRowsAndColumns(mTargetRows, mTargetColumns, mGridMandatory);
  metadata.SetMaxNumberOfRow(mTargetRows);
  metadata.SetMaxCharactersInRow(mTargetColumns);
  metadata.SetCaptionsAreaByPercent(mSettings->GetCaptionsArea(mandatory));
  mCaptionList->SetMetadata(metadata);

  mLineParser = new EbuN19LineParser(mSettings);

  if (mTargetStreamFormat == kStreamFormat_Open) {
    const float ratio = mCaptionList->GetMetadata().GetCaptionsAreaRatio();
    mAreaWidth = kivcore::numeric::TruncateToInt<int>(float(frameWidth) * ratio + 0.5f);
    mAreaHeight = kivcore::numeric::TruncateToInt<int>(float(frameHeight) * ratio + 0.5f);
  }

  if (!CheckHeader(gsi, mTimeDisplay) || blocks.empty()) return false;

  mFileStreamFormat = *DisplayStandardFormat(GsiFieldBytes(gsi, GsiField::kDisplayStandardCode)[0]);
  mLineParser->Initialize(mFileStreamFormat, frameWidth, frameHeight);

  if (mTargetStreamFormat == kStreamFormat_Undefined) {
    mTargetStreamFormat = mFileStreamFormat;
    mCaptionList->SetStreamFormat(mTargetStreamFormat);
  }

  metadata = mCaptionList->GetMetadata();
  if (!ReadHeaderMetadata(gsi, metadata)) return false;
  const StreamFormat listFormat = mCaptionList->GetStreamFormat();
  if (listFormat == kStreamFormat_Teletext_Level1 || listFormat == kStreamFormat_Teletext_Level2) {
    metadata.SetMaxNumberOfRow(GetCaptionRows(listFormat));
    metadata.SetMaxCharactersInRow(GetCaptionColumns(listFormat, false));
  }
  mCaptionList->SetMetadata(metadata);

  DecodeSubtitleGroups(blocks);
  out.InsertCaptionList(mCaptionList, mTargetStreamFormat, false);
  return true;
}

bool EbuN19Decoder::ReadHeaderMetadata(std::span<const std::uint8_t, kGsiBlockSize> gsi,
                                       CaptioningMetadata& metadata) {
  auto stl = std::make_shared<STLMetadata>();

  const UTF16String codePageNumber = ByteText(GsiFieldBytes(gsi, GsiField::kCodePageNumber));
  int codePage = 0;
  if (!FindEbuCodePageIndex(codePageNumber, codePage)) return false;
  stl->SetCodePageNumber(codePageNumber);
  stl->SetDiskFormatCode(ByteText(GsiFieldBytes(gsi, GsiField::kDiskFormatCode)));

  if (mTargetStreamFormat != mFileStreamFormat &&
      (IsTeletext(mTargetStreamFormat) || IsOpenEBUSubtitling(mTargetStreamFormat))) {
    stl->SetDisplayStandardCode(mTargetStreamFormat);
  } else {
    // The standard the file is read as: a blank code is teletext level 1 here too.
    stl->SetDisplayStandardCode(mFileStreamFormat);
  }

  const Bytes table = GsiFieldBytes(gsi, GsiField::kCharacterCodeTable);
  if (table[0] != '0' || table[1] < '0' || table[1] > '4') return false;
  const int characterCodeTable = table[1] - '0';
  stl->SetCharacterCodeTable(CaptioningLanguageGroup(characterCodeTable));
  mLineParser->SetCharacterCodeTable(characterCodeTable);

  stl->SetLanguageCode(EbuStringToLanguageCode(ByteText(GsiFieldBytes(gsi, GsiField::kLanguageCode))));
  stl->SetCountryOfOrigin(WithoutControls(ByteText(UpToNul(GsiFieldBytes(gsi, GsiField::kCountryOfOrigin)))));

  // The user area keeps its bytes as read: a writer puts them back byte for byte.
  UTF16String userArea = ByteText(GsiFieldBytes(gsi, GsiField::kUserDefinedArea));
  const std::size_t firstUsed = userArea.find_first_not_of(u' ');
  userArea = firstUsed == UTF16String::npos ? UTF16String()
                                            : userArea.substr(firstUsed, userArea.find_last_not_of(u' ') - firstUsed + 1);
  std::replace(userArea.begin(), userArea.end(), u'\x1A', u'*');
  stl->SetUserDefinedArea(userArea);

  stl->SetCreationDate(ReadDate(GsiFieldBytes(gsi, GsiField::kCreationDate)));
  stl->SetRevisionDate(ReadDate(GsiFieldBytes(gsi, GsiField::kRevisionDate)));
  for (const GsiNumberField& number : kGsiNumberFields) {
    const Bytes bytes = GsiFieldBytes(gsi, number.field);
    (stl.get()->*number.set)(number.form == GsiNumberForm::kWholeField ? WholeFieldNumber(bytes)
                                                                         : LeadingNumber(bytes));
  }

  ReadGrid(gsi, *stl, metadata);

  stl->SetTimeCodeStatus(GsiFieldBytes(gsi, GsiField::kTimeCodeStatus)[0] == '1');
  if (stl->GetTimeCodeStatus()) {
    stl->SetStartOfProgram(ReadTimeCode(GsiFieldBytes(gsi, GsiField::kTimeCodeStartOfProgram), mTimeDisplay));
    stl->SetTimeCodeFirstInCue(ReadTimeCode(GsiFieldBytes(gsi, GsiField::kTimeCodeFirstInCue), mTimeDisplay));
  }

  // Kept with their padding, as the writer pads them again.
  for (const GsiTextField& text : kGsiCodePageTextFields) {
    (stl.get()->*text.set)(WithoutControls(EbuBytesToString(codePage, UpToNul(GsiFieldBytes(gsi, text.field)))));
  }

  metadata.SetSTLMetadata(stl);
  return true;
}

void EbuN19Decoder::ReadGrid(std::span<const std::uint8_t, kGsiBlockSize> gsi, STLMetadata& stl,
                             CaptioningMetadata& metadata) {
  int columns = WholeFieldNumber(GsiFieldBytes(gsi, GsiField::kMaximumCharactersInRow));
  int rows = WholeFieldNumber(GsiFieldBytes(gsi, GsiField::kMaximumRows));
  if (IsOpenEBUSubtitling(mFileStreamFormat) && (columns < 1 || rows < 1)) {
    // Open subtitles are placed on the file's own grid; without one they go on the grid
    // the writer falls back to.
    GetCaptionRowsAndColumns(kStreamFormat_Open_Ebu, rows, columns, false);
    kivcore::logging::LogLine("kivcaptioning::EbuN19FileParser::ReadHeaderMetadata: open subtitles without a "
                              "usable MNC/MNR grid are read on " + std::to_string(columns) + " columns by " +
                              std::to_string(rows) + " rows");
  }
  mLineParser->SetRowsAndColumns(rows, columns);
  mLineParser->GetRowsAndColumns(mFileRows, mFileColumns);
  if (!mGridMandatory) {
    mTargetRows = mFileRows;
    mTargetColumns = mFileColumns;
    stl.SetMaximumNumberOfDisplayableCharacters(columns);
    stl.SetMaximumNumberOfDisplayableRows(rows);
    metadata.SetMaxCharactersInRow(columns);
    metadata.SetMaxNumberOfRow(rows);
  } else {
    stl.SetMaximumNumberOfDisplayableCharacters(metadata.GetMaxCharactersInRow());
    stl.SetMaximumNumberOfDisplayableRows(metadata.GetMaxNumberOfRow());
  }
}

void EbuN19Decoder::DecodeSubtitleGroups(const std::vector<TtiBlock>& blocks) {
  // A cumulative set adds each of its subtitles to the rows already on screen, so each one
  // becomes a caption of the set's rows so far. A set's caption is inserted once the next
  // one's in-cue is known: the screen then changes to the next, never showing both.
  Caption::ParagraphList setRows;
  std::shared_ptr<Caption> setCaption;
  const auto closeSet = [&] {
    if (setCaption) InsertCaption(setCaption);
    setCaption.reset();
    setRows.clear();
  };

  std::vector<std::size_t> group;
  for (std::size_t next = 0; next < blocks.size();) {
    next = CollectGroup(blocks, next, group);
    // Statuses the format does not define are read as subtitles of their own.
    const std::uint8_t status = blocks[group.front()].cumulativeStatus;
    const bool inSet = status >= kCumulativeFirst && status <= kCumulativeLast;
    if (!inSet || status == kCumulativeFirst) closeSet();
    auto caption = MakeCaptionObject<Caption>();
    const bool decoded = DecodeSubtitleGroup(blocks, group, *caption);
    if (decoded && !inSet) {
      PlaceCaption(*caption);
      InsertCaption(caption);
    } else if (decoded) {
      const std::shared_ptr<Caption> shown = AddToCumulativeSet(*caption, setRows);
      // The one before ends where this one begins; one that begins no earlier than this
      // shows nothing this does not, and is passed over.
      if (setCaption && shown->GetBeginTime() > setCaption->GetBeginTime()) {
        setCaption->SetEndTime(std::min(setCaption->GetEndTime(), shown->GetBeginTime()));
        InsertCaption(setCaption);
      }
      setCaption = shown;
    }
    if (status == kCumulativeLast) closeSet();
  }
  closeSet();
}

std::shared_ptr<Caption> EbuN19Decoder::AddToCumulativeSet(const Caption& subtitle,
                                                            Caption::ParagraphList& setRows) const {
  // No screen shows more rows than its grid has, so a set carries at most that many of its
  // latest rows on: a long set costs no more than its rows.
  const std::size_t carried = std::size_t(std::max(mFileRows, 1));
  const Caption::ParagraphList own = subtitle.GetCaptionTextParagraphs();
  const std::size_t latest = std::min(own.size(), carried);
  auto shown = MakeCaptionObject<Caption>();
  shown->SetBeginTime(subtitle.GetBeginTime());
  shown->SetEndTime(subtitle.GetEndTime());
  shown->SetCaptionType(subtitle.GetCaptionType());
  const std::size_t earlier = std::min(setRows.size(), carried - latest);
  for (auto row = setRows.end() - std::ptrdiff_t(earlier); row != setRows.end(); ++row) {
    shown->AppendCaptionTextParagraph(MakeCaptionObject<CaptionTextParagraph>(**row));
  }
  for (const auto& row : own) shown->AppendCaptionTextParagraph(row);
  // Carried on as decoded, before placing moves them.
  for (auto row = own.end() - std::ptrdiff_t(latest); row != own.end(); ++row) {
    setRows.push_back(MakeCaptionObject<CaptionTextParagraph>(**row));
  }
  if (setRows.size() > carried) setRows.erase(setRows.begin(), setRows.end() - std::ptrdiff_t(carried));
  // Placed now, while the line parser holds this subtitle's justification.
  PlaceCaption(*shown);
  return shown;
}

void EbuN19Decoder::InsertCaption(const std::shared_ptr<Caption>& caption) {
  // Subtitles shown together (same in and out times, for example one at the top and one
  // at the bottom) become one caption instead of one replacing the other. Captions keep the
  // begin time they were stored under, so only one beginning no later than every caption
  // stored so far can meet one: in a file in time order none is looked for.
  TickTime begin = caption->GetBeginTime();
  std::shared_ptr<Caption> existing;
  if (mLatestBegin && begin <= *mLatestBegin && mCaptionList->GetCaption(begin, existing) && existing &&
      existing->GetBeginTime() == caption->GetBeginTime() && existing->GetEndTime() == caption->GetEndTime()) {
    for (const auto& paragraph : caption->GetCaptionTextParagraphs()) existing->AppendCaptionTextParagraph(paragraph);
    return;
  }
  mCaptionList->InsertCaption(caption);
  if (!mLatestBegin || caption->GetBeginTime() > *mLatestBegin) mLatestBegin = caption->GetBeginTime();
}

bool EbuN19Decoder::DecodeSubtitleGroup(const std::vector<TtiBlock>& blocks, std::span<const std::size_t> group,
                                        Caption& caption) {
  const TtiBlock& first = blocks[group.front()];
  const kivmediatypes::FrameRate rate =
      kivmediatypes::GetFrameRateForTimeDisplay(mTimeDisplay, kivmediatypes::kFrameRate_25);
  const auto timeOf = [&](const std::array<std::uint8_t, 4>& code) {
    return kivmediatypes::HMSFToTime(code[0], code[1], code[2], code[3], false, rate, mTimeDisplay);
  };
  const TickTime begin = timeOf(first.timeCodeIn);
  const TickTime end = std::max(timeOf(first.timeCodeOut), begin);

  int row = 0;
  if (IsTeletext(mFileStreamFormat)) {
    row = std::clamp<int>(first.verticalPosition, 1, 23);
  } else if (IsOpenEBUSubtitling(mFileStreamFormat)) {
    row = std::min<int>(first.verticalPosition, mFileRows);
  } else {
    return false;
  }

  switch (first.justificationCode) {
    case 1:
      mLineParser->SetJustification(EbuN19LineParser::kJustification_Left);
      break;
    case 2:
      mLineParser->SetJustification(EbuN19LineParser::kJustification_Center);
      break;
    case 3:
      mLineParser->SetJustification(EbuN19LineParser::kJustification_Right);
      break;
    default:
      mLineParser->SetJustification(EbuN19LineParser::kJustification_None);
      break;
  }
  mLineParser->ResetRowAttributes();

  DecodeText(blocks, group, row, caption, begin, end);
  return caption.GetBeginTime() != kivmediatypes::kTickTime_Invalid;
}

void EbuN19Decoder::DecodeText(const std::vector<TtiBlock>& blocks, std::span<const std::size_t> group, int row,
                               Caption& caption, TickTime begin, TickTime end) {
  std::vector<std::uint8_t>& buffer = mTextBuffer;
  buffer.clear();
  Caption::ParagraphList& rows = mSubtitleRows;
  rows.clear();
  std::size_t position = 0;
  // Decodes the rows of the buffer; true when its last row continues in the next block.
  const auto decodeRows = [&] {
    while (position < buffer.size()) {
      // Unused space after a row end holds no further row: most subtitles end so, and a
      // row decode would make and drop a span for it.
      if (buffer[position] == kTextUnusedSpace) {
        position = buffer.size();
        break;
      }
      std::shared_ptr<CaptionTextParagraph> paragraph;
      if (!mLineParser->DecodeRow(buffer, position, buffer.size(), row, paragraph)) return true;
      if (!paragraph || paragraph->IsEmpty(false)) continue;
      rows.push_back(std::move(paragraph));
    }
    return false;
  };
  // A row that no block ends (the last block full of text, a subtitle without its last
  // block, or a row longer than any row can be) ends where its text ends.
  const auto finishCutRow = [&] {
    buffer.erase(buffer.begin(), buffer.begin() + std::ptrdiff_t(position));
    buffer.push_back(kTextUnusedSpace);
    position = 0;
    return decodeRows();
  };

  bool cut = false;
  for (const std::size_t index : group) {
    const TtiBlock& block = blocks[index];
    if (!CarriesText(block)) continue;
    if (cut) {
      buffer.erase(buffer.begin(), buffer.begin() + std::ptrdiff_t(position));
    } else {
      buffer.clear();
    }
    const Bytes text = BlockText(block);
    buffer.insert(buffer.end(), text.begin(), text.end());
    position = 0;
    cut = decodeRows();
    if (cut && buffer.size() - position > kMaxCutRowBytes) cut = finishCutRow();
    if (block.extensionBlockNumber == kEbnLastBlock) break;
  }
  if (cut) cut = finishCutRow();

  if (rows.empty()) return;
  caption.SetBeginTime(begin);
  caption.SetEndTime(end);
  caption.SetCaptionType(kCaptionType_PopOn);
  caption.ReserveCaptionTextParagraphs(rows.size());
  for (auto& paragraph : rows) caption.AppendCaptionTextParagraph(std::move(paragraph));
  rows.clear();
}

void EbuN19Decoder::PlaceCaption(Caption& caption) const {
  if (mLineParser->GetJustification() == EbuN19LineParser::kJustification_None) {
    ParagraphStyleAttributes::TextAlignmentType alignment = ParagraphStyleAttributes::kTextAlignment_Left;
    if (caption.GetBlockTextAlignment(mFileColumns, mFileRows, alignment)) {
      caption.SetTextAlignment(alignment, mFileColumns, mFileRows, mFileStreamFormat);
    }
  }

  if (mLineParser->GetAnchorID() != ParagraphStyleAttributes::kAnchorID_Unset) {
    caption.UpdatePositionsFromAnchorID(mFileColumns, mFileRows, mFileStreamFormat);
  } else {
    if (IsOpenEBUSubtitling(mFileStreamFormat)) {
      caption.UpdatePositionsFromAnchorID(mFileColumns, mFileRows, mFileStreamFormat);
    }
    caption.UpdateAnchorIDFromPosition(mFileColumns, mFileRows, mFileStreamFormat);
  }

  if (mTargetStreamFormat != mFileStreamFormat) {
    if (mTargetStreamFormat == kStreamFormat_Open) {
      caption.SetOpenCaptionFontSizes(mFileStreamFormat, mFileColumns, mFileRows, mAreaWidth, mAreaHeight);
    } else {
      caption.RebaseClosedPositions(mFileStreamFormat, mFileColumns, mFileRows, mTargetStreamFormat, mTargetColumns,
                                    mTargetRows);
    }
  } else if (mTargetRows != mFileRows || mTargetColumns != mFileColumns) {
    caption.RebaseClosedPositions(mFileStreamFormat, mFileColumns, mFileRows, mTargetStreamFormat, mTargetColumns,
                                  mTargetRows);
  }

  if (mFontSize > 0.0f || (mFontScale > 0.0f && mFontScale != 1.0f)) {
    const bool open = mTargetStreamFormat == kStreamFormat_Open;
    caption.SetFontSize(mTargetStreamFormat, mFontSize, mFontScale, open ? mAreaWidth : mTargetColumns,
                        open ? mAreaHeight : mTargetRows);
  }
}

}  // namespace kivcaptioning
