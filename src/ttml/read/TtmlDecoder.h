#pragma once
// One parsed timed-text document (TTML, SMPTE-TT, EBU-TT or DFXP) decoded into one caption
// list. The older reading path cuts the time line into caption windows and decodes each
// from a private copy of the document, in parallel unless the debug setting says
// otherwise; the newer path (feature "TTML.UseNewXMLReading") reads styles and regions
// into the list and fills the windows in one serial pass.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include <xercesc/dom/DOM.hpp>

#include "kivcaptioning/CaptionList.h"
#include "kivcaptioning/CaptioningMetadata.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivcore/Geometry.h"
#include "kivcore/ProgressCallbacks.h"
#include "kivmediatypes/MediaTypes.h"
#include "ttml/read/TtmlTime.h"

namespace kivcaptioning {

enum TtmlDocumentKind : std::int32_t {
  kTtmlDocumentKind_Plain = 0,  // TTML or DFXP
  kTtmlDocumentKind_SMPTE = 1,
  kTtmlDocumentKind_EBU = 2,
};

// More caption windows than this make a document too costly to decode; it is refused. A
// real programme under the input size cap (about 110 bytes a caption) stays under it.
inline constexpr std::size_t kMaxTtmlCaptionWindows = 1000000;

class TtmlDecoder {
 public:
  // `document` may be null; it must outlive the decoder and the decoding.
  TtmlDecoder(xercesc::DOMDocument* document, int videoWidth, int videoHeight);
  TtmlDecoder(const TtmlDecoder&) = default;
  TtmlDecoder& operator=(const TtmlDecoder&) = default;
  ~TtmlDecoder() = default;

  // Fills `list`. False without a document or root, when the decoding failed or was
  // stopped; the list is then as it came in. Throws std::runtime_error, the list again as
  // it came in, for a document with more than kMaxTtmlCaptionWindows windows.
  [[nodiscard]] bool Decode(std::shared_ptr<CaptionList> list, kivcore::ProgressCallbacks* progress);

  bool HasTimedTextRoot() const;
  int GetVideoWidth() const { return mVideoWidth; }
  int GetVideoHeight() const { return mVideoHeight; }
  kivmediatypes::TimeDisplay GetTimeDisplay() const { return mTiming.timeDisplay; }
  // False when the document gave no ratio.
  bool GetPixelAspectRatio(kivmediatypes::PixelAspectRatio& out) const;
  kivmediatypes::FrameRate GetFrameRate() const { return mTiming.frameDuration; }
  StreamFormat GetStreamFormat() const { return mStreamFormat; }
  std::int32_t GetDocumentKind() const { return mDocumentKind; }
  TimeBase GetTimeBase() const { return mTiming.timeBase; }
  const TtmlTiming& GetTiming() const { return mTiming; }
  bool UsesNewerReading() const { return mUseNewerReading; }
  // Whether the last decoding read its windows from extracted content rather than copies.
  bool ReadFromExtractedContent() const { return mReadExtracted; }

  // What the decoding steps read and write.
  xercesc::DOMDocument* mDocument = nullptr;
  xercesc::DOMElement* mRoot = nullptr;
  bool mUseNewerReading = false;
  bool mFeatureRead = false;
  std::int32_t mDocumentKind = kTtmlDocumentKind_Plain;
  StreamFormat mStreamFormat = kStreamFormat_Undefined;
  CaptioningMetadata mMetadata;
  TtmlTiming mTiming;
  kivmediatypes::PixelAspectRatio mPixelAspectRatio = kivmediatypes::kPixelAspectRatio_Unknown;
  bool mAspectRatioGiven = false;
  int mVideoWidth = 0;
  int mVideoHeight = 0;
  kivcore::geom::RectT<int> mCaptionArea;
  kivcore::geom::RectT<int> mCaptionGrid;
  kivcore::geom::RectT<float> mBasicRegionArea;
  float mPercentBase = 27.0f;
  std::shared_ptr<CaptionList> mCaptionList;
  // The newer path's windows while its content is read: window i runs from point i to
  // point i + 1, and its caption is made when content first shows in it (null before).
  std::vector<kivmediatypes::TickTime> mWindowPoints;
  std::vector<std::shared_ptr<Caption>> mWindows;
  int mParagraphCount = 0;
  int mProgressCounter = 0;
  bool mReadExtracted = false;

 private:
  void Initialize();
  bool DecodeWindows(const std::shared_ptr<CaptionList>& list, kivcore::ProgressCallbacks* progress);
  bool DecodeSerially(kivcore::ProgressCallbacks* progress);
};

// Whether the older path reads the windows of a document that allows it from data extracted
// once rather than from copies (on unless turned off, as tests do to compare the two).
void SetReadFromExtractedContent(bool enabled);

// The interval of one element on the document's time line on the older reading path.
struct NodeUserData {
  kivmediatypes::TickTime begin;
  kivmediatypes::TickTime end;
};

// The interval of an element of a document being decoded (NodeUserDataOwner), else null.
const NodeUserData* GetNodeUserData(const xercesc::DOMNode* node);

}  // namespace kivcaptioning
