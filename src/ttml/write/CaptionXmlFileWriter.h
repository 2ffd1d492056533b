#pragma once
// The timed-text writer: one caption list as a TTML document carrying SMPTE-TT, EBU-TT and the
// library's own extension attributes, saved to a file or, for a whole track list, joined into
// one string. Classic writing (the default) and new writing (the debug setting
// "New_XML_Caption_Writing") differ in the root, the head's styles and regions and in how
// captions become paragraphs.
#include <memory>
#include <set>

#include <xercesc/dom/DOM.hpp>

#include "kivcaptioning/Caption.h"
#include "kivcaptioning/CaptionList.h"
#include "kivcaptioning/CaptionTrackList.h"
#include "kivcaptioning/CaptioningExportFile.h"
#include "kivcaptioning/CaptioningMetadata.h"
#include "kivcaptioning/CaptioningRegion.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivcore/File.h"
#include "kivcore/Geometry.h"
#include "kivcore/KivString.h"
#include "kivmediatypes/MediaTypes.h"
#include "ttml/xml/XercesSupport.h"

namespace kivcaptioning {

class CaptionXmlFileWriter final : public CaptioningExportFile {
 public:
  explicit CaptionXmlFileWriter(const kivcore::filesupport::File& file);
  ~CaptionXmlFileWriter() override;
  CaptionXmlFileWriter(const CaptionXmlFileWriter&) = delete;
  CaptionXmlFileWriter& operator=(const CaptionXmlFileWriter&) = delete;

  [[nodiscard]] bool SetTimeDisplayFormat(kivmediatypes::TimeDisplay display) override;
  // The selected list (else the first) of the track list, written from a copy of it: the
  // caller's lists are never changed. The target is replaced only when the whole file was
  // written.
  [[nodiscard]] bool EncodeAndWriteCaptions(const CaptionTrackList& in, int frameWidth, int frameHeight) override;
  // One document a list, in stream-format order, each root element appended to `out` (one
  // blank between them). True when the last document was serialised.
  [[nodiscard]] bool EncodeAndWriteCaptionsToString(const CaptionTrackList& in, kivcore::UTF16String& out,
                                                    bool extensionMode, int frameWidth, int frameHeight);
  // The document of `list`, which receives what writing adds (the "basic" style, regions, the
  // caption area); null for a root that cannot be made. A null list gives the last document.
  DOMDocumentPtr BuildDocument(const std::shared_ptr<CaptionList>& list, bool extensionMode, int frameWidth,
                               int frameHeight);

  bool IsNewWriting() const { return mNewWriting; }

  static kivcore::UTF16String GetFileFormatExtension();
  static kivcore::UTF16String GetFileFormatName();
  static void GetSupportedTimeDisplays(std::set<kivmediatypes::TimeDisplay>& displays);

 private:
  using DOMElement = xercesc::DOMElement;
  using RegionPtr = std::shared_ptr<CaptioningRegion>;
  using StylePtr = std::shared_ptr<TTMLStyleInfo>;

  // Document root (CaptionXmlFileWriter.cpp).
  void WriteRootAttributes(DOMElement* root);
  void WriteTimingParameters(DOMElement* root);

  // Head metadata (CaptionXmlWriterHead.cpp).
  void WriteHeadMetadata(DOMElement* head);
  void WriteSmpteInformation(DOMElement* information);
  void WriteEbuDocumentMetadata(DOMElement* documentMetadata);
  void WriteStlExtensions(DOMElement* documentMetadata);

  // Styling and layout (CaptionXmlWriterLayout.cpp).
  void WriteStyling(DOMElement* head);
  void WriteStyle(DOMElement* target, bool definition, const StylePtr& style);
  void WriteLayout(DOMElement* head);
  void WriteNewLayoutRegions(DOMElement* layout);
  void WriteRegion(DOMElement* layout, const RegionPtr& region);

