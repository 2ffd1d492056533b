#include "ttml/read/TtmlDocumentWalk.h"

#include <algorithm>
#include <vector>

#include "ttml/read/TtmlStyles.h"
#include "ttml/xml/TtmlDom.h"
#include "ttml/xml/TtmlVocabulary.h"
#include "ttml/xml/TtmlXmlParser.h"
#include "ttml/xml/XmlBoundary.h"

// A caption window's private copy of the document: the part of the body active in the
// window, and the head.
namespace kivcaptioning {

using kivmediatypes::TickTime;
using xercesc::DOMElement;
using xercesc::DOMNode;

namespace {

constexpr char kCloneContext[] = "kivcaptioning::`anonymous-namespace'::CloneXmlDomDocument";
// A copy goes no deeper than any accepted document.
constexpr std::size_t kMaxWalkDepth = kMaxTtmlElementDepth + 8;

bool HoldsRegion(const DOMElement* element) {
  return FindFirstElementInElement(element, ttml::kTTNamespace, ttml::kTTPrefix, ttml::kRegion) != nullptr;
}

// A window's copy of a head that holds its computed style sets, put first in the root: the
// styling is left out (the window reads styles in the head itself), and so are the regions
// of a layout that nothing of the window's body names, which would be removed with no body
// below them (the head holds none of its own then), unless no region would be left at all.
void CopyHeadForWindow(xercesc::DOMDocument* document, DOMElement* root, const DOMElement* head) {
  RegionIdSet named;
  const auto* body = dynamic_cast<const DOMElement*>(root->getFirstChild());
  const bool knownNames = IsTtmlElement(body, ttml::kBody) && CollectContentRegionIds(body, {}, 0, named);
  std::vector<const DOMNode*> unneeded;
  bool regionLeft = false;
  ForEachChildElement(head, [&](const DOMElement* child) {
    if (IsTtmlElement(child, ttml::kStyling)) return;
    if (!IsTtmlElement(child, ttml::kLayout)) {
      regionLeft = regionLeft || IsTtmlElement(child, ttml::kRegion) || HoldsRegion(child);
      return;
    }
    ForEachChildElement(child, [&](const DOMElement* region) {
      if (knownNames && IsTtmlElement(region, ttml::kRegion) && !NamesRegionAbove(region) &&
          !named.count(GetXmlId(region)) && !HoldsRegion(region)) {
        unneeded.push_back(region);
      } else {
        regionLeft = regionLeft || IsTtmlElement(region, ttml::kRegion) || HoldsRegion(region);
      }
    });
  });
  if (!regionLeft) unneeded.clear();
  DOMNode* copy = root->insertBefore(CopyNode(document, head, false), root->getFirstChild());
  for (const DOMNode* child = head->getFirstChild(); child; child = child->getNextSibling()) {
    if (IsTtmlElement(child, ttml::kStyling)) continue;
    if (unneeded.empty() || !IsTtmlElement(child, ttml::kLayout)) {
      if (DOMNode* childCopy = CopyNode(document, child, true, 1)) copy->appendChild(childCopy);
      continue;
    }
    DOMNode* layout = copy->appendChild(CopyNode(document, child, false, 1));
    for (const DOMNode* node = child->getFirstChild(); node; node = node->getNextSibling()) {
      if (std::find(unneeded.begin(), unneeded.end(), node) != unneeded.end()) continue;
      if (DOMNode* nodeCopy = CopyNode(document, node, true, 2)) layout->appendChild(nodeCopy);
    }
  }
}

// What a window's copy of the body takes from the source, gathered while the source is read
// and built into the copy afterwards, so that only the gathering needs the source to itself.
// Names are the source's pooled strings, which no read changes; values are copied, since the
// library writes into a text's buffer when it is read. The copy carries no
// intervals: all it holds is active in the window, and a document without user data is
// released without a walk over its nodes.
class BodyCopyPlan {
 public:
  BodyCopyPlan(const TtmlDecoder& decoder, TickTime begin, TickTime end, const ActiveChildIndex* index)
      : mDecoder(decoder), mBegin(begin), mEnd(end), mIndex(index) {}

  // The source element and the part of its subtree active in the window.
  void Gather(const DOMElement* source) { GatherElement(source, kNoParent, 0); }
  // Whether a p or br is among what was gathered.
  bool HoldsLines() const { return mHoldsLines; }
  void Build(xercesc::DOMDocument* document, DOMNode* destination) const {
    std::vector<DOMNode*> made(mNodes.size(), nullptr);
    for (std::size_t i = 0; i < mNodes.size(); ++i) {
      const Planned& planned = mNodes[i];
      DOMNode* parent = planned.parent == kNoParent ? destination : made[planned.parent];
      if (!parent) continue;
      DOMNode* copy = nullptr;
      if (planned.element) {
        DOMElement* element = document->createElementNS(planned.uri, planned.name);
        for (std::size_t a = planned.firstAttribute; a < planned.firstAttribute + planned.attributeCount; ++a) {
          const Attribute& attribute = mAttributes[a];
          element->setAttributeNS(attribute.uri, attribute.name, mValues[attribute.value].c_str());
        }
        copy = element;
      } else {
        copy = document->createTextNode(mValues[planned.value].c_str());
      }
      made[i] = parent->appendChild(copy);
    }
  }

