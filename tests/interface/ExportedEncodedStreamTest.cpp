// The encoded stream and the packet conversions of CEA-608 pairs, every function called
// from a program that links only the two shared libraries. Behaviour is pinned by the
// unit tests; these check that each call arrives and gives a sane result.
#include <gtest/gtest.h>

#include <boost/intrusive_ptr.hpp>

#include "kivcaptioning/CaptionDistributionPacket.h"
#include "kivcaptioning/EncodedStream.h"

namespace kivcaptioning {
namespace {

using kivmediatypes::TickTime;

TEST(ExportedEncodedStream, PairsTravelThroughAPacketAndAStream) {
  const BinaryData pairs{0x14, 0x2C, 0x80, 0x80};
  BinaryData packet;
  ASSERT_TRUE(Encode708StreamFrom608CC(pairs, TickTime(0), kivmediatypes::kFrameRate_25, packet));
  const TickTime frame(1, kivmediatypes::kFrameRate_25);

  boost::intrusive_ptr<EncodedStream> stream(new EncodedStream);
  stream->SetData(kStreamFormat_708_Any, {DataChunkPtr(new DataChunk(TickTime(0), packet)),
                                          DataChunkPtr(new DataChunk(frame, packet))});
  EXPECT_EQ(stream->GetStreamFormat(), kStreamFormat_708_Any);
  EXPECT_EQ(stream->Get708Flavor(), EncodedStream::kDataFormat708Flavor_608Only);
  EXPECT_FALSE(stream->GetWideAspectRatio());
  EXPECT_EQ(stream->GetNumberOfDataChunks(), 2u);
  EXPECT_EQ(stream->GetTimeOfFirstChunk(), TickTime(0));
  EXPECT_EQ(stream->GetTimeOfLastChunk(), frame);

  TickTime time(-1);
  DataChunkPtr chunk;
  ASSERT_TRUE(stream->GetNextDataChunk(time, chunk));
  BinaryData back;
  ASSERT_TRUE(Extract608CCFrom708Stream(chunk->mData, kStreamFormat_608_CC1, back));
  EXPECT_EQ(back, pairs);
  time = frame;
  EXPECT_TRUE(stream->GetPreviousDataChunk(time, chunk));
  EXPECT_EQ(time, TickTime(0));
  EXPECT_TRUE(stream->GetDataChunk(frame, chunk));

  EncodedStream copy(*stream);
  EncodedStream assigned;
  assigned = copy;
  copy.ConstrainData(TickTime(0), frame);
  EXPECT_EQ(copy.GetNumberOfDataChunks(), 1u);
  assigned.ClearData();
  DataChunkVector all;
  stream->GetData(all);
  EXPECT_EQ(all.size(), 2u);
  EXPECT_EQ(assigned.GetNumberOfDataChunks(), 0u);
}

}  // namespace
}  // namespace kivcaptioning
