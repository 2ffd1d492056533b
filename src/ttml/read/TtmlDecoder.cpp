#include "ttml/read/TtmlDecoder.h"

#include <atomic>
#include <functional>
#include <list>
#include <mutex>
#include <stdexcept>
#include <string>
#include <vector>

#include "kivappsupport/Feature.h"
#include "kivcaptioning/CaptioningImportSettings.h"
#include "kivcore/Debug.h"
#include "kivcore/Threads.h"
#include "ttml/read/TtmlContentLayout.h"
#include "ttml/read/TtmlDocumentWalk.h"
#include "ttml/read/TtmlMetadata.h"
#include "ttml/read/TtmlRegions.h"
#include "ttml/read/TtmlStyles.h"
#include "ttml/read/TtmlWindowContent.h"
#include "ttml/xml/TtmlDom.h"
#include "ttml/xml/TtmlElementIndex.h"
#include "ttml/xml/TtmlVocabulary.h"
#include "ttml/xml/XmlBoundary.h"

namespace kivcaptioning {

using kivmediatypes::TickTime;
using xercesc::DOMElement;
using xercesc::DOMNode;

namespace {

// A time line cut finer than the cap is refused with its reason, never dropped quietly.
void RefuseTooManyWindows(const TimePointSet& points) {
  if (points.size() <= kMaxTtmlCaptionWindows + 1) return;
  throw std::runtime_error("timed-text file refused: it has " + std::to_string(points.size() - 1) +
                           " caption windows, more than " + std::to_string(kMaxTtmlCaptionWindows));
}

}  // namespace

namespace {

constexpr char kPopulateContext[] = "kivcaptioning::`anonymous-namespace'::PopulateCaptionObjectFromTTMLDomTree";
constexpr char kHeadSetsContext[] = "kivcaptioning::`anonymous-namespace'::HeadCopies::Acquire";

DOMElement* FindBody(const DOMElement* root) {
  return FindFirstElementInElement(root, ttml::kTTNamespace, ttml::kTTPrefix, ttml::kBody);
}

bool IsTrackSelected(const DOMElement* body) {
  return AttributeValueEqualsNoCase(body, ttml::kZemraNamespace, ttml::kZemraPrefix, ttml::kIsTrackSelected,
                                    ttml::kTrue);
}

// Whether a p, br or body lies anywhere below the element, by the test the layout makes.
bool HoldsLineElement(const DOMElement* element) {
  std::vector<const DOMElement*> pending{element};
  while (!pending.empty()) {
    const DOMElement* next = pending.back();
    pending.pop_back();
    bool found = false;
    ForEachChildElement(next, [&](const DOMElement* child) {
      found = found || IsTtmlElement(child, ttml::kP) || IsTtmlElement(child, ttml::kBr) ||
              IsTtmlElement(child, ttml::kBody);
      pending.push_back(child);
    });
    if (found) return true;
  }
  return false;
}

// Copies of the source's head for the parallel tasks, each held by one task at a time: the
// head, the same in every caption's copy, is then read from the source once per thread
// rather than once per caption, under the lock that every read of the source takes (the
// library's reads of a document write into it, so no two threads may read it at once).
class HeadCopies {
 public:
  struct Copy {
    DOMDocumentPtr document;
    const DOMElement* head = nullptr;
    bool setsMade = false;  // whether `head` holds its computed style sets
  };

  // `decoder`, when given, builds the head's computed style sets in each copy, once.
  HeadCopies(const DOMElement* head, std::mutex& sourceLock, const TtmlDecoder* decoder,
             const ttml::StyleAttributeList& styles)
      : mHead(head), mSourceLock(sourceLock), mDecoder(decoder), mStyles(styles) {}

  Copy* Acquire() {
    {
      std::lock_guard lock(mMutex);
      if (!mFree.empty()) {
        Copy* copy = mFree.back();
        mFree.pop_back();
        return copy;
      }
    }
    Copy copy;
    DOMElement* head = CopyHead(copy);
    if (head && mDecoder) {
      copy.setsMade = detail::CatchAtBoundary<detail::LogNoException>(
          kHeadSetsContext, [&] { BuildHeadStyleSets(*mDecoder, head, mStyles); });
      // A head whose sets cannot be built alone is copied again, for windows that build them.
      if (!copy.setsMade) head = CopyHead(copy);
    }
    copy.head = head;
    std::lock_guard lock(mMutex);
    mAll.push_back(std::move(copy));
    return &mAll.back();
  }
  void Release(Copy* copy) {
    std::lock_guard lock(mMutex);
    mFree.push_back(copy);
  }

