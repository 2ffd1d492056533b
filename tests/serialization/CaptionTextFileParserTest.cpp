/*
 * Checks how the text caption readers split input into lines, how the shared driver feeds those
 * lines to a concrete reader, and how whole files are decoded. A recording subclass stands on
 * either the byte or the wide reader: its overrides react to marker words in the input and note
 * what the driver called, so the tests can inspect parsed lines, decode counts and held settings
 * afterwards. Tests of line rules call ReadLine directly through AllLines, while driver tests call
 * IsValid first, because that consumes the HEADER line, and then read into captions or a stream.
 * The last tests use real files, since byte order marks, the Windows-1252 fallback and running out
 * of memory concern the reader opened on a file.
 */
#include "serialization/CaptionTextFileParser.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "kivcaptioning/EncodedStream.h"
#include "kivcore/Logging.h"
#include "serialization/SerializationTestUtil.h"

namespace kivcaptioning {
namespace {

using kivcore::UTF16String;
using Lines = std::vector<UTF16String>;

// A reader that records what the driver does with each line: a line "STOP" ends the
// reading, a line "THROW" raises.
template <class Base>
class RecordingReader final : public Base {
 public:
  // Forwards either a File or an owned stream to the base reader, so one subclass covers both ways
  // of opening.
  template <class Source>
  explicit RecordingReader(Source&& source) : Base(std::forward<Source>(source)) {}

  using Base::IsStreamGood;
  using Base::LineNumber;
  using Base::ReadLine;

  // Drains the reader without IsValid, so a HEADER line comes back like any other. Any result
  // other than kReadLine_Line ends the loop, and a stream that never opened therefore gives an
  // empty list.
  Lines AllLines() {
    Lines lines;
    UTF16String line;
    while (ReadLine(line) == CaptionTextFileParser::kReadLine_Line) lines.push_back(line);
    return lines;
  }

  // Holds the lines the driver handed over, without the marker words SKIP, STOP and THROW.
  Lines parsed;
  // Counts calls of both decoding overloads, so a test can tell that a failed read never reached
  // decoding.
  int decodes = 0;
  // Sampled during the read, in SetDefaultStyle, because the settings are expected to be released
  // again by the time the read returns.
  bool settingsHeld = false;
  int frameWidth = 0;

