#pragma once
// Random broadcast programmes for the round trips through encoded caption data: from a fixed
// seed, a list of pop-on (one or two rows), roll-up 2/3/4 and paint-on captions with special
// and extended characters and styled spans, gaps of 0.6 to 2 s and durations of 1.5 to 4 s,
// every time on the frame grid of the rate; and the test that a caption came back.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "kivcaptioning/CaptionTrackList.h"
#include "kivmediatypes/MediaTypes.h"

namespace kivcaptioning::testutil {

// The frame rates caption distribution packets are written at.
inline const std::vector<kivmediatypes::FrameRate>& PacketTableRates() {
  static const std::vector<kivmediatypes::FrameRate> rates{
      kivmediatypes::kFrameRate_23_976, kivmediatypes::kFrameRate_24,    kivmediatypes::kFrameRate_25,
      kivmediatypes::kFrameRate_29_97,  kivmediatypes::kFrameRate_30,    kivmediatypes::kFrameRate_50,
      kivmediatypes::kFrameRate_59_94,  kivmediatypes::kFrameRate_60};
  return rates;
}

inline std::string RateName(const kivmediatypes::FrameRate& rate) {
  const double fps = double(kivmediatypes::kTicksPerSecond) / double(rate.GetTicksPerFrame());
  char text[16];
  std::snprintf(text, sizeof text, "%.5g", fps);
  return text;
}

// splitmix64: the same numbers on every platform and library.
class ProgrammeRandom {
 public:
  explicit ProgrammeRandom(std::uint64_t seed) : mState(seed) {}
  std::uint64_t Next() {
    std::uint64_t z = (mState += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
  }
  // In [low, high].
  std::int64_t Between(std::int64_t low, std::int64_t high) {
    return low + static_cast<std::int64_t>(Next() % static_cast<std::uint64_t>(high - low + 1));
  }
  bool OneIn(int n) { return Between(1, n) == 1; }

 private:
  std::uint64_t mState;
};

struct ProgrammeStyle {
  CaptioningColor foreground = kCaptioningColor_White;
  bool italic = false;
  bool underline = false;
};

inline TextSpanAttributes ProgrammeSpanStyle(const ProgrammeStyle& style) {
  TextSpanAttributes attributes;
  attributes.SetForegroundColor(style.foreground);
  attributes.SetBackgroundColor(kCaptioningColor_Black);
  attributes.SetFontStyle(style.italic ? TextSpanAttributes::kFontStyle_Italic : TextSpanAttributes::kFontStyle_Normal);
  attributes.SetUnderlined(style.underline);
  return attributes;
}

// A row of two to four words at a grid cell; from the second word on, a word may start a
// span of another style (the space before it is the cell its style code takes).
inline std::shared_ptr<CaptionTextParagraph> RandomRow(ProgrammeRandom& random, int row, int columns) {
  static const char16_t* const kWords[] = {
      u"the",  u"night", u"train", u"\u266a", u"caf\u00e9", u"ni\u00f1o",  u"\u00bd",     u"\u00fcber",
      u"\u00abOui\u00bb", u"\u00a9", u"\u00bfqu\u00e9?", u"we",  u"move", u"in",  u"at",  u"dawn",
      u"I",    u"win,",  u"so",    u"go",     u"NOW",         u"Jo's",      u"12",         u"sea"};
  static const ProgrammeStyle kStyles[] = {{},
                                           {kCaptioningColor_White, true, false},
                                           {kCaptioningColor_Green, false, false},
                                           {kCaptioningColor_Yellow, false, true},
                                           {kCaptioningColor_Cyan, true, false}};
  const int words = static_cast<int>(random.Between(2, 4));
  auto paragraph = std::make_shared<CaptionTextParagraph>();
  kivcore::UTF16String text;
  std::size_t length = 0;
  ProgrammeStyle style = kStyles[random.OneIn(4) ? random.Between(1, 4) : 0];
  auto flush = [&] {
    if (text.empty()) return;
    auto span = std::make_shared<CaptionTextSpan>();
    span->SetCaptionText(text);
    span->SetTextSpanStyleAttributes(ProgrammeSpanStyle(style));
    paragraph->AppendCaptionTextSpan(span);
    text.clear();
  };
  for (int w = 0; w < words; ++w) {
    const kivcore::UTF16String word = kWords[random.Between(0, std::size(kWords) - 1)];
    if (w > 0) {
      if (random.OneIn(4)) {
        flush();
        style = kStyles[random.Between(0, 4)];
      }
      text += u' ';
      ++length;
    }
    text += word;
    length += word.size();
  }
  flush();
  const int column = static_cast<int>(random.Between(0, std::max<std::int64_t>(0, columns - 2 - length)));
  paragraph->SetCaptionPosition(Position(boost::rational<int>(column, columns), boost::rational<int>(row, 15)));
  return paragraph;
}

// About `seconds` of captions of one format, every time on the rate's frame grid.
inline std::shared_ptr<CaptionList> RandomProgramme(StreamFormat format, const kivmediatypes::FrameRate& rate,
                                                    std::uint64_t seed, std::int64_t seconds) {
  ProgrammeRandom random(seed);
  auto list = std::make_shared<CaptionList>();
  list->SetStreamFormat(format);
  const int columns = GetCaptionColumns(format, false);
  const double fps = double(kivmediatypes::kTicksPerSecond) / double(rate.GetTicksPerFrame());
  const auto frames = [fps](std::int64_t milliseconds) { return static_cast<std::int64_t>(milliseconds * fps / 1000); };
  std::int64_t frame = frames(random.Between(1000, 2000));
  const std::int64_t last = frames(seconds * 1000);
  static const CaptionType kTypes[] = {kCaptionType_PopOn, kCaptionType_PopOn, kCaptionType_RollUp2,
                                       kCaptionType_RollUp3, kCaptionType_RollUp4, kCaptionType_PaintOn};
  while (frame < last) {
    auto caption = std::make_shared<Caption>();
    const std::int64_t end = frame + frames(random.Between(1500, 4000));
    caption->SetBeginTime(kivmediatypes::TickTime(frame, rate));
    caption->SetEndTime(kivmediatypes::TickTime(end, rate));
    const CaptionType type = kTypes[random.Between(0, std::size(kTypes) - 1)];
    caption->SetCaptionType(type);
    if (type == kCaptionType_PopOn) {
      const bool two = random.OneIn(2);
      const int bottom = random.OneIn(3) ? 2 : static_cast<int>(random.Between(13, 14));
      if (two) caption->AppendCaptionTextParagraph(RandomRow(random, bottom - 1, columns));
      caption->AppendCaptionTextParagraph(RandomRow(random, bottom, columns));
    } else if (type == kCaptionType_PaintOn) {
      const int row = static_cast<int>(random.Between(9, 14));
      caption->AppendCaptionTextParagraph(RandomRow(random, row, columns));
    } else {
      // A roll-up caption is one line on the base row: each carriage return starts the next.
      caption->AppendCaptionTextParagraph(RandomRow(random, 14, columns));
    }
    list->InsertCaption(caption);
    frame = end + frames(random.Between(600, 2000));
  }
  return list;
}

// Paragraphs' text with their outer spaces trimmed, joined by '|'.
inline kivcore::UTF16String ProgrammeText(const Caption& caption) {
  kivcore::UTF16String out;
  for (std::size_t p = 0; p < caption.GetNumParagraphs(); ++p) {
    const auto paragraph = caption.GetCaptionTextParagraph(p);
    if (!paragraph) continue;
    kivcore::UTF16String text;
    CaptionTextParagraph::SpanList spans;
    paragraph->GetCaptionTextSpans(spans);
    for (const auto& span : spans) {
      if (span) text += span->GetSpanText();
    }
    const auto first = text.find_first_not_of(u' ');
    if (first == kivcore::UTF16String::npos) continue;
    text = text.substr(first, text.find_last_not_of(u' ') - first + 1);
    if (!out.empty()) out += u'|';
    out += text;
  }
  return out;
}

// Whether a decoded caption has the text and type of `sent`, and begin and end within
// `tolerance` ticks of its own.
inline bool CameBack(const Caption& sent, const CaptionList& decoded, std::int64_t tolerance) {
  const kivcore::UTF16String text = ProgrammeText(sent);
  const auto near = [tolerance](const kivmediatypes::TickTime& a, const kivmediatypes::TickTime& b) {
    const std::int64_t d = a.GetTicks() - b.GetTicks();
    return d <= tolerance && -d <= tolerance;
  };
  CaptionList::CaptionVector captions;
  decoded.GetCaptions(captions);
  return std::any_of(captions.begin(), captions.end(), [&](const CaptionList::CaptionPtr& got) {
    return got && got->GetCaptionType() == sent.GetCaptionType() && near(got->GetBeginTime(), sent.GetBeginTime()) &&
           near(got->GetEndTime(), sent.GetEndTime()) && ProgrammeText(*got) == text;
  });
}

inline bool Is608(StreamFormat format) { return format >= kStreamFormat_608_CC1 && format <= kStreamFormat_608_CC4; }

// One frame: of the CEA-608 grid (never finer than 29.97) for the CEA-608 channels, of the
// rate for the services.
inline std::int64_t Tolerance(StreamFormat format, const kivmediatypes::FrameRate& rate) {
  const std::int64_t frame = rate.GetTicksPerFrame();
  return Is608(format) ? std::max(frame, kivmediatypes::kFrameRate_29_97.GetTicksPerFrame()) : frame;
}

inline std::string Describe(const Caption& caption) {
  std::ostringstream out;
  static const char* const kTypes[] = {"pop-on", "roll-up 2", "roll-up 3", "roll-up 4", "paint-on"};
  const auto seconds = [](const kivmediatypes::TickTime& t) {
    return double(t.GetTicks()) / kivmediatypes::kTicksPerSecond;
  };
  out << kTypes[static_cast<int>(caption.GetCaptionType()) % 5] << " " << seconds(caption.GetBeginTime()) << "-"
      << seconds(caption.GetEndTime()) << " \"" << kivcore::string::UTF16to8(ProgrammeText(caption)) << '"';
  return out.str();
}

// The decoded caption that begins nearest the time.
inline CaptionList::CaptionPtr Nearest(const CaptionList& list, const kivmediatypes::TickTime& time) {
  CaptionList::CaptionVector captions;
  list.GetCaptions(captions);
  CaptionList::CaptionPtr nearest;
  std::int64_t best = 0;
  for (const auto& caption : captions) {
    const std::int64_t d = std::abs(caption->GetBeginTime().GetTicks() - time.GetTicks());
    if (!nearest || d < best) {
      nearest = caption;
      best = d;
    }
  }
  return nearest;
}

// A caption that did not come back: where, and whether what came back nearest has its text
// and type with begin and end within three frames (`near`).
struct LostCaption {
  std::string rate;
  StreamFormat format;
  bool near = false;
};

struct ProgrammeTally {
  std::size_t sent = 0;
  std::size_t back = 0;
  std::string lost;
  std::vector<LostCaption> losses;
};

// A loss the encoders cannot avoid: at a rate, in CEA-608 channels or CEA-708 services, the
// caption still comes back whole within three frames.
struct KnownLimit {
  const char* rate;
  bool cea608;
  const char* reason;
};

// The losses no known limit explains, one line each; every other loss is counted under its
// reason.
inline std::string UnexplainedLosses(const ProgrammeTally& tally, const std::vector<KnownLimit>& limits,
                                     std::vector<std::size_t>& perLimit) {
  perLimit.assign(limits.size(), 0);
  std::string out;
  for (const LostCaption& loss : tally.losses) {
    std::size_t i = 0;
    while (i < limits.size() && !(loss.near && loss.rate == limits[i].rate && Is608(loss.format) == limits[i].cea608)) {
      ++i;
    }
    if (i < limits.size()) {
      ++perLimit[i];
    } else {
      out += "  " + loss.rate + " " + kivcore::string::UTF16to8(GetShortStreamFormatLabel(loss.format)) + "\n";
    }
  }
  return out;
}

// The programmes of several formats at a rate, each from its own seed.
inline CaptionTrackList RandomProgrammes(const std::vector<StreamFormat>& formats, const kivmediatypes::FrameRate& rate,
                                         std::uint64_t seed, std::int64_t seconds) {
  CaptionTrackList tracks;
  for (std::size_t i = 0; i < formats.size(); ++i) {
    tracks.InsertCaptionList(RandomProgramme(formats[i], rate, seed + 7919 * i, seconds), formats[i], false);
  }
  return tracks;
}

// f(format, caption) for every caption of every list, list by list.
template <class F>
void ForEachCaption(const CaptionTrackList& tracks, F&& f) {
  CaptionTrackList::TrackMap lists;
  tracks.GetCaptionTracks(lists);
  for (const auto& [format, list] : lists) {
    CaptionList::CaptionVector captions;
    list->GetCaptions(captions);
    for (const auto& caption : captions) f(format, *caption);
  }
}

// Counts the sent captions that came back, naming the others with what came back nearest.
inline void CountCameBack(const CaptionTrackList& sent, const CaptionTrackList* decoded,
                          const kivmediatypes::FrameRate& rate, ProgrammeTally& tally) {
  ForEachCaption(sent, [&](StreamFormat format, const Caption& caption) {
    const auto got = decoded ? decoded->GetCaptionList(format) : nullptr;
    ++tally.sent;
    if (got && CameBack(caption, *got, Tolerance(format, rate))) {
      ++tally.back;
      return;
    }
    tally.losses.push_back({RateName(rate), format, got && CameBack(caption, *got, 3 * Tolerance(format, rate))});
    tally.lost += "  " + RateName(rate) + " " + kivcore::string::UTF16to8(GetShortStreamFormatLabel(format)) + " " +
                  Describe(caption) + "\n";
    if (const auto nearest = got ? Nearest(*got, caption.GetBeginTime()) : nullptr) {
      tally.lost += "      came back nearest: " + Describe(*nearest) + "\n";
    }
  });
}

}  // namespace kivcaptioning::testutil
