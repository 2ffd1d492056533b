// Reading a timed-text document on each path (the older one serial and in parallel, the
// newer one always serial) at three sizes a tenfold apart, beside a plain DOM parse of the
// same file as the reference every reading figure is judged against.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>

#include <unistd.h>

#include <xercesc/framework/LocalFileInputSource.hpp>
#include <xercesc/parsers/XercesDOMParser.hpp>

#include "kivappsupport/Feature.h"
#include "kivcore/Debug.h"
#include "kivcore/KivString.h"
#include "kivcore/File.h"
#include "ttml/read/CaptionXmlFileParser.h"
#include "ttml/xml/TtmlVocabulary.h"
#include "ttml/xml/TtmlXmlParser.h"
#include "ttml/xml/XercesSupport.h"

namespace {

// A programme of 1,847 captions in about 210 KB, and ten and a hundred times that.
constexpr int kSmall = 1847;
constexpr int kMedium = kSmall * 10;
constexpr int kLarge = kSmall * 100;

std::string Clock(int tenths) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%d00", tenths / 36000, tenths / 600 % 60, tenths / 10 % 60,
                tenths % 10);
  return text;
}

// Two-line captions, short enough that a hundred thousand fit in a day, styled and placed like a real programme.
std::string Document(int captions) {
  std::string xml =
      "<?xml version='1.0' encoding='UTF-8'?>\n<tt xmlns='http://www.w3.org/ns/ttml' "
      "xmlns:tts='http://www.w3.org/ns/ttml#styling' xmlns:ttp='http://www.w3.org/ns/ttml#parameter' "
      "ttp:frameRate='25' xml:lang='en'>\n<head><styling><style xml:id='s1' tts:color='white' "
      "tts:fontFamily='proportionalSansSerif' tts:fontSize='100%'/><style xml:id='s2' style='s1' "
      "tts:color='yellow'/></styling><layout><region xml:id='b' tts:origin='10% 70%' tts:extent='80% 20%' "
      "tts:displayAlign='after' tts:textAlign='center'/><region xml:id='t' tts:origin='10% 10%' "
      "tts:extent='80% 20%'/></layout></head>\n<body><div>\n";
  for (int i = 0; i < captions; ++i) {
    xml += "<p region='" + std::string(i % 10 ? "b" : "t") + "' begin='" + Clock(i * 4) + "' end='" +
           Clock(i * 4 + 3) + "' style='s" + std::to_string(1 + i % 2) + "'>Caption " + std::to_string(i) +
           "<br/><span tts:fontStyle='italic'>second line</span></p>\n";
  }
  return xml + "</div></body></tt>\n";
}

// Named after the process and removed when it ends, so that runs side by side never read a
// file another run is writing.
const std::string& DocumentPath(int captions) {
  struct Files {
    std::map<int, std::string> paths;
    ~Files() {
      for (const auto& [count, path] : paths) std::filesystem::remove(path);
    }
  };
  static Files files;
  auto [it, made] = files.paths.try_emplace(captions);
  if (made) {
    const std::string name =
        "kiv-ttml-bench-" + std::to_string(::getpid()) + "-" + std::to_string(captions) + ".xml";
    it->second = (std::filesystem::temp_directory_path() / name).string();
    std::ofstream(it->second, std::ios::binary) << Document(captions);
  }
  return it->second;
}

void SetBytes(benchmark::State& state, const std::string& path) {
  state.counters["MB"] = double(std::filesystem::file_size(path)) / 1e6;
}

// One plain DOM parse of the file, the library already started.
bool ParseWithDom(const kivcore::UTF16String& path) {
  xercesc::XercesDOMParser parser;
  parser.setDoNamespaces(true);
  xercesc::LocalFileInputSource source(path.c_str());
  parser.parse(source);
  return parser.getDocument() && parser.getErrorCount() == 0;
}

// Alone, this parse runs up to twice as slow as the same parse in BM_TtmlNewerOverDomParse:
// the heap pages a parse frees go back to the kernel (large blocks are mapped and unmapped,
// and the heap's top is trimmed), and the next parse faults them in again, about three times
// the page faults in all. Between reads the heap stays grown, so the parse taken in turn with
// a read is the faster reference, and the one the goal is judged by.
void BM_TtmlDomParse(benchmark::State& state) {
  const std::string& path = DocumentPath(int(state.range(0)));
  const kivcaptioning::XercesLibrary library(false);
  const kivcore::UTF16String wide = kivcore::string::UTF8to16(path);
  for (auto _ : state) {
    if (!ParseWithDom(wide)) state.SkipWithError("parse failed");
  }
  SetBytes(state, path);
}

// The reader's own parse of the same file (bytes read, safety settings, limits), without
// any decoding: what both reading paths pay before they start.
void BM_TtmlReaderParse(benchmark::State& state) {
  const std::string& path = DocumentPath(int(state.range(0)));
  const kivcaptioning::XercesLibrary library(true);
  const kivcore::filesupport::File file(kivcore::string::UTF8to16(path));
  kivcaptioning::TtmlParseErrors errors;
  for (auto _ : state) {
    const std::vector<std::uint8_t> bytes = file.ReadAll();
    kivcaptioning::TtmlXmlParser parser(library.GetImplementation(), errors, true);
    if (!parser.ParseBytes(bytes)) state.SkipWithError("parse failed");
  }
  SetBytes(state, path);
}

