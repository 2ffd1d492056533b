/*
 * Checks the SubRip writer by the bytes of the files it writes and by what is left on disk when it
 * fails. The fixture's Write sends a track list through the writer and returns the bytes of the
 * file; Text cuts off the known head of a one-caption file, so the style table states just the
 * text. The failure tests start from a target holding "old" and expect it unchanged, with no
 * temporary file beside it. The last test joins reader and writer over two rounds.
 */
#include "serialization/SubRipFileWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "kivcore/Logging.h"
#include "serialization/SerializationTestUtil.h"

namespace kivcaptioning {
namespace {

using testutil::LineBreakSpan;
using testutil::MakeCaption;
using testutil::MakeTrackList;
using testutil::TextSpan;
using namespace testutil::style;


// Byte-order mark, index and timing line for the times that Text uses, 1000 to 2000 ms. The array
// ends in a NUL that is not in the file, hence sizeof less 1 below.
constexpr char kHeader[] = "\xEF\xBB\xBF" "1\r\n00:00:01,000 --> 00:00:02,000\r\n";

class SubRipFileWriterTest : public testutil::ScratchFolder {
 protected:
  // The file written for the track list; empty when the write failed.
  std::string Write(const CaptionTrackList& tracks) {
    const auto file = FileNamed("out.srt");
    // A test may call this many times with the same file name; removing the earlier file ensures
    // that the bytes read come from this write.
    std::remove(file.FullPath().c_str());
    SubRipFileWriter writer(file);
    if (!writer.EncodeAndWriteCaptions(tracks, testutil::kFrameWidth, testutil::kFrameHeight)) return {};
    // The writer is still alive here, so the file has to be complete when EncodeAndWriteCaptions
    // returns, not when the writer is destroyed.
    return testutil::ReadBytes(file);
  }
  // The bytes after the first entry's header for one caption of these paragraphs.
  std::string Text(std::vector<std::vector<std::shared_ptr<CaptionTextSpan>>> paragraphs) {
    const std::string bytes = Write(MakeTrackList({MakeCaption(1000, 2000, std::move(paragraphs))}));
    EXPECT_EQ(bytes.compare(0, sizeof kHeader - 1, kHeader), 0) << bytes;
    // After a failed write the string is empty, and substr throws for a start beyond the end; the
    // min gives an empty text instead.
    return bytes.substr(std::min(bytes.size(), sizeof kHeader - 1));
  }
};

TEST_F(SubRipFileWriterTest, TheBytesOfTwoEntries) {
  const auto tracks = MakeTrackList({MakeCaption(1000, 2500, {{TextSpan("Hello")}}),
                                     MakeCaption(3000, 4000, {{TextSpan("World", Italic)}})});
  EXPECT_EQ(Write(tracks),
            "\xEF\xBB\xBF" "1\r\n00:00:01,000 --> 00:00:02,500\r\nHello\r\n\r\n"
            "2\r\n00:00:03,000 --> 00:00:04,000\r\n<i>World</i>\r\n");
}

// Colours are written as red, green, blue and alpha in hex. An alpha of 0.5 is 127.5 of 255 and
// comes out as 7F, which is 127: the fraction is dropped.
TEST_F(SubRipFileWriterTest, StylesBecomeTags) {
  struct Case {
    const char* name;
    std::vector<std::vector<std::shared_ptr<CaptionTextSpan>>> paragraphs;
    std::string text;
  };
  // From italic to bold the new tag opens before the old one closes, so the two overlap, whereas a
  // font tag is closed before the next one opens. A line break ends the text of its paragraph, so
  // a paragraph starting with one adds nothing.
  const Case cases[] = {
      {"red", {{TextSpan("r", Red)}}, "<font color=#FF0000FF>r</font>\r\n"},
      {"half-transparent blue", {{TextSpan("b", HalfBlue)}}, "<font color=#0000FF7F>b</font>\r\n"},
      {"white has no tag", {{TextSpan("w")}}, "w\r\n"},
      {"red then blue", {{TextSpan("r", Red), TextSpan("b", HalfBlue)}},
       "<font color=#FF0000FF>r</font><font color=#0000FF7F>b</font>\r\n"},
      {"italic then bold opens before it closes", {{TextSpan("i", Italic), TextSpan("b", Bold)}},
       "<i>i<b></i>b</b>\r\n"},
      {"all at once closes in reverse", {{TextSpan("x", [](TextSpanAttributes& a) {
                                          Italic(a), Bold(a), Underlined(a), Red(a);
                                        })}},
       "<i><b><u><font color=#FF0000FF>x</font></u></b></i>\r\n"},
      {"markup characters are written as they are", {{TextSpan("a < b & c")}}, "a < b & c\r\n"},
      {"text after a line break is not written", {{TextSpan("one"), LineBreakSpan(), TextSpan("two")}}, "one\r\n"},
      {"two paragraphs give two lines", {{TextSpan("one")}, {TextSpan("two")}}, "one\r\ntwo\r\n"},
      // Each of these once wrote a bare CR, or a blank line that ends the entry for a reader.
      {"lines joined by CR end with CR LF", {{TextSpan("one\rtwo")}}, "one\r\ntwo\r\n"},
      {"LF and CR LF in text", {{TextSpan("a\nb\r\nc")}}, "a\r\nb\r\nc\r\n"},
      {"empty lines inside text are dropped", {{TextSpan("\ra\r\r\rb\r")}}, "a\r\nb\r\n"},
      {"a paragraph starting with a line break", {{LineBreakSpan(), TextSpan("x")}, {TextSpan("y")}}, "y\r\n"},
      {"an empty paragraph", {{TextSpan("")}, {TextSpan("y")}}, "y\r\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(Text(c.paragraphs), c.text) << c.name;

  auto caption = MakeCaption(1000, 2000, {{TextSpan("x")}});
  // A null paragraph is passed over and the rest is written, unlike a null span, which makes the
  // whole write fail in AFailedWriteLeavesTheTargetAsItWas.
  caption->InsertCaptionTextParagraph(0, nullptr);
  EXPECT_EQ(Write(MakeTrackList({caption})), std::string(kHeader) + "x\r\n") << "a null paragraph";
  // The caption without paragraphs keeps its entry and its number. After its timing line comes one
  // CR LF for the empty text and one for the blank line before entry 2.
  EXPECT_EQ(Write(MakeTrackList({MakeCaption(1000, 2000, {}), MakeCaption(3000, 4000, {{TextSpan("y")}})})),
            std::string(kHeader) + "\r\n\r\n2\r\n00:00:03,000 --> 00:00:04,000\r\ny\r\n")
      << "a caption of no paragraphs beside one with text: one empty line";
}

TEST_F(SubRipFileWriterTest, OnlyTheMillisecondClock) {
  SubRipFileWriter writer(FileNamed("out.srt"));
  EXPECT_FALSE(writer.SetTimeDisplayFormat(kivmediatypes::TimeDisplay(kivmediatypes::kTimeDisplay_25Timecode)));
  EXPECT_TRUE(writer.SetTimeDisplayFormat(kivmediatypes::TimeDisplay(kivmediatypes::kTimeDisplay_MillisecondClock)));
  std::set<kivmediatypes::TimeDisplay> displays;
  SubRipFileWriter::GetSupportedTimeDisplays(displays);
  EXPECT_EQ(displays, (std::set{kivmediatypes::TimeDisplay(201)}));
}

TEST_F(SubRipFileWriterTest, AFailedWriteLeavesTheTargetAsItWas) {
  const auto target = FileNamed("keep.srt");
  // A writer that opened its target directly would have emptied it by the time it failed; the old
  // bytes show that this does not happen.
  testutil::WriteBytes(target, "old");
  auto withNullSpan = MakeCaption(3000, 4000, {{TextSpan("a")}});
  // This caption comes second in its list, so the writer meets the null span after a caption it
  // can write.
  withNullSpan->GetCaptionTextParagraph(0)->AppendCaptionTextSpan(nullptr);

  struct Case {
    const char* name;
    CaptionTrackList tracks;
  };
  const Case cases[] = {
      {"empty track list", CaptionTrackList()},
      {"no selected list", MakeTrackList({MakeCaption(1000, 2000, {{TextSpan("x")}})}, false)},
      {"an empty selected list", MakeTrackList({}, true)},
      {"captions without text", MakeTrackList({MakeCaption(1000, 2000, {}), MakeCaption(3000, 4000, {{TextSpan("")}})})},
  };
  std::vector<std::string> log;
  kivcore::logging::SetLogSink([&](const std::string& line) { log.push_back(line); });
  for (const Case& c : cases) {
    log.clear();
    SubRipFileWriter writer(target);
    EXPECT_FALSE(writer.EncodeAndWriteCaptions(c.tracks, 0, 0)) << c.name;
    EXPECT_EQ(testutil::ReadBytes(target), "old") << c.name;
    EXPECT_EQ(Names(), std::vector<std::string>{"keep.srt"}) << c.name << ": no temporary file is left";
    ASSERT_EQ(log.size(), 1u) << c.name;
    EXPECT_NE(log[0].find("nothing to write"), std::string::npos) << log[0];
  }
  log.clear();
  {
    SubRipFileWriter writer(target);
    EXPECT_FALSE(writer.EncodeAndWriteCaptions(
        MakeTrackList({MakeCaption(1000, 2000, {{TextSpan("x")}}), withNullSpan}), 0, 0));
    EXPECT_EQ(testutil::ReadBytes(target), "old") << "a null span after good captions";
  }

  // No folder to write in, and a target that cannot be replaced (at the commit): one log
  // line each.
  SubRipFileWriter nowhere(kivcore::filesupport::File((mFolder / "missing" / "out.srt").string()));
  EXPECT_FALSE(nowhere.EncodeAndWriteCaptions(MakeTrackList({MakeCaption(1000, 2000, {{TextSpan("x")}})}), 0, 0));
  std::filesystem::create_directories(mFolder / "dir.srt" / "inside");
  SubRipFileWriter onFolder(FileNamed("dir.srt"));
  EXPECT_FALSE(onFolder.EncodeAndWriteCaptions(MakeTrackList({MakeCaption(1000, 2000, {{TextSpan("x")}})}), 0, 0));
  kivcore::logging::SetLogSink({});
  // The log was last cleared before the write with the null span. The two lines belong to the
  // missing folder and to the target that is a folder, so the null span is expected to fail
  // without a line, and log[0] is about the missing folder.
  ASSERT_EQ(log.size(), 2u);
  for (const std::string& line : log) {
    EXPECT_NE(line.find("kivcaptioning::SubRipFileWriter::EncodeAndWriteCaptions"), std::string::npos);
  }
  EXPECT_NE(log[0].find("No such file or directory"), std::string::npos) << log[0];
  EXPECT_TRUE(std::filesystem::is_directory(mFolder / "dir.srt" / "inside"));
  EXPECT_EQ(Names().size(), 2u) << "no temporary file is left";
}

// Two thousand captions are far more than the 4 KB a child process may write.
[[noreturn]] void WriteBeyondTheFileSizeLimit(const kivcore::filesupport::File& target) {
  std::vector<std::shared_ptr<Caption>> captions;
  for (int i = 0; i < 2000; ++i) captions.push_back(MakeCaption(i * 1000, i * 1000 + 500, {{TextSpan("text")}}));
  testutil::ExitAfterWriteBeyondTheFileSizeLimit(target, [&] {
    // Declared inside the lambda so that it is destroyed before std::exit, which does not destroy
    // the locals of functions still running.
    SubRipFileWriter writer(target);
    return writer.EncodeAndWriteCaptions(MakeTrackList(captions), 0, 0);
  });
}

TEST_F(SubRipFileWriterTest, AWriteThatFailsOnTheWayIsCaught) {
  const auto target = FileNamed("keep.srt");
  testutil::WriteBytes(target, "old");
  // The call runs in a child process, so the size limit, the ignored signal and the log sink end
  // with it. Exit code 0 carries the child's own checks; the folder is examined here afterwards.
  EXPECT_EXIT(WriteBeyondTheFileSizeLimit(target), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(Names(), std::vector<std::string>{"keep.srt"});
}

// Written and read back with plain white default text: the same times, texts and styles.
TEST_F(SubRipFileWriterTest, ReadWriteReadGivesTheSameCaptions) {
  // The third entry has no length and is read as lasting one second, so it is written with the end
  // 01:00:01,001 and then stays the same. The line "1984 " in the fourth must not be taken for an
  // index when read back.
  const std::string source =
      "1\n00:00:01,000 --> 00:00:02,500\n<i>It</i> <b>was <u>the</u></b> <font color=#00FF00FF>best</font>\n"
      "of times \xE2\x99\xAA\n\n"
      "2\n00:01:00,000 --> 00:01:04,000\n<font color=\"#0000FF7F\"><i>blue</i></font> & <plain>\n\n"
      "3\n01:00:00,001 --> 01:00:00,001\n\n\n"
      "4\n10:00:00,000 --> 10:00:01,000\na\n1984 \nb\n";
  const auto first = testutil::ReadSubRipText(source);
  ASSERT_EQ(first->GetNumCaptions(), 4u);

  std::string written;
  std::shared_ptr<CaptionList> again;
  for (int round = 0; round < 2; ++round) {
    const auto list = round == 0 ? first : again;
    list->SetSelected(true);
    CaptionTrackList tracks;
    tracks.InsertCaptionList(list, kStreamFormat_Open, false);
    const std::string bytes = Write(tracks);
    ASSERT_FALSE(bytes.empty());
    if (round == 1) {
      EXPECT_EQ(bytes, written) << "writing what was read back gives the same file";
    }
    written = bytes;
    again = testutil::ReadSubRipText(bytes.substr(3));  // the reader of text takes no mark
  }

  ASSERT_EQ(again->GetNumCaptions(), first->GetNumCaptions());
  for (std::size_t i = 0; i < first->GetNumCaptions(); ++i) {
    const auto a = first->GetCaption(i);
    const auto b = again->GetCaption(i);
    EXPECT_EQ(a->GetBeginTime(), b->GetBeginTime());
    EXPECT_EQ(a->GetEndTime(), b->GetEndTime());
    ASSERT_EQ(a->GetNumParagraphs(), b->GetNumParagraphs());
    for (std::size_t j = 0; j < a->GetNumParagraphs(); ++j) {
      const auto pa = a->GetCaptionTextParagraph(j);
      const auto pb = b->GetCaptionTextParagraph(j);
      ASSERT_EQ(pa->GetNumSpans(), pb->GetNumSpans()) << i;
      for (std::size_t k = 0; k < pa->GetNumSpans(); ++k) {
        const auto sa = pa->GetCaptionTextSpan(k);
        const auto sb = pb->GetCaptionTextSpan(k);
        EXPECT_EQ(sa->GetSpanText(), sb->GetSpanText());
        const TextSpanAttributes ta = sa->GetTextSpanStyleAttributes();
        const TextSpanAttributes tb = sb->GetTextSpanStyleAttributes();
        EXPECT_EQ(ta.IsItalicized(), tb.IsItalicized());
        EXPECT_EQ(ta.IsBolded(), tb.IsBolded());
        EXPECT_EQ(ta.IsUnderlined(), tb.IsUnderlined());
        // The alpha 7F of the blue text becomes a colour value on reading and has to turn into 7F
        // again on writing; a drift would show here or in the bytes of the second round.
        EXPECT_EQ(ta.GetForegroundColor(), tb.GetForegroundColor());
      }
    }
  }
}

}  // namespace
}  // namespace kivcaptioning