 private:
  DOMElement* CopyHead(Copy& copy) {
    copy.document = CreateEmptyDocument();
    if (!mHead || !copy.document) return nullptr;
    std::lock_guard source(mSourceLock);
    return static_cast<DOMElement*>(copy.document->appendChild(CopyNode(copy.document.get(), mHead, true)));
  }

  const DOMElement* mHead;
  std::mutex& mSourceLock;
  const TtmlDecoder* mDecoder;
  const ttml::StyleAttributeList& mStyles;
  std::mutex mMutex;
  std::list<Copy> mAll;
  std::vector<Copy*> mFree;
};

std::atomic<bool> gReadFromExtractedContent{true};

// What the windows' last step reads of the list, which no window changes.
struct ListGrid {
  explicit ListGrid(const CaptionList& list) : format(list.GetStreamFormat()) {
    const CaptioningMetadata metadata = list.GetMetadata();
    columns = metadata.GetMaxCharactersInRow();
    rows = metadata.GetMaxNumberOfRow();
  }
  StreamFormat format;
  int columns = 0;
  int rows = 0;
};

// What every laid-out window gets once its regions are read.
void FinishWindowCaption(const ListGrid& grid, const std::shared_ptr<Caption>& caption, bool positioned) {
  AddDefaultSpansToEmptyParagraphs(caption);
  caption->UpdateLineWidthAndHeightFromText(grid.format, grid.columns, grid.rows);
  if (!positioned && !IsOpenCaptions(grid.format)) {
    caption->UpdateAnchorIDFromPosition(grid.columns, grid.rows, grid.format);
  }
}

// `captions` are the list's, taken before the tasks start, so that no task moves the list's
// cursor. `sourceLock`, when given, is held for every read of `document`, and `head` is then
// the task's own copy of the source's head. All else the caption needs is in its private copy.
// `headHoldsLines` tells whether the head has content of its own (a p, br or body), without
// which a window whose body copy holds no p or br shows nothing and is left empty at once.
// `headSetsMade` tells that `head` already holds its computed style sets, and the window's
// copy of it then leaves out its styling, whose styles are read in `head` itself.
void PopulateCaptionObjectFromTTMLDomTree(int index, const TtmlDecoder& decoder, const std::shared_ptr<CaptionList>& list,
                                          const CaptionList::CaptionVector& captions,
                                          const xercesc::DOMDocument* document, const DOMElement* head,
                                          bool headHoldsLines, bool headSetsMade, const DOMElement* body,
                                          const ActiveChildIndex& children, const ttml::StyleAttributeList& styles,
                                          kivcore::ProgressCallbacks* progress, std::mutex* sourceLock) {
  DOMDocumentPtr copy;
  (void)detail::CatchAtBoundary<detail::QuietDomExceptions>(kPopulateContext, [&] {
    if (progress && progress->IsCancelRequested()) return;
    if (index < 0 || std::size_t(index) >= captions.size()) return;
    const std::shared_ptr<Caption>& caption = captions[std::size_t(index)];
    if (!caption) return;
    const TickTime begin = caption->GetBeginTime();
    const TickTime end = caption->GetEndTime();
    bool lines = true;
    copy = CloneXmlDomDocument(decoder, document, head, body, begin, end, &children, sourceLock,
                               headHoldsLines ? nullptr : &lines, headSetsMade);
    if (lines && copy && DistributeBodyToRegions(decoder, copy.get(), begin, end)) {
      copy->normalize();
      if (BuildComputedStyleSets(decoder, copy->getDocumentElement(), styles, 0, headSetsMade ? head : nullptr)) {
        bool positioned = false;
        xercesc::DOMNodeList* regions =
            FindElementsInDocument(copy, ttml::kTTNamespace, ttml::kTTPrefix, ttml::kRegion);
        std::vector<const DOMNode*> ordered;
        for (XMLSize_t i = 0; regions && i < regions->getLength(); ++i) ordered.push_back(regions->item(i));
        InlineSpacing spacing;
        for (const DOMNode* region : ordered) PopulateRegionContent(decoder, region, caption, positioned, spacing);
        FinishWindowCaption(ListGrid(*list), caption, positioned);
      }
    }
    if (progress) progress->UpdateProgress(index, int(captions.size()));
  });
}

// The same from the data extracted once: no copy, no lock.
void PopulateCaptionFromExtractedContent(int index, const TtmlDecoder& decoder, const ListGrid& grid,
                                         const CaptionList::CaptionVector& captions,
                                         const ExtractedWindowContent& content, kivcore::ProgressCallbacks* progress) {
  (void)detail::CatchAtBoundary<detail::QuietDomExceptions>(kPopulateContext, [&] {
    if (progress && progress->IsCancelRequested()) return;
    if (index < 0 || std::size_t(index) >= captions.size()) return;
    const std::shared_ptr<Caption>& caption = captions[std::size_t(index)];
    if (!caption) return;
    bool positioned = false;
    if (content.Read(decoder, caption->GetBeginTime(), caption->GetEndTime(), caption, positioned)) {
      FinishWindowCaption(grid, caption, positioned);
    }
    if (progress) progress->UpdateProgress(index, int(captions.size()));
  });
}

}  // namespace

void SetReadFromExtractedContent(bool enabled) { gReadFromExtractedContent = enabled; }

TtmlDecoder::TtmlDecoder(xercesc::DOMDocument* document, int videoWidth, int videoHeight)
    : mDocument(document), mVideoWidth(videoWidth), mVideoHeight(videoHeight) {
  Initialize();
}

void TtmlDecoder::Initialize() {
  if (mFeatureRead) return;
  mUseNewerReading = kivappsupport::feature::IsFeatureEnabled(ttml::kUseNewXMLReadingFeature);
  mFeatureRead = true;
  if (!mDocument || !mDocument->getDocumentElement()) return;
  mRoot = mDocument->getDocumentElement();
  if (mUseNewerReading) {
    (void)ReadDocumentInfo(*this);
    (void)ReadDocumentTiming(mRoot, mDocumentKind, mTiming, mPixelAspectRatio, mAspectRatioGiven);
    if (mDocumentKind == kTtmlDocumentKind_EBU || IsOpenCaptions(mStreamFormat)) ReadSTLMetadata(*this);
    return;
  }
  ReadDocumentKind(mRoot, mDocumentKind, mStreamFormat, mMetadata);
  if (mVideoWidth <= 0 || mVideoHeight <= 0) (void)SettleVideoFrameSize(*this, false);
  ReadTimingParameters(mRoot, mTiming);
  if (mDocumentKind == kTtmlDocumentKind_EBU || IsOpenCaptions(mStreamFormat)) {
    ReadDocumentSTLMetadata(mRoot, mTiming, mMetadata);
  }
}

bool TtmlDecoder::HasTimedTextRoot() const { return IsTtmlElement(mRoot, ttml::kTt); }

bool TtmlDecoder::GetPixelAspectRatio(kivmediatypes::PixelAspectRatio& out) const {
  if (!mAspectRatioGiven) return false;
  out = mPixelAspectRatio;
  return true;
}

bool TtmlDecoder::Decode(std::shared_ptr<CaptionList> list, kivcore::ProgressCallbacks* progress) {
  if (!mDocument || !mRoot || !list) return false;
  // What the list was, so that a failed or stopped decoding leaves nothing half-built.
  CaptionList before(*list);
  bool decoded = false;
  try {
    // The newer path reads no namespace declaration, so a document that normalising would
    // only give declarations of "xml" (most parsed documents) is read as it is: the
    // normalisation costs a good part of the reading.
    if (!mUseNewerReading || !NormalizingOnlyDeclaresXmlPrefix(mDocument)) NormalizeDocument(mDocument);
    if (list->GetStreamFormat() == kStreamFormat_Undefined) list->SetStreamFormat(mStreamFormat);
    list->SetMetadata(mMetadata);
    if (mUseNewerReading) {
      mCaptionList = list;
      decoded = DecodeSerially(progress);
    } else {
      decoded = DecodeWindows(list, progress);
    }
  } catch (...) {
    *list = std::move(before);
    throw;
  }
  if (!decoded) *list = std::move(before);
  return decoded;
}

bool TtmlDecoder::DecodeWindows(const std::shared_ptr<CaptionList>& list, kivcore::ProgressCallbacks* progress) {
  const ttml::StyleAttributeList styles = ttml::BuildDefaultStyleList();
  RegionIdSet unused;
  // One walk of the element index, where a list by tag name walks the whole tree to count.
  const std::vector<DOMElement*> regionElements =
      ListElementsInDocument(mDocument, ttml::kTTNamespace, ttml::kTTPrefix, ttml::kRegion);
  for (const DOMElement* region : regionElements) {
    const kivcore::UTF16String id = GetXmlId(region);
    if (!id.empty()) unused.insert(id);
  }
  StripUndefinedRegionReferences(mRoot, unused);
  NodeUserDataOwner owner;
  struct Detach {
    NodeUserDataOwner& owner;
    ~Detach() { owner.DetachAll(); }
  } detach{owner};
  TimePointSet points;
  AnnotateTimedNodes(*this, mRoot, TickTime(0), kTtmlRootWindowEnd, kTimeContainer_Parallel, points, unused, owner,
                     true);
  owner.Publish();
  RefuseTooManyWindows(points);
  RemoveElementsInnermostFirst(regionElements,
                               [&](const DOMElement* region) { return unused.count(GetXmlId(region)) > 0; });
  CreateCaptionWindows(points, *list);
  if (list->IsEmpty()) return true;

  const DOMElement* head = FindFirstElementInDocument(mDocument, ttml::kTTNamespace, ttml::kTTPrefix, ttml::kHead);
  const DOMElement* body = FindBody(mRoot);
  list->SetSelected(IsTrackSelected(body));
  const bool headHoldsLines = HoldsLineElement(head);
  // The head's computed style sets, the same in every window, are built once, in a copy
  // of the head, where they read nothing else.
  const bool headSetsOnce = !headHoldsLines && HeadStyleSetsStandAlone(head);

  CaptionList::CaptionVector captions;
  list->GetCaptions(captions);
  const ActiveChildIndex index(mRoot, &owner);
  const bool parallel = kivcore::debug::GetDebugDatabaseBool(kivcore::debug::DebugDatabase::Instance(),
                                                             ttml::kParallelizeTTMLDecodeSetting, true);
  std::mutex noLock;
  HeadCopies madeHeads(head, noLock, this, styles);
  std::unique_ptr<ExtractedWindowContent> extracted;
  if (headSetsOnce && gReadFromExtractedContent) {
    const HeadCopies::Copy* made = madeHeads.Acquire();
    if (made->setsMade) extracted = ExtractedWindowContent::Extract(*this, mRoot, head, made->head, body, index, owner);
  }
  mReadExtracted = extracted != nullptr;
  if (extracted) {
    (void)ttml::NamedColorTable();
    const TtmlDecoder decoder(*this);
    const ListGrid grid(*list);
    const std::function<void(std::size_t)> task = [&](std::size_t i) {
      PopulateCaptionFromExtractedContent(int(i), decoder, grid, captions, *extracted, progress);
    };
    if (parallel) {
      kivcore::threads::ExecuteCPUBoundTaskOnAllProcessors(task, captions.size());
    } else {
      for (std::size_t i = 0; i < captions.size(); ++i) task(i);
    }
  } else if (parallel) {
    // The shared lookup tables are built here, before the tasks read them.
    (void)ttml::NamedColorTable();
    std::mutex sourceLock;
    const TtmlDecoder decoder(*this);
    HeadCopies heads(head, sourceLock, headSetsOnce ? &decoder : nullptr, styles);
    const std::function<void(std::size_t)> task = [&](std::size_t i) {
      HeadCopies::Copy* own = heads.Acquire();
      PopulateCaptionObjectFromTTMLDomTree(int(i), decoder, list, captions, mDocument, own->head, headHoldsLines,
                                           own->setsMade, body, index, styles, progress, &sourceLock);
      heads.Release(own);
    };
    kivcore::threads::ExecuteCPUBoundTaskOnAllProcessors(task, captions.size());
  } else {
    // The source's head itself, unless its sets are built once, which takes a copy.
    HeadCopies heads(head, noLock, this, styles);
    const HeadCopies::Copy* own = headSetsOnce ? heads.Acquire() : nullptr;
    const DOMElement* windowHead = own ? own->head : head;
    const bool setsMade = own && own->setsMade;
    for (std::size_t i = 0; i < captions.size(); ++i) {
      PopulateCaptionObjectFromTTMLDomTree(int(i), *this, list, captions, mDocument, windowHead, headHoldsLines,
                                           setsMade, body, index, styles, progress, nullptr);
    }
  }
  // A stopped read keeps nothing: the caller restores the list.
  if (progress && progress->IsCancelRequested()) return false;

  CaptioningMetadata metadata = list->GetMetadata();
  ReadHeadMetadata(*this, metadata);
  list->SetMetadata(metadata);
  CleanUpCaptionList(*list);
  return true;
}

bool TtmlDecoder::DecodeSerially(kivcore::ProgressCallbacks* progress) {
  if (!mDocument || !mRoot || !mFeatureRead || !mCaptionList) return false;
  mCaptionList->SetMetadata(mMetadata);
  // Regions are read against the frame, so the frame is settled first.
  if (!SettleVideoFrameSize(*this, true)) return false;
  CollectStyles(*this);
  CollectRegions(*this);
  ComputeFrameAndCaptionAreas(*this);

  TimePointSet points{TickTime(0), kTtmlRootWindowEnd};
  CollectTimePoints(*this, mRoot, TickTime(0), kTtmlRootWindowEnd, points);
  RefuseTooManyWindows(points);
  // Most documents leave every other window empty (the gaps between captions): a window's
  // caption is made only when content shows in it.
  mWindowPoints = points.Points();
  mWindows.assign(mWindowPoints.empty() ? 0 : mWindowPoints.size() - 1, nullptr);
  struct ForgetWindows {
    TtmlDecoder& decoder;
    ~ForgetWindows() {
      decoder.mWindows.clear();
      decoder.mWindowPoints.clear();
    }
  } forget{*this};

  const DOMElement* body = FindBody(mRoot);
  mCaptionList->SetSelected(IsTrackSelected(body));
  if (body) {
    if (progress) {
      xercesc::DOMNodeList* paragraphs = FindElementsInDocument(mDocument, ttml::kTTNamespace, ttml::kTTPrefix, ttml::kP);
      mParagraphCount = paragraphs ? int(paragraphs->getLength()) : 0;
    }
    auto region = std::make_shared<CaptioningRegion>();
    region->SetBeginTime(TickTime(0));
    region->SetEndTime(kTtmlRootWindowEnd);
    InlineSpacing spacing;
    if (!PopulateCaptionsFromElement(*this, body, region, std::make_shared<TTMLStyleInfo>(), progress, spacing)) {
      return false;
    }
  }
  CaptionList::CaptionVector captions;
  if (mCaptionList->IsEmpty()) {
    for (const auto& window : mWindows) {
      if (window) captions.push_back(window);
    }
  } else {
    // Captions a list held before stay beside the windows, which replace any of one begin.
    for (const auto& window : mWindows) (void)mCaptionList->InsertCaption(window);
    mCaptionList->GetCaptions(captions);
  }
  CaptionList::CaptionVector kept;
  const kivcore::geom::RectT<int>& frame = IsOpenCaptions(mStreamFormat) ? mCaptionArea : mCaptionGrid;
  for (const auto& caption : captions) {
    if (IsEmptyOrInvalidCaption(caption)) continue;
    AddDefaultSpansToEmptyParagraphs(caption);
    if (caption->HasLineWidth()) caption->SetPositionsFromTextAlignment(frame, mStreamFormat, mVideoWidth, mVideoHeight);
    kept.push_back(caption);
  }
  EndOpenLastCaption(kept, mCaptionList->GetStreamFormat());
  mCaptionList->SetCaptions(kept);
  return true;
}

}  // namespace kivcaptioning
