#include "ttml/xml/TtmlXmlParser.h"

#include <xercesc/framework/MemBufInputSource.hpp>
#include <xercesc/framework/Wrapper4InputSource.hpp>
#include <xercesc/util/XMLUni.hpp>

namespace kivcaptioning {

using xercesc::XMLUni;

bool TtmlParseErrors::handleError(const xercesc::DOMError& error) {
  if (error.getSeverity() != xercesc::DOMError::DOM_SEVERITY_FATAL_ERROR) return true;
  mFatal = true;
  return false;
}

xercesc::DOMLSParserFilter::FilterAction TtmlParseLimits::acceptNode(xercesc::DOMNode* node) {
  if (node && node->getNodeType() == xercesc::DOMNode::ELEMENT_NODE && mOpen > 0) --mOpen;
  return FILTER_ACCEPT;
}

xercesc::DOMLSParserFilter::FilterAction TtmlParseLimits::startElement(xercesc::DOMElement* element) {
  // The library tells where each element starts and ends, so the open elements are counted
  // rather than found by walking up from each element (the library casts at every step).
  if (++mOpen > kMaxTtmlElementDepth) mExceeded = Limit::kDepth;
  if (++mElements > kMaxTtmlElements) mExceeded = Limit::kCount;
  if (Exceeded()) return FILTER_INTERRUPT;
  if (mIndex) mIndex->Add(element);
  return FILTER_ACCEPT;
}

TtmlXmlParser::TtmlXmlParser(xercesc::DOMImplementation* implementation, TtmlParseErrors& errors,
                             bool setElementContentWhitespace)
    : mImplementation(implementation), mErrors(errors) {
  if (!implementation) return;
  auto* ls = dynamic_cast<xercesc::DOMImplementationLS*>(implementation);
  if (!ls) return;
  DOMLSParserPtr parser = MakeReleasing(ls->createLSParser(xercesc::DOMImplementationLS::MODE_SYNCHRONOUS, nullptr,
                                                           GetXercesMemoryManager(), nullptr));
  if (!parser) return;
  xercesc::DOMConfiguration* config = parser->getDomConfig();
  if (!config) return;
  config->setParameter(XMLUni::fgXercesDisableDefaultEntityResolution, true);
  config->setParameter(XMLUni::fgDOMNamespaces, true);
  config->setParameter(XMLUni::fgXercesSchema, true);
  config->setParameter(XMLUni::fgDOMWellFormed, true);
  config->setParameter(XMLUni::fgDOMValidateIfSchema, true);
  if (setElementContentWhitespace) config->setParameter(XMLUni::fgDOMElementContentWhitespace, false);
  config->setParameter(XMLUni::fgDOMErrorHandler, static_cast<xercesc::DOMErrorHandler*>(&errors));
  // Nothing outside the bytes given is ever read: no document type (and so no entity and
  // no DTD), no schema; the expansion limit guards entities should a DTD get through.
  config->setParameter(XMLUni::fgDOMDisallowDoctype, true);
  config->setParameter(XMLUni::fgXercesLoadExternalDTD, false);
  config->setParameter(XMLUni::fgXercesLoadSchema, false);
  mSecurity.setEntityExpansionLimit(kMaxTtmlEntityExpansions);
  config->setParameter(XMLUni::fgXercesSecurityManager, &mSecurity);
  parser->setFilter(&mLimits);
  mParser = std::move(parser);
}

TtmlXmlParser::~TtmlXmlParser() {
  // The library releases the documents with the parser.
  for (const xercesc::DOMDocument* document : mIndexed) UnregisterElementIndex(document);
}

xercesc::DOMDocument* TtmlXmlParser::Parse(xercesc::DOMLSInput* input) {
  mErrors.Reset();
  auto index = std::make_shared<TtmlElementIndex>();
  mLimits.Reset(index.get());
  struct Detach {
    TtmlParseLimits& limits;
    ~Detach() { limits.DetachIndex(); }
  } detach{mLimits};
  xercesc::DOMDocument* document = nullptr;
  try {
    document = mParser->parse(input);
  } catch (const xercesc::DOMLSException&) {
    // The limits interrupt a parse through this exception.
    if (!mLimits.Exceeded()) throw;
  }
  // The library hands back what it built before a fatal error; that is no document.
  if (mErrors.HadFatalError() || mLimits.Exceeded()) return nullptr;
  if (index->Seal(document)) {
    RegisterElementIndex(std::move(index));
    mIndexed.push_back(document);
  }
  return document;
}

std::string TtmlXmlParser::ExceededLimitReason() const {
  switch (mLimits.ExceededLimit()) {
    case TtmlParseLimits::Limit::kDepth:
      return "its elements nest deeper than " + std::to_string(kMaxTtmlElementDepth);
    case TtmlParseLimits::Limit::kCount:
      return "it has more than " + std::to_string(kMaxTtmlElements) + " elements";
    case TtmlParseLimits::Limit::kNone:
      break;
  }
  return {};
}

xercesc::DOMDocument* TtmlXmlParser::ParseBytes(const std::vector<std::uint8_t>& bytes) {
  if (!mParser || bytes.size() > kMaxTtmlInputBytes) return nullptr;
  xercesc::MemBufInputSource source(bytes.data(), bytes.size(), u"", false, GetXercesMemoryManager());
  xercesc::Wrapper4InputSource input(&source, false, GetXercesMemoryManager());
  return Parse(&input);
}

xercesc::DOMDocument* TtmlXmlParser::ParseText(const kivcore::UTF16String& text) {
  if (!mParser || text.size() > kMaxTtmlInputBytes / sizeof(char16_t)) return nullptr;
  auto* ls = dynamic_cast<xercesc::DOMImplementationLS*>(mImplementation);
  DOMLSInputPtr input = MakeReleasing(ls ? ls->createLSInput(GetXercesMemoryManager()) : nullptr);
  if (!input) return nullptr;
  input->setStringData(text.c_str());
  input->setEncoding(u"UTF-16");
  return Parse(input.get());
}

}  // namespace kivcaptioning
