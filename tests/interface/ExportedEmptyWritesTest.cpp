// A writer that has nothing to encode says so: whatever a writer reports as written must read
// back, so a list whose captions hold no text is refused with one log line and the target
// stays as it was.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "interface/ExportedWriters.h"

namespace kivcaptioning {
namespace {

using interfacetest::Extension;
using interfacetest::Write;

// A caption of an empty italic span (a SubRip cue of "<i></i>").
std::shared_ptr<Caption> EmptySpanCaption(int index) {
  auto span = std::make_shared<CaptionTextSpan>();
  TextSpanAttributes attributes = span->GetTextSpanStyleAttributes();
  attributes.SetItalicized(true);
  span->SetTextSpanStyleAttributes(attributes);
  auto paragraph = std::make_shared<CaptionTextParagraph>();
  paragraph->AppendCaptionTextSpan(span);
  auto caption = std::make_shared<Caption>();
  caption->SetBeginTime(kivmediatypes::TickTime(std::int64_t(index) * 2 * kivmediatypes::kTicksPerSecond));
  caption->SetEndTime(kivmediatypes::TickTime((std::int64_t(index) * 2 + 1) * kivmediatypes::kTicksPerSecond));
  caption->AppendCaptionTextParagraph(paragraph);
  return caption;
}

std::shared_ptr<Caption> NoParagraphCaption(int index) {
  auto caption = std::make_shared<Caption>();
  caption->SetBeginTime(kivmediatypes::TickTime(std::int64_t(index) * 2 * kivmediatypes::kTicksPerSecond));
  caption->SetEndTime(kivmediatypes::TickTime((std::int64_t(index) * 2 + 1) * kivmediatypes::kTicksPerSecond));
  return caption;
}

CaptionTrackList TracksOf(std::shared_ptr<Caption> (*make)(int)) {
  CaptionTrackList tracks;
  for (const StreamFormat format : {kStreamFormat_608_CC1, kStreamFormat_708_Service1, kStreamFormat_Teletext_Level1}) {
    auto list = std::make_shared<CaptionList>();
    list->SetStreamFormat(format);
    for (int i = 0; i < 3; ++i) list->InsertCaption(make(i));
    list->SetSelected(format == kStreamFormat_Teletext_Level1);
    tracks.InsertCaptionList(list, format, false);
  }
  return tracks;
}

using ExportedEmptyWrites = interfacetest::EveryWriterLogged;

TEST_F(ExportedEmptyWrites, NothingToEncodeIsRefusedWithOneLineAndTheTargetKept) {
  const struct {
    const char* name;
    std::shared_ptr<Caption> (*make)(int);
  } cases[] = {{"empty italic spans", EmptySpanCaption}, {"no paragraphs", NoParagraphCaption}};
  ASSERT_FALSE(mFormats.empty());
  for (const auto& c : cases) {
    const CaptionTrackList tracks = TracksOf(c.make);
    for (const CaptioningExportFormat format : mFormats) {
      SCOPED_TRACE(std::string(c.name) + " to ." + Extension(format));
      const auto target = FileNamed("target." + Extension(format));
      testutil::WriteBytes(target, "old");
      mLog.clear();
      EXPECT_FALSE(Write(format, target, tracks));
      EXPECT_EQ(mLog.size(), 1u);
      EXPECT_EQ(testutil::ReadBytes(target), "old");
      EXPECT_EQ(Names().size(), 1u);
      std::filesystem::remove(target.FullPath());
    }
  }
}

}  // namespace
}  // namespace kivcaptioning
