#pragma once
// What travels beside a CEA-708 caption service's data: its screen shape, whether it is an
// easy-reader service, and its language. Packets carry it in their service-information
// section; caption lists carry it in their metadata.
#include <map>
#include <memory>

#include "kivcaptioning/CaptioningLanguage.h"
#include "kivcaptioning/StreamFormat.h"

namespace kivcaptioning {

class Captioning708ServiceInfo {
 public:
  Captioning708ServiceInfo() = default;

  bool GetIsWideScreen() const { return mIsWideScreen; }
  void SetIsWideScreen(bool wide) { mIsWideScreen = wide; }
  bool GetEasyReader() const { return mEasyReader; }
  void SetEasyReader(bool easyReader) { mEasyReader = easyReader; }
  CaptioningLanguageCode GetLanguageCode() const { return mLanguageCode; }
  void SetLanguageCode(CaptioningLanguageCode code) { mLanguageCode = code; }

 private:
  bool mIsWideScreen = false;
  bool mEasyReader = false;
  CaptioningLanguageCode mLanguageCode = kCaptioningLanguageCode_English;
};

// Per service, '7Sv1' to '7Sv6' (the generic 708 for a service number outside them).
using Captioning708ServiceInfoMap = std::map<StreamFormat, std::shared_ptr<Captioning708ServiceInfo>>;

}  // namespace kivcaptioning