 protected:
  // Reads the first line for good: after a successful IsValid, the driver's first line is the one
  // after HEADER.
  bool ValidateHeader() override {
    UTF16String line;
    return IsStreamGood() && ReadLine(line) == CaptionTextFileParser::kReadLine_Line && line == u"HEADER";
  }
  void SetDefaultStyle() override { settingsHeld = this->mSettings != nullptr; }
  // Adds one caption whatever was parsed, so a track list that is still empty means that decoding
  // did not deliver. The begin time is the count of parsed lines, for example 2 after "one" and
  // "two".
  bool DecodeNativeDataIntoCaptions(std::shared_ptr<CaptionTrackList>& out, const kivmediatypes::TickTime&) override {
    ++decodes;
    frameWidth = this->mFrameWidth;
    auto list = std::make_shared<CaptionList>();
    auto caption = std::make_shared<Caption>();
    caption->SetBeginTime(kivmediatypes::TickTime(std::int64_t(parsed.size())));
    list->InsertCaption(caption);
    out->InsertCaptionList(list, kStreamFormat_Open, false);
    return true;
  }
  bool DecodeNativeDataIntoCaptions(EncodedStream&, const kivmediatypes::TickTime&) override {
    ++decodes;
    return true;
  }
  // Returning false ends the reading but not the decoding of earlier lines, whereas an exception
  // makes the whole read fail. SKIP reports the line and returns true, so reading goes on past it.
  bool ParseInputLine(const UTF16String& line) override {
    if (line == u"THROW") throw std::runtime_error("bad line");
    if (line == u"SKIP") {
      this->PassOverLine("a line to pass over");
      return true;
    }
    if (line == u"STOP") return false;
    parsed.push_back(line);
    return true;
  }
  bool ConvertTextToBinaryData(const UTF16String&, BinaryData&) override { return false; }
};

// As a host reads, without asking IsValid.
bool Read(CaptionTextFileParser& reader, CaptionTrackList& tracks,
          const std::shared_ptr<CaptioningImportSettings>& settings = nullptr) {
  int width = 0;
  int height = 0;
  kivmediatypes::PixelAspectRatio par;
  return reader.ReadAndDecodeCaptions(tracks, nullptr, width, height, par, settings);
}

using ByteReader = RecordingReader<CaptionTextFileParserStream>;
using WideReader = RecordingReader<CaptionTextFileParserWStream>;

// The reader takes ownership of its stream, so the text passed in need not outlive the call.
ByteReader Bytes(const std::string& bytes) { return ByteReader(std::make_unique<std::istringstream>(bytes)); }
// The text is already UTF-16 here, so no byte order mark or encoding is looked at; those cases
// need a file.
WideReader Wide(const UTF16String& text) { return WideReader(std::make_unique<kivcore::iUTF16StringStream>(text)); }

TEST(CaptionTextFileParserTest, ByteAndWideLinesFollowTheirOwnRules) {
  struct Case {
    const char* name;
    std::string bytes;
    Lines byteLines;
    Lines wideLines;
  };
  // Byte lines fold a run of line ends into one, turn tabs into spaces and lose trailing spaces;
  // wide lines keep all of these. Folding still leaves one empty line before "A" in "\r\nA", but
  // input of line ends alone gives no byte line. The zero byte case passes its length, 8, since a
  // plain literal would stop at the zero. "\x01" and "a" are separate literals because the
  // hexadecimal escape would otherwise take the "a" as a digit.
  const Case cases[] = {
      {"a run of line ends is one", "A\r\n\r\n\r\nB", {u"A", u"B"}, {u"A", u"", u"", u"B"}},
      {"tab and trailing spaces", "\tX  \r\n", {u" X"}, {u"\tX  "}},
      {"no line end at the end", "A\nB", {u"A", u"B"}, {u"A", u"B"}},
      {"a leading line end", "\r\nA", {u"", u"A"}, {u"", u"A"}},
      {"only line ends", "\r\n\r\n", {}, {u"", u""}},
      {"empty", "", {}, {}},
      // A lone CR ends a wide line too, and a run of CRs before an LF is one line end.
      {"inner CR", "a\rb\r", {u"a", u"b"}, {u"a", u"b"}},
      {"CR line ends only", "1\r00:00\r\rx\r", {u"1", u"00:00", u"x"}, {u"1", u"00:00", u"", u"x"}},
      {"CR CR LF", "a\r\r\nb\r\r\r\n", {u"a", u"b"}, {u"a", u"b"}},
      {"CR runs without LF", "a\r\r\rb", {u"a", u"b"}, {u"a", u"", u"", u"b"}},
      // Wide lines lose every control character but tab; a zero byte cuts a byte line.
      {"zero byte", std::string("ab\0cd\nef", 8), {u"ab", u"ef"}, {u"abcd", u"ef"}},
      {"control characters", "\x01" "a\x1b[0m\tb\x7f\f\x1a\n", {u"\x01" "a\x1b[0m b\x7f\f\x1a"}, {u"a[0m\tb\x7f"}},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Bytes(c.bytes).AllLines(), c.byteLines) << c.name;
    EXPECT_EQ(Wide(kivcore::string::UTF8to16(c.bytes)).AllLines(), c.wideLines) << c.name;
  }
}

// Byte streams are read a block at a time: lines, tabs and runs of line ends read the same
// where a block ends inside a line, between the CR and the LF of a line end, or inside a run
// of line ends, and long lines come whole.
TEST(CaptionTextFileParserTest, ByteLinesReadTheSameAcrossTheBlocksRead) {
  // The lengths put the first CR LF around multiples of 65536. With 65535 letters the CR is at
  // offset 65535 and the LF at 65536; with 65534 the pair ends exactly there; with 131071 the CR
  // is the last byte before 131072.
  for (const std::size_t first : {65534u, 65535u, 65536u, 65537u, 131071u}) {
    SCOPED_TRACE(first);
    // At 70003 bytes this line is longer than 65536, so it crosses a multiple of that size
    // wherever it starts.
    const std::string second = "b\tc" + std::string(70000, 'd');
    auto reader = Bytes(std::string(first, 'a') + "\r\n" + second + "\r\r\n" + "e\t\t");
    UTF16String line;
    ASSERT_EQ(reader.ReadLine(line), CaptionTextFileParser::kReadLine_Line);
    EXPECT_EQ(line, UTF16String(first, u'a'));
    EXPECT_EQ(reader.LineNumber(), 1u);
    ASSERT_EQ(reader.ReadLine(line), CaptionTextFileParser::kReadLine_Line);
    EXPECT_EQ(line, u"b c" + UTF16String(70000, u'd'));
    EXPECT_EQ(reader.LineNumber(), 2u);
    // The run CR CR LF is two line ends.
    ASSERT_EQ(reader.ReadLine(line), CaptionTextFileParser::kReadLine_Line);
    EXPECT_EQ(line, u"e");
    EXPECT_EQ(reader.LineNumber(), 4u);
    EXPECT_EQ(reader.ReadLine(line), CaptionTextFileParser::kReadLine_EndOfInput);
    EXPECT_FALSE(reader.IsStreamGood());
  }
}

// The line end after "A" does not start another, empty line. At the end of input only the return
// value tells the caller, as the string still holds its earlier content.
TEST(CaptionTextFileParserTest, TheEndOfBytesLeavesTheLineAsItIs) {
  auto reader = Bytes("A\r\n");
  UTF16String line;
  ASSERT_EQ(reader.ReadLine(line), CaptionTextFileParser::kReadLine_Line);
  line = u"kept";
  EXPECT_EQ(reader.ReadLine(line), CaptionTextFileParser::kReadLine_EndOfInput);
  EXPECT_EQ(line, u"kept");
}

// Lines put back form a stack that is emptied before the stream is read on: "second" goes in first
// and comes out after "first".
TEST(CaptionTextFileParserTest, APushedBackLineComesFirst) {
  auto bytes = Bytes("A\nB\n");
  auto wide = Wide(u"A\nB\n");
  for (CaptionTextFileParser* reader : {static_cast<CaptionTextFileParser*>(&bytes),
                                        static_cast<CaptionTextFileParser*>(&wide)}) {
    reader->PutBackLine(u"second");
    reader->PutBackLine(u"first");
  }
  EXPECT_EQ(bytes.AllLines(), (Lines{u"first", u"second", u"A", u"B"}));
  EXPECT_EQ(wide.AllLines(), (Lines{u"first", u"second", u"A", u"B"}));
}

TEST(CaptionTextFileParserTest, TheDriverReadsEveryLineThenDecodesOnce) {
  auto reader = Wide(u"HEADER\none\ntwo\nSTOP\nthree\n");
  ASSERT_TRUE(reader.IsValid());
  CaptionTrackList tracks;
  int width = 640;
  int height = 360;
  // A ratio other than square, with a nonzero frame size, shows that the read leaves the caller's
  // values as they were.
  kivmediatypes::PixelAspectRatio par(10, 11);
  auto settings = testutil::SubRipSettings();
  ASSERT_TRUE(reader.ReadAndDecodeCaptions(tracks, nullptr, width, height, par, settings));
  // A line that stops the reading still lets what came before be decoded.
  EXPECT_EQ(reader.parsed, (Lines{u"one", u"two"}));
  EXPECT_EQ(reader.decodes, 1);
  EXPECT_TRUE(reader.settingsHeld);
  // The reader is still alive here, so a count of 1 means it has let go of its own reference and
  // not merely been destroyed.
  EXPECT_EQ(settings.use_count(), 1) << "the settings are held only while reading";
  EXPECT_EQ(reader.frameWidth, 640);
  EXPECT_EQ(width, 640);
  EXPECT_EQ(height, 360);
  EXPECT_EQ(par, kivmediatypes::PixelAspectRatio(10, 11));
  EXPECT_FALSE(tracks.IsEmpty());
}

// Reading uses the stream up: a second read fails, leaves its track list empty and does not decode
// again. A missing file behaves the same from the start, whether the reader opens it or is given a
// stream that failed to open.
TEST(CaptionTextFileParserTest, ASpentOrMissingStreamReadsNothing) {
  auto reader = Wide(u"HEADER\none\n");
  ASSERT_TRUE(reader.IsValid());
  CaptionTrackList tracks;
  ASSERT_TRUE(Read(reader, tracks));
  CaptionTrackList again;
  EXPECT_FALSE(Read(reader, again));
  EXPECT_TRUE(again.IsEmpty());
  EXPECT_EQ(reader.decodes, 1);

  WideReader missing(kivcore::filesupport::File("/nonexistent/folder/file.srt"));
  EXPECT_FALSE(missing.IsStreamGood());
  EXPECT_FALSE(missing.IsValid());
  EXPECT_FALSE(Read(missing, again));
  EXPECT_EQ(missing.decodes, 0);

  ByteReader unopened(std::make_unique<std::ifstream>("/nonexistent/folder/file.scc"));
  EXPECT_FALSE(unopened.IsValid());
  EXPECT_EQ(unopened.AllLines(), Lines{});
}

// "one" has been parsed by the time THROW raises, so there is partial data that must not reach the
// caller's tracks. STOP differs: it keeps what came before.
TEST(CaptionTextFileParserTest, AnExceptionInsideIsOneLogLineAndFalse) {
  std::vector<std::string> log;
  kivcore::logging::SetLogSink([&](const std::string& line) { log.push_back(line); });
  auto reader = Wide(u"HEADER\none\nTHROW\n");
  ASSERT_TRUE(reader.IsValid());
  CaptionTrackList tracks;
  EXPECT_FALSE(Read(reader, tracks));
  kivcore::logging::SetLogSink({});
  EXPECT_TRUE(tracks.IsEmpty()) << "a failed read leaves the track list untouched";
  ASSERT_EQ(log.size(), 1u);
  EXPECT_NE(log[0].find("kivcaptioning::CaptionTextFileParser::ReadAndDecodeCaptions"), std::string::npos);
}

TEST(CaptionTextFileParserTest, LinesPassedOverAreToldOnceAtTheEndOfARead) {
  struct Case {
    const char* name;
    std::string bytes;
    bool stream;  // read into an encoded stream
    std::string log;  // after the reading function's name; empty for none
  };
  // Lines of bytes are numbered as the file's lines: LF, CR LF and a lone CR each end one.
  const Case cases[] = {
      {"none", "HEADER\r\none\r\n", false, ""},
      {"one", "HEADER\r\n\r\n\r\nSKIP\r\n", false, "1 line passed over as unreadable, at line 4: a line to pass over"},
      {"three, after lone CRs and runs of line ends", "HEADER\r\rone\n\n\r\nSKIP\rSKIP\r\n\r\nSKIP", true,
       "3 lines passed over as unreadable, the first at line 6: a line to pass over"},
  };
  for (const Case& c : cases) {
    // Captured anew for each case, from before the header is read, so the comparison covers
    // everything logged by that case and nothing from the one before.
    const testutil::CapturedLog log;
    auto reader = Bytes(c.bytes);
    ASSERT_TRUE(reader.IsValid()) << c.name;
    bool ok = false;
    if (c.stream) {
      boost::intrusive_ptr<EncodedStream> stream(new EncodedStream);
      // No settings and a frame size of zero are accepted; the read is still expected to succeed.
      ok = reader.ReadAndDecodeCaptionsStream(*stream, kivmediatypes::kTickTime_Zero, 0, 0, nullptr);
    } else {
      CaptionTrackList tracks;
      ok = Read(reader, tracks);
    }
    EXPECT_TRUE(ok) << c.name;
    const std::string context = c.stream ? "kivcaptioning::CaptionTextFileParser::ReadAndDecodeCaptionsStream: "
                                         : "kivcaptioning::CaptionTextFileParser::ReadAndDecodeCaptions: ";
    EXPECT_EQ(log.Lines(), c.log.empty() ? std::vector<std::string>{} : std::vector<std::string>{context + c.log})
        << c.name;
  }

  // Wide lines carry no numbers.
  const testutil::CapturedLog log;
  auto wide = Wide(u"HEADER\nSKIP\nSKIP\n");
  ASSERT_TRUE(wide.IsValid());
  CaptionTrackList tracks;
  EXPECT_TRUE(Read(wide, tracks));
  EXPECT_EQ(log.Lines(), std::vector<std::string>{"kivcaptioning::CaptionTextFileParser::ReadAndDecodeCaptions: 2 lines passed "
                                          "over as unreadable: a line to pass over"});
}

class CaptionTextFileParserFileTest : public testutil::ScratchFolder {};

#if !defined(__SANITIZE_ADDRESS__)
// In a child process whose address space cannot hold the file: exits 0 when the reader is
// left without a stream.
[[noreturn]] void ReadWithLittleMemory(const kivcore::filesupport::File& file) {
  // 2 GiB, far below the 16 GiB of the test file. The cast comes before the shift because 2 << 30
  // does not fit a 32-bit int.
  const rlim_t bytes = rlim_t(2) << 30;
  // Sets the soft and the hard limit alike. An ordinary process cannot raise its hard limit again,
  // which is why this must run in a child and not in the test process.
  const rlimit limit{bytes, bytes};
  ::setrlimit(RLIMIT_AS, &limit);
  WideReader reader(file);
  // The exit code carries the result to the parent. Getting here at all means the constructor did
  // not let the failed allocation out as an exception.
  std::exit(reader.IsStreamGood() ? 1 : 0);
}
#endif

TEST_F(CaptionTextFileParserFileTest, WholeFilesDecodeByTheirByteOrderMark) {
  const std::string lines = "HEADER\r\n\xE2\x99\xAA one\r\ntwo";
  std::string utf16le = "\xFF\xFE";
  std::string utf16be = "\xFE\xFF";
  // Splits each UTF-16 unit into two bytes, low byte first for little endian and high byte first
  // for big endian: U+266A becomes 6A 26 and 26 6A.
  for (char16_t c : kivcore::string::UTF8to16(lines)) {
    utf16le += char(c & 0xFF);
    utf16le += char(c >> 8);
    utf16be += char(c >> 8);
    utf16be += char(c & 0xFF);
  }
  // The first entry has no mark and is taken as UTF-8 because its bytes are valid. All four must
  // give the same lines, with no mark left in front of HEADER.
  const std::string encodings[] = {lines, "\xEF\xBB\xBF" + lines, utf16le, utf16be};
  for (const std::string& bytes : encodings) {
    const auto file = FileNamed("lines.txt");
    testutil::WriteBytes(file, bytes);
    WideReader reader(file);
    EXPECT_EQ(reader.AllLines(), (Lines{u"HEADER", u"\u266A one", u"two"}));
  }
}

TEST_F(CaptionTextFileParserFileTest, WithoutAByteOrderMarkBytesThatAreNotUTF8AreWindows1252) {
  struct Case {
    const char* name;
    std::string bytes;
    Lines lines;
  };
  // A sequence cut off at the end does not by itself rule out UTF-8. After plain ASCII, E2 82
  // counts as a cut sequence and gives one U+FFFD for each byte, but a single E9 is read as a
  // Windows-1252 letter. A lone lead byte counts as cut UTF-8 when a valid sequence such as C3 A9
  // came earlier. The mark's literal is kept apart from "caf" because "c" and "a" would be taken
  // as more hexadecimal digits.
  const Case cases[] = {
      {"Latin-1 letters", "caf\xE9\r\nNo\xEBl", {u"caf\u00E9", u"No\u00EBl"}},
      {"Windows-1252 punctuation", "\x93quoted\x94 \x80 \x85", {u"\u201Cquoted\u201D \u20AC \u2026"}},
      {"bytes Windows-1252 leaves undefined", "\x81\x8D\x8F\x90\x9D \xFF", {u"\uFFFD\uFFFD\uFFFD\uFFFD\uFFFD \u00FF"}},
      // One byte that is no UTF-8 makes the whole file Windows-1252, valid sequences too.
      {"UTF-8 beside a stray byte", "\xC3\xA9\n\xE9t\xE9", {u"\u00C3\u00A9", u"\u00E9t\u00E9"}},
      {"a lead byte ending ASCII text", "caf\xE9", {u"caf\u00E9"}},
      {"an overlong form is no UTF-8", "\xC0\xAF", {u"\u00C0\u00AF"}},
      {"valid UTF-8 is as before", "\xC3\xA9\n\xE2\x82\xAC", {u"\u00E9", u"\u20AC"}},
      {"UTF-8 cut short by the end of the file", "x\n\xE2\x82", {u"x", u"\uFFFD\uFFFD"}},
      {"UTF-8 cut to a lead byte", "\xC3\xA9\n\xE2", {u"\u00E9", u"\uFFFD"}},
      {"a UTF-8 mark keeps UTF-8", "\xEF\xBB\xBF" "caf\xE9", {u"caf\uFFFD"}},
  };
  for (const Case& c : cases) {
    const auto file = FileNamed("latin.txt");
    testutil::WriteBytes(file, c.bytes);
    WideReader reader(file);
    EXPECT_EQ(reader.AllLines(), c.lines) << c.name;
  }
}

TEST_F(CaptionTextFileParserFileTest, AFileTooLargeForMemoryIsOneLogLineAndNoStream) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer reserves more address space than the limit allows";
#else
  const auto file = FileNamed("huge.srt");
  {
    // Creates the empty file that truncate needs, and the block closes it before its size is
    // changed.
    std::ofstream create(file.FullPath());
  }
  ASSERT_EQ(::truncate(file.FullPath().c_str(), 16LL << 30), 0);  // sparse: no disk space used
  // The pattern is matched against the child's standard error, so the log line has to be written
  // there; the exit code is checked separately.
  EXPECT_EXIT(ReadWithLittleMemory(file), ::testing::ExitedWithCode(0),
              "kivcaptioning::CaptionTextFileParserWStream::CaptionTextFileParserWStream");
#endif
}

}  // namespace
}  // namespace kivcaptioning
