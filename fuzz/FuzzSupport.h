#pragma once
// What the harnesses share: a quiet, deterministic library, a scratch folder for the file
// readers, caption files read and written through the registries as a host does, and the
// framing that turns fuzz bytes into timed data chunks (the seed maker writes the same).
#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <boost/intrusive_ptr.hpp>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "kivappsupport/Feature.h"
#include "kivcaptioning/CaptionTrackList.h"
#include "kivcaptioning/CaptioningData.h"
#include "kivcaptioning/CaptioningFileRegistry.h"
#include "kivcaptioning/CaptioningImportSettings.h"
#include "kivcaptioning/DataChunk.h"
#include "kivcaptioning/EncodedStream.h"
#include "kivcore/Debug.h"
#include "kivcore/File.h"
#include "kivcore/KivString.h"
#include "kivcore/Logging.h"
#include "kivmediatypes/MediaTypes.h"
#include "ttml/xml/TtmlVocabulary.h"

namespace kivcaptioning::fuzz {

inline constexpr int kFrameWidth = 1920;
inline constexpr int kFrameHeight = 1080;

// A broken promise of the library: reported like a crash, so that the input is kept.
[[noreturn]] inline void Fault(const char* what) {
  std::fprintf(stderr, "invariant broken: %s\n", what);
  std::abort();
}

// Bad input is logged by design; a log line an input would only slow the run. The timed-text
// decoder runs serially, so an input always takes the same path.
inline void Prepare() {
  static const bool prepared = [] {
    kivcore::logging::SetLogSink([](const std::string&) {});
    kivcore::debug::DebugDatabase::Instance().SetEntry(ttml::kParallelizeTTMLDecodeSetting, "false");
    return true;
  }();
  (void)prepared;
}

// One folder per process for the files the readers and writers see, named by the process
// id. libFuzzer often ends a process without running exit handlers (after a crash, a
// timeout, or a fork-mode job), so each new folder first clears those of processes gone.
class ScratchFolder {
 public:
  static ScratchFolder& Get() {
    static ScratchFolder folder;
    return folder;
  }
  kivcore::filesupport::File Named(const std::string& name) const {
    return kivcore::filesupport::File((mPath / name).string());
  }
  kivcore::filesupport::File Write(const std::string& name, const std::uint8_t* data, std::size_t size) const {
    const kivcore::filesupport::File file = Named(name);
    std::ofstream(file.FullPath(), std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    return file;
  }

 private:
  static constexpr std::string_view kPrefix = "kivfuzz.";

  ScratchFolder() {
    const std::filesystem::path temp = std::filesystem::temp_directory_path();
    std::error_code ignored;
    for (const auto& entry : std::filesystem::directory_iterator(temp, ignored)) {
      const std::string name = entry.path().filename().string();
      if (!name.starts_with(kPrefix)) continue;
      const std::string pid = name.substr(kPrefix.size());
      if (pid.empty() || pid.find_first_not_of("0123456789") != std::string::npos) continue;
      if (::kill(static_cast<pid_t>(std::stol(pid)), 0) != 0 && errno == ESRCH) {
        std::filesystem::remove_all(entry.path(), ignored);
      }
    }
    mPath = temp / (std::string(kPrefix) + std::to_string(::getpid()));
    std::filesystem::create_directories(mPath);
    std::atexit([] { std::filesystem::remove_all(Get().mPath); });
  }
  std::filesystem::path mPath;
};

// Frame-based writers and encoders write every frame up to the last caption's end, so their
// cost follows the span of the captions, not the size of the input: a caption an hour in
// is 108,000 frames. Write-backs are made only of captions that end within a minute.
inline bool EndsWithinWriteBackSpan(const CaptionTrackList& tracks) {
  const kivmediatypes::TickTime limit(60 * kivmediatypes::kTicksPerSecond);
  CaptionTrackList::TrackMap lists;
  tracks.GetCaptionTracks(lists);
  for (const auto& [format, list] : lists) {
    CaptionList::CaptionVector captions;
    list->GetCaptions(captions);
    for (const auto& caption : captions) {
      if (caption->GetEndTime() > limit || caption->GetBeginTime() > limit) return false;
    }
  }
  return true;
}

// The file through the reader its extension picks, with that format's default settings.
[[nodiscard]] inline bool ReadCaptionFile(const kivcore::filesupport::File& file, CaptionTrackList& tracks,
                                          kivmediatypes::TimeDisplay& display) {
  CaptioningImportFormat format = kCaptioningImportFormat_SCC;
  auto reader = OpenCaptionFile(file, &format);
  if (!reader) Fault("no reader for a caption extension");
  auto settings = std::make_shared<CaptioningImportSettings>();
  if (!GetCaptioningImportSettings(GetFileType(format), u"", settings)) Fault("no default import settings");
  if (!reader->IsValid()) return false;
  int width = kFrameWidth;
  int height = kFrameHeight;
  kivmediatypes::PixelAspectRatio par;
  const bool read = reader->ReadAndDecodeCaptions(tracks, nullptr, width, height, par, settings);
  display = reader->GetTimeDisplayFormat();
  return read;
}

// Every list of the track list, selected, to `file` in `format`: in the notation the file
// was read in where the writer takes it, else in the writer's first.
[[nodiscard]] inline bool WriteCaptionFile(CaptioningExportFormat format, const CaptionTrackList& tracks,
                                           kivmediatypes::TimeDisplay display, const kivcore::filesupport::File& file) {
  CaptionTrackList::TrackMap lists;
  tracks.GetCaptionTracks(lists);
  for (const auto& [streamFormat, list] : lists) list->SetSelected(true);
  std::set<kivmediatypes::TimeDisplay> displays;
  if (!GetSupportedTimeDisplaysForFormat(format, displays) || displays.empty()) Fault("a writer without notations");
  auto writer = OpenCaptionFileForWrite(format, file);
  if (!writer) Fault("no writer for a written format");
  if (!writer->SetTimeDisplayFormat(displays.count(display) ? display : *displays.begin())) {
    Fault("a listed notation refused");
  }
  return writer->EncodeAndWriteCaptions(tracks, kFrameWidth, kFrameHeight);
}

// Reads the bytes as a file named in.<extension>; what reads is written back in `format`
// (when given) under that format's extension, and what is written must read again.
inline void FuzzCaptionFile(const std::uint8_t* data, std::size_t size, const std::string& extension,
                            std::optional<CaptioningExportFormat> format) {
  Prepare();
  const ScratchFolder& folder = ScratchFolder::Get();
  CaptionTrackList tracks;
  kivmediatypes::TimeDisplay display;
  if (!ReadCaptionFile(folder.Write("in." + extension, data, size), tracks, display) || tracks.IsEmpty() || !format ||
      !EndsWithinWriteBackSpan(tracks)) {
    return;
  }
  const kivcore::filesupport::File out = folder.Named("out." + kivcore::string::UTF16to8(GetFileExtensionForFormat(*format)));
  std::filesystem::remove(out.FullPath());
  if (!WriteCaptionFile(*format, tracks, display, out)) return;
  CaptionTrackList again;
  if (!ReadCaptionFile(out, again, display)) Fault("a written file does not read back");
}

// Timed chunks in fuzz bytes: records of (frames since the last chunk minus one, length,
// that many bytes), the first chunk one frame in. A record cut short ends the input.
inline DataChunkVector SplitChunks(const std::uint8_t* data, std::size_t size, const kivmediatypes::FrameRate& rate) {
  DataChunkVector chunks;
  kivmediatypes::TickTime time;
  std::size_t at = 0;
  while (at + 2 <= size) {
    const std::size_t frames = std::size_t{data[at]} + 1;
    const std::size_t length = data[at + 1];
    at += 2;
    if (at + length > size) break;
    time += kivmediatypes::TickTime(static_cast<std::int64_t>(frames), rate);
    chunks.push_back(new DataChunk(time, BinaryData(data + at, data + at + length)));
    at += length;
  }
  return chunks;
}

// The records of chunks on frames of `rate` in time order (the inverse of SplitChunks for
// chunks of at most 255 bytes and gaps of at most 256 frames; longer ones are cut).
inline std::string JoinChunks(const DataChunkVector& chunks, const kivmediatypes::FrameRate& rate) {
  std::string out;
  std::int64_t frame = 0;
  for (const DataChunkPtr& chunk : chunks) {
    const std::int64_t at = chunk->mTime.ToFrame64(rate);
    const std::int64_t gap = std::clamp<std::int64_t>(at - frame, 1, 256);
    frame += gap;
    const std::size_t length = std::min<std::size_t>(chunk->mData.size(), 255);
    out += static_cast<char>(gap - 1);
    out += static_cast<char>(length);
    out.append(chunk->mData.begin(), chunk->mData.begin() + static_cast<std::ptrdiff_t>(length));
  }
  return out;
}

// The chunks as a stream of `format` decoded into captions; with `shown`, that format is
// also played into a display model from its reset point up to the last chunk.
inline std::shared_ptr<CaptionTrackList> DecodeAndShow(StreamFormat format, const DataChunkVector& chunks,
                                                       std::optional<StreamFormat> shown) {
  const boost::intrusive_ptr<EncodedStream> stream(new EncodedStream);
  stream->SetData(format, chunks);
  auto tracks = stream->ConvertToCaptioningDataModel(nullptr);
  if (!tracks) Fault("a decode without a track list");
  if (shown && stream->GetNumberOfDataChunks() > 0) {
    const kivmediatypes::TickTime end = stream->GetTimeOfLastChunk();
    std::shared_ptr<CaptioningRenderableModel> model;
    GetModelFromDataInternal(*stream, end, *shown, stream->FindResetPoint(end, *shown), model);
  }
  return tracks;
}

// The captions encoded as a stream of `format` and decoded again.
inline void EncodeAndDecode(const CaptionTrackList& tracks, StreamFormat format, const kivmediatypes::FrameRate& rate) {
  if (!EndsWithinWriteBackSpan(tracks)) return;
  const boost::intrusive_ptr<EncodedStream> stream(new EncodedStream);
  EncodeCaptions(tracks, format, rate, *stream);
  (void)stream->ConvertToCaptioningDataModel(nullptr);
}

// The OP-47 packets of every caption of the list, one chunk a frame that has any: the
// packet count, then each packet after its length byte.
inline DataChunkVector EncodeOP47Frames(const CaptionList& list, const kivmediatypes::FrameRate& rate) {
  std::map<kivmediatypes::TickTime, std::vector<DataChunkPtr>> frames;
  CaptionList::CaptionVector captions;
  list.GetCaptions(captions);
  for (const auto& caption : captions) {
    DataChunkMap first;
    DataChunkMap second;
    if (!GetOP47CaptionData(caption, rate, kivmediatypes::TickTime(), first, second)) continue;
    for (const DataChunkMap* field : {&first, &second}) {
      for (const auto& [time, packet] : *field) frames[time].push_back(packet);
    }
  }
  DataChunkVector chunks;
  for (const auto& [time, packets] : frames) {
    BinaryData data{static_cast<std::uint8_t>(packets.size())};
    for (const DataChunkPtr& packet : packets) {
      data.push_back(static_cast<std::uint8_t>(packet->mData.size()));
      data.insert(data.end(), packet->mData.begin(), packet->mData.end());
    }
    chunks.push_back(new DataChunk(time, std::move(data)));
  }
  return chunks;
}

// The timed-text writing: the newer one, or the classic one.
inline void UseNewTimedTextWriting(bool newer) {
  if (newer) {
    kivcore::debug::DebugDatabase::Instance().SetEntry(ttml::kNewXMLCaptionWritingSetting, "true");
  } else {
    kivcore::debug::DebugDatabase::Instance().RemoveEntry(ttml::kNewXMLCaptionWritingSetting);
  }
}

// The timed-text reading path: the newer one, or the older one.
inline void UseNewerTimedTextReading(bool newer) {
  kivappsupport::feature::SetFeatureEnabled(ttml::kUseNewXMLReadingFeature, newer);
}

}  // namespace kivcaptioning::fuzz
