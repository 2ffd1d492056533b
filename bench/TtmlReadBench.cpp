// Reading a 10,000-caption timed-text document on each path: the older one serial and in
// parallel, the newer one (always serial).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "kivappsupport/Feature.h"
#include "kivcore/Debug.h"
#include "kivcore/KivString.h"
#include "ttml/read/CaptionXmlFileParser.h"
#include "ttml/xml/TtmlVocabulary.h"

namespace {

constexpr int kCaptionCount = 10000;

std::string Clock(int tenths) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%d00", tenths / 36000, tenths / 600 % 60, tenths / 10 % 60,
                tenths % 10);
  return text;
}

// Two-line captions of two seconds each, styled and placed like a real programme.
const std::string& DocumentPath() {
  static const std::string path = [] {
    std::string xml =
        "<?xml version='1.0' encoding='UTF-8'?>\n<tt xmlns='http://www.w3.org/ns/ttml' "
        "xmlns:tts='http://www.w3.org/ns/ttml#styling' xmlns:ttp='http://www.w3.org/ns/ttml#parameter' "
        "ttp:frameRate='25' xml:lang='en'>\n<head><styling><style xml:id='s1' tts:color='white' "
        "tts:fontFamily='proportionalSansSerif' tts:fontSize='100%'/><style xml:id='s2' style='s1' "
        "tts:color='yellow'/></styling><layout><region xml:id='bottom' tts:origin='10% 70%' tts:extent='80% 20%' "
        "tts:displayAlign='after' tts:textAlign='center'/><region xml:id='top' tts:origin='10% 10%' "
        "tts:extent='80% 20%'/></layout></head>\n<body><div>\n";
    for (int i = 0; i < kCaptionCount; ++i) {
      xml += "<p region='" + std::string(i % 10 ? "bottom" : "top") + "' begin='" + Clock(i * 20) + "' end='" +
             Clock(i * 20 + 18) + "' style='s" + std::to_string(1 + i % 2) + "'>Caption number " +
             std::to_string(i) + " of the programme<br/><span tts:fontStyle='italic'>second line</span></p>\n";
    }
    xml += "</div></body></tt>\n";
    const std::string file = (std::filesystem::temp_directory_path() / "kiv-ttml-bench.xml").string();
    std::ofstream(file, std::ios::binary) << xml;
    return file;
  }();
  return path;
}

void ReadDocument(benchmark::State& state, bool newer, bool parallel) {
  kivappsupport::feature::SetFeatureEnabled(kivcaptioning::ttml::kUseNewXMLReadingFeature, newer);
  kivcore::debug::DebugDatabase::Instance().SetEntry(kivcaptioning::ttml::kParallelizeTTMLDecodeSetting,
                                                     parallel ? "true" : "false");
  const kivcore::UTF16String path = kivcore::string::UTF8to16(DocumentPath());
  std::size_t captions = 0;
  for (auto _ : state) {
    kivcaptioning::W3cTtmlFileParser reader(path);
    kivcaptioning::CaptionTrackList tracks;
    int width = 1920;
    int height = 1080;
    kivmediatypes::PixelAspectRatio aspect;
    if (!reader.ReadAndDecodeCaptions(tracks, nullptr, width, height, aspect, nullptr)) state.SkipWithError("read failed");
    kivcaptioning::CaptionTrackList::TrackMap map;
    (void)tracks.GetCaptionTracks(map);
    captions = map.empty() ? 0 : map.begin()->second->GetNumCaptions();
  }
  state.counters["captions"] = double(captions);
  kivcore::debug::DebugDatabase::Instance().RemoveEntry(kivcaptioning::ttml::kParallelizeTTMLDecodeSetting);
  kivappsupport::feature::SetFeatureEnabled(kivcaptioning::ttml::kUseNewXMLReadingFeature, false);
}

void BM_TtmlOlderSerial(benchmark::State& state) { ReadDocument(state, false, false); }
void BM_TtmlOlderParallel(benchmark::State& state) { ReadDocument(state, false, true); }
void BM_TtmlNewer(benchmark::State& state) { ReadDocument(state, true, false); }

BENCHMARK(BM_TtmlOlderSerial)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TtmlOlderParallel)->Unit(benchmark::kMillisecond)->Iterations(2);
BENCHMARK(BM_TtmlNewer)->Unit(benchmark::kMillisecond)->Iterations(2);

}  // namespace
