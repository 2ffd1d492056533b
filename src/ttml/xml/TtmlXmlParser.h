#pragma once
// Parsing timed-text XML safely: from bytes already read or from text in memory, never by
// a URI the library would fetch; no document type declaration, so no entity of any kind
// and no external DTD; no schema loading; an entity-expansion limit as a second guard; caps
// on input size, element nesting and element count; a fatal error means no document.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <xercesc/dom/DOM.hpp>
#include <xercesc/util/SecurityManager.hpp>

#include "kivcore/KivString.h"
#include "ttml/xml/TtmlElementIndex.h"
#include "ttml/xml/XercesSupport.h"

namespace kivcaptioning {

inline constexpr std::size_t kMaxTtmlInputBytes = 32u << 20;
inline constexpr std::size_t kMaxTtmlElementDepth = 256;
// Guards memory, not size: a real programme spends 40 bytes or more an element, so a file
// under the size cap stays well under this count (half a million stopped a 21 MB programme).
inline constexpr std::size_t kMaxTtmlElements = 2000000;
inline constexpr XMLSize_t kMaxTtmlEntityExpansions = 1000;

// Records the fatal errors of a parse and stops it at the first; warnings and plain errors
// let it go on. Reset before each document, since one parser may read several.
class TtmlParseErrors : public xercesc::DOMErrorHandler {
 public:
  bool handleError(const xercesc::DOMError& error) override;
  void Reset() { mFatal = false; }
  bool HadFatalError() const { return mFatal; }

 private:
  bool mFatal = false;
};

// Stops a parse whose elements nest too deep or are too many, before the tree is built.
class TtmlParseLimits : public xercesc::DOMLSParserFilter {
 public:
  // Called as each element ends (elements are all the filter is shown).
  FilterAction acceptNode(xercesc::DOMNode* node) override;
  FilterAction startElement(xercesc::DOMElement* element) override;
  xercesc::DOMNodeFilter::ShowType getWhatToShow() const override { return xercesc::DOMNodeFilter::SHOW_ELEMENT; }
  enum class Limit { kNone, kDepth, kCount };
  // `index`, when given, receives every element accepted.
  void Reset(TtmlElementIndex* index = nullptr) {
    mElements = 0;
    mExceeded = Limit::kNone;
    mOpen = 0;
    mIndex = index;
  }
  void DetachIndex() { mIndex = nullptr; }
  bool Exceeded() const { return mExceeded != Limit::kNone; }
  Limit ExceededLimit() const { return mExceeded; }

 private:
  std::size_t mElements = 0;
  Limit mExceeded = Limit::kNone;
  // The elements started and not yet ended: the depth of the element last started.
  std::size_t mOpen = 0;
  TtmlElementIndex* mIndex = nullptr;
};

// One parser with the reader's configuration and the safety settings. Holds what the
// parser refers to, so it must outlive every parse.
class TtmlXmlParser {
 public:
  // `setElementContentWhitespace`: the file reader sets the parameter to false, the string
  // form leaves the library's default.
  TtmlXmlParser(xercesc::DOMImplementation* implementation, TtmlParseErrors& errors,
                bool setElementContentWhitespace);
  ~TtmlXmlParser();
  TtmlXmlParser(const TtmlXmlParser&) = delete;
  TtmlXmlParser& operator=(const TtmlXmlParser&) = delete;

  bool IsReady() const { return mParser != nullptr; }
  // The document, owned by the parser and valid until the next parse; null on a fatal error
  // or when a limit is exceeded. XML and DOM exceptions of the library pass through.
  xercesc::DOMDocument* ParseBytes(const std::vector<std::uint8_t>& bytes);
  xercesc::DOMDocument* ParseText(const kivcore::UTF16String& text);
  // Why the last parse gave no document when a limit stopped it; empty otherwise.
  std::string ExceededLimitReason() const;

 private:
  xercesc::DOMDocument* Parse(xercesc::DOMLSInput* input);

  xercesc::DOMImplementation* mImplementation = nullptr;
  TtmlParseErrors& mErrors;
  xercesc::SecurityManager mSecurity;
  TtmlParseLimits mLimits;
  DOMLSParserPtr mParser;
  // The documents returned, each with an element index while the parser keeps it.
  std::vector<const xercesc::DOMDocument*> mIndexed;
};

}  // namespace kivcaptioning
