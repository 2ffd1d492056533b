#pragma once
// Test helpers for teletext-coded text: byte strings, import settings as a host gets them for
// STL files, and the text of a caption.
#include <algorithm>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kivcaptioning/Caption.h"
#include "kivcaptioning/CaptionList.h"
#include "kivcaptioning/CaptionTrackList.h"
#include "kivcaptioning/CaptioningImportSettings.h"

namespace kivcaptioning::test {

using ByteVector = std::vector<std::uint8_t>;

inline ByteVector Bytes(std::string_view text) { return ByteVector(text.begin(), text.end()); }

// Text bytes joined from pieces: strings and single bytes.
struct TextBytes {
  ByteVector bytes;
  TextBytes& operator<<(std::string_view text) {
    for (const char c : text) bytes.push_back(std::uint8_t(c));
    return *this;
  }
  TextBytes& operator<<(std::uint8_t byte) {
    bytes.push_back(byte);
    return *this;
  }
  TextBytes& operator<<(const ByteVector& more) {
    bytes.insert(bytes.end(), more.begin(), more.end());
    return *this;
  }
};

// Import settings as a host gets them for STL files.
inline std::shared_ptr<CaptioningImportSettings> StlSettings() {
  auto settings = std::make_shared<CaptioningImportSettings>();
  settings->InitializeDefault(kCaptioningFileType_STL);
  return settings;
}

// The text of every paragraph of a caption, one line each.
inline std::u16string CaptionText(const Caption& caption) {
  std::u16string text;
  for (const auto& paragraph : caption.GetCaptionTextParagraphs()) {
    if (!text.empty()) text += u'\n';
    text += paragraph->GetFlattenedTextString();
  }
  return text;
}

}  // namespace kivcaptioning::test
