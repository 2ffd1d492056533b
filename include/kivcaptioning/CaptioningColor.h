/*
 * Holds a colour as four independent floats that are set directly, from bytes or from text, then
 * matched against the legal colours of a stream format. The float constructor and float setters
 * store their arguments unclamped, so keeping them within 0 to 1 is up to the caller. The named
 * colours and alpha levels after the class are compile-time constants made through the constexpr
 * constructor, and the closing assertions pin the exact bits of two of them.
 */
#pragma once
// A caption colour: red, green, blue and alpha from 0 to 1, the legal colour sets of each
// stream-format family and the text forms of a colour.
#include <bit>
#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "kivcaptioning/Export.h"
#include "kivcaptioning/StreamFormat.h"
#include "kivcore/KivString.h"
#include "kivcore/Memory.h"

namespace kivcaptioning {

class KIVCAPTIONING_API CaptioningColor {
 public:
  enum ColorType : std::int32_t {
    kColorType_Foreground = 0,
    kColorType_Background = 1,
    kColorType_Edge = 2,
  };

  CaptioningColor() = default;  // opaque white
  CaptioningColor(const CaptioningColor&) = default;
  CaptioningColor& operator=(const CaptioningColor&) = default;
  // The scales are mixed: colour channels are bytes but alpha is a float, so opaque is 1.0f and
  // not 255. Plain int literals with a float alpha, as in (255, 0, 0, 1.0f), are ambiguous and do
  // not compile.
  CaptioningColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue, float alpha);
  CaptioningColor(float grey, float alpha);
  constexpr CaptioningColor(float red, float green, float blue, float alpha)
      : mRed(red), mGreen(green), mBlue(blue), mAlpha(alpha) {}
  // Ambiguous between the byte and float forms: callers use float literals or uint8_t.
  CaptioningColor(int, int, int, int) = delete;
  // "#RRGGBB", "#RRGGBBAA" or a legal colour name of the format; ok tells whether it was
  // understood. An empty text throws std::out_of_range.
  CaptioningColor(const kivcore::UTF16String& text, StreamFormat format, bool& ok);

  constexpr float Red() const { return mRed; }
  constexpr float Green() const { return mGreen; }
  constexpr float Blue() const { return mBlue; }
  constexpr float Alpha() const { return mAlpha; }
  void SetRed(float v) { mRed = v; }
  void SetGreen(float v) { mGreen = v; }
  void SetBlue(float v) { mBlue = v; }
  void SetAlpha(float v) { mAlpha = v; }
  // Leaves alpha as it was; SetRGBA replaces it too.
  void SetRGB(float r, float g, float b) { mRed = r; mGreen = g; mBlue = b; }
  void SetRGBA(float r, float g, float b, float a) { mRed = r; mGreen = g; mBlue = b; mAlpha = a; }
  void SetRGB8(std::uint8_t r, std::uint8_t g, std::uint8_t b);
  void SetRGBA8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a);

  bool operator==(const CaptioningColor& o) const;
  bool operator!=(const CaptioningColor& o) const { return !(*this == o); }
  // Orders the keys of the std::map that EnumerateLegalColors fills, so it must stay a strict weak
  // ordering; colours that compare equivalent share one entry there.
  bool operator<(const CaptioningColor& o) const;
  CaptioningColor& operator*=(float multiplier);
  bool EqualColorWithoutAlpha(const CaptioningColor& o) const;
  bool IsTranslucent() const;
  // An exact test: an alpha of 0.001 does not count as transparent.
  bool IsTransparent() const { return mAlpha == 0.0f; }
  CaptioningColor GetWithAlpha(float alpha) const;

  // Changes this colour in place, whereas GetAsLegalColor is const and returns its result.
  void QuantizeToLegalColor(StreamFormat format, ColorType type);
  CaptioningColor GetAsLegalColor(StreamFormat format, ColorType type) const;
  void GetColorString(kivcore::UTF16String& out, StreamFormat format) const;

  static bool EnumerateLegalColors(StreamFormat format, ColorType type,
                                   std::map<CaptioningColor, kivcore::UTF16String>& colors,
                                   std::map<float, kivcore::UTF16String>& alphas);
  // Unlike the maps, vectors can keep a chosen order and repeated values. The allocator is part of
  // the type, so a vector with the default allocator cannot be passed.
  static bool EnumerateLegalColors(
      StreamFormat format, ColorType type,
      std::vector<std::pair<CaptioningColor, kivcore::UTF16String>,
                  kivcore::allocator::STLAllocator<std::pair<CaptioningColor, kivcore::UTF16String>>>& colors,
      std::vector<std::pair<float, kivcore::UTF16String>,
                  kivcore::allocator::STLAllocator<std::pair<float, kivcore::UTF16String>>>& alphas);

 private:
  CaptioningColor GetWithMultiplier(float multiplier) const;

  float mRed = 1.0f;
  float mGreen = 1.0f;
  float mBlue = 1.0f;
  float mAlpha = 1.0f;
};

// constexpr so that other tables built at load time can use them safely.
inline constexpr CaptioningColor kCaptioningColor_Black{0.0f, 0.0f, 0.0f, 1.0f};
inline constexpr CaptioningColor kCaptioningColor_Red{1.0f, 0.0f, 0.0f, 1.0f};
inline constexpr CaptioningColor kCaptioningColor_Green{0.0f, 1.0f, 0.0f, 1.0f};
inline constexpr CaptioningColor kCaptioningColor_Yellow{1.0f, 1.0f, 0.0f, 1.0f};
inline constexpr CaptioningColor kCaptioningColor_Blue{0.0f, 0.0f, 1.0f, 1.0f};
inline constexpr CaptioningColor kCaptioningColor_Magenta{1.0f, 0.0f, 1.0f, 1.0f};
inline constexpr CaptioningColor kCaptioningColor_Cyan{0.0f, 1.0f, 1.0f, 1.0f};
inline constexpr CaptioningColor kCaptioningColor_White{1.0f, 1.0f, 1.0f, 1.0f};
// The float nearest 2/3 (0x3F2AAAAB) in each colour channel.
inline constexpr CaptioningColor kCaptioningColor_708_White{2.0f / 3.0f, 2.0f / 3.0f, 2.0f / 3.0f, 1.0f};
// Differs from black in alpha alone, so a comparison that ignores alpha cannot tell the two apart.
inline constexpr CaptioningColor kCaptioningColor_Transparent{0.0f, 0.0f, 0.0f, 0.0f};

inline constexpr float kAlphaValue_Opaque = 1.0f;
inline constexpr float kAlphaValue_Translucent = 1.0f / 3.0f;  // 0x3EAAAAAB
inline constexpr float kAlphaValue_Transparent = 0.0f;
// Equal to the opaque value, so alpha alone cannot distinguish flashing from opaque, and a map
// keyed by alpha has room for only one of them.
inline constexpr float kAlphaValue_Flashing = 1.0f;

}  // namespace kivcaptioning

// Compares bits, so even a last-digit change to the constant stops the build. The 2/3 pattern
// below is this one plus 0x00800000, one step of the exponent, because doubling a float keeps its
// mantissa.
static_assert(std::bit_cast<std::uint32_t>(kivcaptioning::kAlphaValue_Translucent) == 0x3EAAAAABu);
static_assert(std::bit_cast<std::uint32_t>(kivcaptioning::kCaptioningColor_708_White.Red()) == 0x3F2AAAABu);