  // Body (CaptionXmlWriterBody.cpp).
  void WriteCaption(DOMElement* div, const std::shared_ptr<Caption>& caption);
  void WriteClassicCaption(DOMElement* div, const Caption& caption);
  void WriteNewCaption(DOMElement* div, const Caption& caption);
  kivcore::UTF16String FormatClassicOrigin(const Position& position) const;
  void WriteClassicParagraphStyle(const CaptionTextParagraph& paragraph, DOMElement* target, bool extensionMode);
  void WriteClassicSpanStyle(const CaptionTextSpan& span, DOMElement* target);
  void WriteParagraphPlacement(DOMElement* p, const RegionPtr& region, const CaptionTextParagraph& paragraph);
  void WriteParagraphAlignment(DOMElement* p, const RegionPtr& region, const CaptionTextParagraph& paragraph);
  kivcore::UTF16String ComputeParagraphOrigin(const Position& position, const RegionPtr& region) const;
  void WriteSpans(DOMElement* p, const StylePtr& style, const StylePtr& regionStyle,
                  const CaptionTextParagraph& paragraph);
  void WriteSpanStyleDifferences(DOMElement* span, const StylePtr& style, const StylePtr& regionStyle,
                                 const CaptionTextSpan& textSpan);

  // Elements and attributes, every text and value cleared of what XML cannot hold.
  DOMElement* AppendTtml(DOMElement* parent, const XMLCh* local);
  DOMElement* AppendPrefixed(DOMElement* parent, const XMLCh* uri, const XMLCh* prefix, const XMLCh* local);
  DOMElement* AppendPrefixedText(DOMElement* parent, const XMLCh* uri, const XMLCh* prefix, const XMLCh* local,
                                 const kivcore::UTF16String& text);
  static void SetAttribute(DOMElement* element, const XMLCh* uri, const XMLCh* prefix, const XMLCh* local,
                           const kivcore::UTF16String& value);
  // Timing and reference attributes, which TTML defines without a namespace.
  static void SetPlainAttribute(DOMElement* element, const XMLCh* local, const kivcore::UTF16String& value);
  static void SetText(DOMElement* element, const kivcore::UTF16String& text);
  // The writer's time code with ":" for every ";" (and in new writing at 201 "." before the
  // milliseconds).
  kivcore::UTF16String TimeText(const kivmediatypes::TickTime& time) const;

  // Destroyed last, after every object of the library that the writer holds.
  XercesLibrary mLibrary{false};
  kivcore::filesupport::File mFile;
  bool mNewWriting = false;
  kivmediatypes::FrameRate mFrameRate = kivmediatypes::kFrameRate_30;
  kivmediatypes::TimeDisplay mTimeDisplay{kivmediatypes::kTimeDisplay_30Timecode};
  int mFrameWidth = 0;
  int mFrameHeight = 0;
  kivcore::geom::RectT<int> mCaptionAreaPixels{0, 0, 0, 0};
  kivcore::geom::RectT<float> mCaptionAreaPercent{0, 0, 0, 0};
  int mColumns = 0;
  int mRows = 0;
  std::shared_ptr<CaptionList> mList;
  DOMDocumentPtr mDocument;
  bool mExtensionMode = false;
  StreamFormat mStreamFormat = kStreamFormat_Undefined;
  CaptioningMetadata mMetadata;
  bool mPrefix = false;
};

// Span sizes of an EBU N19 list for a file: below 80 become 18, the rest 36 (the reader maps
// them back to 40 and 80).
void ConvertEbuFontSizesForExport(const std::shared_ptr<CaptionList>& list);

// A copy of the list that shares nothing with it: captions, regions (with their styles),
// styles and the STL header are the copy's own.
std::shared_ptr<CaptionList> CopyListForWriting(const CaptionList& list);

// The document as UTF-8 with a byte-order mark, an XML declaration and indentation, put in
// place of the target through a safe save. False (nothing changed) for an empty path or a
// failed serialisation; a failed write or commit is logged once.
[[nodiscard]] bool SaveXMLFile(const xercesc::DOMNode* node, const kivcore::filesupport::File& target);
// The node on one line, without declaration.
[[nodiscard]] bool SaveXMLString(const xercesc::DOMNode* node, kivcore::UTF16String& out);

}  // namespace kivcaptioning
