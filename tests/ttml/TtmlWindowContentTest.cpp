// The older path's windows read from extracted content must come out caption for caption as
// when each window is read from its own copy of the document; documents the extraction does
// not take are read through copies as before.
#include "ttml/read/TtmlWindowContent.h"

#include <gtest/gtest.h>

#include <string>

#include "kivcore/Logging.h"
#include "ttml/TtmlTestUtil.h"

namespace kivcaptioning::test {
namespace {

// What one decode produced. The JSON and the dump describe the same list: the first is compared as
// a whole, the second gives a readable difference when a check fails.
struct Reading {
  bool ok = false;
  bool extracted = false;
  std::string json;
  std::string dump;
  std::string logs;
};

// Decodes one document on the older path with extraction switched on or off, and gathers
// everything the comparison needs. The reading path, the serial setting, the extraction switch and
// the log sink are not tied to one decoder, so calls must run one after another.
Reading ReadOlder(const std::string& xml, bool extract, bool serial) {
  ScopedReadingPath path(false);
  ScopedSerialDecode mode(serial);
  SetReadFromExtractedContent(extract);
  Reading reading;
  // The sink refers to this local object, so it has to be cleared before the function returns; a
  // later log line would otherwise write into a dead string.
  kivcore::logging::SetLogSink([&](const std::string& line) { reading.logs += line + "\n"; });
  {
    // The enclosing block destroys the decoder and the document while the sink is still set, so
    // lines logged during their destruction are gathered too.
    TestDocument document(xml);
    if (document.Get()) {
      TtmlDecoder decoder(document.Get(), 0, 0);
      auto list = std::make_shared<CaptionList>();
      reading.ok = decoder.Decode(list, nullptr);
      reading.extracted = decoder.ReadFromExtractedContent();
      reading.json = list->ToJSON();
      reading.dump = DumpCaptions(*list, true);
    }
  }
  kivcore::logging::SetLogSink({});
  // Extraction is left on whatever the argument was, so a reading through copies does not affect
  // the tests that follow.
  SetReadFromExtractedContent(true);
  return reading;
}

// rootAttributes lands in a start tag that already carries ttp:frameRate. Passing that attribute
// again would make it a duplicate, which XML forbids, and the document would not parse.
std::string Document(const std::string& head, const std::string& body, const std::string& rootAttributes = "") {
  return "<?xml version='1.0' encoding='UTF-8'?>\n<tt xmlns='http://www.w3.org/ns/ttml' "
         "xmlns:tts='http://www.w3.org/ns/ttml#styling' xmlns:ttp='http://www.w3.org/ns/ttml#parameter' "
         "xmlns:zemra='urn:zemra:tt:metadata' ttp:frameRate='25' " +
         rootAttributes + ">" + head + "<body>" + body + "</body></tt>";
}

// Offers a chain of styles, s2 building on s1, a region styled by its own attributes and one
// styled by a nested style element. The bottom region is itself timed from 2 s to 9 s. The hidden
// style is S3 while the first case refers to s3, so both ways of reading must treat that
// difference in case alike.
const std::string kTwoRegions =
    "<head><styling><style xml:id='s1' tts:color='yellow' tts:fontFamily='Arial' tts:backgroundColor='blue'/>"
    "<style xml:id='s2' style='s1' tts:fontWeight='bold' tts:textAlign='right'/>"
    "<style xml:id='S3' tts:display='none'/></styling>"
    "<layout><region xml:id='top' tts:origin='10% 10%' tts:extent='80% 20%' tts:color='lime' "
    "tts:backgroundColor='red' tts:fontStyle='italic'/>"
    "<region xml:id='bottom' begin='2s' end='9s' tts:origin='10% 70%' tts:extent='80% 20%'><style "
    "tts:textDecoration='underline'/></region></layout></head>";

struct Case {
  const char* name;
  std::string xml;
  bool extracted;  // whether the document is read from extracted content
};

// Ten documents that are read from extracted content, then five that must fall back to copies. The
// flag is checked as well as the captions, so a change in what the extraction accepts has to be
// matched here.
std::vector<Case> Cases() {
  return {
      {"styles, regions and inheritance", Document(kTwoRegions,
           "<div style='s1'><p begin='1s' end='3s' region='top' style='s2'>One <span tts:fontStyle='normal' "
           "tts:color='#FF000080'>two</span> three</p><p begin='2.5s' end='4s' region='bottom'>four<br/>"
           "<span style='s3'>five</span><br/><br/>six</p></div>"), true},
      {"a paragraph naming another region than its division", Document(kTwoRegions,
           "<div region='top'><p begin='1s' end='3s'>top text</p><p begin='1s' end='3s' region='bottom'>bottom "
           "text</p><p begin='2s' end='3s'><span region='bottom'>inner</span> outer</p></div>"), true},
      {"no regions: one made for the whole body", Document("<head><styling><style xml:id='a' "
           "tts:color='red'/></styling></head>",
           "<div><p begin='0s' end='1s' style='a'>red</p><p begin='1s' end='2s' region='nowhere'>plain</p></div>"), true},
      {"text meeting around content of another window and comments", Document(kTwoRegions,
           "<div><p begin='1s' end='5s' region='top'>a<span begin='2s' end='3s'>b</span>c<!-- x -->d "
           "<span>e</span>\n   f\n  g</p></div>"), true},
      {"hidden content, preserved space, placement of its own", Document(kTwoRegions,
           "<div><p begin='1s' end='2s' region='top' tts:display='none'>gone</p><p begin='1s' end='2s' "
           "region='top' tts:origin='20% 50%' zemra:lineWidth='12' tts:zemraanchorID='3'><span "
           "xml:space='preserve'>  kept\n  as is </span><span tts:display='NONE'>hidden</span></p>"
           "<p begin='1s' end='2s' region='top' tts:writingMode='tbrl' tts:lineSpacing='120'>x</p></div>"), true},
      {"roll-up and paint-on regions", Document("<head><layout><region xml:id='rollup3'/><region "
           "xml:id='paint'/></layout></head>",
           "<div region='rollup3'><p begin='1s' end='4s'>up <span begin='2s'>and</span> up</p></div><div><p "
           "region='paint' begin='5s' end='7s'>pa<span begin='6s'>int</span></p></div>"), true},
      {"many children found through the index", Document(kTwoRegions, [] {
         std::string body = "<div region='top'>";
         // Paragraph i runs from i to i + 2 seconds, so neighbours overlap: between 3 s and 4 s
         // both paragraph 2 (2 to 4) and paragraph 3 (3 to 5) are active.
         for (int i = 0; i < 40; ++i) {
           body += "<p begin='" + std::to_string(i) + "s' end='" + std::to_string(i + 2) + "s'>line " +
                   std::to_string(i) + "</p>";
         }
         body += "<p begin='1s' end='30s'>long";
         // Twenty timed spans with bare text after each, so text and elements alternate as
         // children of one long paragraph.
         for (int i = 0; i < 20; ++i) body += "<span begin='" + std::to_string(i) + "s'>s" + std::to_string(i) + "</span> t";
         return body + "</p></div>";
       }()), true},
      {"sequential container", Document(kTwoRegions,
           "<div region='bottom' timeContainer='seq'><p dur='3s'>first</p><p dur='2s'>second</p><p>third</p></div>"),
       true},
      {"no end anywhere", Document(kTwoRegions, "<div><p region='top'>forever</p></div>"), true},
      {"a cell resolution of 0 0", Document("<head><layout><region xml:id='r'/></layout>"
           "</head>", "<p begin='0s' end='1s' region='r'>a<br/>b</p>", "ttp:cellResolution='0 0'"), true},
      {"content other than text elements", Document(kTwoRegions,
           "<div><metadata/><p begin='1s' end='2s' region='top'>a<set begin='1s' tts:color='red'/></p></div>"),
       false},
      {"a style among the content", Document(kTwoRegions,
           "<div><p begin='1s' end='2s' region='top'><style tts:color='red'/>a</p></div>"), false},
      {"a region outside the layout", Document("<head><region xml:id='r' tts:color='red'/></head>",
           "<p begin='0s' end='1s' region='r'>a</p>"), false},
      {"a layout that names a region", Document("<head><layout region='r'><region xml:id='r'/></layout></head>",
           "<p begin='0s' end='1s'>a</p>"), false},
      {"a region that holds content", Document("<head><layout><region xml:id='r'><span>x</span></region></layout>"
           "</head>", "<p begin='0s' end='1s' region='r'>a</p>"), false},
  };
}

// Reads each document four times, through copies and with extraction on, in serial and in parallel
// mode. Results are compared within one mode, so a difference points to the extraction and not to
// the threading.
TEST(TtmlWindowContentTest, WindowsReadFromExtractedContentAsFromCopies) {
  for (const Case& c : Cases()) {
    for (bool serial : {true, false}) {
      const Reading copies = ReadOlder(c.xml, false, serial);
      const Reading extracted = ReadOlder(c.xml, true, serial);
      // Ends the whole test on failure: if neither reading decoded, both sides would be empty and
      // equal, and the comparisons below would prove nothing.
      ASSERT_TRUE(copies.ok) << c.name;
      EXPECT_FALSE(copies.extracted) << c.name;
      EXPECT_EQ(extracted.extracted, c.extracted) << c.name;
      EXPECT_EQ(extracted.ok, copies.ok) << c.name;
      // Comparing inside EXPECT_TRUE keeps two long JSON texts out of the failure message; the
      // dump check that follows shows where the lists differ.
      EXPECT_TRUE(extracted.json == copies.json) << c.name << ": the lists differ";
      EXPECT_EQ(extracted.dump, copies.dump) << c.name;
      // Log lines must agree in wording, number and order, so a warning given twice or dropped by
      // one way of reading fails.
      EXPECT_EQ(extracted.logs, copies.logs) << c.name;
      // Keeps a case from passing merely because both readings found no captions.
      EXPECT_NE(copies.dump, "") << c.name;
    }
  }
}

}  // namespace
}  // namespace kivcaptioning::test
