#pragma once
// Every writer the export registry offers, driven as a host drives it, with a track list that
// each of them has something to write from.
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "kivappsupport/Feature.h"
#include "kivcaptioning/CaptioningFileRegistry.h"
#include "kivcore/Logging.h"
#include "serialization/ScratchFolder.h"

namespace kivcaptioning::interfacetest {

inline std::shared_ptr<Caption> RowCaption(int index, int row, int rows) {
  auto span = std::make_shared<CaptionTextSpan>();
  span->SetCaptionText(u"Caption " + kivcore::string::UTF8to16(std::to_string(index)));
  auto paragraph = std::make_shared<CaptionTextParagraph>();
  paragraph->AppendCaptionTextSpan(span);
  paragraph->SetCaptionPosition(Position(boost::rational<int>(0), boost::rational<int>(row, rows)));
  auto caption = std::make_shared<Caption>();
  caption->SetBeginTime(kivmediatypes::TickTime(std::int64_t(index) * 2 * kivmediatypes::kTicksPerSecond));
  caption->SetEndTime(kivmediatypes::TickTime((std::int64_t(index) * 2 + 1) * kivmediatypes::kTicksPerSecond));
  caption->AppendCaptionTextParagraph(paragraph);
  return caption;
}

// A list of `captions` captions for each kind of stream a writer takes; the teletext list is
// the selected one.
inline CaptionTrackList TrackListForEveryWriter(int captions) {
  struct Kind {
    StreamFormat format;
    int row;
    int rows;
  };
  CaptionTrackList tracks;
  for (const Kind& kind : {Kind{kStreamFormat_608_CC1, 14, 15}, Kind{kStreamFormat_708_Service1, 14, 15},
                           Kind{kStreamFormat_Teletext_Level1, 20, 24}}) {
    auto list = std::make_shared<CaptionList>();
    list->SetStreamFormat(kind.format);
    for (int i = 0; i < captions; ++i) list->InsertCaption(RowCaption(i, kind.row, kind.rows));
    list->SetSelected(kind.format == kStreamFormat_Teletext_Level1);
    tracks.InsertCaptionList(list, kind.format, false);
  }
  return tracks;
}

inline bool Write(CaptioningExportFormat format, const kivcore::filesupport::File& target,
                  const CaptionTrackList& tracks) {
  const auto writer = OpenCaptionFileForWrite(format, target);
  std::set<kivmediatypes::TimeDisplay> displays;
  return writer && GetSupportedTimeDisplaysForFormat(format, displays) &&
         writer->SetTimeDisplayFormat(*displays.begin()) && writer->EncodeAndWriteCaptions(tracks, 1920, 1080);
}

inline std::string Extension(CaptioningExportFormat format) {
  return kivcore::string::UTF16to8(GetFileExtensionForFormat(format));
}

// A scratch folder and every export format, WebVTT among them.
class EveryWriter : public testutil::ScratchFolder {
 protected:
  void SetUp() override {
    ScratchFolder::SetUp();
    kivappsupport::feature::SetFeatureEnabled("VttCaptionExport", true);
    ASSERT_TRUE(GetCaptionExportFormats(mFormats, {}));
  }
  void TearDown() override {
    ScratchFolder::TearDown();
    kivappsupport::feature::SetFeatureEnabled("VttCaptionExport", false);
  }
  static std::string NameOf(const kivcore::filesupport::File& file) {
    return std::filesystem::path(file.FullPath()).filename().string();
  }

  std::set<CaptioningExportFormat> mFormats;
};

// The same, with the lines the library logs kept in mLog.
class EveryWriterLogged : public EveryWriter {
 protected:
  void SetUp() override {
    EveryWriter::SetUp();
    kivcore::logging::SetLogSink([this](const std::string& line) { mLog.push_back(line); });
  }
  void TearDown() override {
    kivcore::logging::SetLogSink({});
    EveryWriter::TearDown();
  }

  std::vector<std::string> mLog;
};

}  // namespace kivcaptioning::interfacetest
