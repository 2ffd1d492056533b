/*
 * Builds one fixed CEA-608 programme in memory. BuildProgramme sets the times, takes both rows of
 * a caption from MakeRow and returns a track list that holds a single CC1 list. The text depends
 * only on the caption's index, so each call gives the same programme and the timings of different
 * users can be compared.
 */
#pragma once
// The CEA-608 programme the benchmarks and the peer timing script share: 10,000 pop-on
// captions of two full 32-column rows on CC1, one every 2.16 seconds.
#include <cstdint>
#include <memory>

#include "kivcaptioning/CaptionTrackList.h"

namespace kivbench {

using namespace kivcaptioning;
using kivmediatypes::TickTime;

inline constexpr std::int64_t kCaptionCount = 10000;
inline constexpr std::int64_t kTicksPerMs = kivmediatypes::kTicksPerSecond / 1000;

inline std::shared_ptr<CaptionTextParagraph> MakeRow(int row, std::int64_t index) {
  kivcore::UTF16String text(32, u' ');
  for (std::size_t i = 0; i < text.size(); ++i) text[i] = static_cast<char16_t>(u'a' + (index + i) % 26);
  auto span = std::make_shared<CaptionTextSpan>();
  span->SetCaptionText(text);
  auto paragraph = std::make_shared<CaptionTextParagraph>();
  paragraph->AppendCaptionTextSpan(span);
  paragraph->SetCaptionPosition(Position(boost::rational<int>(0), boost::rational<int>(row, 15)));
  return paragraph;
}

inline CaptionTrackList BuildProgramme() {
  auto list = std::make_shared<CaptionList>();
  list->SetStreamFormat(kStreamFormat_608_CC1);
  for (std::int64_t i = 0; i < kCaptionCount; ++i) {
    auto caption = std::make_shared<Caption>();
    caption->AppendCaptionTextParagraph(MakeRow(13, i));
    caption->AppendCaptionTextParagraph(MakeRow(14, i));
    // Caption 1 runs from 3,160 to 5,160 ms and caption 2 begins at 5,320, which leaves 160 ms
    // between them.
    caption->SetBeginTime(TickTime((1000 + i * 2160) * kTicksPerMs));
    caption->SetEndTime(TickTime((1000 + i * 2160 + 2000) * kTicksPerMs));
    list->InsertCaption(caption);
  }
  CaptionTrackList tracks;
  tracks.InsertCaptionList(list, kStreamFormat_608_CC1, false);
  return tracks;
}

}  // namespace kivbench