// The reading path the feature and the debug setting choose, set for the life of the object.
struct ReadingPath {
  ReadingPath(bool newer, bool parallel) {
    kivappsupport::feature::SetFeatureEnabled(kivcaptioning::ttml::kUseNewXMLReadingFeature, newer);
    kivcore::debug::DebugDatabase::Instance().SetEntry(kivcaptioning::ttml::kParallelizeTTMLDecodeSetting,
                                                       parallel ? "true" : "false");
  }
  ~ReadingPath() {
    kivcore::debug::DebugDatabase::Instance().RemoveEntry(kivcaptioning::ttml::kParallelizeTTMLDecodeSetting);
    kivappsupport::feature::SetFeatureEnabled(kivcaptioning::ttml::kUseNewXMLReadingFeature, false);
  }
};

// The captions of one read of the file as a host reads it; -1 when the read fails.
long ReadCaptions(const kivcore::UTF16String& path) {
  kivcaptioning::W3cTtmlFileParser reader(path);
  kivcaptioning::CaptionTrackList tracks;
  int width = 1920;
  int height = 1080;
  kivmediatypes::PixelAspectRatio aspect;
  if (!reader.ReadAndDecodeCaptions(tracks, nullptr, width, height, aspect, nullptr)) return -1;
  kivcaptioning::CaptionTrackList::TrackMap map;
  (void)tracks.GetCaptionTracks(map);
  return map.empty() ? 0 : long(map.begin()->second->GetNumCaptions());
}

void CheckCaptions(benchmark::State& state, long captions) {
  if (captions != long(state.range(0))) state.SkipWithError(("captions lost: " + std::to_string(captions)).c_str());
  state.counters["captions"] = double(captions);
}

void ReadDocument(benchmark::State& state, bool newer, bool parallel) {
  const std::string& file = DocumentPath(int(state.range(0)));
  const ReadingPath reading(newer, parallel);
  const kivcore::UTF16String path = kivcore::string::UTF8to16(file);
  long captions = 0;
  for (auto _ : state) captions = ReadCaptions(path);
  CheckCaptions(state, captions);
  SetBytes(state, file);
}

// A reading path's read and the plain DOM parse of the same file taken in turn in each
// iteration, so that both meet the same load on a shared machine: "ratio" is the goal's
// figure (the iteration time is the read's).
void ReadOverDomParse(benchmark::State& state, bool newer, bool parallel) {
  const std::string& file = DocumentPath(int(state.range(0)));
  const ReadingPath reading(newer, parallel);
  const kivcore::UTF16String path = kivcore::string::UTF8to16(file);
  using Clock = std::chrono::steady_clock;
  double dom = 0;
  double read = 0;
  long captions = 0;
  for (auto _ : state) {
    {
      const kivcaptioning::XercesLibrary library(false);
      const Clock::time_point start = Clock::now();
      if (!ParseWithDom(path)) state.SkipWithError("parse failed");
      dom += std::chrono::duration<double>(Clock::now() - start).count();
    }
    const Clock::time_point start = Clock::now();
    captions = ReadCaptions(path);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    read += seconds;
    state.SetIterationTime(seconds);
  }
  CheckCaptions(state, captions);
  state.counters["dom_ms"] = dom * 1e3 / double(state.iterations());
  state.counters["ratio"] = read / dom;
  SetBytes(state, file);
}

void BM_TtmlNewerOverDomParse(benchmark::State& state) { ReadOverDomParse(state, true, false); }
// The default reading: the older path in parallel.
void BM_TtmlOlderOverDomParse(benchmark::State& state) { ReadOverDomParse(state, false, true); }

void BM_TtmlOlderSerial(benchmark::State& state) { ReadDocument(state, false, false); }
void BM_TtmlOlderParallel(benchmark::State& state) { ReadDocument(state, false, true); }
void BM_TtmlNewer(benchmark::State& state) { ReadDocument(state, true, false); }

// Each reading figure sits beside the DOM parse of the same size in the same run.
void Sizes(benchmark::internal::Benchmark* b) {
  b->Unit(benchmark::kMillisecond)->Arg(kSmall)->Arg(kMedium)->Arg(kLarge);
}

BENCHMARK(BM_TtmlDomParse)->Apply(Sizes)->Iterations(3);
BENCHMARK(BM_TtmlReaderParse)->Apply(Sizes)->Iterations(3);
BENCHMARK(BM_TtmlOlderSerial)->Apply(Sizes)->Iterations(1);
BENCHMARK(BM_TtmlOlderParallel)->Apply(Sizes)->Iterations(1);
BENCHMARK(BM_TtmlNewer)->Apply(Sizes)->Iterations(1);
BENCHMARK(BM_TtmlNewerOverDomParse)->Apply(Sizes)->Iterations(5)->UseManualTime();
BENCHMARK(BM_TtmlOlderOverDomParse)->Apply(Sizes)->Iterations(5)->UseManualTime();

}  // namespace
