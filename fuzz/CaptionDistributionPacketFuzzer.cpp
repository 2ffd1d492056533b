// One caption distribution packet (wrapped or bare): its CEA-608 pairs as the host takes
// them, what it carries, and every service's blocks. Pairs taken out are written into a
// packet of their own, which must give the same pairs back unless one is a null pair (a
// null pair is a free slot that the next pair of its field fills, so it need not survive).
#include "FuzzSupport.h"
#include "cea608/Caption608Codes.h"
#include "cea708/CaptionDistributionPacketReader.h"
#include "kivcaptioning/CaptionDistributionPacket.h"

namespace {

bool HoldsNullPair(const kivcaptioning::BinaryData& pairs) {
  for (std::size_t at = 0; at + 1 < pairs.size(); at += 2) {
    if (kivcaptioning::Without608Parity(pairs[at]) == 0 && kivcaptioning::Without608Parity(pairs[at + 1]) == 0) {
      return true;
    }
  }
  return false;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace kivcaptioning;
  fuzz::Prepare();
  const BinaryData packet(data, data + size);
  BinaryData pairs;
  if (Extract608CCFrom708Stream(packet, kStreamFormat_608_CC1, pairs) && !HoldsNullPair(pairs)) {
    BinaryData written;
    if (Encode708StreamFrom608CC(pairs, kivmediatypes::TickTime(), kivmediatypes::kFrameRate_29_97, written)) {
      BinaryData again;
      if (!Extract608CCFrom708Stream(written, kStreamFormat_608_CC1, again) || again != pairs) {
        fuzz::Fault("CEA-608 pairs written into a packet do not come back");
      }
    }
  }
  bool has708 = false;
  bool has608 = false;
  bool wide = false;
  Scan708Stream(packet, kStreamFormat_708_Any, has708, has608, wide);
  for (StreamFormat service : {kStreamFormat_708_Service1, kStreamFormat_708_Service2, kStreamFormat_708_Service3,
                               kStreamFormat_708_Service4, kStreamFormat_708_Service5, kStreamFormat_708_Service6}) {
    BinaryData blocks;
    Captioning708ServiceInfoMap serviceInfos;
    (void)Extract708ServiceDataFrom708Stream(packet, service, blocks, serviceInfos);
  }
  return 0;
}
