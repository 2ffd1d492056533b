/*
 * Extracts a document's regions and body once into flat lists, then builds the content of a time
 * window from them. Extract gives null for a document that the lists cannot reproduce. For a
 * window, Read has Gather list the active nodes, marks those that a region shows, lets BuildRegion
 * make a styled tree of them and passes it to PopulateWindowRegion. Names and values are pooled,
 * so equal texts share one address. Pointers to the source elements and to the index are kept, so
 * both must outlive the extracted content.
 */
#include "ttml/read/TtmlWindowContent.h"

#include <algorithm>
#include <utility>

#include "ttml/read/TtmlContentLayout.h"
#include "ttml/read/TtmlDecoder.h"
#include "ttml/read/TtmlDocumentWalk.h"
#include "ttml/read/TtmlRegions.h"
#include "ttml/xml/TtmlDom.h"
#include "ttml/xml/TtmlVocabulary.h"

namespace kivcaptioning {

using kivcore::UTF16String;
using kivmediatypes::TickTime;
using xercesc::DOMElement;
using xercesc::DOMNode;

namespace {

// Content nested deeper than this is read through copies, so that no walk's depth limit can
// tell the two readings apart.
constexpr std::size_t kMaxExtractedDepth = 64;

const UTF16String kEmpty;
// Regions and gathered nodes point at this id, so it has to outlive them. It does not come from
// the pool, so region ids are compared by text and not by address.
const UTF16String kAnonymousId(ttml::kRegionAnonymous);

// ExtractBody gives up the whole extraction at the first body element that is none of these four;
// `kind` is then left as it was.
bool KindOf(const DOMElement* element, WindowNode::Kind& kind) {
  struct Name {
    const XMLCh* local;
    WindowNode::Kind kind;
  };
  static constexpr Name kNames[] = {
      {ttml::kDiv, WindowNode::kDiv}, {ttml::kP, WindowNode::kP}, {ttml::kSpan, WindowNode::kSpan},
      {ttml::kBr, WindowNode::kBr}};
  for (const Name& name : kNames) {
    if (IsTtmlElement(element, name.local)) {
      kind = name.kind;
      return true;
    }
  }
  return false;
}

// Whether a copy's removal of timing attributes would take a styling attribute with it,
// which would then be missing from the copy's style sets.
bool LosesStylingToTimingStrip(const DOMElement* element) {
  static constexpr const XMLCh* kTiming[] = {ttml::kRegionAttr, ttml::kBegin, ttml::kEnd, ttml::kDur};
  for (const XMLCh* name : kTiming) {
    const xercesc::DOMAttr* attribute = FindAttributeNode(element, ttml::kTTNamespace, ttml::kTTPrefix, name);
    // The attribute was looked up as a timing one, by namespace or prefix, and may still count as
    // a styling one by the other of the two.
    if (attribute && NodeIsInNamespace(attribute, ttml::kTTSNamespace, ttml::kTTSPrefix)) return true;
  }
  return false;
}

bool NamesRegionItself(const DOMElement* element) { return !FindRegionID(element, true, true).empty(); }

// Region elements of the tree below `node` (the node included), `skip` and its subtree left out.
void CollectRegionElements(const DOMElement* node, const DOMElement* skip, std::vector<const DOMElement*>& out) {
  // A stack instead of recursion, so a deep document cannot exhaust the call stack. The walk goes
  // on below a region too, so a region nested in another is collected and ExtractRegions can
  // refuse it.
  std::vector<const DOMElement*> pending{node};
  while (!pending.empty()) {
    const DOMElement* element = pending.back();
    pending.pop_back();
    // The body is what gets skipped. A region in there still stops the extraction, because KindOf
    // does not know it.
    if (element == skip) continue;
    if (IsTtmlElement(element, ttml::kRegion)) out.push_back(element);
    std::vector<const DOMElement*> children;
    ForEachChildElement(element, [&](const DOMElement* child) { children.push_back(child); });
    // Pushed last to first, so the first child is taken next and regions come out in document
    // order.
    for (auto it = children.rbegin(); it != children.rend(); ++it) pending.push_back(*it);
  }
}

// The regions of the head's layouts, in document order.
std::vector<const DOMElement*> LayoutRegions(const DOMElement* head) {
  std::vector<const DOMElement*> regions;
  ForEachChildElement(head, [&](const DOMElement* layout) {
    if (!IsTtmlElement(layout, ttml::kLayout)) return;
    ForEachChildElement(layout, [&](const DOMElement* region) {
      if (IsTtmlElement(region, ttml::kRegion)) regions.push_back(region);
    });
  });
  return regions;
}

}  // namespace

// A text already held gives back the address of the first one. Nodes, regions and style entries
// store these addresses, so the pool must not move or drop its texts while the object lives.
const UTF16String* ExtractedWindowContent::Keep(UTF16String text) { return &*mPool.insert(std::move(text)).first; }

// The first time a name is met, both inheritance questions are asked and the answers filed for
// Inherits. Style names must come in through here and not through Keep, or Inherits would deny
// them.
const UTF16String* ExtractedWindowContent::KeepName(const UTF16String& local) {
  const UTF16String* kept = Keep(local);
  if (std::find(mNames.begin(), mNames.end(), kept) == mNames.end()) {
    mNames.push_back(kept);
    if (InheritsStyleAttribute(local, false)) mInheritedFromContent.push_back(kept);
    if (InheritsStyleAttribute(local, true)) mInheritedFromRegion.push_back(kept);
  }
  return kept;
}

// Searches by address, so `local` has to be a pointer that KeepName returned; the same text held
// elsewhere is not found.
bool ExtractedWindowContent::Inherits(const UTF16String* local, bool fromRegion) const {
  const std::vector<const UTF16String*>& names = fromRegion ? mInheritedFromRegion : mInheritedFromContent;
  return std::find(names.begin(), names.end(), local) != names.end();
}

std::unique_ptr<ExtractedWindowContent> ExtractedWindowContent::Extract(const TtmlDecoder& decoder,
                                                                        const DOMElement* root,
                                                                        const DOMElement* head,
                                                                        const DOMElement* madeHead,
                                                                        const DOMElement* body,
                                                                        const ActiveChildIndex& index,
                                                                        const NodeUserDataOwner& intervals) {
  if (!root || !head || !madeHead || !body || body->getParentNode() != root) return nullptr;
  std::unique_ptr<ExtractedWindowContent> content(new ExtractedWindowContent());
  // Gather asks the index again for every window, so it has to live as long as this object.
  content->mIndex = &index;
  // Either step may refuse after it has filled some lists. The half-filled object is then dropped,
  // so a caller gets a whole extraction or null.
  if (!content->ExtractRegions(root, head, madeHead, body, decoder)) return nullptr;
  if (!content->ExtractBody(body, madeHead->getOwnerDocument(), index, intervals)) return nullptr;
  return content;
}

bool ExtractedWindowContent::ExtractRegions(const DOMElement* root, const DOMElement* head,
                                            const DOMElement* madeHead, const DOMElement* body,
                                            const TtmlDecoder& decoder) {
  // Every region of the document stands in a layout of the head, in the timed-text
  // namespace, holds no element but styles, and nothing above it names a region: then a
  // window's copy holds these regions alone, and content finds its region as here.
  std::vector<const DOMElement*> all;
  CollectRegionElements(root, body, all);
  if (NamesRegionItself(head)) return false;
  bool layoutNamesRegion = false;
  ForEachChildElement(head, [&](const DOMElement* child) {
    layoutNamesRegion = layoutNamesRegion || (IsTtmlElement(child, ttml::kLayout) && NamesRegionItself(child));
  });
  if (layoutNamesRegion) return false;
  for (const DOMElement* region : all) {
    const DOMNode* layout = region->getParentNode();
    if (!xercesc::XMLString::equals(region->getNamespaceURI(), ttml::kTTNamespace) ||
        !IsTtmlElement(layout, ttml::kLayout) || layout->getParentNode() != head || NamesRegionItself(region)) {
      return false;
    }
    bool onlyStyles = true;
    ForEachChildElement(region, [&](const DOMElement* child) { onlyStyles = onlyStyles && IsTtmlElement(child, ttml::kStyle); });
    if (!onlyStyles) return false;
  }
  const std::vector<const DOMElement*> copies = LayoutRegions(madeHead);
  // The regions are read from the made head below, so it must hold as many as the source. A
  // document without regions must have none there either.
  if (copies.size() != all.size()) return false;
  // One region without styles stands in for the missing ones. Its interval is left as it is,
  // because Read does not test it while `mAnonymous` is set.
  if (all.empty()) {
    mAnonymous = true;
    Region anonymous;
    anonymous.id = &kAnonymousId;
    mRegions.push_back(std::move(anonymous));
    return true;
  }
  for (const DOMElement* copy : copies) {
    Region region;
    region.id = Keep(GetXmlId(copy));
    GetNodeInterval(decoder, copy, region.begin, region.end);
    // The computed styles are looked up on the copy, which is why the loop goes over the copies
    // and not over the source regions.
    const DOMElement* set = FindComputedStyleSet(copy);
    if (!set) return false;
    ForEachStylingAttribute(set, [&](const UTF16String& local, const UTF16String& value) {
      // Goes through KeepName so that BuildRegion can ask which of the region's styles pass on to
      // the body.
      region.set.Set(KeepName(local), Keep(value));
    });
    mRegions.push_back(std::move(region));
  }
  return true;
}

// Visits elements with a stack of node numbers; the body is node 0, where Read and Gather start.
// An element's own styles and its children are appended before another element is taken up, so a
// first position and a count describe each run in the shared lists.
bool ExtractedWindowContent::ExtractBody(const DOMElement* body, const xercesc::DOMDocument* styleDocument,
                                         const ActiveChildIndex& index, const NodeUserDataOwner& intervals) {
  struct Pending {
    const DOMElement* element;
    std::uint32_t node;
    std::size_t depth;
  };
  mNodes.emplace_back();
  mNodes.back().kind = WindowNode::kBody;
  std::vector<Pending> pending{{body, 0, 0}};
  while (!pending.empty()) {
    const Pending next = pending.back();
    pending.pop_back();
    const DOMElement* element = next.element;
    const ScopedAttributeSnapshot snapshot(element);
    // Without any styling attribute, no timing attribute can be one.
    const bool styled = MayHaveAttributeIn(element, ttml::kTTSNamespace, ttml::kTTSPrefix);
    // The body has depth 0, so an element at depth 64 is still accepted and one at 65 ends the
    // extraction.
    if (next.depth > kMaxExtractedDepth || (styled && LosesStylingToTimingStrip(element))) return false;
    {
      // This reference is confined to the block because `mNodes` grows further down, which could
      // leave it dangling; the later code goes through the node number.
      Node& node = mNodes[next.node];
      node.source = element;
      if (const NodeUserData* data = intervals.Find(element)) {
        node.begin = data->begin;
        node.end = data->end;
      }
      // An element that names no region gets a pointer to an empty text, not null; Gather takes
      // that as a sign to inherit.
      node.region = Keep(FindRegionID(element, true, true));
      node.indexed = index.Holds(element);
      if (node.kind == WindowNode::kP) {
        mElements.emplace_back();
        // The node keeps the address of this entry, so `mElements` must not move its elements as
        // it grows. The same holds for `mTexts` below.
        node.element = &mElements.back();
        mElements.back().origin = GetStylingAttribute(element, ttml::kOrigin);
        if (const xercesc::DOMAttr* width =
                FindAttributeNode(element, ttml::kZemraNamespace, ttml::kZemraPrefix, ttml::kLineWidth)) {
          mElements.back().hasLineWidth = true;
          mElements.back().lineWidth = ToUTF16(width->getValue());
        }
      } else if (node.kind == WindowNode::kSpan) {
        mElements.emplace_back();
        node.element = &mElements.back();
        mElements.back().preserve = AttributeValueEqualsNoCase(element, ttml::kXMLNamespace, ttml::kXMLPrefix,
                                                               ttml::kSpace, ttml::kPreserve);
      }
      node.firstOwn = std::uint32_t(mOwn.size());
    }
    const UTF16String reference = GetStyleReference(element);
    if (!reference.empty()) {
      // Each distinct reference text is resolved once and its entries are copied for later
      // elements. One that yields no entries is remembered as well.
      const auto made = mReferenced.try_emplace(reference);
      std::vector<Entry>& entries = made.first->second;
      if (made.second) {
        ForEachReferencedStyleEntry(reference, styleDocument, [&](const UTF16String& local, const UTF16String& value) {
          entries.emplace_back(KeepName(local), Keep(value));
        });
      }
      // Referenced styles go in ahead of the nested and own ones, and BuildRegion sets them in
      // this order.
      mOwn.insert(mOwn.end(), entries.begin(), entries.end());
    }
    // Two styling attributes of one name (one by its namespace, one by its prefix) would be
    // read in the order of the copy's attribute map, which need not be the source's.
    const std::size_t firstOfElement = mOwn.size();
    bool repeated = false;
    ForEachNestedAndOwnStyleEntry(element, [&](const UTF16String& local, const UTF16String& value) {
      const UTF16String* kept = KeepName(local);
      // The search starts after the referenced entries: a name found both there and on the element
      // is ordinary, and only a repeat within the nested and own entries stops the extraction.
      for (std::size_t i = firstOfElement; i < mOwn.size(); ++i) repeated = repeated || mOwn[i].first == kept;
      mOwn.emplace_back(kept, Keep(value));
    });
    if (repeated) return false;
    mNodes[next.node].ownCount = std::uint32_t(mOwn.size()) - mNodes[next.node].firstOwn;
    const bool indexed = mNodes[next.node].indexed;
    mNodes[next.node].firstChild = std::uint32_t(mChildren.size());
    const std::size_t pendingBefore = pending.size();
    for (const DOMNode* child = element->getFirstChild(); child; child = child->getNextSibling()) {
      if (child->getNodeType() == DOMNode::ELEMENT_NODE) {
        const auto* childElement = static_cast<const DOMElement*>(child);
        WindowNode::Kind kind;
        if (!KindOf(childElement, kind)) return false;
        const auto id = std::uint32_t(mNodes.size());
        mNodes.emplace_back();
        mNodes.back().kind = kind;
        mChildren.push_back(id);
        // The index answers with source elements, and this map leads back to their nodes. An
        // element child that could not be recorded has already ended the extraction, so Gather can
        // look children up without a test.
        if (indexed) mBySource.emplace(childElement, id);
        pending.push_back({childElement, id, next.depth + 1});
      } else if (child->getNodeType() == DOMNode::TEXT_NODE && !indexed) {
        if (IsElementContentWhitespace(static_cast<const xercesc::DOMText*>(child), element)) continue;
        const auto id = std::uint32_t(mNodes.size());
        mNodes.emplace_back();
        mTexts.push_back(ToUTF16(child->getNodeValue()));
        mNodes.back().text = &mTexts.back();
        mChildren.push_back(id);
      }
    }
    mNodes[next.node].childCount = std::uint32_t(mChildren.size()) - mNodes[next.node].firstChild;
    // First child on top, so that elements are met in document order.
    std::reverse(pending.begin() + std::ptrdiff_t(pendingBefore), pending.end());
  }
  return true;
}

// Appends a node and then its active descendants, so a parent stands ahead of its children; Read
// and BuildRegion both rely on that order. The caller has already checked that the node is active.
// The depth limit of the extraction bounds the recursion.
void ExtractedWindowContent::Gather(std::uint32_t node, std::uint32_t parent, TickTime begin, TickTime end,
                                    std::vector<Gathered>& out) const {
  const Node& source = mNodes[node];
  const UTF16String* effective = source.region;
  if (parent == WindowNode::kNone) {
    // The body of a document without regions is given the region made for it.
    if (mAnonymous) effective = &kAnonymousId;
  } else if (effective->empty()) {
    effective = out[parent].effectiveRegion;
  }
  const auto self = std::uint32_t(out.size());
  out.push_back({node, parent, effective});
  if (source.indexed) {
    std::vector<const DOMElement*> active;
    (void)mIndex->Find(source.source, begin, end, active);
    // The index has already selected by time, so no interval is tested here, unlike in the loop
    // below.
    for (const DOMElement* child : active) Gather(mBySource.at(child), self, begin, end, out);
    return;
  }
  for (std::uint32_t c = source.firstChild; c < source.firstChild + source.childCount; ++c) {
    const std::uint32_t child = mChildren[c];
    const Node& candidate = mNodes[child];
    if (candidate.kind == WindowNode::kText) {
      // The null region marks the entry as a text for the passes in Read. A text has no interval
      // of its own and comes with its element.
      out.push_back({child, self, nullptr});
    } else if (IsIntervalActiveInWindow(candidate.begin, candidate.end, begin, end)) {
      Gather(child, self, begin, end, out);
    }
  }
}

// Working lists that keep their memory from one window to the next. `gathered`, `kept`,
// `holdsKept` and `placed` are indexed by gathered position, `nodes` and `lastChild` by position
// in the built tree.
struct ExtractedWindowContent::Scratch {
  std::vector<Gathered> gathered;
  std::vector<bool> kept;
  std::vector<bool> holdsKept;
  std::vector<WindowNode> nodes;
  std::vector<std::uint32_t> placed;
  std::vector<std::uint32_t> lastChild;
};

// Needs `gathered` and `kept` filled for this region. The region itself becomes node 0, so a
// parent of 0 below means an element standing directly in the region.
void ExtractedWindowContent::BuildRegion(const Region& region, Scratch& scratch) const {
  const std::vector<Gathered>& gathered = scratch.gathered;
  const std::vector<bool>& kept = scratch.kept;
  std::vector<WindowNode>& out = scratch.nodes;
  out.clear();
  out.emplace_back();
  out.front().kind = WindowNode::kRegion;
  out.front().regionId = region.id;
  // Where each gathered element went, and the last child placed below each node.
  std::vector<std::uint32_t>& placed = scratch.placed;
  placed.assign(gathered.size(), WindowNode::kNone);
  std::vector<std::uint32_t>& lastChild = scratch.lastChild;
  lastChild.assign(1, WindowNode::kNone);
  // Links by position and not by pointer, because adding a node may move the others. `lastChild`
  // grows in step with `out` and saves a walk along the siblings.
  const auto append = [&](std::uint32_t parent, WindowNode node) {
    const auto self = std::uint32_t(out.size());
    node.parent = parent;
    out.push_back(std::move(node));
    lastChild.push_back(WindowNode::kNone);
    if (lastChild[parent] == WindowNode::kNone) {
      out[parent].firstChild = self;
    } else {
      out[lastChild[parent]].nextSibling = self;
    }
    lastChild[parent] = self;
    return self;
  };
  for (std::size_t i = 0; i < gathered.size(); ++i) {
    const Gathered& item = gathered[i];
    // Parents come first in `gathered`, so their place is known by now. An element whose parent
    // was not placed is left out with it.
    const std::uint32_t parent = item.parent == WindowNode::kNone ? 0 : placed[item.parent];
    if (parent == WindowNode::kNone || !kept[i]) continue;
    const Node& source = mNodes[item.node];
    if (source.kind == WindowNode::kText) {
      // Texts that meet once the elements between them are gone are one text, as after the
      // copy's normalisation.
      const std::uint32_t previous = lastChild[parent];
      if (previous != WindowNode::kNone && out[previous].kind == WindowNode::kText) {
        // If the region does not show a span between "a" and "b", the two become "ab"; with a
        // placed line break between them they stay apart.
        out[previous].text += *source.text;
      } else {
        WindowNode text;
        text.text = *source.text;
        (void)append(parent, std::move(text));
      }
      continue;
    }
    WindowNode element;
    element.kind = source.kind;
    element.element = source.element;
    const bool fromRegion = parent == 0;
    // Refers into `out`, so the inherited styles must be copied before `append` adds a node and
    // may move it.
    const StyleEntries& inherited = fromRegion ? region.set : out[parent].set;
    element.set.Reserve(inherited.Entries().size() + source.ownCount);
    for (const auto& [local, value] : inherited.Entries()) {
      // What passes on from a region and what passes on from an element are separate lists, hence
      // the flag. Names in neither stop at the element that carries them.
      if (Inherits(local, fromRegion)) element.set.Set(local, value);
    }
    for (std::uint32_t o = source.firstOwn; o < source.firstOwn + source.ownCount; ++o) {
      // Set after the inherited styles, in the order ExtractBody stored them.
      element.set.Set(mOwn[o].first, mOwn[o].second);
    }
    placed[i] = append(parent, std::move(element));
  }
}

// Returns false when the body is not active or no paragraph or line break is, and leaves `caption`
// and `anchorGiven` untouched then. True does not mean that a region had anything to show.
bool ExtractedWindowContent::Read(const TtmlDecoder& decoder, TickTime begin, TickTime end,
                                  const std::shared_ptr<Caption>& caption, bool& anchorGiven) const {
  if (mNodes.empty() || !IsIntervalActiveInWindow(mNodes[0].begin, mNodes[0].end, begin, end)) return false;
  // Each thread has its own lists, shared by all objects read on it. They are reset before use,
  // and a Read started inside another on the same thread would overwrite them.
  thread_local Scratch scratch;
  std::vector<Gathered>& gathered = scratch.gathered;
  gathered.clear();
  Gather(0, WindowNode::kNone, begin, end, gathered);
  bool lines = false;
  for (const Gathered& item : gathered) {
    const WindowNode::Kind kind = mNodes[item.node].kind;
    lines = lines || kind == WindowNode::kP || kind == WindowNode::kBr;
  }
  if (!lines) return false;

  // A region shows the content that names it, as its own or inherited region, and every
  // element that holds such content.
  std::vector<bool>& kept = scratch.kept;
  std::vector<bool>& holdsKept = scratch.holdsKept;
  kept.assign(gathered.size(), false);
  // One spacing state for the whole window, handed on from region to region in the order of
  // `mRegions`.
  InlineSpacing spacing;
  for (const Region& region : mRegions) {
    bool named = false;
    for (const Gathered& item : gathered) named = named || (item.effectiveRegion && *item.effectiveRegion == *region.id);
    if (!named || !(mAnonymous || IsIntervalActiveInWindow(region.begin, region.end, begin, end))) continue;
    holdsKept.assign(gathered.size(), false);
    // Runs backwards so that children are decided before their parents. With body 0, div 1 and
    // paragraphs 2 in "r1" and 3 in "r2", region "r1" drops 3 and keeps 2, which marks 1, which in
    // turn marks 0.
    for (std::size_t i = gathered.size(); i-- > 0;) {
      const Gathered& item = gathered[i];
      if (!item.effectiveRegion) continue;  // a text goes with its element
      kept[i] = holdsKept[i] || *item.effectiveRegion == *region.id;
      if (kept[i] && item.parent != WindowNode::kNone) holdsKept[item.parent] = true;
    }
    if (!kept[0]) continue;
    // A second pass, because a text follows the final mark of its element, which stands earlier in
    // the list and was not yet decided in the backward pass.
    for (std::size_t i = 0; i < gathered.size(); ++i) {
      if (!gathered[i].effectiveRegion) kept[i] = kept[gathered[i].parent];
    }
    BuildRegion(region, scratch);
    PopulateWindowRegion(decoder, scratch.nodes, caption, anchorGiven, spacing);
  }
  return true;
}

}  // namespace kivcaptioning
