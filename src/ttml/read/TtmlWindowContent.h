#pragma once
// Caption windows of the older reading path read from data taken out of the document once,
// rather than from a private copy of the document per window. Only documents whose every
// window reads exactly as its copy would are taken: content of divisions, paragraphs, spans,
// line breaks and text alone, regions only in the head's layouts, and a head whose computed
// style sets are built once. Any other document is read through copies.
#include <cstdint>
#include <deque>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <xercesc/dom/DOM.hpp>

#include "kivcaptioning/Caption.h"
#include "kivcore/KivString.h"
#include "kivmediatypes/MediaTypes.h"
#include "ttml/read/TtmlStyles.h"

namespace kivcaptioning {

class TtmlDecoder;
class ActiveChildIndex;
class NodeUserDataOwner;
class InlineSpacing;

// What the layout reads of one content element.
struct ExtractedElement {
  kivcore::UTF16String origin;     // p: its own tts:origin
  bool hasLineWidth = false;       // p: its own lineWidth of the library's namespace
  kivcore::UTF16String lineWidth;
  bool preserve = false;           // span: xml:space "preserve"
};

// One node of a window's content as its copy would hold it inside one region, after the
// copy's distribution, pruning and text merging, with its computed style set.
struct WindowNode {
  static constexpr std::uint32_t kNone = ~std::uint32_t(0);
  enum Kind : std::uint8_t { kRegion, kBody, kDiv, kP, kSpan, kBr, kText };
  Kind kind = kText;
  std::uint32_t parent = kNone;
  std::uint32_t firstChild = kNone;
  std::uint32_t nextSibling = kNone;
  const kivcore::UTF16String* regionId = nullptr;  // region
  const ExtractedElement* element = nullptr;        // elements below the region
  StyleEntries set;                                 // elements below the region
  kivcore::UTF16String text;                        // text
};

// Lays out one region of a window (nodes.front() is the region), as PopulateRegionContent
// lays out the region of a copy.
void PopulateWindowRegion(const TtmlDecoder& decoder, const std::vector<WindowNode>& nodes,
                          const std::shared_ptr<Caption>& caption, bool& anchorGiven, InlineSpacing& spacing);

class ExtractedWindowContent {
 public:
  // Null unless every window of the document reads from the extraction exactly as from its
  // copy. `head` is the source's head, `madeHead` a copy of it that holds its computed style
  // sets, `index` the source's own. Reads the source; the result reads it no more.
  static std::unique_ptr<ExtractedWindowContent> Extract(const TtmlDecoder& decoder, const xercesc::DOMElement* root,
                                                         const xercesc::DOMElement* head,
                                                         const xercesc::DOMElement* madeHead,
                                                         const xercesc::DOMElement* body, const ActiveChildIndex& index,
                                                         const NodeUserDataOwner& intervals);

  // The window's content into `caption`, region by region. False when the window's copy
  // would have no body or no line to show, so that nothing is laid out. May run on several
  // threads at once.
  bool Read(const TtmlDecoder& decoder, kivmediatypes::TickTime begin, kivmediatypes::TickTime end,
            const std::shared_ptr<Caption>& caption, bool& anchorGiven) const;

 private:
  using Entry = std::pair<const kivcore::UTF16String*, const kivcore::UTF16String*>;
  struct Node {
    WindowNode::Kind kind = WindowNode::kText;
    bool indexed = false;  // children found through the index, which passes texts over
    const xercesc::DOMElement* source = nullptr;
    kivmediatypes::TickTime begin = kivmediatypes::kTickTime_Invalid;
    kivmediatypes::TickTime end = kivmediatypes::kTickTime_Invalid;
    const kivcore::UTF16String* region = nullptr;  // own region attribute, empty when none
    // Referenced style, nested styles and own styling attributes, in the order written.
    std::uint32_t firstOwn = 0;
    std::uint32_t ownCount = 0;
    // The elements and texts a copy takes, in order.
    std::uint32_t firstChild = 0;
    std::uint32_t childCount = 0;
    const ExtractedElement* element = nullptr;
    const kivcore::UTF16String* text = nullptr;
  };
  struct Region {
    const kivcore::UTF16String* id = nullptr;
    kivmediatypes::TickTime begin = kivmediatypes::kTickTime_Invalid;
    kivmediatypes::TickTime end = kivmediatypes::kTickTime_Invalid;
    StyleEntries set;
  };
  // One element of the window's gathered content.
  struct Gathered {
    std::uint32_t node;
    std::uint32_t parent;
    const kivcore::UTF16String* effectiveRegion;  // own or nearest ancestor's region attribute
  };

  ExtractedWindowContent() = default;
  bool ExtractBody(const xercesc::DOMElement* body, const xercesc::DOMDocument* styleDocument,
                   const ActiveChildIndex& index, const NodeUserDataOwner& intervals);
  bool ExtractRegions(const xercesc::DOMElement* root, const xercesc::DOMElement* head,
                      const xercesc::DOMElement* madeHead, const xercesc::DOMElement* body,
                      const TtmlDecoder& decoder);
  // One stored copy of each distinct text.
  const kivcore::UTF16String* Keep(kivcore::UTF16String text);
  // The stored copy of a styling attribute's name, its inheritance settled once: every name
  // in the content's style sets is one of these, so a window's read asks by address.
  const kivcore::UTF16String* KeepName(const kivcore::UTF16String& local);
  bool Inherits(const kivcore::UTF16String* local, bool fromRegion) const;
  void Gather(std::uint32_t node, std::uint32_t parent, kivmediatypes::TickTime begin, kivmediatypes::TickTime end,
              std::vector<Gathered>& out) const;
  // What a window's read works in, kept by each thread from window to window.
  struct Scratch;
  void BuildRegion(const Region& region, Scratch& scratch) const;

  std::unordered_set<kivcore::UTF16String> mPool;
  std::deque<kivcore::UTF16String> mTexts;
  std::vector<const kivcore::UTF16String*> mNames;
  std::vector<const kivcore::UTF16String*> mInheritedFromContent;
  std::vector<const kivcore::UTF16String*> mInheritedFromRegion;
  std::deque<ExtractedElement> mElements;
  std::vector<Node> mNodes;  // the body first
  std::vector<std::uint32_t> mChildren;
  std::vector<Entry> mOwn;
  // The referenced style's entries by the text that names it.
  std::unordered_map<kivcore::UTF16String, std::vector<Entry>> mReferenced;
  // Children of indexed elements, which the index gives as elements.
  std::unordered_map<const xercesc::DOMElement*, std::uint32_t> mBySource;
  std::vector<Region> mRegions;  // in document order; one named "anonymous" for a document without any
  bool mAnonymous = false;
  const ActiveChildIndex* mIndex = nullptr;
};

}  // namespace kivcaptioning
