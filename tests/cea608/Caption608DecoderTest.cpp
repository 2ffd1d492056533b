// What the CEA-608 decoder shows for real byte pairs (with parity, as an SCC file carries
// them), one chunk per frame.
#include "cea608/Caption608Decoder.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "cea608/Caption608DecoderTestUtil.h"

namespace kivcaptioning {
namespace {

using testutil::Chunks;
using testutil::DumpScreen;

std::shared_ptr<CaptioningRenderableModel> Play(StreamFormat channel, std::string_view bytes) {
  std::shared_ptr<CaptioningRenderableModel> model;
  EXPECT_TRUE(Decode608DataIntoModel(Chunks(bytes), channel, model));
  return model;
}

struct ScreenCase {
  const char* name;
  StreamFormat channel;
  const char* bytes;
  const char* screen;
};

// RCL, ENM and a PAC for row 15 at column 0: a pop-on caption loads from here.
#define LOAD "9420 94ae 9470 "

const ScreenCase kScreenCases[] = {
    {"loaded text waits in the hidden memory", kStreamFormat_608_CC1, LOAD "c8e9", "[0 shown]\n[1 hidden]\n14|Hi\n"},
    {"EOC shows it", kStreamFormat_608_CC1, LOAD "c8e9 942f", "[1 shown]\n14|Hi\n"},
    {"EDM clears what is shown", kStreamFormat_608_CC1, LOAD "c8e9 942f 942c", "[1 shown]\n"},
    {"a control pair sent twice acts once", kStreamFormat_608_CC1, "9420 9420 94ae 94ae 9470 9470 c8e9 942f 942f",
     "[1 shown]\n14|Hi\n"},
    {"a pair sent three times acts twice", kStreamFormat_608_CC1, LOAD "c1c2 4380 94a1 94a1 94a1",
     "[0 shown]\n[1 hidden]\n14|A\n"},
    {"an equal control pair after text acts again", kStreamFormat_608_CC1, LOAD "c1c2 4380 94a1 c480 94a1",
     "[0 shown]\n[1 hidden]\n14|AB\n"},
    {"an EOC after text flips the memories back", kStreamFormat_608_CC1, LOAD "c8e9 942f c180 942f",
     "[0 shown]\n[1 hidden]\n14|HiA\n"},
    {"a closing note after text is shown", kStreamFormat_608_CC1, LOAD "9137 204c 6120 ec61 2080 9137 942f",
     "[1 shown]\n14|♪ La la ♪\n"},
    {"CC1 ignores a field-2 EDM", kStreamFormat_608_CC1, LOAD "c8e9 942f 152c", "[1 shown]\n14|Hi\n"},
    {"CC3 takes field-2 codes", kStreamFormat_608_CC3, "1520 15ae 9470 c8e9 152f 942c", "[1 shown]\n14|Hi\n"},
    {"CC3 clears on its own EDM", kStreamFormat_608_CC3, "1520 15ae 9470 c8e9 152f 152c", "[1 shown]\n"},
    {"CC2 decodes into its own memories", kStreamFormat_608_CC2, "1c20 1cae 1c70 c8e9 1c2f", "[3 shown]\n14|Hi\n"},
    {"CC2's RCL stops CC1's text until a CC1 mode code", kStreamFormat_608_CC1, LOAD "c180 1c20 c2c3 9420 c480",
     "[0 shown]\n[1 hidden]\n14|AD\n"},
    {"or any other code of CC1's", kStreamFormat_608_CC1, LOAD "c180 1c20 c280 97a1 c380",
     "[0 shown]\n[1 hidden]\n14|A.C\n"},
    {"a null first byte carries one character", kStreamFormat_608_CC1, LOAD "80c1 c180",
     "[0 shown]\n[1 hidden]\n14|AA\n"},
    {"TO2 moves the pen two columns", kStreamFormat_608_CC1, LOAD "c180 97a2 c280", "[0 shown]\n[1 hidden]\n14|A..B\n"},
    {"a reserved code is ignored", kStreamFormat_608_CC1, LOAD "c180 97a4 c280", "[0 shown]\n[1 hidden]\n14|AB\n"},
    {"PAC indent and DER", kStreamFormat_608_CC1, LOAD "c1c2 4380 9470 97a1 94a4", "[0 shown]\n[1 hidden]\n14|A\n"},
    {"special and extended characters", kStreamFormat_608_CC1, LOAD "91b0 9137 c180 2080 13b0 2080 9226",
     "[0 shown]\n[1 hidden]\n14|®♪AÄ‘\n"},
    {"transparent space, mid-row and attribute codes each take a cell", kStreamFormat_608_CC1,
     LOAD "c180 91b9 c280 91ae 4380 2080 97ad c480", "[0 shown]\n[1 hidden]\n14|A B C D\n"},
    {"an 8-byte chunk on CC3 plays bytes 2-3 and 6-7", kStreamFormat_608_CC3,
     "9420152094ae15ae 94709470c1c2c3c4 942f152f80808080", "[1 shown]\n14|CD\n"},
    {"TR clears the text window and shows it", kStreamFormat_608_CC1, "942a c1c2 942a c3c4", "[4 shown]\n0|CD\n"},
    // Both fields of a sample: a text channel does not show the other field's characters.
    {"a text channel reads only its own field", kStreamFormat_608_Text1, "942a8080 c1c2c3c4", "[4 shown]\n0|AB\n"},
    {"XDS stops the caption text of CC1", kStreamFormat_608_CC1, LOAD "c180 0102 c280",
     "[0 shown]\n[1 hidden]\n14|A\n"},
    {"XDS shows its own window", kStreamFormat_608_XDS, "0102 c1c2", "[6 shown]\n"},
    {"roll-up keeps two rows above nothing", kStreamFormat_608_CC1, "9425 94ad 9470 c1c2 94ad c3c4 94ad c5c6",
     "[0 shown]\n13|CD\n14|EF\n"},
    {"a roll-up PAC for the same row moves nothing", kStreamFormat_608_CC1, "9425 94ad 9470 c1c2 9470",
     "[0 shown]\n14|AB\n"},
    {"a roll-up PAC for another row moves the rows", kStreamFormat_608_CC1, "9425 94ad 9470 c1c2 94d0",
     "[0 shown]\n13|AB\n"},
    {"paint-on writes into the shown memory", kStreamFormat_608_CC1, "9429 9470 c1c2", "[0 shown]\n14|AB\n"},
};

#undef LOAD

TEST(Caption608DecoderTest, ScreenAfterPairs) {
  for (const ScreenCase& c : kScreenCases) {
    SCOPED_TRACE(c.name);
    const auto model = Play(c.channel, c.bytes);
    ASSERT_TRUE(model);
    EXPECT_EQ(DumpScreen(*model), c.screen);
  }
}

// A host may hand the chunks over a few at a time: what a walk holds back at its end (text
// not yet placed, and that the text came) must carry over to the next.
TEST(Caption608DecoderTest, ScreenAfterPairsPlayedChunkByChunk) {
  for (const ScreenCase& c : kScreenCases) {
    SCOPED_TRACE(c.name);
    const DataChunkVector chunks = Chunks(c.bytes);
    Caption608Decoder decoder;
    decoder.SetModel(Create608Model(c.channel));
    decoder.SetChannel(c.channel);
    for (const DataChunkPtr& chunk : chunks) decoder.ProcessDataChunks(DataChunkVector{chunk});
    EXPECT_EQ(DumpScreen(*decoder.GetModel()), c.screen);
  }
}

// Characters belong to the channel of the last code of their field: every code of the
// other data channel of the field stops this channel's text until a code of its own.
TEST(Caption608DecoderTest, AnyCodeOfTheOtherDataChannelStopsTheText) {
  struct Other {
    const char* name;
    const char* cc2;  // a code of CC2 (field 1, data channel 2)
    const char* cc4;  // the same code of CC4 (field 2)
  };
  const Other codes[] = {
      {"PAC", "1c70", "1d70"},        {"mid-row", "1920", "1920"},   {"tab offset", "1fa1", "1fa1"},
      {"CR", "1cad", "1dad"},         {"EDM", "1c2c", "1d2c"},       {"ENM", "1cae", "1dae"},
      {"BS", "1ca1", "1da1"},         {"EOC", "1c2f", "1d2f"},       {"DER", "1ca4", "1da4"},
      {"AON", "1c23", "1d23"},        {"FON", "1ca8", "1da8"},       {"special", "1937", "1937"},
      {"extended", "1a25", "1a25"},   {"background", "9820", "9820"}, {"RCL", "1c20", "1d20"},
  };
  for (const Other& code : codes) {
    SCOPED_TRACE(code.name);
    // The other channel's code, then its characters, then TO1 of this channel's own.
    const std::string cc1 = std::string("9420 94ae 9470 c180 ") + code.cc2 + " c2c3 97a1 c480";
    EXPECT_EQ(DumpScreen(*Play(kStreamFormat_608_CC1, cc1)), "[0 shown]\n[1 hidden]\n14|A.D\n");
    const std::string cc3 = std::string("1520 15ae 9470 c180 ") + code.cc4 + " c2c3 97a1 c480";
    EXPECT_EQ(DumpScreen(*Play(kStreamFormat_608_CC3, cc3)), "[0 shown]\n[1 hidden]\n14|A.D\n");
  }
}

TEST(Caption608DecoderTest, CellStyles) {
  // Green from the PAC, italics from the mid-row code: the colour stays.
  auto model = Play(kStreamFormat_608_CC1, "9420 94ae 9462 c180 91ae c280");
  auto row = model->GetWindow(1)->GetRow(14);
  ASSERT_TRUE(row && row->GetCell(0) && row->GetCell(2));
  EXPECT_EQ(row->GetCell(0)->GetTextAttributes().GetForegroundColor(), kCaptioningColor_Green);
  EXPECT_FALSE(row->GetCell(0)->GetTextAttributes().IsItalic());
  EXPECT_EQ(row->GetCell(2)->GetTextAttributes().GetForegroundColor(), kCaptioningColor_Green);
  EXPECT_TRUE(row->GetCell(2)->GetTextAttributes().IsItalic());
  EXPECT_EQ(row->GetCell(2)->GetTextAttributes().GetGenericFontFamilyID(),
            TextAttributes::kGenericFontFamily_MonospacedWithoutSerifs);

  // A semi-transparent red background; FAU: black underlined text; BT: no background.
  // The next row starts on opaque black again.
  model = Play(kStreamFormat_608_CC1, "9420 94ae 9470 2080 1029 c180 2080 972f c280 2080 97ad 4380 94d0 c480");
  row = model->GetWindow(1)->GetRow(14);
  ASSERT_TRUE(row && row->GetCell(1) && row->GetCell(3) && row->GetCell(5));
  const TextAttributes red = row->GetCell(1)->GetTextAttributes();
  EXPECT_EQ(red.GetBackgroundColor(), kCaptioningColor_Red.GetWithAlpha(0.33333334f));
  const TextAttributes black = row->GetCell(3)->GetTextAttributes();
  EXPECT_EQ(black.GetForegroundColor(), kCaptioningColor_Black);
  EXPECT_TRUE(black.IsUnderlined());
  EXPECT_EQ(row->GetCell(5)->GetTextAttributes().GetBackgroundColor(), kCaptioningColor_Transparent);
  row = model->GetWindow(1)->GetRow(13);
  ASSERT_TRUE(row && row->GetCell(0));
  EXPECT_EQ(row->GetCell(0)->GetTextAttributes().GetBackgroundColor(), kCaptioningColor_Black);
}

TEST(Caption608DecoderTest, ContinuesAModel) {
  auto model = Play(kStreamFormat_608_CC1, "9420 94ae 9470 c8e9");
  // The second call picks up where the first left: the same hidden memory and pen.
  ASSERT_TRUE(Decode608DataIntoModel(Chunks("a180 942f"), kStreamFormat_608_CC1, model));
  EXPECT_EQ(DumpScreen(*model), "[1 shown]\n14|Hi!\n");
}

struct ResetCase {
  const char* bytes;
  StreamFormat channel;
  bool reset;
  int weight;
};

TEST(Caption608DecoderTest, ResetWeights) {
  const ResetCase cases[] = {
      {"94208080", kStreamFormat_608_CC1, true, 1},
      // The RCL of the field's other data channel still counts.
      {"94208080", kStreamFormat_608_CC2, true, 1},
      {"94208080", kStreamFormat_608_CC3, false, 1},
      {"942a8080", kStreamFormat_608_CC1, true, 0},
      {"80801520", kStreamFormat_608_CC3, true, 1},
      {"1c208080", kStreamFormat_608_CC1, true, 1},
      // Both in one chunk: the later decides.
      {"942a8080 94208080", kStreamFormat_608_CC1, true, 1},
      {"94208080 942a8080", kStreamFormat_608_CC1, true, 0},
      {"942c8080", kStreamFormat_608_CC1, false, 1},
  };
  for (const ResetCase& c : cases) {
    SCOPED_TRACE(c.bytes);
    // One chunk of one or two samples.
    DataChunkVector chunks = Chunks(c.bytes);
    DataChunk chunk(*chunks.front());
    if (chunks.size() == 2) chunk.mData.insert(chunk.mData.end(), chunks[1]->mData.begin(), chunks[1]->mData.end());
    int weight = -1;
    EXPECT_EQ(Get608ResetWeight(chunk, c.channel, weight), c.reset);
    EXPECT_EQ(weight, c.weight);
  }
}

TEST(Caption608DecoderTest, ClassesOfEveryCodeWord) {
  // Every word a command writes is of a class the decoder acts on, and nothing the decoder
  // acts on as a code is left without a command.
  for (int b1 = 0; b1 < 0x80; ++b1) {
    for (int b2 = 0; b2 < 0x80; ++b2) {
      const auto c1 = static_cast<std::uint8_t>(b1);
      const auto c2 = static_cast<std::uint8_t>(b2);
      Caption608Command command;
      StreamFormat channel = kStreamFormat_Undefined;
      const bool written = Decode608CodeWord(c1, c2, command, channel);
      const Caption608PairClass type = Classify608Pair(c1, c2);
      const bool code = type == Caption608PairClass::kMidRow || type == Caption608PairClass::kControl ||
                        type == Caption608PairClass::kSpecialCharacter || type == Caption608PairClass::kAttribute ||
                        type == Caption608PairClass::kExtendedCharacter ||
                        type == Caption608PairClass::kPreambleAddress;
      EXPECT_EQ(written, code) << std::hex << b1 << " " << b2;
    }
  }
}

// Pairs of every family for every channel, text and null pairs, with or without parity, in
// frame samples of one or two frames and in lone pairs. For the first quietFrames frames no
// code names the data channel `quiet` (0 or 1) and no XDS starts.
DataChunkVector RandomChunks(std::uint32_t seed, int count, int quiet = -1, int quietFrames = 0) {
  std::mt19937 random(seed);
  const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  int frame = 0;
  const auto pair = [&]() -> std::array<std::uint8_t, 2> {
    const bool hushed = frame < quietFrames;
    const int dataChannel = hushed ? 1 - quiet : pick(2);
    const std::uint8_t channelBits = static_cast<std::uint8_t>(dataChannel * 0x08);
    // While hushed: no null pairs, nor XDS (the family 7 draws from).
    int family = hushed ? 3 + pick(8) : pick(12);
    if (hushed && family >= 7) ++family;
    switch (family) {
      case 0:
      case 1:
      case 2:
        return {0x80, 0x80};
      case 3:
      case 4:  // miscellaneous control codes of either field
        return {static_cast<std::uint8_t>((0x14 + pick(2)) | channelBits), static_cast<std::uint8_t>(0x20 + pick(16))};
      case 5:  // preamble address codes
        return {static_cast<std::uint8_t>((0x10 + pick(8)) | channelBits), static_cast<std::uint8_t>(0x40 + pick(64))};
      case 6:  // mid-row, special, background, tab offsets, attributes, reserved
        return {static_cast<std::uint8_t>((0x10 + pick(8)) | channelBits), static_cast<std::uint8_t>(0x20 + pick(32))};
      case 7:  // extended data services and whatever else a byte may hold
        return {static_cast<std::uint8_t>(pick(0x10)), static_cast<std::uint8_t>(pick(0x80))};
      default:
        return {static_cast<std::uint8_t>(0x20 + pick(0x60)), static_cast<std::uint8_t>(pick(3) == 0 ? 0 : 0x20 + pick(0x60))};
    }
  };
  DataChunkVector chunks;
  std::vector<std::array<std::uint8_t, 2>> repeat;
  for (; frame < count; ++frame) {
    BinaryData bytes;
    const int pairs = pick(8) == 0 ? 1 : 2 * (1 + pick(2));
    for (int i = 0; i < pairs; ++i) {
      // Control pairs are often sent twice.
      std::array<std::uint8_t, 2> p = !repeat.empty() && pick(3) == 0 ? repeat.back() : pair();
      repeat.assign(1, p);
      for (std::uint8_t b : p) bytes.push_back(pick(2) == 0 ? With608OddParity(b) : b);
    }
    chunks.push_back(new DataChunk(kivmediatypes::TickTime(frame, testutil::kDecodeRate), std::move(bytes)));
  }
  return chunks;
}

TEST(Caption608DecoderTest, OneWalkDecodesEveryChannelAsItsOwnWalk) {
  constexpr std::array<StreamFormat, 4> kChannels{kStreamFormat_608_CC1, kStreamFormat_608_CC2,
                                                  kStreamFormat_608_CC3, kStreamFormat_608_CC4};
  std::size_t captions = 0;
  for (std::uint32_t seed = 1; seed <= 60; ++seed) {
    SCOPED_TRACE(seed);
    // A third of the streams start with a long stretch in which one data channel sends
    // nothing of its own while the other sends all it can.
    const int quiet = seed % 3 == 0 ? -1 : static_cast<int>(seed % 3) - 1;
    const DataChunkVector chunks = RandomChunks(seed, 3000, quiet, quiet < 0 ? 0 : 1500);
    const kivmediatypes::TickTime end(3001, testutil::kDecodeRate);
    std::array<std::shared_ptr<CaptionList>, 4> together;
    ASSERT_TRUE(Decode608CaptionChannels(chunks, end, together));
    // A lone pair is no frame sample.
    std::array<std::shared_ptr<CaptionList>, 4> untouched;
    EXPECT_FALSE(Decode608CaptionChannels(chunks, end, untouched, true));
    for (std::size_t i = 0; i < kChannels.size(); ++i) {
      std::shared_ptr<CaptionList> alone;
      ASSERT_TRUE(Decode608ChannelCaptions(chunks, kChannels[i], end, alone));
      ASSERT_TRUE(together[i]);
      EXPECT_FALSE(untouched[i]);
      EXPECT_EQ(together[i]->GetStreamFormat(), kChannels[i]);
      EXPECT_EQ(together[i]->GetNumCaptions(), alone->GetNumCaptions());
      EXPECT_EQ(together[i]->CalculateHash(kChannels[i], true), alone->CalculateHash(kChannels[i], true));
      captions += alone->GetNumCaptions();
    }
  }
  // Enough captions of every kind come out for the comparison to mean something.
  EXPECT_GT(captions, 3000u);
}

// The streams of RandomChunks with long runs of text pairs between their chunks: frame
// samples whose first field holds text or now and then a null pair, and lone text pairs.
DataChunkVector TextRunChunks(std::uint32_t seed, int count) {
  std::mt19937 random(seed * 7919u);
  const auto pick = [&random](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  const auto text = [&pick]() -> std::uint8_t { return With608OddParity(static_cast<std::uint8_t>(0x20 + pick(0x60))); };
  DataChunkVector chunks;
  std::int64_t frame = 0;
  const auto add = [&chunks, &frame](BinaryData bytes) {
    chunks.push_back(new DataChunk(kivmediatypes::TickTime(frame++, testutil::kDecodeRate), std::move(bytes)));
  };
  for (const DataChunkPtr& chunk : RandomChunks(seed, count)) {
    add(chunk->mData);
    if (pick(2) == 0) continue;
    for (int run = 1 + pick(90); run > 0; --run) {
      const std::uint8_t second = pick(4) == 0 ? k608NullByte : text();
      if (pick(8) == 0) {
        add(BinaryData{k608NullByte, k608NullByte, text(), text()});
      } else if (pick(6) == 0) {
        add(BinaryData{text(), second});
      } else {
        add(BinaryData{text(), second, text(), k608NullByte});
      }
    }
  }
  return chunks;
}

TEST(Caption608DecoderTest, ChunksPlayedTogetherAsOneByOne) {
  // Text runs are placed many pairs at a time when chunks come together: the screen, its
  // style runs and the captions with their times are those of one chunk at a time.
  constexpr std::array<StreamFormat, 6> kChannels{kStreamFormat_608_CC1, kStreamFormat_608_CC2,
                                                  kStreamFormat_608_CC3, kStreamFormat_608_CC4,
                                                  kStreamFormat_608_Text1, kStreamFormat_608_Text4};
  std::size_t captions = 0;
  for (std::uint32_t seed = 1; seed <= 24; ++seed) {
    SCOPED_TRACE(seed);
    const DataChunkVector chunks = TextRunChunks(seed, 400);
    const kivmediatypes::TickTime end(static_cast<std::int64_t>(chunks.size()), testutil::kDecodeRate);
    // The walk that decodes the four caption channels at once holds text back by field.
    std::array<std::shared_ptr<CaptionList>, 4> channels;
    ASSERT_TRUE(Decode608CaptionChannels(chunks, end, channels));
    for (const StreamFormat channel : kChannels) {
      SCOPED_TRACE(static_cast<int>(channel));
      Caption608Decoder together;
      Caption608Decoder oneByOne;
      for (Caption608Decoder* decoder : {&together, &oneByOne}) {
        decoder->SetModel(Create608Model(channel));
        decoder->SetChannel(channel);
        decoder->SetEndTime(end);
      }
      together.ProcessDataChunks(chunks);
      for (const DataChunkPtr& chunk : chunks) oneByOne.ProcessDataChunk(*chunk);
      const auto& windows = together.GetModel()->GetWindowSlots();
      const auto& otherWindows = oneByOne.GetModel()->GetWindowSlots();
      ASSERT_EQ(windows.size(), otherWindows.size());
      EXPECT_EQ(testutil::DumpScreen(*together.GetModel()), testutil::DumpScreen(*oneByOne.GetModel()));
      for (std::size_t w = 0; w < windows.size(); ++w) {
        if (!windows[w]) continue;
        const auto& rows = windows[w]->GetRowSlots();
        const auto& otherRows = otherWindows[w]->GetRowSlots();
        ASSERT_EQ(rows.size(), otherRows.size());
        for (std::size_t r = 0; r < rows.size(); ++r) {
          ASSERT_EQ(rows[r] == nullptr, otherRows[r] == nullptr) << w << " " << r;
          if (!rows[r]) continue;
          for (int column = 0; column < rows[r]->GetColumnCount(); ++column) {
            const CaptioningRenderableModelCell* cell = rows[r]->GetCell(column);
            const CaptioningRenderableModelCell* other = otherRows[r]->GetCell(column);
            ASSERT_EQ(cell == nullptr, other == nullptr) << w << " " << r << " " << column;
            EXPECT_EQ(rows[r]->GetStyleRun(column), otherRows[r]->GetStyleRun(column)) << w << " " << r << " " << column;
            if (cell) {
              EXPECT_TRUE(cell->GetTextAttributes() == other->GetTextAttributes());
            }
          }
        }
      }
      const auto list = together.FinishChannelCaptions();
      const auto otherList = oneByOne.FinishChannelCaptions();
      EXPECT_EQ(testutil::DumpCaptions(*list), testutil::DumpCaptions(*otherList));
      EXPECT_EQ(list->CalculateHash(channel, true), otherList->CalculateHash(channel, true));
      if (IsCaption608Channel(channel)) {
        const auto& alongside = channels[static_cast<std::size_t>(2 * Get608FieldIndex(channel) +
                                                                  Get608DataChannel(channel))];
        EXPECT_EQ(testutil::DumpCaptions(*alongside), testutil::DumpCaptions(*otherList));
      }
      captions += list->GetNumCaptions();
    }
  }
  EXPECT_GT(captions, 1000u);
}

TEST(Caption608DecoderTest, OneWalkOverSamplesAndOverNothing) {
  // Only CC3 carries pairs: the other channels give empty lists of their own format.
  const DataChunkVector chunks = Chunks("80801520 8080c1c2 8080152f 80808080");
  std::array<std::shared_ptr<CaptionList>, 4> lists;
  ASSERT_TRUE(Decode608CaptionChannels(chunks, kivmediatypes::TickTime(10, testutil::kDecodeRate), lists, true));
  EXPECT_EQ(lists[0]->GetNumCaptions(), 0u);
  EXPECT_EQ(lists[1]->GetStreamFormat(), kStreamFormat_608_CC2);
  EXPECT_EQ(lists[2]->GetNumCaptions(), 1u);
  EXPECT_EQ(lists[3]->GetNumCaptions(), 0u);
  ASSERT_TRUE(Decode608CaptionChannels({}, kivmediatypes::TickTime(0), lists, true));
  for (const auto& list : lists) EXPECT_EQ(list->GetNumCaptions(), 0u);
}

}  // namespace
}  // namespace kivcaptioning
