// Writing EBU N19 files: the header block from the STL metadata, every text block of every
// caption as a subtitle of 112-byte text fields, all through a safe save.
#include "ebun19/EbuN19FileWriter.h"

#include <algorithm>
#include <boost/date_time/gregorian/gregorian.hpp>
#include <string>

#include "kivcore/Localizer.h"
#include "model/CaptioningLanguageLookups.h"
#include "model/CatchAtBoundary.h"
#include "serialization/NothingToWrite.h"
#include "serialization/SafeSaveBytes.h"
#include "teletext/EbuCodePages.h"
#include "teletext/EbuN19LineParser.h"

namespace kivcaptioning {
namespace {

using kivcore::UTF16String;
using kivmediatypes::TickTime;
using kivmediatypes::TimeDisplay;

// Turns a caption list into the bytes of an STL file and saves them. EncodeAndWriteCaptions picks
// one list, EncodeBlocks cuts its captions into TTI blocks and fills mHeader, and header and
// blocks then go out in one save. The subtitles are encoded before the header, because the header
// records how many blocks and subtitles came out. mTimeDisplay decides both the disk format code
// and the rate of the time fields, so SetTimeDisplayFormat must run before encoding to get the
// 30-frame form.
const TimeDisplay k25Timecode(kivmediatypes::kTimeDisplay_25Timecode);
const TimeDisplay k30Timecode(kivmediatypes::kTimeDisplay_30Timecode);

// The setter and the fallback in EncodeAndWriteCaptions share this test, so they agree on which
// displays have a disk format code.
bool IsSupportedTimeDisplay(const TimeDisplay& display) { return display == k25Timecode || display == k30Timecode; }

// The last `width` decimal digits of a count, zero-padded; negative counts as 0.
std::string Digits(std::int64_t value, std::size_t width) {
  // The cut keeps the low digits: 2024 at width 2 gives 24, and 7 at width 5 gives 00007. It also
  // leaves text no longer than width, so the unsigned subtraction in the return cannot wrap.
  std::string text = std::to_string(std::max<std::int64_t>(value, 0));
  if (text.size() > width) text.erase(0, text.size() - width);
  return std::string(width - text.size(), '0') + text;
}

// YYMMDD of a date, today's local date for an unset one.
std::string DateText(const std::string& stlText) {
  // Six characters are taken as they are, without a check that they are digits; a text of any
  // other length counts as unset.
  if (stlText.size() == 6) return stlText;
  const boost::gregorian::date today = boost::gregorian::day_clock::local_day();
  return Digits(today.year(), 2) + Digits(today.month().as_number(), 2) + Digits(today.day(), 2);
}

// A time as label fields at the display's rate; a time before 0 writes as 0.
void TimeFields(const TickTime& time, const TimeDisplay& display, std::array<std::uint8_t, 4>& out) {
  const kivmediatypes::FrameRate rate =
      kivmediatypes::GetFrameRateForTimeDisplay(display, kivmediatypes::kFrameRate_25);
  std::int64_t fields[4] = {};
  bool negative = false;
  // A time that cannot be split into fields is written as four zeros, not as whatever fields were
  // filled before the failure.
  if (!kivmediatypes::TimeToHMSF(std::max(time, TickTime(0)), rate, display, fields[0], fields[1], fields[2], fields[3],
                                 negative)) {
    out = {};
    return;
  }
  for (std::size_t i = 0; i < out.size(); ++i) out[i] = std::uint8_t(std::clamp<std::int64_t>(fields[i], 0, 255));
}

// HHMMSSFF at the display's rate.
std::string TimecodeText(const TickTime& time, const TimeDisplay& display) {
  const kivmediatypes::FrameRate rate =
      kivmediatypes::GetFrameRateForTimeDisplay(display, kivmediatypes::kFrameRate_25);
  UTF16String text = kivmediatypes::TimeToTimecode(std::max(time, TickTime(0)), rate, display, 0);
  // Erases the separators from back to front, so that each removal leaves the earlier indexes
  // valid: 10:00:05:12 becomes 10:00:0512, then 10:000512, then 10000512.
  for (const std::size_t at : {8, 5, 2}) {
    if (at < text.size()) text.erase(at, 1);
  }
  return std::string(text.begin(), text.begin() + std::ptrdiff_t(std::min<std::size_t>(text.size(), 8)));
}

// The JC byte of a justification.
std::uint8_t JustificationCodeByte(int justification) {
  switch (justification) {
    case EbuN19FileWriter::kJustification_Left: return 1;
    case EbuN19FileWriter::kJustification_Center: return 2;
    case EbuN19FileWriter::kJustification_Right: return 3;
    default: return 0;
  }
}

// Writes values into a header block that it refers to but does not own, so the block must outlive
// it. It blanks nothing itself; CreateHeaderBlock fills the block with spaces first, and short
// values rely on that for their padding.
class HeaderWriter {
 public:
  explicit HeaderWriter(GsiBlock& header) : mHeader(header) {}

