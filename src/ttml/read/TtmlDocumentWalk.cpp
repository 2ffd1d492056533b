/*
 * Works out when each element of a timed-text document shows, and reshapes the document so that
 * one caption window can be decoded from it. AnnotateTimedNodes turns relative timing into
 * absolute intervals, kept in a NodeUserDataOwner table or, for regions, in their attributes, and
 * gathers the time points from which CreateCaptionWindows cuts the windows.
 * DistributeBodyToRegions then relies on those intervals to place the body under the active
 * regions; it strips the timing at its end, so a document serves one window. ActiveChildIndex
 * answers the same activity question quickly for elements with many children. CleanUpCaptionList
 * runs on the filled list, dropping empty captions and closing an open last one.
 */
#include "ttml/read/TtmlDocumentWalk.h"

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <shared_mutex>
#include <vector>

#include "model/CaptionObjects.h"
#include "serialization/CaptionTextStrings.h"
#include "ttml/read/TtmlRegions.h"
#include "ttml/read/TtmlStyles.h"
#include "ttml/read/TtmlTime.h"
#include "ttml/xml/TtmlDom.h"
#include "ttml/xml/TtmlVocabulary.h"
#include "ttml/xml/TtmlXmlParser.h"
#include "ttml/xml/XmlBoundary.h"

