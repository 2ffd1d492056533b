/*
 * Checks how captioning metadata answers from its own fields or from an STL header attached to it.
 * Attaching copies some header values into the own fields. While the header stays attached, the
 * fields both have in common are read from and written to it, and detaching brings the own fields
 * back into view. The last test covers the two ways to duplicate an object: one clones the header,
 * the other shares it.
 */
#include "kivcaptioning/CaptioningMetadata.h"
#include "kivcaptioning/STLMetadata.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <iterator>
#include <memory>

namespace kivcaptioning {
namespace {

using kivcore::UTF16String;
using kivmediatypes::TickTime;

TEST(CaptioningMetadataTest, Defaults) {
  const CaptioningMetadata m;
  EXPECT_FLOAT_EQ(m.GetCaptionsAreaRatio(), 0.8f);
  EXPECT_EQ(m.GetTitle(), u"");
  EXPECT_EQ(m.GetData(), u"");
  EXPECT_EQ(m.GetLanguage(), u"");
  EXPECT_EQ(m.GetTimeBase(), kTimeBase_SMPTE);
  EXPECT_EQ(m.GetSMPTEBeginTime(), -101606400000000000LL);
  EXPECT_EQ(m.GetLanguageCode(), kCaptioningLanguageCode_Unknown);
  EXPECT_EQ(m.GetLanguageGroup(), kCaptioningLanguageGroup_None);
  EXPECT_EQ(m.GetMaxCharactersInRow(), 0);
  EXPECT_EQ(m.GetMaxNumberOfRow(), 0);
  EXPECT_EQ(m.GetSTLMetadata(), nullptr);
  EXPECT_FALSE(m.GetEasyReader());
  TickTime begin;
  UTF16String type, encoding;
  EXPECT_FALSE(m.GetSMPTEData(begin, type, encoding));
}

TEST(CaptioningMetadataTest, AreaPercentAndSmpteData) {
  CaptioningMetadata m;
  m.SetCaptionsAreaByPercent(90);
  EXPECT_FLOAT_EQ(m.GetCaptionsAreaRatio(), 0.9f);
  m.SetCaptionsAreaByPercent(0);
  EXPECT_EQ(m.GetCaptionsAreaRatio(), 0.0f);

  // One given value out of the three is enough for the getter to return true: here only the
  // encoding, with an invalid time and an empty type, and in the second call only the time, with
  // both texts empty.
  m.SetSMPTEData(kivmediatypes::kTickTime_Invalid, u"", u"Base64");
  TickTime begin;
  UTF16String type, encoding;
  EXPECT_TRUE(m.GetSMPTEData(begin, type, encoding));
  EXPECT_EQ(encoding, u"Base64");
  m.SetSMPTEData(TickTime(7), u"", u"");
  EXPECT_TRUE(m.GetSMPTEData(begin, type, encoding));
  EXPECT_EQ(begin, TickTime(7));
}

TEST(CaptioningMetadataTest, AttachingAHeaderTakesItsValues) {
  CaptioningMetadata m;
  m.SetData(u"own data");
  m.SetLanguageGroup(kCaptioningLanguageGroup_Hebrew);
  m.SetSTLMetadata(std::make_shared<STLMetadata>());
  EXPECT_EQ(m.GetLanguageCode(), kCaptioningLanguageCode_English);
  EXPECT_EQ(m.GetLanguageGroup(), kCaptioningLanguageGroup_Latin);
  EXPECT_EQ(m.GetMaxCharactersInRow(), 40);
  EXPECT_EQ(m.GetMaxNumberOfRow(), 24);
  EXPECT_EQ(m.GetLanguage(), u"en");
  // The header's user area is empty, so the own data survives detaching.
  EXPECT_EQ(m.GetData(), u"");
  // After detaching, language code and row length still read English and 40, where a fresh object
  // would say unknown and 0. Attaching must therefore copy them into the own fields; getters that
  // only forwarded to the header would fail here.
  m.SetSTLMetadata(nullptr);
  EXPECT_EQ(m.GetData(), u"own data");
  EXPECT_EQ(m.GetLanguageCode(), kCaptioningLanguageCode_English);
  EXPECT_EQ(m.GetMaxCharactersInRow(), 40);
}

TEST(CaptioningMetadataTest, HeaderWithoutGroupKeepsTheOwnGroup) {
  CaptioningMetadata m;
  m.SetLanguageGroup(kCaptioningLanguageGroup_LatinArabic);
  auto header = std::make_shared<STLMetadata>();
  // None and unknown are header values that must not replace own ones. While attached, the group
  // getter does show the header's None, but LatinArabic survives underneath and returns after
  // detaching. The language text stays "xx" because the header has no code to derive one from.
  header->SetCharacterCodeTable(kCaptioningLanguageGroup_None);
  header->SetLanguageCode(kCaptioningLanguageCode_Unknown);
  m.SetLanguage(u"xx");
  m.SetSTLMetadata(header);
  EXPECT_EQ(m.GetLanguageGroup(), kCaptioningLanguageGroup_None);
  EXPECT_EQ(m.GetLanguage(), u"xx");
  m.SetSTLMetadata(nullptr);
  EXPECT_EQ(m.GetLanguageGroup(), kCaptioningLanguageGroup_LatinArabic);
}

TEST(CaptioningMetadataTest, SettersWriteThroughToTheHeader) {
  CaptioningMetadata m;
  auto header = std::make_shared<STLMetadata>();
  m.SetSTLMetadata(header);
  m.SetTitle(u"Programme");
  m.SetData(u"user");
  m.SetLanguageCode(kCaptioningLanguageCode_French);
  m.SetLanguageGroup(kCaptioningLanguageGroup_LatinCyrillic);
  m.SetMaxCharactersInRow(38);
  m.SetMaxNumberOfRow(12);
  EXPECT_EQ(header->GetOriginalProgramTitle(), u"Programme");
  EXPECT_EQ(header->GetUserDefinedArea(), u"user");
  EXPECT_EQ(header->GetLanguageCode(), kCaptioningLanguageCode_French);
  EXPECT_EQ(header->GetCharacterCodeTable(), kCaptioningLanguageGroup_LatinCyrillic);
  EXPECT_EQ(header->GetMaximumNumberOfDisplayableCharacters(), 38);
  EXPECT_EQ(header->GetMaximumNumberOfDisplayableRows(), 12);

  header->SetOriginalProgramTitle(u"Through the header");
  EXPECT_EQ(m.GetTitle(), u"Through the header");
}

TEST(CaptioningMetadataTest, CopyConstructorCopiesTheHeaderAssignmentSharesIt) {
  // Every own field takes part in the comparison and in the copy.
  using Change = void (*)(CaptioningMetadata&);
  const Change changes[] = {
      [](CaptioningMetadata& m) { m.SetCaptionsAreaByPercent(90); },
      [](CaptioningMetadata& m) { m.SetTitle(u"t"); },
      [](CaptioningMetadata& m) { m.SetDescription(u"d"); },
      [](CaptioningMetadata& m) { m.SetCopyright(u"c"); },
      [](CaptioningMetadata& m) { m.SetLanguage(u"en"); },
      [](CaptioningMetadata& m) { m.SetTimeBase(kTimeBase_Clock); },
      [](CaptioningMetadata& m) { m.SetData(u"x"); },
      [](CaptioningMetadata& m) { m.SetSMPTEBeginTime(0); },
      [](CaptioningMetadata& m) { m.SetSMPTEData(kivmediatypes::kTickTime_Invalid, u"type", u""); },
      [](CaptioningMetadata& m) { m.SetSMPTEData(kivmediatypes::kTickTime_Invalid, u"", u"Base64"); },
      [](CaptioningMetadata& m) { m.SetLanguageCode(kCaptioningLanguageCode_German); },
      [](CaptioningMetadata& m) { m.SetLanguageGroup(kCaptioningLanguageGroup_Latin); },
      [](CaptioningMetadata& m) { m.SetMaxCharactersInRow(32); },
      [](CaptioningMetadata& m) { m.SetMaxNumberOfRow(15); },
      [](CaptioningMetadata& m) { m.SetEasyReader(true); },
  };
  // Each change is applied alone to a default object. A field missing from the comparison makes
  // the first check fail, one missing from the copy constructor the second, so a new field needs
  // its own row above.
  for (std::size_t i = 0; i < std::size(changes); ++i) {
    CaptioningMetadata plain;
    changes[i](plain);
    EXPECT_FALSE(plain == CaptioningMetadata()) << "change " << i;
    EXPECT_EQ(CaptioningMetadata(plain), plain) << "change " << i;
  }

  CaptioningMetadata source;
  source.SetSTLMetadata(std::make_shared<STLMetadata>());
  source.SetTitle(u"Original");

  CaptioningMetadata copied(source);
  // Both headers hold the same values at this point, yet the objects compare unequal: equality
  // depends on which header object is attached, not on its contents.
  EXPECT_NE(copied.GetSTLMetadata(), source.GetSTLMetadata());
  EXPECT_FALSE(copied == source);
  copied.GetSTLMetadata()->SetOriginalProgramTitle(u"Copy");
  EXPECT_EQ(source.GetTitle(), u"Original");

  CaptioningMetadata assigned;
  assigned = source;
  // Assignment hands over the pointer, so a title set through one object shows in the other. Code
  // that needs an independent header has to use the copy constructor.
  EXPECT_EQ(assigned.GetSTLMetadata(), source.GetSTLMetadata());
  EXPECT_TRUE(assigned == source);
  assigned.SetTitle(u"Shared");
  EXPECT_EQ(source.GetTitle(), u"Shared");
}

}  // namespace
}  // namespace kivcaptioning
