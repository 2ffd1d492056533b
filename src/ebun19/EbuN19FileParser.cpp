// Reading an EBU N19 file's blocks; the decoding is the decoder's.
#include "ebun19/EbuN19FileParser.h"

#include <algorithm>
#include <vector>

#include "kivcore/Localizer.h"
#include "model/CatchAtBoundary.h"

namespace kivcaptioning {
namespace {

// Blocks read from the file at one time: 32 KiB.
constexpr std::size_t kBlocksPerRead = 256;

}  // namespace

EbuN19FileParser::EbuN19FileParser(const kivcore::UTF16String& path) : mFilePath(path) {}

kivcore::UTF16String EbuN19FileParser::GetFileFormatExtension() { return u"stl"; }

kivcore::UTF16String EbuN19FileParser::GetFileFormatName() {
  return kivcore::config::Localize("$$$/kivcaptioning/serialization/EbuN19FileParser/Description=EBU N19 Subtitle File");
}

bool EbuN19FileParser::OpenAndCheckHeader() {
  if (mClosed) return false;
  if (!mStream) mStream = kivcore::filesupport::OpenByteStream(kivcore::filesupport::File(mFilePath));
  if (mStream->Length() < kGsiBlockSize) return false;
  mStream->ReadBlock(0, mHeader.data(), mHeader.size());
  return EbuN19Decoder::CheckHeader(mHeader, mTimeDisplay);
}

bool EbuN19FileParser::IsValid() {
  return detail::CatchAtBoundary("kivcaptioning::EbuN19FileParser::IsValid", false,
                                 [&] { return OpenAndCheckHeader(); });
}

bool EbuN19FileParser::ReadAndDecodeCaptions(CaptionTrackList& out, kivcore::ProgressCallbacks*, int& frameWidth,
                                             int& frameHeight, kivmediatypes::PixelAspectRatio&,
                                             const std::shared_ptr<CaptioningImportSettings>& settings) {
  return detail::CatchAtBoundary("kivcaptioning::EbuN19FileParser::ReadAndDecodeCaptions", false, [&] {
    if (!OpenAndCheckHeader()) return false;
    // Whole blocks only, and no more than a file may hold; a last partial block is dropped.
    const std::size_t count = std::size_t(
        std::min<std::uint64_t>((mStream->Length() - kGsiBlockSize) / kTtiBlockSize, kMaxTtiBlocks));
    // Read a run of blocks at a time, so that the file's bytes are never held whole beside
    // the blocks made of them.
    std::vector<TtiBlock> blocks;
    blocks.reserve(count);
    std::vector<std::uint8_t> bytes(std::min(count, kBlocksPerRead) * kTtiBlockSize);
    for (std::size_t first = 0; first < count; first += kBlocksPerRead) {
      const std::size_t n = std::min(kBlocksPerRead, count - first);
      mStream->ReadBlock(kGsiBlockSize + first * kTtiBlockSize, bytes.data(), n * kTtiBlockSize);
      for (std::size_t at = 0; at < n * kTtiBlockSize; at += kTtiBlockSize) {
        blocks.push_back(
            TtiBlock::FromBytes(std::span<const std::uint8_t, kTtiBlockSize>(bytes.data() + at, kTtiBlockSize)));
      }
    }
    mStream.reset();
    mClosed = true;

    const bool ok = mDecoder.Decode(mHeader, blocks, out, frameWidth, frameHeight, settings);
    mTimeDisplay = mDecoder.GetTimeDisplay();
    return ok;
  });
}

}  // namespace kivcaptioning
