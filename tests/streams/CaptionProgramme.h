#pragma once
// Programmes of captions as a broadcaster writes them, for the tests and benchmarks of the
// display model: every few seconds a caption, by turns a two-row pop-on, two roll-up lines,
// a paint-on line and a pop-on placed higher, with varied text.
#include <cstdint>
#include <memory>
#include <string>

#include "kivcaptioning/CaptionTrackList.h"

namespace kivcaptioning::testutil {

inline std::shared_ptr<CaptionTextParagraph> ProgrammeRow(int column, int row, int columns,
                                                          const kivcore::UTF16String& text) {
  auto span = std::make_shared<CaptionTextSpan>();
  span->SetCaptionText(text);
  auto paragraph = std::make_shared<CaptionTextParagraph>();
  paragraph->AppendCaptionTextSpan(span);
  paragraph->SetCaptionPosition(Position(boost::rational<int>(column, columns), boost::rational<int>(row, 15)));
  return paragraph;
}

inline kivcore::UTF16String ProgrammeText(std::int64_t n, const char16_t* words) {
  const std::string number = std::to_string(n);
  return kivcore::UTF16String(number.begin(), number.end()) + u" " + words;
}

// A list of `format` with a caption every 3 seconds from 1 s on, each up for 2.5 s.
inline std::shared_ptr<CaptionList> MakeProgrammeList(StreamFormat format, std::int64_t seconds) {
  constexpr std::int64_t kTicks = kivmediatypes::kTicksPerSecond;
  auto list = std::make_shared<CaptionList>();
  list->SetStreamFormat(format);
  const int columns = GetCaptionColumns(format, false);
  for (std::int64_t n = 0; 1 + 3 * n + 3 <= seconds; ++n) {
    auto caption = std::make_shared<Caption>();
    caption->SetBeginTime(kivmediatypes::TickTime((1 + 3 * n) * kTicks));
    caption->SetEndTime(kivmediatypes::TickTime((1 + 3 * n) * kTicks + 5 * kTicks / 2));
    switch (n % 5) {
      case 0:
        caption->SetCaptionType(kCaptionType_PopOn);
        caption->AppendCaptionTextParagraph(ProgrammeRow(4, 13, columns, ProgrammeText(n, u"pop-on caption")));
        caption->AppendCaptionTextParagraph(ProgrammeRow(6, 14, columns, u"on two rows"));
        break;
      case 1:
      case 2:
        caption->SetCaptionType(kCaptionType_RollUp2);
        caption->AppendCaptionTextParagraph(ProgrammeRow(0, 14, columns, ProgrammeText(n, u"rolls up \u266a\u266a")));
        break;
      case 3:
        caption->SetCaptionType(kCaptionType_PaintOn);
        caption->AppendCaptionTextParagraph(ProgrammeRow(2, 10, columns, ProgrammeText(n, u"painted on")));
        break;
      default:
        caption->SetCaptionType(kCaptionType_PopOn);
        caption->AppendCaptionTextParagraph(ProgrammeRow(8, 2, columns, ProgrammeText(n, u"at the top")));
        break;
    }
    list->InsertCaption(caption);
  }
  return list;
}

inline CaptionTrackList MakeProgramme(StreamFormat format, std::int64_t seconds) {
  CaptionTrackList tracks;
  tracks.InsertCaptionList(MakeProgrammeList(format, seconds), format, false);
  return tracks;
}

}  // namespace kivcaptioning::testutil
