#pragma once
// The document's time line: every begin and end any element computes is a time point, and
// each stretch between two neighbouring points is one caption window. On the older reading
// path each window gets a private copy of the document holding only what is active in it,
// with the body distributed into the regions.
#include <cstddef>
#include <functional>
#include <initializer_list>
#include <list>
#include <memory>
#include <mutex>
#include <set>
#include <unordered_map>
#include <vector>

#include <xercesc/dom/DOM.hpp>

#include "kivcaptioning/Caption.h"
#include "kivcaptioning/CaptionList.h"
#include "kivcore/KivString.h"
#include "kivmediatypes/MediaTypes.h"
#include "ttml/read/TtmlDecoder.h"
#include "ttml/xml/XercesSupport.h"

namespace kivcaptioning {

// The time points of a document, in ascending order without repeats. Points are gathered
// unordered and sorted once when first read: a node per point would cost far more, and a
// document has several hundred thousand of them.
class TimePointSet {
 public:
  using const_iterator = std::vector<kivmediatypes::TickTime>::const_iterator;

  TimePointSet() = default;
  TimePointSet(std::initializer_list<kivmediatypes::TickTime> points);

  void insert(kivmediatypes::TickTime point) {
    // The children of an element mostly repeat its two points: those are passed over here.
    const std::size_t n = mPoints.size();
    if ((n >= 1 && mPoints[n - 1] == point) || (n >= 2 && mPoints[n - 2] == point)) return;
    mPoints.push_back(point);
    mOrdered = false;
  }
  std::size_t size() const { return Points().size(); }
  bool empty() const { return mPoints.empty(); }
  const_iterator begin() const { return Points().begin(); }
  const_iterator end() const { return Points().end(); }
  // The points in order, for lookups by position.
  const std::vector<kivmediatypes::TickTime>& Points() const;

 private:
  // Sorting is no change of the set, so a reader may do it.
  mutable std::vector<kivmediatypes::TickTime> mPoints;
  mutable bool mOrdered = true;
};
using RegionIdSet = std::set<kivcore::UTF16String>;
// The intervals of one decoding's elements, held beside the document rather than in it as
// user data, which the library scans for every node it releases. Once published they are
// found by GetNodeUserData, from any thread, until withdrawn.
class NodeUserDataOwner {
 public:
  NodeUserDataOwner() = default;
  NodeUserDataOwner(const NodeUserDataOwner&) = delete;
  NodeUserDataOwner& operator=(const NodeUserDataOwner&) = delete;
  ~NodeUserDataOwner() { DetachAll(); }

  // Before publishing, on the owner's thread only.
  void Attach(const xercesc::DOMNode* node, const NodeUserData& interval);
  // Valid until the next Attach.
  const NodeUserData* Find(const xercesc::DOMNode* node) const;
  void Publish();
  // Withdraws the intervals: the nodes outlive the owner and carry none.
  void DetachAll();

 private:
  // An open-addressed table by node address: one probe where a map would chase a node.
  struct Slot {
    const xercesc::DOMNode* node = nullptr;
    NodeUserData data;
  };
  std::size_t SlotOf(const xercesc::DOMNode* node) const;
  std::vector<Slot> mSlots;  // a power of two long, at most half full
  std::size_t mCount = 0;
  bool mPublished = false;
};

enum TimeContainer : int { kTimeContainer_Parallel = 0, kTimeContainer_Sequential = 1 };

// 0 to 86399 seconds (23:59:59): the interval the walks start from.
inline constexpr kivmediatypes::TickTime kTtmlRootWindowEnd{86399LL * kivmediatypes::kTicksPerSecond};

// Older path: intervals as user data, region times made absolute, time points, and the
// region ids no timed element refers to.
void AnnotateTimedNodes(const TtmlDecoder& decoder, xercesc::DOMElement* element, kivmediatypes::TickTime parentBegin,
                        kivmediatypes::TickTime parentEnd, TimeContainer parentContainer, TimePointSet& timePoints,
                        RegionIdSet& unusedRegionIds, NodeUserDataOwner& owner, bool collect, std::size_t depth = 0);
// Newer path: every container parallel, no user data.
void CollectTimePoints(const TtmlDecoder& decoder, const xercesc::DOMElement* element,
                       kivmediatypes::TickTime parentBegin, kivmediatypes::TickTime parentEnd,
                       TimePointSet& timePoints, std::size_t depth = 0);
// One caption per pair of neighbouring points.
void CreateCaptionWindows(const TimePointSet& timePoints, CaptionList& list);

bool IsNodeActiveInWindow(const TtmlDecoder& decoder, const xercesc::DOMNode* node, kivmediatypes::TickTime begin,
                          kivmediatypes::TickTime end);
// The interval IsNodeActiveInWindow reads: the node's user data, else a region's begin and
// end attributes, each the invalid time when missing.
void GetNodeInterval(const TtmlDecoder& decoder, const xercesc::DOMNode* node, kivmediatypes::TickTime& nodeBegin,
                     kivmediatypes::TickTime& nodeEnd);
// The same test on an interval: invalid times for a node that has none.
bool IsIntervalActiveInWindow(kivmediatypes::TickTime nodeBegin, kivmediatypes::TickTime nodeEnd,
                              kivmediatypes::TickTime begin, kivmediatypes::TickTime end);

// For every element of an annotated tree with many element children: those children by
// begin, so that a caption window finds its active children without testing each one.
// Read-only once built; one per document a task reads.
class ActiveChildIndex {
 public:
  // `owner`, when given, holds the intervals; else they are looked up as published.
  explicit ActiveChildIndex(const xercesc::DOMElement* root, const NodeUserDataOwner* owner = nullptr);
  // The style children of `parent` and those active in [begin, end], in document order;
  // false when `parent` has no index.
  bool Find(const xercesc::DOMElement* parent, kivmediatypes::TickTime begin, kivmediatypes::TickTime end,
            std::vector<const xercesc::DOMElement*>& out) const;
  // Whether Find answers for `parent`.
  bool Holds(const xercesc::DOMElement* parent) const;

