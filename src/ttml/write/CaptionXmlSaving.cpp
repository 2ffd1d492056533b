// Written documents as bytes and text: a file through a safe save, a node as one line.
#include <memory>

#include <xercesc/framework/MemBufFormatTarget.hpp>
#include <xercesc/util/XMLUni.hpp>

#include "serialization/SafeSaveBytes.h"
#include "ttml/write/CaptionXmlFileWriter.h"
#include "ttml/xml/XmlBoundary.h"

namespace kivcaptioning {

using xercesc::XMLUni;

namespace {

constexpr XMLCh kFeatureLS[] = {u'L', u'S', 0};
constexpr XMLCh kUTF8[] = u"UTF-8";

using DOMLSSerializerPtr = std::shared_ptr<xercesc::DOMLSSerializer>;

DOMLSSerializerPtr CreateSerializer(std::initializer_list<std::pair<const XMLCh*, bool>> parameters) {
  auto* implementation =
      dynamic_cast<xercesc::DOMImplementationLS*>(xercesc::DOMImplementationRegistry::getDOMImplementation(kFeatureLS));
  if (!implementation) return nullptr;
  DOMLSSerializerPtr serializer = MakeReleasing(implementation->createLSSerializer(GetXercesMemoryManager()));
  xercesc::DOMConfiguration* config = serializer ? serializer->getDomConfig() : nullptr;
  if (!config) return nullptr;
  for (const auto& [name, value] : parameters) {
    if (config->canSetParameter(name, value)) config->setParameter(name, value);
  }
  return serializer;
}

// The document as the serializer writes it for a file; false when it fails. Not indented:
// indentation between the spans of a paragraph would read back as blanks in its text.
bool SerializeForFile(const xercesc::DOMNode* node, xercesc::MemBufFormatTarget& bytes) {
  const DOMLSSerializerPtr serializer = CreateSerializer({{XMLUni::fgDOMWRTSplitCdataSections, true},
                                                          {XMLUni::fgDOMWRTDiscardDefaultContent, true},
                                                          {XMLUni::fgDOMWRTFormatPrettyPrint, false},
                                                          {XMLUni::fgDOMWRTBOM, true},
                                                          {XMLUni::fgDOMXMLDeclaration, true}});
  if (!serializer) return false;
  auto* implementation =
      dynamic_cast<xercesc::DOMImplementationLS*>(xercesc::DOMImplementationRegistry::getDOMImplementation(kFeatureLS));
  const std::shared_ptr<xercesc::DOMLSOutput> output =
      MakeReleasing(implementation->createLSOutput(GetXercesMemoryManager()));
  if (!output) return false;
  output->setEncoding(kUTF8);
  output->setByteStream(&bytes);
  return serializer->write(node, output.get());
}

}  // namespace

bool SaveXMLFile(const xercesc::DOMNode* node, const kivcore::filesupport::File& target) {
  if (!node || target.FullPath().empty()) return false;
  return detail::CatchAtBoundary<detail::QuietXmlLibrary>("kivcaptioning::SaveXMLFile", false, [&] {
    xercesc::MemBufFormatTarget bytes(64 * 1024, GetXercesMemoryManager());
    if (!SerializeForFile(node, bytes)) return false;
    // A failed write (a full disk) leaves the target as it was and is logged once.
    return detail::SaveBytesSafely(target, bytes.getRawBuffer(), bytes.getLen());
  });
}

bool SaveXMLString(const xercesc::DOMNode* node, kivcore::UTF16String& out) {
  if (!node) return false;
  return detail::CatchAtBoundary<detail::QuietXmlLibrary>("kivcaptioning::SaveXMLString", false, [&] {
    const DOMLSSerializerPtr serializer = CreateSerializer({{XMLUni::fgDOMWRTSplitCdataSections, true},
                                                            {XMLUni::fgDOMWRTDiscardDefaultContent, true},
                                                            {XMLUni::fgDOMWRTFormatPrettyPrint, false},
                                                            {XMLUni::fgDOMWRTBOM, true},
                                                            {XMLUni::fgDOMXMLDeclaration, false},
                                                            {XMLUni::fgDOMWRTWhitespaceInElementContent, false}});
    if (!serializer) return false;
    const std::unique_ptr<XMLCh, void (*)(XMLCh*)> text(serializer->writeToString(node, GetXercesMemoryManager()),
                                                        [](XMLCh* p) { GetXercesMemoryManager()->deallocate(p); });
    // Null when the serializer failed; such text never reaches the caller.
    if (!text) return false;
    out = text.get();
    return true;
  });
}

}  // namespace kivcaptioning
