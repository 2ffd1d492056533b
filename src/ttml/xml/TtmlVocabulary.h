/*
 * Holds the names as null-terminated UTF-16 constants that can go straight to the XML library. A
 * namespace, its prefix and a local name are separate constants, which the lookups and creators of
 * the DOM helpers take together; a local name says nothing of its namespace, so the caller must
 * pair them rightly. Matching is by text, so two constants of equal text behave alike and differ
 * only in the role they name for the reader. The default style list and the colour table are
 * declared here and built in the source file.
 */
#pragma once
// The names of timed-text documents: namespaces with their prefixes (each prefix with its
// trailing colon), element and attribute local names, keywords, region and style ids.
#include <array>
#include <map>
#include <string_view>
#include <vector>

#include <xercesc/util/XMLUni.hpp>

#include "kivcaptioning/CaptioningColor.h"
#include "kivcore/KivString.h"

namespace kivcaptioning::ttml {

// Namespaces and prefixes.
inline constexpr XMLCh kTTNamespace[] = u"http://www.w3.org/ns/ttml";
// Colon included, so that prefix and local name join without a separator: "tt:" and "p" make
// "tt:p".
inline constexpr XMLCh kTTPrefix[] = u"tt:";
// The styling, parameter and metadata namespaces begin with the core URI but are namespaces of
// their own: names are compared whole, and a match on the beginning would confuse them.
inline constexpr XMLCh kTTSNamespace[] = u"http://www.w3.org/ns/ttml#styling";
inline constexpr XMLCh kTTSPrefix[] = u"tts:";
inline constexpr XMLCh kTTPNamespace[] = u"http://www.w3.org/ns/ttml#parameter";
inline constexpr XMLCh kTTPPrefix[] = u"ttp:";
inline constexpr XMLCh kTTMNamespace[] = u"http://www.w3.org/ns/ttml#metadata";
inline constexpr XMLCh kTTMPrefix[] = u"ttm:";
inline constexpr XMLCh kSMPTENamespace[] = u"http://www.smpte-ra.org/schemas/2052-1/2010/smpte-tt";
inline constexpr XMLCh kSMPTEPrefix[] = u"smpte:";
inline constexpr XMLCh kM608Namespace[] = u"http://www.smpte-ra.org/schemas/2052-1/2010/smpte-tt#cea608";
inline constexpr XMLCh kM608Prefix[] = u"m608:";
// The path has 2013 here and 2010 in the CEA-608 name. Namespace names match character by
// character, so this one cannot be derived from kSMPTENamespace as that one could.
inline constexpr XMLCh kM708Namespace[] = u"http://www.smpte-ra.org/schemas/2052-1/2013/smpte-tt#cea708";
inline constexpr XMLCh kM708Prefix[] = u"m708:";
// A namespace name is only an identifier, so a URN serves as well as a web address; a
// namespace-aware parser fetches nothing from either.
inline constexpr XMLCh kEBUTTMNamespace[] = u"urn:ebu:tt:metadata";
inline constexpr XMLCh kEBUTTMPrefix[] = u"ebuttm:";
inline constexpr XMLCh kEBUTTSNamespace[] = u"urn:ebu:tt:style";
inline constexpr XMLCh kEBUTTSPrefix[] = u"ebutts:";
inline constexpr XMLCh kEBUTTDTNamespace[] = u"urn:ebu:tt:datatypes";
inline constexpr XMLCh kEBUTTDTPrefix[] = u"ebuttdt:";
inline constexpr XMLCh kEBUTTExtNamespace[] = u"urn:ebu:tt:extension";
inline constexpr XMLCh kEBUTTExtPrefix[] = u"ebuttExt:";
inline constexpr XMLCh kZemraNamespace[] = u"urn:zemra:tt:metadata";
inline constexpr XMLCh kZemraPrefix[] = u"zemra:";
// A pointer to the library's own array, not an array like most others here: sizeof gives the size
// of a pointer, so the text cannot be measured that way.
inline const XMLCh* const kXMLNamespace = xercesc::XMLUni::fgXMLURIName;
// The library's fgXMLString is the same prefix without the colon, as getPrefix returns it; the two
// are not interchangeable in comparisons.
inline constexpr XMLCh kXMLPrefix[] = u"xml:";
inline const XMLCh* const kXMLNSNamespace = xercesc::XMLUni::fgXMLNSURIName;
// Covers declarations such as xmlns:tt. A default declaration is named plain xmlns, with no colon,
// and does not begin with this text.
inline const XMLCh* const kXMLNSPrefix = xercesc::XMLUni::fgXMLNSColonString;

// TTML core elements.
inline constexpr XMLCh kTt[] = u"tt";
inline constexpr XMLCh kHead[] = u"head";
inline constexpr XMLCh kBody[] = u"body";
inline constexpr XMLCh kDiv[] = u"div";
inline constexpr XMLCh kP[] = u"p";
inline constexpr XMLCh kSpan[] = u"span";
inline constexpr XMLCh kBr[] = u"br";
inline constexpr XMLCh kStyling[] = u"styling";
// Same text as kStyleAttr, but for the element; kRegion and kRegionAttr form such a pair too.
inline constexpr XMLCh kStyle[] = u"style";
inline constexpr XMLCh kLayout[] = u"layout";
inline constexpr XMLCh kRegion[] = u"region";
inline constexpr XMLCh kMetadata[] = u"metadata";
inline constexpr XMLCh kSet[] = u"set";
// TTML metadata and SMPTE elements.
inline constexpr XMLCh kTitle[] = u"title";
inline constexpr XMLCh kDesc[] = u"desc";
inline constexpr XMLCh kCopyright[] = u"copyright";
inline constexpr XMLCh kInformation[] = u"information";
inline constexpr XMLCh kData[] = u"data";
// EBU-TT metadata elements.
inline constexpr XMLCh kDocumentMetadata[] = u"documentMetadata";
inline constexpr XMLCh kDocumentCountryOfOrigin[] = u"documentCountryOfOrigin";
inline constexpr XMLCh kDocumentEditorsContactDetails[] = u"documentEditorsContactDetails";
inline constexpr XMLCh kDocumentEditorsName[] = u"documentEditorsName";
// The singular "Character" is part of the name, as is "Programme" in some of those below. Lookups
// compare the whole text, so a tidied spelling would no longer find the element.
inline constexpr XMLCh kDocumentMaximumNumberOfDisplayableCharacterInAnyRow[] =
    u"documentMaximumNumberOfDisplayableCharacterInAnyRow";
inline constexpr XMLCh kDocumentOriginalEpisodeTitle[] = u"documentOriginalEpisodeTitle";
inline constexpr XMLCh kDocumentPublisher[] = u"documentPublisher";
inline constexpr XMLCh kDocumentStartOfProgramme[] = u"documentStartOfProgramme";
inline constexpr XMLCh kDocumentSubtitleListReferenceCode[] = u"documentSubtitleListReferenceCode";
inline constexpr XMLCh kDocumentTotalNumberOfSubtitles[] = u"documentTotalNumberOfSubtitles";
inline constexpr XMLCh kDocumentTranslatedEpisodeTitle[] = u"documentTranslatedEpisodeTitle";
inline constexpr XMLCh kDocumentTranslatedProgrammeTitle[] = u"documentTranslatedProgrammeTitle";
inline constexpr XMLCh kDocumentTranslatorsContactDetails[] = u"documentTranslatorsContactDetails";
inline constexpr XMLCh kDocumentTranslatorsName[] = u"documentTranslatorsName";
inline constexpr XMLCh kDocumentUserDefinedArea[] = u"documentUserDefinedArea";
inline constexpr XMLCh kDocumentEbuttVersion[] = u"documentEbuttVersion";
inline constexpr XMLCh kDocumentIntendedTargetFormat[] = u"documentIntendedTargetFormat";
// EBU-TT extension elements.
inline constexpr XMLCh kStlCreationDate[] = u"stlCreationDate";
inline constexpr XMLCh kStlRevisionDate[] = u"stlRevisionDate";
inline constexpr XMLCh kStlRevisionNumber[] = u"stlRevisionNumber";
// Own elements.
inline constexpr XMLCh kCaptionsArea[] = u"captionsArea";
// These share the stl beginning with the extension elements above but are a separate group, so the
// same namespace must not be assumed for both.
inline constexpr XMLCh kStlCodepage[] = u"stlCodepage";
inline constexpr XMLCh kStlCharacterCodeTableNumber[] = u"stlCharacterCodeTableNumber";
inline constexpr XMLCh kStlDiskFormatCode[] = u"stlDiskFormatCode";
inline constexpr XMLCh kStlDiskSequenceNumber[] = u"stlDiskSequenceNumber";
inline constexpr XMLCh kStlDisplayStandardCode[] = u"stlDisplayStandardCode";
inline constexpr XMLCh kStlNumDisplayableRows[] = u"stlNumDisplayableRows";
inline constexpr XMLCh kStlNumOfDisks[] = u"stlNumOfDisks";
inline constexpr XMLCh kStlNumSubtitlesGroups[] = u"stlNumSubtitlesGroups";
inline constexpr XMLCh kStlNumTTIBlocks[] = u"stlNumTTIBlocks";
inline constexpr XMLCh kStlTCF[] = u"stlTCF";

// Timing and reference attributes (TTML core namespace, with or without "tt:").
inline constexpr XMLCh kBegin[] = u"begin";
// Has the same text as kEndKeyword, which is a value and not an attribute name.
inline constexpr XMLCh kEnd[] = u"end";
inline constexpr XMLCh kDur[] = u"dur";
inline constexpr XMLCh kRegionAttr[] = u"region";
inline constexpr XMLCh kStyleAttr[] = u"style";
// Its values are kPar, children timed side by side, and kSeq, children timed one after another.
inline constexpr XMLCh kTimeContainer[] = u"timeContainer";
inline constexpr XMLCh kDatatype[] = u"datatype";
inline constexpr XMLCh kEncoding[] = u"encoding";
// XML attributes.
inline constexpr XMLCh kId[] = u"id";
// With kXMLPrefix this makes xml:lang; the prefix xml is bound by the namespace standard itself
// and needs no declaration.
inline constexpr XMLCh kLang[] = u"lang";
inline constexpr XMLCh kSpace[] = u"space";
// Styling attributes.
inline constexpr XMLCh kBackgroundColor[] = u"backgroundColor";
inline constexpr XMLCh kColor[] = u"color";
inline constexpr XMLCh kDisplay[] = u"display";
inline constexpr XMLCh kDisplayAlign[] = u"displayAlign";
inline constexpr XMLCh kExtent[] = u"extent";
inline constexpr XMLCh kFontFamily[] = u"fontFamily";
// BuildDefaultStyleList gives it "1c", one cell, so the real size depends on the grid set by
// kCellResolution.
inline constexpr XMLCh kFontSize[] = u"fontSize";
inline constexpr XMLCh kFontStyle[] = u"fontStyle";
inline constexpr XMLCh kFontWeight[] = u"fontWeight";
inline constexpr XMLCh kLineHeight[] = u"lineHeight";
inline constexpr XMLCh kOrigin[] = u"origin";
inline constexpr XMLCh kTextAlign[] = u"textAlign";
inline constexpr XMLCh kTextDecoration[] = u"textDecoration";
inline constexpr XMLCh kTextOutline[] = u"textOutline";
inline constexpr XMLCh kWritingMode[] = u"writingMode";
inline constexpr XMLCh kDirection[] = u"direction";
// Parameter attributes.
inline constexpr XMLCh kTimeBase[] = u"timeBase";
inline constexpr XMLCh kFrameRate[] = u"frameRate";
// A ratio applied to kFrameRate: 30 with 1000/1001 gives about 29.97 frames a second.
inline constexpr XMLCh kFrameRateMultiplier[] = u"frameRateMultiplier";
inline constexpr XMLCh kSubFrameRate[] = u"subFrameRate";
inline constexpr XMLCh kTickRate[] = u"tickRate";
inline constexpr XMLCh kDropMode[] = u"dropMode";
inline constexpr XMLCh kCellResolution[] = u"cellResolution";
inline constexpr XMLCh kPixelAspectRatio[] = u"pixelAspectRatio";
// EBU-TT style, CEA-608, CEA-708 and own attributes.
inline constexpr XMLCh kMultiRowAlign[] = u"multiRowAlign";
inline constexpr XMLCh kChannel[] = u"channel";
inline constexpr XMLCh kCaptionService[] = u"captionService";
inline constexpr XMLCh kNumber[] = u"number";
inline constexpr XMLCh kAspectRatio[] = u"aspectRatio";
inline constexpr XMLCh kEasyReader[] = u"easyReader";
inline constexpr XMLCh kIsTrackSelected[] = u"isTrackSelected";
inline constexpr XMLCh kOpType[] = u"opType";
inline constexpr XMLCh kAnchorID[] = u"anchorID";
inline constexpr XMLCh kLineSpacing[] = u"lineSpacing";
inline constexpr XMLCh kLineWidth[] = u"lineWidth";

// Keywords.
inline constexpr XMLCh kMedia[] = u"media";
// A value of kTimeBase, beside kMedia and kClock; the namespace prefix kSMPTEPrefix differs by its
// colon.
inline constexpr XMLCh kSmpte[] = u"smpte";
inline constexpr XMLCh kClock[] = u"clock";
inline constexpr XMLCh kDropNTSC[] = u"dropNTSC";
inline constexpr XMLCh kNonDrop[] = u"nonDrop";
inline constexpr XMLCh kPar[] = u"par";
inline constexpr XMLCh kSeq[] = u"seq";
inline constexpr XMLCh kNone[] = u"none";
inline constexpr XMLCh kAuto[] = u"auto";
inline constexpr XMLCh kBefore[] = u"before";
inline constexpr XMLCh kAfter[] = u"after";
inline constexpr XMLCh kCenter[] = u"center";
inline constexpr XMLCh kLeft[] = u"left";
inline constexpr XMLCh kRight[] = u"right";
// Start and end follow the direction of the text, while left and right do not: in right-to-left
// text, start is the right edge.
inline constexpr XMLCh kStart[] = u"start";
inline constexpr XMLCh kEndKeyword[] = u"end";
// The first two letters give the direction along a line, the last two the way lines stack: tbrl
// writes downwards, with lines added from right to left.
inline constexpr XMLCh kLrtb[] = u"lrtb";
inline constexpr XMLCh kRltb[] = u"rltb";
inline constexpr XMLCh kTbrl[] = u"tbrl";
inline constexpr XMLCh kTblr[] = u"tblr";
inline constexpr XMLCh kItalic[] = u"italic";
inline constexpr XMLCh kNormal[] = u"normal";
inline constexpr XMLCh kBold[] = u"bold";
inline constexpr XMLCh kUnderline[] = u"underline";
inline constexpr XMLCh kNoUnderline[] = u"noUnderline";
inline constexpr XMLCh kMonospace[] = u"monospace";
// Also a key of NamedColorTable, which spells it out itself, so a change here does not reach the
// table.
inline constexpr XMLCh kTransparent[] = u"transparent";
inline constexpr XMLCh kTrue[] = u"true";
inline constexpr XMLCh kFalse[] = u"false";
inline constexpr XMLCh kAspect16x9[] = u"16:9";
inline constexpr XMLCh kAspect4x3[] = u"4:3";
inline constexpr XMLCh kPreserve[] = u"preserve";
inline constexpr XMLCh kEbuttVersion1[] = u"v1.0";

// Region and style ids.
inline constexpr XMLCh kRegionPop1[] = u"pop1";
inline constexpr XMLCh kRegionPaint[] = u"paint";
inline constexpr XMLCh kRegionRollup2[] = u"rollup2";
inline constexpr XMLCh kRegionRollup3[] = u"rollup3";
inline constexpr XMLCh kRegionRollup4[] = u"rollup4";
inline constexpr XMLCh kRegionBasic[] = u"basic";
inline constexpr XMLCh kRegionVideoFrame[] = u"videoframe";
inline constexpr XMLCh kRegionAnonymous[] = u"anonymous";
inline constexpr XMLCh kComputedStyleSet[] = u"ComputedStyleSet";

// The key of the per-node interval of the older reading path.
inline constexpr XMLCh kNodeUserData[] = u"kNodeUserData";
inline constexpr XMLCh kLineFeed[] = u"\n";
inline constexpr XMLCh kBlank[] = u" ";

// The feature flag that selects the newer reading path.
inline constexpr char kUseNewXMLReadingFeature[] = "TTML.UseNewXMLReading";
// The debug setting that lets the older path decode its captions in parallel.
inline constexpr char kParallelizeTTMLDecodeSetting[] = "ParallelizeTTMLDecode";
// The debug setting that selects the newer way of writing timed text.
inline constexpr char kNewXMLCaptionWritingSetting[] = "New_XML_Caption_Writing";

// One attribute of the older path's default style, in the styling namespace.
struct StyleAttributeEntry {
  // All four fields have one type and BuildDefaultStyleList fills them by position, so reordering
  // them would still compile and silently swap, say, name and value.
  kivcore::UTF16String uri;
  kivcore::UTF16String prefix;
  kivcore::UTF16String local;
  kivcore::UTF16String value;
};
using StyleAttributeList = std::vector<StyleAttributeEntry>;
// Returns a new list of eleven entries on each call, in a fixed order and all in the styling
// namespace.
StyleAttributeList BuildDefaultStyleList();

// The named colours, keyed exactly (with case); built once, on first use, under a
// thread-safe one-time initialisation.
const std::map<kivcore::UTF16String, CaptioningColor>& NamedColorTable();

}  // namespace kivcaptioning::ttml