 private:
  struct Child {
    kivmediatypes::TickTime begin;
    kivmediatypes::TickTime end;
    std::size_t order;
    const xercesc::DOMElement* element;
  };
  struct Entry {
    std::vector<Child> byBegin;
    std::vector<kivmediatypes::TickTime> latestEnd;  // a segment tree of the latest end
    std::vector<Child> styles;
  };
  void Collect(const Entry& entry, std::size_t node, std::size_t low, std::size_t high, std::size_t limit,
               kivmediatypes::TickTime end, std::vector<Child>& out) const;

  std::unordered_map<const xercesc::DOMElement*, Entry> mEntries;
};

// Text that a window's copy leaves out: white space the library marks as ignorable, and any
// text outside p and span.
bool IsElementContentWhitespace(const xercesc::DOMText* text, const xercesc::DOMNode* parent);

// `index`, when given, is the source's own. `sourceLock`, when given, is held for every read
// of the source, whose reads write into it; `head` may then be a copy of the source's head
// held by the caller alone. `holdsLines`, when given, receives whether a p or br was copied;
// when none was, the copy is left without its head and attributes, for a caller whose head
// holds no content either and whose window therefore shows nothing. `withoutStyling` leaves
// the head's styling children out of the copy, for a caller that reads styles elsewhere.
DOMDocumentPtr CloneXmlDomDocument(const TtmlDecoder& decoder, const xercesc::DOMDocument* source,
                                   const xercesc::DOMElement* head, const xercesc::DOMElement* body,
                                   kivmediatypes::TickTime begin, kivmediatypes::TickTime end,
                                   const ActiveChildIndex* index = nullptr, std::mutex* sourceLock = nullptr,
                                   bool* holdsLines = nullptr, bool withoutStyling = false);
// The region ids whose copy of a window's body keeps anything after pruning: those a content
// element names as its own or inherits, when it is reached from the body through content
// elements alone; every other copy would be pruned away whole. False where that does not
// hold exactly: a style element among the content (pruning keeps it and reads its region) or
// a walk deeper than pruning goes. `inherited` is what the element's parent names.
bool CollectContentRegionIds(const xercesc::DOMElement* element, const kivcore::UTF16String& inherited,
                             std::size_t depth, RegionIdSet& ids);
// Whether a node names a region of its own or inherits one, which a copy of the body below it
// would inherit in turn.
bool NamesRegionAbove(const xercesc::DOMNode* node);
// False when the document has no body. The document is a window's copy, whose body holds
// only what is active in the window.
bool DistributeBodyToRegions(const TtmlDecoder& decoder, xercesc::DOMDocument* document,
                             kivmediatypes::TickTime begin, kivmediatypes::TickTime end);
// Removes from a region's copy of a window's body whatever is no content of that region;
// true when `element` itself was removed.
bool PruneRegionContent(xercesc::DOMElement* element, const kivcore::UTF16String& regionId, std::size_t depth = 0);
void StripTimingAttributes(xercesc::DOMElement* element, std::size_t depth = 0);
// Removes from its parent, and releases, every element of `elements` (in document order) for
// which `remove` holds when its turn comes. The last go first, so that an element inside
// another is never touched after the outer one was released together with its subtree.
void RemoveElementsInnermostFirst(const std::vector<xercesc::DOMElement*>& elements,
                                  const std::function<bool(const xercesc::DOMElement*)>& remove);
// Region references outside the head that name no region of `defined` are removed: content
// that names a region the document does not define shows as if it named none.
void StripUndefinedRegionReferences(xercesc::DOMElement* element, const RegionIdSet& defined, std::size_t depth = 0);

bool IsEmptyOrInvalidCaption(const std::shared_ptr<Caption>& caption);
// A last caption that runs to the root window's end: dropped when it only goes on showing
// what the caption before it showed, so that content without an end of its own ends with the
// last timed content; else it lasts as long as a caption of the format may.
void EndOpenLastCaption(CaptionList::CaptionVector& captions, StreamFormat format);
// Drops empty and invalid captions and ends an open last one.
void CleanUpCaptionList(CaptionList& list);

}  // namespace kivcaptioning