namespace kivcaptioning {

using kivcore::UTF16String;
using kivmediatypes::TickTime;
using xercesc::DOMElement;
using xercesc::DOMNode;

namespace {

// The extra levels leave room for nesting added here: a body moved from below the root to below
// head, layout and region lies three levels deeper than before.
constexpr std::size_t kMaxWalkDepth = kMaxTtmlElementDepth + 8;

bool IsNamed(const DOMNode* node, const XMLCh* local) { return IsTtmlElement(node, local); }

const xercesc::DOMAttr* FindTimingAttribute(const DOMElement* element, const XMLCh* local) {
  return FindAttributeNode(element, ttml::kTTNamespace, ttml::kTTPrefix, local);
}

bool IsTimedElement(const DOMNode* node) {
  static constexpr const XMLCh* kTimed[] = {ttml::kBody, ttml::kDiv, ttml::kP, ttml::kSpan, ttml::kBr, ttml::kRegion};
  for (const XMLCh* name : kTimed) {
    if (IsNamed(node, name)) return true;
  }
  return false;
}

// The timed elements without region. PruneRegionContent keeps nothing but these and style elements
// below a region.
bool IsContentElement(const DOMNode* node) {
  static constexpr const XMLCh* kContent[] = {ttml::kBody, ttml::kDiv, ttml::kP, ttml::kSpan, ttml::kBr};
  for (const XMLCh* name : kContent) {
    if (IsNamed(node, name)) return true;
  }
  return false;
}

// Absolute times. The end may lie before the begin, for instance with begin="8s" and end="5s";
// IsIntervalActiveInWindow treats such an interval as not active.
struct Interval {
  TickTime begin;
  TickTime end;
};

// A timing attribute's value, read in place.
std::u16string_view TimingValue(const xercesc::DOMAttr* attribute) {
  // The view borrows the attribute's own text, so it must not be kept beyond a change to the
  // attribute. No attribute gives an empty view.
  const XMLCh* value = AttributeValue(attribute);
  return value ? std::u16string_view(value) : std::u16string_view();
}

// The element's absolute interval inside its parent's.
Interval ComputeInterval(const TtmlDecoder& decoder, const DOMElement* element, TickTime parentBegin,
                         TickTime parentEnd, bool sequentialParent) {
  // Both begin and end count from the parent's begin, and the earlier of end and begin plus dur
  // wins. In a parent of 10 to 20 s, begin="2s" end="5s" dur="2s" gives a begin of 12, an end of
  // 15 from the attribute, and 14 after dur is applied.
  const TtmlTiming& timing = decoder.GetTiming();
  const xercesc::DOMAttr* beginAttribute = FindTimingAttribute(element, ttml::kBegin);
  const xercesc::DOMAttr* endAttribute = FindTimingAttribute(element, ttml::kEnd);
  const xercesc::DOMAttr* durAttribute = FindTimingAttribute(element, ttml::kDur);
  const TickTime offset =
      beginAttribute ? ParseTimeExpression(TimingValue(beginAttribute), timing) : TickTime(0);
  const TickTime begin = parentBegin + offset;
  TickTime remaining = begin < parentEnd ? parentEnd - begin : TickTime(0);
  bool hasDur = durAttribute != nullptr;
  TickTime duration = remaining;
  // In a sequential parent an element with neither dur nor end takes no time, so its next sibling
  // starts at the same point.
  if (!hasDur && !endAttribute && sequentialParent) {
    duration = TickTime(0);
    remaining = TickTime(0);
  } else if (hasDur) {
    duration = std::min(ParseTimeExpression(TimingValue(durAttribute), timing), remaining);
  }
  // A negative dur counts as not given: the end then comes from the end attribute or from the
  // parent's time.
  if (duration < TickTime(0)) {
    duration = TickTime(0);
    hasDur = false;
  }
  TickTime end = parentEnd;
  if (endAttribute) {
    end = ParseTimeExpression(TimingValue(endAttribute), timing) + parentBegin;
  } else if (sequentialParent) {
    end = begin + remaining;
  }
  if (hasDur) end = std::min(end, begin + duration);
  return {begin, end};
}

bool HasTimingAttribute(const DOMElement* element) {
  return FindTimingAttribute(element, ttml::kBegin) || FindTimingAttribute(element, ttml::kEnd) ||
         FindTimingAttribute(element, ttml::kDur);
}

UTF16String AbsoluteTimecode(const TtmlDecoder& decoder, TickTime time) {
  UTF16String text = kivmediatypes::TimeToTimecode(time, decoder.GetTiming().frameDuration,
                                                   decoder.GetTiming().timeDisplay, 0);
  // The semicolon that drop-frame timecodes use becomes a colon, because the text is stored as a
  // timing attribute and parsed again by GetNodeInterval.
  for (char16_t& c : text) {
    if (c == u';') c = u':';
  }
  return text;
}

// Inside these regions AnnotateTimedNodes collects no time points, so their inner timing does not
// cut the caption windows. The paint region counts for paragraphs, the roll-up regions for
// divisions.
bool IsGroupRegion(const UTF16String& id, bool paragraph) {
  if (paragraph) return id == ttml::kRegionPaint;
  return id == ttml::kRegionRollup2 || id == ttml::kRegionRollup3 || id == ttml::kRegionRollup4;
}

// A snapshot, so that callers may remove or release children while they go through it.
std::vector<DOMElement*> ChildElements(const DOMNode* node) {
  std::vector<DOMElement*> children;
  ForEachChildElement(node, [&](DOMElement* child) { children.push_back(child); });
  return children;
}

// A DOM node list can change along with the tree; the copied pointers keep a fixed set while
// regions and bodies are added and removed. A null list gives an empty vector.
std::vector<DOMElement*> ToElements(xercesc::DOMNodeList* list) {
  std::vector<DOMElement*> elements;
  for (XMLSize_t i = 0; list && i < list->getLength(); ++i) {
    if (auto* element = dynamic_cast<DOMElement*>(list->item(i))) elements.push_back(element);
  }
  return elements;
}

bool HasContentBelow(const DOMElement* element) {
  for (const DOMElement* child : ChildElements(element)) {
    if (IsContentElement(child)) return true;
  }
  return false;
}

bool HasBodyBelow(const DOMElement* element) {
  return FindFirstElementInElement(element, ttml::kTTNamespace, ttml::kTTPrefix, ttml::kBody) != nullptr;
}

bool IsBelow(const DOMNode* node, const DOMNode* ancestor) {
  for (const DOMNode* up = node ? node->getParentNode() : nullptr; up; up = up->getParentNode()) {
    if (up == ancestor) return true;
  }
  return false;
}

}  // namespace

// Gathers the region ids under which the content shows, an element without its own counting under
// the inherited id, which may be empty. False means that the set may be incomplete, because of a
// style child or too deep a nesting, and so must not be used to rule a region out.
bool CollectContentRegionIds(const DOMElement* element, const UTF16String& inherited, std::size_t depth,
                             RegionIdSet& ids) {
  if (depth > kMaxWalkDepth) return false;
  const UTF16String own = FindRegionID(element, true, true);
  const UTF16String& id = own.empty() ? inherited : own;
  ids.insert(id);
  bool exact = true;
  ForEachChildElement(element, [&](const DOMElement* child) {
    if (!exact) return;
    if (IsNamed(child, ttml::kStyle)) {
      exact = false;
    } else if (IsContentElement(child)) {
      exact = CollectContentRegionIds(child, id, depth + 1, ids);
    }
  });
  return exact;
}

bool NamesRegionAbove(const DOMNode* node) { return node && !FindRegionID(node, true, false).empty(); }

namespace {

// Containers with fewer element children are scanned child by child.
constexpr std::size_t kIndexedChildCount = 16;


}  // namespace

TimePointSet::TimePointSet(std::initializer_list<TickTime> points) {
  for (const TickTime point : points) insert(point);
}

// Sorting waits until the points are read: 5, 0, 5, 3 becomes 0, 3, 5. Although const, the call
// may rewrite the points, so the first read after inserting must not happen on two threads at
// once.
const std::vector<TickTime>& TimePointSet::Points() const {
  if (!mOrdered) {
    if (!std::is_sorted(mPoints.begin(), mPoints.end())) std::sort(mPoints.begin(), mPoints.end());
    mPoints.erase(std::unique(mPoints.begin(), mPoints.end()), mPoints.end());
    mOrdered = true;
  }
  return mPoints;
}

namespace {

// The published owners; a decoding publishes one, so a lookup asks one or a few.
struct PublishedOwners {
  std::shared_mutex mutex;
  std::vector<const NodeUserDataOwner*> owners;
};

PublishedOwners& Published() {
  static PublishedOwners published;
  return published;
}

}  // namespace

// Open addressing with linear probing: a collision at the last slot goes on at slot 0. The mask
// needs a power-of-two size, and the search ends only at the node or a free slot, so the table
// must be non-empty and never full; Attach sees to both. Mixing the address spreads nodes whose
// low bits are alike.
std::size_t NodeUserDataOwner::SlotOf(const DOMNode* node) const {
  auto key = std::uint64_t(reinterpret_cast<std::uintptr_t>(node));
  key ^= key >> 33;
  key *= 0xff51afd7ed558ccdULL;
  key ^= key >> 33;
  const std::size_t mask = mSlots.size() - 1;
  std::size_t slot = std::size_t(key) & mask;
  while (mSlots[slot].node && mSlots[slot].node != node) slot = (slot + 1) & mask;
  return slot;
}

void NodeUserDataOwner::Attach(const DOMNode* node, const NodeUserData& interval) {
  if (!node) return;
  // The table stays at most half full: 1024 slots take 512 nodes, and the next one doubles them.
  // The mask changes with the size, so the old entries are placed afresh, and pointers handed out
  // by Find before that no longer hold.
  if (2 * (mCount + 1) > mSlots.size()) {
    std::vector<Slot> old(std::max<std::size_t>(1024, 2 * mSlots.size()));
    old.swap(mSlots);
    for (const Slot& slot : old) {
      if (slot.node) mSlots[SlotOf(slot.node)] = slot;
    }
  }
  Slot& slot = mSlots[SlotOf(node)];
  // Attaching a known node again replaces its interval without counting it twice.
  if (!slot.node) ++mCount;
  slot = {node, interval};
}

// Nodes are known by address, so a node of a cloned document is not found through the entry of its
// original.
const NodeUserData* NodeUserDataOwner::Find(const DOMNode* node) const {
  if (mSlots.empty() || !node) return nullptr;
  const Slot& slot = mSlots[SlotOf(node)];
  return slot.node ? &slot.data : nullptr;
}

void NodeUserDataOwner::Publish() {
  if (mPublished) return;
  std::unique_lock lock(Published().mutex);
  Published().owners.push_back(this);
  mPublished = true;
}

// Withdrawn before the slots are cleared: the exclusive lock waits for running lookups, and later
// ones no longer reach this table. Intervals obtained from it earlier must not be used afterwards.
void NodeUserDataOwner::DetachAll() {
  if (mPublished) {
    std::unique_lock lock(Published().mutex);
    auto& owners = Published().owners;
    owners.erase(std::remove(owners.begin(), owners.end(), this), owners.end());
    mPublished = false;
  }
  mSlots.clear();
  mCount = 0;
}

const NodeUserData* GetNodeUserData(const DOMNode* node) {
  if (!node) return nullptr;
  std::shared_lock lock(Published().mutex);
  for (const NodeUserDataOwner* owner : Published().owners) {
    if (const NodeUserData* data = owner->Find(node)) return data;
  }
  return nullptr;
}

// Children are handled before the element records its own interval. Besides filling `owner` and
// `timePoints`, the walk takes each region id that timed content names out of `unusedRegionIds`,
// so what remains there is unreferenced. Metadata subtrees are passed over.
void AnnotateTimedNodes(const TtmlDecoder& decoder, DOMElement* element, TickTime parentBegin, TickTime parentEnd,
                        TimeContainer parentContainer, TimePointSet& timePoints, RegionIdSet& unusedRegionIds,
                        NodeUserDataOwner& owner, bool collect, std::size_t depth) {
  if (!element || IsNamed(element, ttml::kMetadata) || depth > kMaxWalkDepth) return;
  const Interval interval =
      ComputeInterval(decoder, element, parentBegin, parentEnd, parentContainer == kTimeContainer_Sequential);
  const UTF16String containerText = GetAttributeValue(element, ttml::kTTNamespace, ttml::kTTPrefix, ttml::kTimeContainer);
  const TimeContainer container = EqualsNoCase(containerText, ttml::kSeq) ? kTimeContainer_Sequential
                                                                          : kTimeContainer_Parallel;
  bool childCollect = collect;
  const bool paragraph = IsNamed(element, ttml::kP);
  if (paragraph || IsNamed(element, ttml::kDiv)) {
    // Only the children stop adding time points; the group's own begin and end still cut windows.
    if (IsGroupRegion(FindRegionID(element, true, false), paragraph)) childCollect = false;
  }
  // Sequential children follow one another: in a container starting at 10 s, children with a dur
  // of 3 s and 2 s get 10 to 13 and 13 to 15. A child without a stored interval, such as metadata,
  // leaves the running time where it was.
  TickTime running = interval.begin;
  for (DOMElement* child : ChildElements(element)) {
    if (container == kTimeContainer_Parallel) {
      AnnotateTimedNodes(decoder, child, interval.begin, interval.end, kTimeContainer_Parallel, timePoints,
                         unusedRegionIds, owner, childCollect, depth + 1);
    } else {
      AnnotateTimedNodes(decoder, child, running, interval.end, kTimeContainer_Sequential, timePoints,
                         unusedRegionIds, owner, childCollect, depth + 1);
      if (const NodeUserData* data = owner.Find(child)) running = data->end;
    }
  }
  const bool timed = IsTimedElement(element);
  if (timed || HasTimingAttribute(element)) {
    // A region carries its absolute times in its attributes, where GetNodeInterval reads them
    // back. A dur left on it is ignored there, its effect being already part of the written end.
    if (IsNamed(element, ttml::kRegion)) {
      const bool prefix = decoder.mDocumentKind == kTtmlDocumentKind_EBU;
      SetTtmlAttribute(element, ttml::kBegin, AbsoluteTimecode(decoder, interval.begin).c_str(), prefix);
      SetTtmlAttribute(element, ttml::kEnd, AbsoluteTimecode(decoder, interval.end).c_str(), prefix);
    } else {
      owner.Attach(element, NodeUserData{interval.begin, interval.end});
    }
  }
  if (collect) {
    timePoints.insert(interval.begin);
    timePoints.insert(interval.end);
  }
  if (timed && !IsNamed(element, ttml::kRegion)) {
    const UTF16String own = FindRegionID(element, true, true);
    if (!own.empty()) unusedRegionIds.erase(own);
  }
}

// Gathers time points without touching the document. It treats every container as parallel and
// makes no exception for paint and roll-up regions, so it matches AnnotateTimedNodes only for
// documents that use neither.
void CollectTimePoints(const TtmlDecoder& decoder, const DOMElement* element, TickTime parentBegin, TickTime parentEnd,
                       TimePointSet& timePoints, std::size_t depth) {
  if (!element || IsNamed(element, ttml::kMetadata) || depth > kMaxWalkDepth) return;
  // The snapshot lives only inside this lambda and is gone before the children are visited, so
  // snapshots do not pile up with the depth.
  const Interval interval = [&] {
    // Three timing attributes are looked up among the element's few.
    const ScopedAttributeSnapshot attributes(element);
    return ComputeInterval(decoder, element, parentBegin, parentEnd, false);
  }();
  timePoints.insert(interval.begin);
  timePoints.insert(interval.end);
  ForEachChildElement(element, [&](const DOMElement* child) {
    CollectTimePoints(decoder, child, interval.begin, interval.end, timePoints, depth + 1);
  });
}

// Neighbouring points bound one window each: 0, 2, 5 gives 0 to 2 and 2 to 5. The points are
// ordered and distinct, so no window is empty in length; those without content are dropped later
// by CleanUpCaptionList.
void CreateCaptionWindows(const TimePointSet& timePoints, CaptionList& list) {
  if (timePoints.size() < 2) return;
  auto next = timePoints.begin();
  for (auto point = next++; next != timePoints.end(); point = next++) {
    auto caption = MakeCaptionObject<Caption>();
    caption->SetBeginTime(*point);
    caption->SetEndTime(*next);
    (void)list.InsertCaption(caption);
  }
}

// A stored interval takes precedence; only a region falls back to its attributes. A bound that
// neither source gives stays kTickTime_Invalid.
void GetNodeInterval(const TtmlDecoder& decoder, const DOMNode* node, TickTime& nodeBegin, TickTime& nodeEnd) {
  nodeBegin = kivmediatypes::kTickTime_Invalid;
  nodeEnd = kivmediatypes::kTickTime_Invalid;
  if (!node) return;
  if (const NodeUserData* data = GetNodeUserData(node)) {
    nodeBegin = data->begin;
    nodeEnd = data->end;
  } else if (IsNamed(node, ttml::kRegion)) {
    const auto* element = static_cast<const DOMElement*>(node);
    if (const xercesc::DOMAttr* b = FindTimingAttribute(element, ttml::kBegin)) {
      nodeBegin = ParseTimeExpression(ToUTF16(b->getValue()), decoder.GetTiming());
    }
    if (const xercesc::DOMAttr* e = FindTimingAttribute(element, ttml::kEnd)) {
      nodeEnd = ParseTimeExpression(ToUTF16(e->getValue()), decoder.GetTiming());
    }
  }
}

bool IsNodeActiveInWindow(const TtmlDecoder& decoder, const DOMNode* node, TickTime begin, TickTime end) {
  if (!node) return false;
  TickTime nodeBegin;
  TickTime nodeEnd;
  GetNodeInterval(decoder, node, nodeBegin, nodeEnd);
  return IsIntervalActiveInWindow(nodeBegin, nodeEnd, begin, end);
}

// Active means lying inside the window with some length, or covering it whole. For a window of 10
// to 20, the intervals 12 to 15, 5 to 25 and 10 to 25 are active; 12 to 25 and 5 to 15 overlap
// only in part and are not, nor is the zero-length 12 to 12.
bool IsIntervalActiveInWindow(TickTime nodeBegin, TickTime nodeEnd, TickTime begin, TickTime end) {
  if (nodeEnd < nodeBegin) return false;
  if (begin <= nodeBegin) {
    if (nodeEnd <= end && nodeBegin != nodeEnd) return true;
    if (begin < nodeBegin) return false;
  }
  return nodeEnd >= end;
}

// Indexes the elements with many children so that Find need not test each child for every window.
// With an `owner` the intervals come straight from its table, otherwise from the published ones.
// The index keeps node pointers and must not outlive the document.
ActiveChildIndex::ActiveChildIndex(const DOMElement* root, const NodeUserDataOwner* owner) {
  // Every element, without recursion.
  std::vector<const DOMElement*> pending{root};
  while (!pending.empty()) {
    const DOMElement* element = pending.back();
    pending.pop_back();
    if (!element) continue;
    std::vector<Child> children;
    std::vector<Child> styles;
    std::size_t order = 0;
    ForEachChildElement(element, [&](const DOMElement* child) {
      pending.push_back(child);
      const NodeUserData* data = owner ? owner->Find(child) : GetNodeUserData(child);
      if (IsNamed(child, ttml::kStyle)) {
        styles.push_back({TickTime(0), TickTime(0), order, child});
      } else if (data && data->end >= data->begin) {
        children.push_back({data->begin, data->end, order, child});
      }
      // Counts the children left out as well, so that sorting by it restores document order.
      ++order;
    });
    // The children are already queued at this point, so an element without an entry still has its
    // subtree indexed.
    if (order < kIndexedChildCount || IsNamed(element, ttml::kRegion)) continue;
    Entry& entry = mEntries[element];
    std::stable_sort(children.begin(), children.end(), [](const Child& a, const Child& b) { return a.begin < b.begin; });
    entry.byBegin = std::move(children);
    entry.styles = std::move(styles);
    const std::size_t n = entry.byBegin.size();
    // The tree is numbered from root 1, with node i's children at 2i and 2i + 1; four times n
    // slots are enough for that numbering.
    entry.latestEnd.assign(4 * std::max<std::size_t>(n, 1), kivmediatypes::kTickTime_Invalid);
    // Bottom-up build of the tree over [0, n).
    struct Build {
      Entry& e;
      // Each node holds the latest end in its half-open range. For ends 4, 9, 6 node 2 holds 4,
      // node 3 holds 9 and the root 9.
      void Run(std::size_t node, std::size_t low, std::size_t high) {
        if (high - low == 1) {
          e.latestEnd[node] = e.byBegin[low].end;
          return;
        }
        const std::size_t middle = (low + high) / 2;
        Run(2 * node, low, middle);
        Run(2 * node + 1, middle, high);
        e.latestEnd[node] = std::max(e.latestEnd[2 * node], e.latestEnd[2 * node + 1]);
      }
    };
    if (n > 0) Build{entry}.Run(1, 0, n);
  }
}

void ActiveChildIndex::Collect(const Entry& entry, std::size_t node, std::size_t low, std::size_t high,
                               std::size_t limit, TickTime end, std::vector<Child>& out) const {
  // Skips a whole range when it starts at or past `limit` or when even its latest end falls short
  // of the window's end, so only branches that hold a match are followed to their leaves.
  if (low >= limit || entry.latestEnd[node] < end) return;
  if (high - low == 1) {
    out.push_back(entry.byBegin[low]);
    return;
  }
  const std::size_t middle = (low + high) / 2;
  Collect(entry, 2 * node, low, middle, limit, end, out);
  Collect(entry, 2 * node + 1, middle, high, limit, end, out);
}

bool ActiveChildIndex::Holds(const DOMElement* parent) const { return mEntries.count(parent) > 0; }

// False means that the parent has no entry and `out` is untouched; the caller then has to test the
// children itself. Style children are returned for every window.
bool ActiveChildIndex::Find(const DOMElement* parent, TickTime begin, TickTime end,
                            std::vector<const DOMElement*>& out) const {
  const auto found = mEntries.find(parent);
  if (found == mEntries.end()) return false;
  const Entry& entry = found->second;
  const auto& children = entry.byBegin;
  // The same test as IsNodeActiveInWindow: inside the window with a length, or covering it.
  std::vector<Child> active = entry.styles;
  // Children that begin before the window can only be active by covering it, which the tree finds
  // by their end. The others are scanned up to the window's end. For 10 to 20, a child of 5 to 25
  // comes from the tree and one of 12 to 15 from the scan.
  const auto first = std::lower_bound(children.begin(), children.end(), begin,
                                      [](const Child& c, TickTime t) { return c.begin < t; });
  for (auto it = first; it != children.end() && it->begin <= end; ++it) {
    if ((it->end <= end && it->begin != it->end) || (it->begin == begin && it->end >= end)) active.push_back(*it);
  }
  if (first != children.begin()) Collect(entry, 1, 0, children.size(), std::size_t(first - children.begin()), end, active);
  std::sort(active.begin(), active.end(), [](const Child& a, const Child& b) { return a.order < b.order; });
  out.clear();
  for (const Child& child : active) out.push_back(child.element);
  return true;
}


// Rebuilds the document for one window: each active region receives the body, pruned to its own
// content, the original body leaves its place, and regions left without one are removed. Returns
// false, with nothing changed, when there is no body.
bool DistributeBodyToRegions(const TtmlDecoder& decoder, xercesc::DOMDocument* document, TickTime begin,
                             TickTime end) {
  DOMElement* body = FindFirstElementInDocument(document, ttml::kTTNamespace, ttml::kTTPrefix, ttml::kBody);
  if (!body) return false;
  const bool prefix = decoder.mDocumentKind == kTtmlDocumentKind_EBU;
  std::vector<DOMElement*> regions =
      ToElements(FindElementsInDocument(document, ttml::kTTNamespace, ttml::kTTPrefix, ttml::kRegion));
  // The region made for a document without any lasts the whole day, so it is active in every
  // window.
  const DOMElement* anonymous = nullptr;
  if (regions.empty()) {
    DOMElement* root = document->getDocumentElement();
    DOMElement* head = nullptr;
    ForEachChildElement(root, [&](DOMElement* child) {
      if (!head && IsNamed(child, ttml::kHead)) head = child;
    });
    // A document without a head still shows its body, in a head made for the region.
    if (!head && root) {
      head = CreateTtmlElement(document, ttml::kHead, prefix);
      root->insertBefore(head, root->getFirstChild());
    }
    if (head) {
      DOMElement* layout = FindFirstElementInElement(head, ttml::kTTNamespace, ttml::kTTPrefix, ttml::kLayout);
      if (!layout) layout = static_cast<DOMElement*>(head->appendChild(CreateTtmlElement(document, ttml::kLayout, prefix)));
      DOMElement* region = CreateTtmlElement(document, ttml::kRegion, prefix);
      layout->appendChild(region);
      SetPrefixedAttribute(region, ttml::kXMLNamespace, ttml::kXMLPrefix, ttml::kId, ttml::kRegionAnonymous);
      SetTtmlAttribute(region, ttml::kBegin, u"0.00s", prefix);
      SetTtmlAttribute(region, ttml::kEnd, u"86400.00s", prefix);
      anonymous = region;
      // The body has to name the made region, because PruneRegionContent keeps content by
      // comparing region ids.
      SetTtmlAttribute(body, ttml::kRegionAttr, ttml::kRegionAnonymous, prefix);
      regions = ToElements(FindElementsInDocument(document, ttml::kTTNamespace, ttml::kTTPrefix, ttml::kRegion));
    }
  }
  // A region inside the body leaves with the body, and so is neither filled nor removed on
  // its own: a copy of the body would go with it, and removing it after the body would release
  // it twice, after which the document's nodes form a loop.
  // A region whose copy would be pruned away whole gets none.
  RegionIdSet named;
  // The names can rule a region out only when they are complete, so a region named above the body,
  // which the collection does not see, turns the shortcut off.
  const bool knownNames = !NamesRegionAbove(body->getParentNode()) && CollectContentRegionIds(body, {}, 0, named);
  std::vector<bool> active(regions.size(), false);
  std::vector<bool> inBody(regions.size(), false);
  std::size_t last = regions.size();
  for (std::size_t i = 0; i < regions.size(); ++i) {
    DOMElement* region = regions[i];
    inBody[i] = IsBelow(region, body);
    active[i] = !inBody[i] && (region == anonymous || IsNodeActiveInWindow(decoder, region, begin, end));
    if (active[i] && knownNames && !NamesRegionAbove(region) && !named.count(GetXmlId(region))) active[i] = false;
    if (active[i]) last = i;
  }
  // The body goes away once every region has its copy, so the last region may take the body
  // itself when that changes nothing else: it sits right below the root, outside every region.
  const DOMElement* root = document->getDocumentElement();
  bool moved = false;
  std::vector<DOMElement*> emptyRegions;
  for (std::size_t i = 0; i < regions.size(); ++i) {
    DOMElement* region = regions[i];
    if (inBody[i]) continue;
    if (active[i]) {
      const UTF16String id = GetXmlId(region);
      // With regions 0 and 2 of three active, region 0 gets a clone and region 2 the body itself.
      // Only the last may take it, since pruning alters it and earlier regions need the full body
      // to clone.
      const bool take = i == last && body->getParentNode() == root;
      auto* copy = static_cast<DOMElement*>(region->appendChild(take ? body : body->cloneNode(true)));
      moved = take;
      (void)PruneRegionContent(copy, id);
    }
    if (!HasBodyBelow(region)) emptyRegions.push_back(region);
  }
  if (DOMNode* parent = moved ? nullptr : body->getParentNode()) parent->removeChild(body)->release();
  // Must follow the activity tests above, which read the regions' begin and end from these
  // attributes.
  StripTimingAttributes(document->getDocumentElement());
  // The test is repeated because an outer region is visited before a region nested in it has
  // received its body; by now it may hold one and must stay.
  RemoveElementsInnermostFirst(emptyRegions, [](const DOMElement* region) { return !HasBodyBelow(region); });
  return true;
}

// Expects the elements in document order, so that going backwards reaches a nested element before
// the one around it. The other way round, releasing the outer element would leave a dangling
// pointer to the inner one.
void RemoveElementsInnermostFirst(const std::vector<DOMElement*>& elements,
                                  const std::function<bool(const DOMElement*)>& remove) {
  for (auto it = elements.rbegin(); it != elements.rend(); ++it) {
    DOMElement* element = *it;
    if (!remove(element)) continue;
    if (DOMNode* parent = element->getParentNode()) parent->removeChild(element)->release();
  }
}

// True means that the element was removed and released, so the caller's pointer is dead. Children
// go first, so that the test for remaining content sees what pruning has left below. Style
// elements stay.
bool PruneRegionContent(DOMElement* element, const UTF16String& regionId, std::size_t depth) {
  if (!element) return false;
  if (depth <= kMaxWalkDepth) {
    for (DOMElement* child : ChildElements(element)) (void)PruneRegionContent(child, regionId, depth + 1);
  }
  if (IsNamed(element, ttml::kStyle)) return false;
  // An element of another region stays while content of this region is left below it, so
  // that a paragraph may name another region than its division.
  const bool remove = !IsContentElement(element) ||
                      (FindRegionID(element, false, false) != regionId && !HasContentBelow(element));
  if (!remove) return false;
  if (DOMNode* parent = element->getParentNode()) parent->removeChild(element)->release();
  return true;
}

void StripUndefinedRegionReferences(DOMElement* element, const RegionIdSet& defined, std::size_t depth) {
  if (!element || depth > kMaxWalkDepth || IsNamed(element, ttml::kHead)) return;
  if (xercesc::DOMAttr* attribute = FindAttributeNode(element, ttml::kTTNamespace, ttml::kTTPrefix, ttml::kRegionAttr)) {
    // Without the attribute the element no longer names a region of its own.
    if (!defined.count(ToUTF16(AttributeValue(attribute)))) element->removeAttributeNode(attribute)->release();
  }
  // Only attributes are removed below, so the children can be walked in place.
  ForEachChildElement(element, [&](DOMElement* child) { StripUndefinedRegionReferences(child, defined, depth + 1); });
}

void StripTimingAttributes(DOMElement* element, std::size_t depth) {
  if (!element || depth > kMaxWalkDepth) return;
  // Paint and roll-up regions keep their attributes and those of everything below them, since the
  // walk turns back here.
  if (IsNamed(element, ttml::kRegion)) {
    const UTF16String id = GetXmlId(element);
    if (id == ttml::kRegionPaint || id == ttml::kRegionRollup2 || id == ttml::kRegionRollup3 ||
        id == ttml::kRegionRollup4) {
      return;
    }
  }
  if (element->hasAttributes()) {
    // The region attribute goes too: after the distribution, content belongs to the region it sits
    // in.
    static constexpr const XMLCh* kTiming[] = {ttml::kRegionAttr, ttml::kBegin, ttml::kEnd, ttml::kDur};
    for (const XMLCh* name : kTiming) {
      if (xercesc::DOMAttr* attribute = FindAttributeNode(element, ttml::kTTNamespace, ttml::kTTPrefix, name)) {
        element->removeAttributeNode(attribute)->release();
      }
    }
  }
  for (DOMElement* child : ChildElements(element)) StripTimingAttributes(child, depth + 1);
}

bool IsEmptyOrInvalidCaption(const std::shared_ptr<Caption>& caption) {
  return !caption || caption->IsEmpty(false) || caption->GetDuration() == kivmediatypes::kTickTime_Invalid;
}

namespace {

// One entry per paragraph, its spans joined, so that a different division into spans does not make
// texts differ. A null paragraph gives an empty text.
std::vector<UTF16String> ParagraphTexts(const Caption& caption) {
  std::vector<UTF16String> texts;
  for (std::size_t p = 0; p < caption.GetNumParagraphs(); ++p) {
    const auto paragraph = caption.GetCaptionTextParagraph(p);
    UTF16String text;
    for (std::size_t s = 0; paragraph && s < paragraph->GetNumSpans(); ++s) {
      if (const auto span = paragraph->GetCaptionTextSpan(s)) text += span->GetSpanText();
    }
    texts.push_back(text);
  }
  return texts;
}

// Whether every paragraph with text that `later` shows, `earlier` showed too.
bool ShowsNothingNew(const Caption& earlier, const Caption& later) {
  const std::vector<UTF16String> before = ParagraphTexts(earlier);
  for (const UTF16String& text : ParagraphTexts(later)) {
    if (!text.empty() && std::find(before.begin(), before.end(), text) == before.end()) return false;
  }
  return true;
}

}  // namespace

// Needs a list without null captions, in time order. A last caption that ends at the root window's
// end is taken as open.
void EndOpenLastCaption(CaptionList::CaptionVector& captions, StreamFormat format) {
  if (captions.empty() || captions.back()->GetEndTime() != kTtmlRootWindowEnd) return;
  const std::shared_ptr<Caption> last = captions.back();
  // Content without an end of its own, still showing after the last timed content ended:
  // it ends with that content.
  if (captions.size() > 1) {
    const Caption& before = *captions[captions.size() - 2];
    // With "A" and "B" from 0 to 5 and "A" alone from 5 to the root end, the last caption is
    // dropped and "A" ends at 5.
    if (before.GetEndTime() == last->GetBeginTime() && ShowsNothingNew(before, *last)) {
      captions.pop_back();
      return;
    }
  }
  // Content that begins without an end, or a document without timing: as long as a caption
  // may last.
  last->SetEndTime(std::min(last->GetBeginTime() + GetMaximumCaptionDuration(format), kTtmlRootWindowEnd));
}

void CleanUpCaptionList(CaptionList& list) {
  CaptionList::CaptionVector captions;
  list.GetCaptions(captions);
  CaptionList::CaptionVector kept;
  kept.reserve(captions.size());
  for (const auto& caption : captions) {
    if (!IsEmptyOrInvalidCaption(caption)) kept.push_back(caption);
  }
  // Runs after the filtering, which removes nulls and may make an earlier caption the last one.
  // The list's stream format must be set by then, as it decides how long an open caption lasts.
  EndOpenLastCaption(kept, list.GetStreamFormat());
  list.SetCaptions(kept);
}

}  // namespace kivcaptioning
