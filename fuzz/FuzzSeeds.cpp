// Writes a seed corpus per harness, made by the library's own writers and encoders from
// varied caption programmes (pop-on, roll-up and paint-on captions at several rows, several
// channels and services), beside the test fixtures of each format.
//   kiv-fuzz-seeds <output folder> <tests/data folder>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

#include "../tests/streams/CaptionProgramme.h"
#include "FuzzSupport.h"
#include "kivcaptioning/CaptionDistributionPacket.h"
#include "kivcaptioning/CaptionFormatInfo.h"
#include "kivcaptioning/CaptioningExportSettings.h"
#include "kivcaptioning/STLMetadata.h"
#include "kivcore/Json.h"

namespace {

using namespace kivcaptioning;
namespace fs = std::filesystem;

// Collects the seeds under one folder per harness. The counter is shared by all harnesses, so file
// names are unique across the corpus but the numbers within one folder have gaps.
class Seeds {
 public:
  Seeds(fs::path root, fs::path fixtures) : mRoot(std::move(root)), mFixtures(std::move(fixtures)) {}

  void Add(const std::string& harness, const std::string& bytes) {
    // Makes the harness folder on first use; later calls find it there, which is not an error.
    fs::create_directories(mRoot / harness);
    std::ofstream(mRoot / harness / ("seed-" + std::to_string(mCount++)), std::ios::binary) << bytes;
  }
  // A fixture file as it stands, after `prefix`.
  void AddFixture(const std::string& harness, const std::string& name, const std::string& prefix = "") {
    Add(harness, prefix + Fixture(name));
  }
  // Throws when the fixture cannot be opened. main catches it and ends with status 1, so a renamed
  // fixture stops the run instead of leaving a thinner corpus.
  std::string Fixture(const std::string& name) const {
    std::ifstream in(mFixtures / name, std::ios::binary);
    if (!in) throw std::runtime_error("no fixture " + name);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  const fs::path& Fixtures() const { return mFixtures; }
  int Count() const { return mCount; }

 private:
  fs::path mRoot;
  fs::path mFixtures;
  int mCount = 0;
};

// Builds one list for each format over the same number of seconds and puts them together in one
// track list, so several channels or services are encoded side by side.
CaptionTrackList Programme(const std::vector<StreamFormat>& formats, std::int64_t seconds) {
  CaptionTrackList tracks;
  for (StreamFormat format : formats) {
    tracks.InsertCaptionList(testutil::MakeProgrammeList(format, seconds), format, false);
  }
  return tracks;
}

// Called right after a writer has reported success, so the file is there to be read. Binary mode
// keeps the bytes as written.
std::string ReadAll(const kivcore::filesupport::File& file) {
  std::ifstream in(file.FullPath(), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The file a writer makes of the track list.
void AddWritten(Seeds& seeds, const std::string& harness, CaptioningExportFormat format, const CaptionTrackList& tracks,
                kivmediatypes::TimeDisplay display) {
  // The scratch name depends only on the harness, so a second call for it reuses the name. The
  // bytes are read back before the function returns, which is why that does no harm.
  const kivcore::filesupport::File out = fuzz::ScratchFolder::Get().Named("seed." + harness);
  if (!fuzz::WriteCaptionFile(format, tracks, display, out)) throw std::runtime_error("no seed written for " + harness);
  seeds.Add(harness, ReadAll(out));
}

// Encodes the track list into a stream and hands out its chunks. The format may be a whole family,
// such as kStreamFormat_608_Any, so that lists of several channels end up in one stream.
DataChunkVector Encoded(const CaptionTrackList& tracks, StreamFormat format, const kivmediatypes::FrameRate& rate) {
  const boost::intrusive_ptr<EncodedStream> stream(new EncodedStream);
  EncodeCaptions(tracks, format, rate, *stream);
  DataChunkVector chunks;
  stream->GetData(chunks);
  return chunks;
}

std::string JSONText(const std::any& value) {
  kivcore::serialization::JSONTextWriter writer;
  if (!writer.Value(value)) throw std::runtime_error("JSON seed not written");
  return writer.TakeText();
}

void AddFileSeeds(Seeds& seeds) {
  using kivmediatypes::TimeDisplay;
  // Each display goes with the writers it suits below: the millisecond clock with SubRip,
  // drop-frame time code with SCC and MCC, and 25 frames per second with EBU N19 and timed text.
  const TimeDisplay clock(kivmediatypes::kTimeDisplay_MillisecondClock);
  const TimeDisplay dropFrame(kivmediatypes::kTimeDisplay_30DropTimecode);
  const TimeDisplay ebu(kivmediatypes::kTimeDisplay_25Timecode);
  AddWritten(seeds, "srt", kCaptioningExportFormat_SubRip, Programme({kStreamFormat_Open}, 16), clock);
  for (const char* name : {"SubRipStyled.srt", "Teletext.converted.srt", "ttml/dfxp-styled.converted.srt"}) {
    seeds.AddFixture("srt", name);
  }
  AddWritten(seeds, "scc", kCaptioningExportFormat_SCC, Programme({kStreamFormat_608_CC1}, 16), dropFrame);
  AddWritten(seeds, "scc", kCaptioningExportFormat_SCC, Programme({kStreamFormat_608_CC2, kStreamFormat_608_CC3}, 10),
             TimeDisplay(kivmediatypes::kTimeDisplay_30Timecode));
  seeds.AddFixture("scc", "ScenaristCaptions.scc");
  AddWritten(seeds, "mcc", kCaptioningExportFormat_MCC,
             Programme({kStreamFormat_708_Service1, kStreamFormat_608_CC1}, 10), dropFrame);
  AddWritten(seeds, "mcc", kCaptioningExportFormat_MCC, Programme({kStreamFormat_708_Service2}, 7), dropFrame);
  AddWritten(seeds, "stl", kCaptioningExportFormat_EbuN19, Programme({kStreamFormat_Teletext_Level1}, 16), ebu);
  AddWritten(seeds, "stl", kCaptioningExportFormat_EbuN19, Programme({kStreamFormat_Open_Ebu}, 10), ebu);
  seeds.AddFixture("stl", "Teletext.stl");

  // Timed text written by the library in both writings, as files and as string forms of
  // several lists (extension mode among them).
  const CaptionTrackList timed = Programme({kStreamFormat_608_CC1, kStreamFormat_708_Service1}, 10);
  const CaptionTrackList ebuTeletext = Programme({kStreamFormat_Teletext_Level1, kStreamFormat_Open_Ebu}, 10);
  // Goes through the older writing (0) and the newer one (1). The value is also shifted into the
  // first byte of each seed, so the byte records which writing made the text.
  for (const char newer : {0, 1}) {
    fuzz::UseNewTimedTextWriting(newer != 0);
    const std::string file = [&] {
      const kivcore::filesupport::File out = fuzz::ScratchFolder::Get().Named("seed.xml");
      if (!fuzz::WriteCaptionFile(kCaptioningExportFormat_TimedTextXML, timed, ebu, out)) {
        throw std::runtime_error("no timed-text seed written");
      }
      return ReadAll(out);
    }();
    // The first byte of a ttml seed packs its choices: bit 2 is the newer writing, bit 1 the
    // reading path and bit 0 the kind. The same file is added for both paths, which gives bytes 0
    // and 2 for the older writing and 4 and 6 for the newer.
    seeds.Add("ttml", std::string(1, static_cast<char>(newer << 2)) + file);
    seeds.Add("ttml", std::string(1, static_cast<char>(newer << 2 | 2)) + file);
    for (const bool extension : {false, true}) {
      kivcore::UTF8String text;
      if (!SerializeOutToString(extension ? ebuTeletext : timed, ebu, text, extension, fuzz::kFrameWidth,
                                fuzz::kFrameHeight)) {
        throw std::runtime_error("no string-form seed written");
      }
      // The string form has a layout of its own: bit 3 is the newer writing and bit 2 the
      // extension mode. The newer writing with extension gives 8 | 4 = 12.
      seeds.Add("serialize-in", std::string(1, static_cast<char>(newer << 3 | (extension ? 4 : 0))) + text);
    }
  }
  // The switch is global, so it is put back before the remaining seeds are made.
  fuzz::UseNewTimedTextWriting(false);

  // Timed text on both reading paths; the string form also as UTF-16.
  for (const auto& entry : fs::directory_iterator(seeds.Fixtures() / "ttml")) {
    // Other files in the folder, such as converted .srt results, are passed over. The directory
    // order is unspecified, so seed numbers from here on may differ between machines.
    const std::string ext = entry.path().extension().string();
    if (ext != ".xml" && ext != ".dfxp") continue;
    const std::string name = "ttml/" + entry.path().filename().string();
    const char kind = ext == ".dfxp" ? 1 : 0;
    const std::string text = seeds.Fixture(name);
    std::string utf16;
    // Writes each UTF-16 unit low byte first, whatever the byte order of the machine: U+00E9
    // becomes E9 00. No byte order mark is added.
    for (char16_t unit : kivcore::string::UTF8to16(text)) {
      utf16 += static_cast<char>(unit & 0xFF);
      utf16 += static_cast<char>(unit >> 8);
    }
    // Bit 1 picks the reading path in both harnesses, but bit 0 differs: in ttml it marks a .dfxp
    // file, in serialize-in it marks UTF-16 text. A .dfxp fixture on path 2 therefore starts with
    // 3 in its ttml seed.
    for (const char path : {0, 2}) {
      seeds.Add("ttml", std::string(1, static_cast<char>(path | kind)) + text);
      seeds.Add("serialize-in", std::string(1, path) + text);
      seeds.Add("serialize-in", std::string(1, static_cast<char>(path | 1)) + utf16);
    }
  }
}

// Makes the seeds that are raw broadcast data instead of files. JoinChunks packs a stream into one
// byte string, the counterpart of the SplitChunks that the stream harness calls with the same
// rate.
void AddDataSeeds(Seeds& seeds) {
  const kivmediatypes::FrameRate ntsc = kivmediatypes::kFrameRate_29_97;
  for (const std::vector<StreamFormat>& formats :
       {std::vector{kStreamFormat_608_CC1}, std::vector{kStreamFormat_608_CC1, kStreamFormat_608_CC3},
        std::vector{kStreamFormat_608_CC2, kStreamFormat_608_CC4}}) {
    seeds.Add("cea608", fuzz::JoinChunks(Encoded(Programme(formats, 10), kStreamFormat_608_Any, ntsc), ntsc));
  }
  const CaptionTrackList both = Programme({kStreamFormat_708_Service1, kStreamFormat_608_CC1}, 7);
  // Kept in a variable because it is used twice: joined as one cea708 stream, and picked apart
  // below for single packets.
  const DataChunkVector packets = Encoded(both, kStreamFormat_708_Any, ntsc);
  seeds.Add("cea708", fuzz::JoinChunks(packets, ntsc));
  seeds.Add("cea708",
            fuzz::JoinChunks(Encoded(Programme({kStreamFormat_708_Service3}, 7), kStreamFormat_708_Any, ntsc), ntsc));
  // Single packets: the fullest few of the programme, one of CEA-608 pairs alone, a filler.
  std::vector<DataChunkPtr> sorted(packets.begin(), packets.end());
  // Sorts by size, largest first. Being stable, it keeps packets of equal size in stream order, so
  // the same ones are picked in each run.
  std::stable_sort(sorted.begin(), sorted.end(),
                   [](const DataChunkPtr& a, const DataChunkPtr& b) { return a->mData.size() > b->mData.size(); });
  // The min guards against a programme that gives fewer than four packets.
  for (std::size_t i = 0; i < std::min<std::size_t>(4, sorted.size()); ++i) {
    seeds.Add("cdp", std::string(sorted[i]->mData.begin(), sorted[i]->mData.end()));
  }
  BinaryData pairs608;
  // Two byte pairs. With the parity bit off, 0x80 is zero, so the second is a null pair. If the
  // encoder or the filler below fails, that seed is left out without an error.
  if (Encode708StreamFrom608CC(BinaryData{0x94, 0x2C, 0x80, 0x80}, kivmediatypes::TickTime(), ntsc, pairs608)) {
    seeds.Add("cdp", std::string(pairs608.begin(), pairs608.end()));
  }
  kivmediatypes::TickTime time;
  DataChunkPtr filler;
  if (GetFiller708Data(kivmediatypes::kFrameRate_25, time, filler)) {
    seeds.Add("cdp", std::string(filler->mData.begin(), filler->mData.end()));
  }

  const kivmediatypes::FrameRate pal = kivmediatypes::kFrameRate_25;
  for (const std::int64_t seconds : {7, 16}) {
    // The OP-47 seeds take a single list, encoded frame by frame at 25 frames per second, and the
    // same rate goes to JoinChunks so that both agree on the timing.
    const auto list = testutil::MakeProgrammeList(kStreamFormat_OP_47, seconds);
    seeds.Add("op47", fuzz::JoinChunks(fuzz::EncodeOP47Frames(*list, pal), pal));
  }
}

void AddJSONSeeds(Seeds& seeds) {
  // Packs two numbers into the first byte: kind runs from 0 to 4, so the byte modulo 5 gives the
  // kind and the byte divided by 5 the variant. Kind 1 with variant 3 is 16, and 16 splits back
  // into 1 and 3. A sixth kind would need a larger factor here.
  const auto form = [](int kind, int variant) { return std::string(1, static_cast<char>(kind + 5 * variant)); };
  for (StreamFormat format : {kStreamFormat_608_CC1, kStreamFormat_708_Service1, kStreamFormat_Open}) {
    seeds.Add("json", form(0, 0) + testutil::MakeProgrammeList(format, 7)->ToJSON());
  }
  seeds.AddFixture("json", "settings/RichCaptionList.json", form(0, 0));
  for (CaptioningFileTypes type :
       {kCaptioningFileType_SCC, kCaptioningFileType_SRT, kCaptioningFileType_STL, kCaptioningFileType_XML}) {
    std::shared_ptr<CaptioningImportSettings> settings;
    // A file type without import settings simply gives no seed.
    if (!GetCaptioningImportSettings(type, u"", settings)) continue;
    kivcore::UTF16String json;
    GetCaptioningImportSettingsJSONString(settings, json);
    seeds.Add("json", form(1, type) + kivcore::string::UTF16to8(json));
  }
  for (CaptioningExportFormat format : {kCaptioningExportFormat_SCC, kCaptioningExportFormat_EbuN19}) {
    // SCC is seeded with a default-built settings object; only EBU N19 asks the library to fill in
    // the settings of its format.
    auto settings = std::make_shared<CaptioningExportSettings>();
    if (format == kCaptioningExportFormat_EbuN19) {
      (void)GetCaptioningExportSettings(format, u"", settings);
    }
    kivcore::UTF16String json;
    GetCaptioningExportSettingsJSONString(settings, json);
    seeds.Add("json", form(2, format) + kivcore::string::UTF16to8(json));
  }
  CaptionFormatInfo info;
  // The same object is written twice, first untouched and then with style fields set, so the
  // corpus holds both a bare form and a filled one.
  seeds.Add("json", form(3, 0) + JSONText(info.ToJSON()));
  info.SetIsItalicized(true, true);
  info.SetIsUnderlined(true, true);
  info.SetColor(CaptioningColor::kColorType_Foreground, kCaptioningColor_Yellow, true);
  info.SetTextEdgeWidth(2.0f, true);
  seeds.Add("json", form(3, 0) + JSONText(info.ToJSON()));
  seeds.Add("json", form(4, 0) + JSONText(STLMetadata().ToJSON()));
  // The EBU N19 header of the fixture, with its fields filled.
  CaptionTrackList read;
  kivmediatypes::TimeDisplay display;
  if (!fuzz::ReadCaptionFile(kivcore::filesupport::File((seeds.Fixtures() / "Teletext.stl").string()), read, display)) {
    throw std::runtime_error("the EBU N19 fixture does not read");
  }
  CaptionTrackList::TrackMap lists;
  read.GetCaptionTracks(lists);
  for (const auto& [format, list] : lists) {
    // Only lists that carry an EBU N19 header give a seed; the default-built header was already
    // added above under the same kind.
    if (const auto header = list->GetMetadata().GetSTLMetadata())
      seeds.Add("json", form(4, 0) + JSONText(header->ToJSON()));
  }
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::cerr << "usage: kiv-fuzz-seeds <output folder> <tests/data folder>\n";
    return 2;
  }
  // Runs before any seed is made, as it does at the start of the harnesses.
  fuzz::Prepare();
  try {
    // Empties the output folder completely, so whatever else lies in it is lost. Without this,
    // seeds of an earlier, longer run would stay beside the new ones, since the numbering starts
    // at 0 each time.
    fs::remove_all(argv[1]);
    Seeds seeds(argv[1], argv[2]);
    AddFileSeeds(seeds);
    AddDataSeeds(seeds);
    AddJSONSeeds(seeds);
    std::cout << seeds.Count() << " seeds written\n";
  } catch (const std::exception& error) {
    std::cerr << "kiv-fuzz-seeds: " << error.what() << "\n";
    // Status 1 means a seed could not be made; those already written stay in the folder. Status 2
    // is kept for a wrong number of arguments.
    return 1;
  }
  return 0;
}