 private:
  static constexpr std::size_t kNoParent = ~std::size_t(0);
  struct Planned {
    std::size_t parent;
    bool element;
    const XMLCh* uri;
    const XMLCh* name;
    std::size_t value;
    std::size_t firstAttribute;
    std::size_t attributeCount;
  };
  struct Attribute {
    const XMLCh* uri;
    const XMLCh* name;
    std::size_t value;
  };

  std::size_t Keep(const XMLCh* value) {
    mValues.push_back(ToUTF16(value));
    return mValues.size() - 1;
  }

  void GatherElement(const DOMElement* source, std::size_t parent, std::size_t depth) {
    if (depth > kMaxWalkDepth) return;
    mHoldsLines = mHoldsLines || IsTtmlElement(source, ttml::kP) || IsTtmlElement(source, ttml::kBr);
    const std::size_t self = mNodes.size();
    Planned planned{parent, true, source->getNamespaceURI(), source->getNodeName(), 0, mAttributes.size(), 0};
    if (const xercesc::DOMNamedNodeMap* attributes = source->getAttributes()) {
      planned.attributeCount = attributes->getLength();
      for (XMLSize_t i = 0; i < planned.attributeCount; ++i) {
        const DOMNode* attribute = attributes->item(i);
        mAttributes.push_back({attribute->getNamespaceURI(), attribute->getNodeName(), Keep(attribute->getNodeValue())});
      }
    }
    mNodes.push_back(planned);
    std::vector<const DOMElement*> active;
    if (mIndex && mIndex->Find(source, mBegin, mEnd, active)) {
      for (const DOMElement* child : active) GatherElement(child, self, depth + 1);
      return;
    }
    for (const DOMNode* child = source->getFirstChild(); child; child = child->getNextSibling()) {
      if (child->getNodeType() == DOMNode::ELEMENT_NODE) {
        const auto* element = static_cast<const DOMElement*>(child);
        if (IsNodeActiveInWindow(mDecoder, element, mBegin, mEnd) || IsTtmlElement(element, ttml::kStyle)) {
          GatherElement(element, self, depth + 1);
        }
      } else if (child->getNodeType() == DOMNode::TEXT_NODE) {
        if (!IsElementContentWhitespace(static_cast<const xercesc::DOMText*>(child), source)) {
          mNodes.push_back({self, false, nullptr, nullptr, Keep(child->getNodeValue()), 0, 0});
        }
      }
    }
  }

  const TtmlDecoder& mDecoder;
  TickTime mBegin;
  TickTime mEnd;
  const ActiveChildIndex* mIndex;
  bool mHoldsLines = false;
  std::vector<Planned> mNodes;
  std::vector<Attribute> mAttributes;
  std::vector<kivcore::UTF16String> mValues;
};

}  // namespace

// Text outside p and span is element-content white space to TTML (only p and span hold
// text), which the library can only tell with a schema; it is never laid out.
bool IsElementContentWhitespace(const xercesc::DOMText* text, const DOMNode* parent) {
  return text->isIgnorableWhitespace() || (!IsTtmlElement(parent, ttml::kP) && !IsTtmlElement(parent, ttml::kSpan));
}

DOMDocumentPtr CloneXmlDomDocument(const TtmlDecoder& decoder, const xercesc::DOMDocument* source,
                                   const DOMElement* head, const DOMElement* body, TickTime begin, TickTime end,
                                   const ActiveChildIndex* index, std::mutex* sourceLock, bool* holdsLines,
                                   bool withoutStyling) {
  if (holdsLines) *holdsLines = false;
  if (!source) return {};
  DOMDocumentPtr document = CreateEmptyDocument();
  if (!document) return document;
  // Whatever fails, the document built so far is the result.
  (void)detail::CatchAtBoundary<detail::QuietXmlLibrary>(kCloneContext, [&] {
    BodyCopyPlan plan(decoder, begin, end, index);
    bool prefixed = false;
    {
      std::unique_lock<std::mutex> lock;
      if (sourceLock) lock = std::unique_lock(*sourceLock);
      const DOMElement* sourceRoot = source->getDocumentElement();
      if (!sourceRoot) return;
      const XMLCh* sourcePrefix = sourceRoot->getPrefix();
      prefixed = sourcePrefix && *sourcePrefix;
      if (body && (IsTtmlElement(body, ttml::kStyle) || IsNodeActiveInWindow(decoder, body, begin, end))) {
        plan.Gather(body);
      }
    }
    DOMElement* root = CreateTtmlElement(document, ttml::kTt, prefixed);
    document->appendChild(root);
    plan.Build(document.get(), root);
    if (holdsLines) {
      *holdsLines = plan.HoldsLines();
      if (!plan.HoldsLines()) return;
    }
    SetPrefixedAttribute(root, ttml::kXMLNSNamespace, ttml::kXMLNSPrefix, u"tts", ttml::kTTSNamespace);
    SetPrefixedAttribute(root, ttml::kXMLNSNamespace, ttml::kXMLNSPrefix, u"ttm", ttml::kTTMNamespace);
    SetPrefixedAttribute(root, ttml::kXMLNSNamespace, ttml::kXMLNSPrefix, u"ttp", ttml::kTTPNamespace);
    if (head && withoutStyling) {
      CopyHeadForWindow(document.get(), root, head);
    } else if (head) {
      root->insertBefore(CopyNode(document.get(), head, true), root->getFirstChild());
    }
  });
  return document;
}

}  // namespace kivcaptioning
