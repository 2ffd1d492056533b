#pragma once
// Shared by the SCC and MCC tests: readers on text in memory, frame times at 29.97 frames a
// second, and the chunks of a stream as (frame, hexadecimal bytes) rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include <boost/intrusive_ptr.hpp>

#include "kivcaptioning/EncodedStream.h"
#include "serialization/SerializationTestUtil.h"

namespace kivcaptioning::testutil {

inline kivmediatypes::TickTime Frame(std::int64_t frame,
                                     const kivmediatypes::FrameRate& rate = kivmediatypes::kFrameRate_29_97) {
  return kivmediatypes::TickTime(frame, rate);
}

template <class Reader>
std::unique_ptr<Reader> ReaderOn(const std::string& bytes) {
  return std::make_unique<Reader>(std::make_unique<std::istringstream>(bytes, std::ios::in | std::ios::binary));
}

inline std::string Hex(const BinaryData& bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (std::uint8_t b : bytes) text += {kDigits[b >> 4], kDigits[b & 15]};
  return text;
}

struct ChunkRow {
  std::int64_t frame;
  std::string bytes;
  bool operator==(const ChunkRow&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const ChunkRow& row) {
  return out << "{" << row.frame << ", " << row.bytes << "}";
}

// Every chunk, its time as a frame number when it lies on a frame (else -1).
inline std::vector<ChunkRow> Rows(const EncodedStream& stream,
                                  const kivmediatypes::FrameRate& rate = kivmediatypes::kFrameRate_29_97) {
  DataChunkVector chunks;
  stream.GetData(chunks);
  std::vector<ChunkRow> rows;
  for (const DataChunkPtr& chunk : chunks) {
    const std::int64_t frame = chunk->mTime.ToFrame64(rate);
    rows.push_back({Frame(frame, rate) == chunk->mTime ? frame : -1, Hex(chunk->mData)});
  }
  return rows;
}

// IsValid, then the file read into a new stream with no time taken off; `ok` gets both
// results.
template <class Reader>
boost::intrusive_ptr<EncodedStream> ReadStream(Reader& reader, bool& ok) {
  boost::intrusive_ptr<EncodedStream> stream(new EncodedStream);
  const auto settings = std::make_shared<CaptioningImportSettings>();
  ok = reader.IsValid() &&
       reader.ReadAndDecodeCaptionsStream(*stream, kivmediatypes::kTickTime_Zero, kFrameWidth, kFrameHeight, settings);
  return stream;
}

// A file that should be refused (`valid` false), or read into these chunks.
struct ReadCase {
  const char* name;
  std::string text;
  bool valid;
  std::vector<ChunkRow> rows;
};

template <class Reader, std::size_t N>
void ExpectReads(const ReadCase (&cases)[N]) {
  for (const ReadCase& c : cases) {
    auto reader = ReaderOn<Reader>(c.text);
    bool ok = false;
    const auto stream = ReadStream(*reader, ok);
    EXPECT_EQ(ok, c.valid) << c.name;
    if (c.valid) {
      EXPECT_EQ(Rows(*stream), c.rows) << c.name;
    }
  }
}

// A caption as times on the frame grid, its type and its text (as CaptionText gives it).
struct CaptionRow {
  std::int64_t begin;
  std::int64_t end;
  CaptionType type;
  std::string text;
  bool operator==(const CaptionRow&) const = default;
};
inline std::ostream& operator<<(std::ostream& out, const CaptionRow& row) {
  return out << "{" << row.begin << ", " << row.end << ", " << row.type << ", \"" << row.text << "\"}";
}
using CaptionRows = std::map<StreamFormat, std::vector<CaptionRow>>;

// Every list of the track list; a time off the frame grid counts as frame -1.
inline CaptionRows Captions(const CaptionTrackList& tracks,
                            const kivmediatypes::FrameRate& rate = kivmediatypes::kFrameRate_29_97) {
  auto frame = [&](const kivmediatypes::TickTime& time) {
    const std::int64_t n = time.ToFrame64(rate);
    return Frame(n, rate) == time ? n : -1;
  };
  CaptionRows rows;
  CaptionTrackList::TrackMap lists;
  tracks.GetCaptionTracks(lists);
  for (const auto& [format, list] : lists) {
    auto& out = rows[format];
    CaptionList::CaptionVector captions;
    list->GetCaptions(captions);
    for (const auto& caption : captions) {
      out.push_back({frame(caption->GetBeginTime()), frame(caption->GetEndTime()), caption->GetCaptionType(),
                     CaptionText(*caption)});
    }
  }
  return rows;
}

// IsValid, then the file read into captions; `ok` gets both results.
inline CaptionTrackList ReadFileOf(CaptioningImportFile& reader, bool& ok) {
  CaptionTrackList tracks;
  int width = kFrameWidth;
  int height = kFrameHeight;
  kivmediatypes::PixelAspectRatio par;
  const auto settings = std::make_shared<CaptioningImportSettings>();
  ok = reader.IsValid() && reader.ReadAndDecodeCaptions(tracks, nullptr, width, height, par, settings);
  return tracks;
}

// The same for a file on disk; `display` gets the time display the reader found.
template <class Reader>
CaptionTrackList ReadFile(const kivcore::filesupport::File& file, bool& ok, kivmediatypes::TimeDisplay* display = nullptr) {
  Reader reader(std::make_unique<std::ifstream>(file.FullPath(), std::ios::in | std::ios::binary));
  CaptionTrackList tracks = ReadFileOf(reader, ok);
  if (display != nullptr) *display = reader.GetTimeDisplayFormat();
  return tracks;
}

}  // namespace kivcaptioning::testutil