  // Bytes at the field's start, at most its width; the rest of the field stays as it is.
  void Set(GsiField field, const std::string& bytes) {
    // The width comes from kGsiLayout, so an overlong value is cut at the end of its field and
    // cannot run into the next one.
    const std::span<std::uint8_t> target = GsiFieldBytes(std::span<std::uint8_t, kGsiBlockSize>(mHeader), field);
    std::copy_n(bytes.begin(), std::min(bytes.size(), target.size()), target.begin());
  }
  // Each UTF-16 unit as its low byte.
  void SetLowBytes(GsiField field, const UTF16String& text) {
    std::string bytes;
    for (const kivcore::UTF16Char c : text) bytes.push_back(char(c & 0xFF));
    Set(field, bytes);
  }
  void SetText(GsiField field, const UTF16String& text, int codePage) {
    std::vector<std::uint8_t> bytes;
    EbuStringToBytes(codePage, text, bytes);
    Set(field, std::string(bytes.begin(), bytes.end()));
  }

 private:
  GsiBlock& mHeader;
};

}  // namespace

// Blank from the start, so GetHeader() returns spaces, not zero bytes, before the first encoding.
EbuN19FileWriter::EbuN19FileWriter(const kivcore::filesupport::File& file) : mFile(file) { mHeader.fill(' '); }

UTF16String EbuN19FileWriter::GetFileFormatExtension() { return u"stl"; }

UTF16String EbuN19FileWriter::GetFileFormatName() {
  return kivcore::config::Localize(
      "$$$/kivcaptioning/serialization/EbuN19FileWriter/Description=EBU N19 Subtitle File");
}

void EbuN19FileWriter::GetSupportedTimeDisplays(std::set<TimeDisplay>& displays) {
  displays = {k25Timecode, k30Timecode};
}

bool EbuN19FileWriter::SetTimeDisplayFormat(TimeDisplay display) {
  if (!IsSupportedTimeDisplay(display)) return false;
  mTimeDisplay = display;
  return true;
}

std::shared_ptr<CaptionList> EbuN19FileWriter::ListToWrite(const CaptionTrackList& in) const {
  CaptionTrackList::TrackMap tracks;
  in.GetCaptionTracks(tracks);
  // Null lists go first, so that the loop can dereference every entry and the last fallback cannot
  // return a null one.
  std::erase_if(tracks, [](const auto& entry) { return !entry.second; });
  if (tracks.empty()) return nullptr;
  // The selected list of the formats this file carries, else the first of them; a track
  // list with none of them writes its selected or first list as before.
  std::shared_ptr<CaptionList> ebu;
  std::shared_ptr<CaptionList> selected;
  for (const auto& [format, list] : tracks) {
    if (IsEbuN19(format)) {
      // A selected EBU N19 list wins at once. With an unselected EBU N19 list and a selected list
      // of another format, the EBU N19 one is still written.
      if (list->GetSelected()) return list;
      if (!ebu) ebu = list;
    }
    if (!selected && list->GetSelected()) selected = list;
  }
  if (ebu) return ebu;
  return selected ? selected : tracks.begin()->second;
}

bool EbuN19FileWriter::EncodeAndWriteCaptions(const CaptionTrackList& in, int, int) {
  return detail::CatchAtBoundary("kivcaptioning::EbuN19FileWriter::EncodeAndWriteCaptions", false, [&] {
    const std::shared_ptr<CaptionList> list = ListToWrite(in);
    // The code below dereferences the list, so this refusal has to leave the lambda and must not
    // return here.
    if (!list) detail::RefuseNothingToWrite();
    // The fallback is stored in the member, so later calls on this writer also use 25-frame time
    // code until the setter changes it.
    if (!IsSupportedTimeDisplay(mTimeDisplay)) mTimeDisplay = k25Timecode;
    std::vector<TtiBlock> blocks;
    // A header alone would be refused by every reader, this library's own among them.
    if (!EncodeBlocks(*list, blocks) || blocks.empty()) detail::RefuseNothingToWrite();

    // The size is exact, so each span handed to ToBytes lies inside the buffer: three blocks take
    // 1024 + 3 * 128 = 1408 bytes, and the last one starts at 1280.
    std::vector<std::uint8_t> bytes(kGsiBlockSize + blocks.size() * kTtiBlockSize);
    std::copy(mHeader.begin(), mHeader.end(), bytes.begin());
    for (std::size_t i = 0; i < blocks.size(); ++i) {
      blocks[i].ToBytes(
          std::span<std::uint8_t, kTtiBlockSize>(bytes.data() + kGsiBlockSize + i * kTtiBlockSize, kTtiBlockSize));
    }

    // A failed write (a full disk) leaves the target as it was and is logged once.
    return detail::SaveBytesSafely(mFile, bytes.data(), bytes.size());
  });
}

bool EbuN19FileWriter::EncodeBlocks(const CaptionList& list, std::vector<TtiBlock>& blocks) {
  blocks.clear();
  if (list.IsEmpty()) return false;
  const CaptioningMetadata metadata = list.GetMetadata();
  STLMetadata stl;
  // Works on a copy, so the corrections below do not reach the metadata of the list. Without
  // attached STL metadata the list's stream format serves as the display standard.
  if (const auto attached = metadata.GetSTLMetadata()) {
    stl = *attached;
  } else {
    stl.SetDisplayStandardCode(list.GetStreamFormat());
  }
  const StreamFormat standard = stl.GetDisplayStandardCode();
  // The subtitle encoder treats teletext and open subtitling differently, so a standard that is
  // neither is settled here, before the encoder and the header use it.
  if (!IsTeletext(standard) && !IsOpenEBUSubtitling(standard)) {
    stl.SetDisplayStandardCode(kStreamFormat_Teletext_Level1);
  }
  stl.SetDiskFormatCode(mTimeDisplay == k30Timecode ? u"STL30.01" : u"STL25.01");
  // The table codes the text and is also named in the header, so both take this corrected value; a
  // table of 7 becomes 0 in both places.
  const int table =
      stl.GetCharacterCodeTable() >= 0 && stl.GetCharacterCodeTable() <= 4 ? int(stl.GetCharacterCodeTable()) : 0;
  stl.SetCharacterCodeTable(CaptioningLanguageGroup(table));

  int subtitles = 0;
  EncodeSubtitles(list, table, stl.GetDisplayStandardCode(), blocks, subtitles);
  // Has to follow EncodeSubtitles, which supplies the counts, and to come before the first in-cue
  // is set below, because it blanks the whole header.
  CreateHeaderBlock(stl, blocks.size(), subtitles);

  if (stl.GetTimeCodeStatus() && !blocks.empty()) {
    const auto& in = blocks.front().timeCodeIn;
    // The start of the first block replaces the first in-cue from the metadata: fields 10, 0, 5,
    // 12 give 10000512. An all-zero start leaves the metadata's value in place.
    if (std::any_of(in.begin(), in.end(), [](std::uint8_t field) { return field != 0; })) {
      std::string text;
      for (const std::uint8_t field : in) text += Digits(field, 2);
      HeaderWriter(mHeader).Set(GsiField::kTimeCodeFirstInCue, text);
    }
  }
  // True even when no caption gave any text and blocks is empty, which is why
  // EncodeAndWriteCaptions tests for that as well.
  return true;
}

void EbuN19FileWriter::EncodeSubtitles(const CaptionList& list, int table, StreamFormat format,
                                       std::vector<TtiBlock>& blocks, int& subtitles) const {
  CaptionList::CaptionVector captions;
  list.GetCaptions(captions);
  const CaptioningMetadata metadata = list.GetMetadata();
  const int columns = metadata.GetMaxCharactersInRow();
  const int rows = metadata.GetMaxNumberOfRow();
  for (const auto& caption : captions) {
    // The subtitles counter runs on from caption to caption, so the numbering is continuous
    // through the list and null captions leave no gap.
    if (caption) EncodeSubtitle(*caption, subtitles, table, format, columns, rows, blocks);
  }
}

// Each turn of the loop finds the end of one run of paragraphs, codes its lines into a single byte
// string, and cuts that string into TTI blocks that share number, times, position and
// justification.
void EbuN19FileWriter::EncodeSubtitle(const Caption& caption, int& subtitles, int table, StreamFormat format,
                                      int columns, int rows, std::vector<TtiBlock>& blocks) const {
  Caption::ParagraphList paragraphs;
  caption.GetCaptionTextParagraphs(paragraphs);
  // Each text block is a subtitle of its own with the caption's times; a reader shows
  // subtitles of equal times together again. A block is a run of paragraphs of one anchor,
  // free-positioned ones only while each line touches the one before, so that lines far
  // apart keep their rows.
  std::size_t first = 0;
  while (true) {
    while (first < paragraphs.size() && !paragraphs[first]) ++first;
    if (first >= paragraphs.size()) return;
    Caption rest;
    for (std::size_t i = first; i < paragraphs.size(); ++i) rest.AppendCaptionTextParagraph(paragraphs[i]);
    std::size_t blockFirst = 0;
    std::size_t last = 0;
    // The search starts at index 0 of rest, so last counts from first and is inclusive: first 2
    // and last 1 mean paragraphs 2 and 3. The clamp below keeps that range inside the list.
    rest.GetTextBlock(0, rows, blockFirst, last);
    last = std::min(last, paragraphs.size() - first - 1);
    Caption block;
    for (std::size_t i = first; i <= first + last; ++i) block.AppendCaptionTextParagraph(paragraphs[i]);
    kivcore::geom::RectT<int> rect;
    std::size_t rectLast = 0;
    block.GetTextBlockRect(0, columns, rows, rect, rectLast);
    const int justification = GetJustificationCode(block, format, rect.left, rect.width, columns);
    int verticalPosition = rect.top;
    // Row 0 of a teletext page is its header row, so a teletext subtitle starts at row 1 or lower.
    if (IsTeletext(format)) verticalPosition = std::max(verticalPosition, 1);

    std::vector<std::uint8_t> text;
    const CaptionTextParagraph* previous = nullptr;
    int previousRow = 0;
    for (std::size_t i = first; i <= first + last; ++i) {
      const auto& paragraph = paragraphs[i];
      if (!paragraph || paragraph->GetNumSpans() == 0) continue;
      int row = 0;
      int column = 0;
      paragraph->GetCaptionRowAndColumn(format, columns, rows, row, column);
      if (previous != nullptr) {
        // The distance in rows becomes that many row-end codes, so a line on row 18 followed by
        // one on row 20 gets two. Skipped paragraphs do not update previousRow, so their rows
        // count as part of the distance.
        int gap = row - previousRow;
        if (IsOpenEBUSubtitling(format) && previous->GetParagraphLineHeight() > 0) {
          // In open subtitling the rows are divided by the line height, so that tall lines do not
          // add blank ones: from row 20 to row 24 at height 2 gives two row ends, not four.
          gap /= previous->GetParagraphLineHeight();
        }
        // At least one row end goes between two lines, even if they report the same row or run
        // upwards; otherwise their text would join on one row.
        text.insert(text.end(), std::size_t(std::max(gap, 1)), kTextRowEnd);
      }
      TeletextTokens tokens;
      EncodeParagraph(*paragraph, format, columns, rows, justification, tokens);
      TokensToBytes(tokens, table, text);
      previous = paragraph.get();
      previousRow = row;
    }
    // Moves on before the empty test, so a block without text still advances the loop and takes no
    // subtitle number.
    first += last + 1;
    if (text.empty()) continue;

    TtiBlock header;
    // Numbers start at 0, and the counter left after the last subtitle is the total that goes into
    // the header.
    header.subtitleNumber = std::uint16_t(subtitles++);
    TimeFields(caption.GetBeginTime(), mTimeDisplay, header.timeCodeIn);
    TimeFields(caption.GetEndTime(), mTimeDisplay, header.timeCodeOut);
    header.verticalPosition = std::uint8_t(std::clamp(verticalPosition, 0, 255));
    header.justificationCode = JustificationCodeByte(justification);
    // Rounds up: 250 bytes need (250 + 111) / 112 = 3 blocks. They get extension numbers 0, 1 and
    // kEbnLastBlock, and the last carries 26 bytes of text and 86 of filler.
    const std::size_t count = (text.size() + kTtiTextSize - 1) / kTtiTextSize;
    for (std::size_t i = 0; i < count; ++i) {
      TtiBlock block = header;
      block.extensionBlockNumber = i + 1 == count ? kEbnLastBlock : std::uint8_t(i);
      block.text.fill(kTextUnusedSpace);
      const std::size_t from = i * kTtiTextSize;
      const std::size_t length = std::min(kTtiTextSize, text.size() - from);
      std::copy_n(text.begin() + std::ptrdiff_t(from), length, block.text.begin());
      blocks.push_back(block);
    }
  }
}

void EbuN19FileWriter::CreateHeaderBlock(const STLMetadata& stl, std::size_t blocks, int subtitles) {
  // Afresh each time: nothing of an earlier file stays in a field this one leaves blank.
  mHeader.fill(' ');
  HeaderWriter header(mHeader);

  int codePage = kEbuCodePage_437;
  // The number written here and the page that codes the text fields must name the same code page,
  // or a reader would decode the titles wrongly. An unknown number is written as 437.
  const UTF16String codePageNumber =
      FindEbuCodePageIndex(stl.GetCodePageNumber(), codePage) ? stl.GetCodePageNumber() : UTF16String(u"437");
  header.SetLowBytes(GsiField::kCodePageNumber, codePageNumber);
  const UTF16String& diskFormat = stl.GetDiskFormatCode();
  header.SetLowBytes(GsiField::kDiskFormatCode,
                     diskFormat == u"STL25.01" || diskFormat == u"STL30.01" ? diskFormat : UTF16String(u"STL25.01"));
  const StreamFormat standard = stl.GetDisplayStandardCode();
  // Every standard other than open subtitling and teletext level 2 is written as level 1.
  header.Set(GsiField::kDisplayStandardCode, standard == kStreamFormat_Open_Ebu          ? "0"
                                             : standard == kStreamFormat_Teletext_Level2 ? "2"
                                                                                         : "1");
  const int table = int(stl.GetCharacterCodeTable());
  header.Set(GsiField::kCharacterCodeTable,
             table >= 1 && table <= 4 ? std::string{'0', char('0' + table)} : std::string("00"));
  header.SetLowBytes(GsiField::kLanguageCode, LanguageCodeToEbuString(stl.GetLanguageCode()));

  // Walks the shared field table through its member pointers, so a text field added to that table
  // is written without a change here.
  for (const GsiTextField& text : kGsiCodePageTextFields) header.SetText(text.field, (stl.*text.get)(), codePage);

  header.Set(GsiField::kCreationDate, DateText(stl.GetCreationDateSTLString()));
  header.Set(GsiField::kRevisionDate, DateText(stl.GetRevisionDateSTLString()));
  header.Set(GsiField::kRevisionNumber, Digits(stl.GetRevisionNumber() < 1 ? 0 : stl.GetRevisionNumber(), 2));
  header.Set(GsiField::kTotalNumberOfTTIBlocks, Digits(std::int64_t(blocks), 5));
  header.Set(GsiField::kTotalNumberOfSubtitles, Digits(subtitles, 5));
  header.Set(GsiField::kTotalNumberOfSubtitleGroups, Digits(stl.GetTotalNumberOfSubtitleGroups(), 3));
  const int characters = stl.GetMaximumNumberOfDisplayableCharacters();
  const int rows = stl.GetMaximumNumberOfDisplayableRows();
  // A limit below 1 counts as unset and is replaced by the teletext grid size.
  header.Set(GsiField::kMaximumCharactersInRow,
             Digits(characters < 1 ? GetCaptionColumns(kStreamFormat_Teletext_Any, false) : characters, 2));
  header.Set(GsiField::kMaximumRows, Digits(rows < 1 ? GetCaptionRows(kStreamFormat_Teletext_Any) : rows, 2));

  header.Set(GsiField::kTimeCodeStatus, stl.GetTimeCodeStatus() ? "1" : "0");
  // With status 0 both time code fields stay blank. With status 1 the first in-cue set here is
  // provisional, since EncodeBlocks may replace it with the start of the first block.
  if (stl.GetTimeCodeStatus()) {
    header.Set(GsiField::kTimeCodeStartOfProgram, TimecodeText(stl.GetStartOfProgram(), mTimeDisplay));
    header.Set(GsiField::kTimeCodeFirstInCue, TimecodeText(stl.GetTimeCodeFirstInCue(), mTimeDisplay));
  }

  // One digit each; a set of more than nine disks has no single-digit form and is written
  // as one disk.
  const int disks = stl.GetTotalNumberOfDisks();
  const int sequence = stl.GetDiskSequenceNumber();
  // Three disks with sequence number 2 are written as 3 and 2; twelve disks give 1 and 1, whatever
  // the sequence number.
  const bool oneDisk = disks < 2 || disks > 9;
  header.Set(GsiField::kTotalNumberOfDisks, oneDisk ? "1" : std::to_string(disks));
  header.Set(GsiField::kDiskSequenceNumber, oneDisk || sequence < 0 || sequence > 9 ? "1" : std::to_string(sequence));

  header.SetLowBytes(GsiField::kCountryOfOrigin, stl.GetCountryOfOrigin());
  header.SetLowBytes(GsiField::kUserDefinedArea, stl.GetUserDefinedArea());
}

}  // namespace kivcaptioning
