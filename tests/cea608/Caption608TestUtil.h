/*
 * Builds captions and track lists in a few words and turns encoded chunks into text or frame
 * numbers that a test can compare. On the way in, spans go into rows, rows into captions and
 * captions into tracks for the encoder. On the way out, the two bytes of a field are taken from
 * each chunk, empty pairs are dropped, and the rest are searched or printed. Bytes keep their
 * parity bit throughout, so expected values must carry it too.
 */
#pragma once
// Captions and readable byte dumps for the CEA-608 tests.
#include <cstdint>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "cea608/Caption608Encoder.h"
#include "kivcaptioning/CaptionTrackList.h"

namespace kivcaptioning::testutil {

inline std::shared_ptr<CaptionTextSpan> Span(const kivcore::UTF16String& text,
                                             const TextSpanAttributes& style = TextSpanAttributes()) {
  auto span = std::make_shared<CaptionTextSpan>();
  span->SetCaptionText(text);
  span->SetTextSpanStyleAttributes(style);
  return span;
}

// A paragraph at a cell of the 608 grid.
inline std::shared_ptr<CaptionTextParagraph> Row(int column, int row,
                                                 std::initializer_list<std::shared_ptr<CaptionTextSpan>> spans) {
  auto paragraph = std::make_shared<CaptionTextParagraph>();
  for (const auto& span : spans) paragraph->AppendCaptionTextSpan(span);
  // Cells count from zero and become exact fractions of the 32 by 15 grid: column 4, row 14 is 1/8
  // across and 14/15 down.
  paragraph->SetCaptionPosition(Position(boost::rational<int>(column, 32), boost::rational<int>(row, 15)));
  return paragraph;
}

inline std::shared_ptr<Caption> MakeCaption(const kivmediatypes::TickTime& begin, const kivmediatypes::TickTime& end,
                                            CaptionType type,
                                            std::initializer_list<std::shared_ptr<CaptionTextParagraph>> rows) {
  auto caption = std::make_shared<Caption>();
  caption->SetBeginTime(begin);
  caption->SetEndTime(end);
  caption->SetCaptionType(type);
  for (const auto& row : rows) caption->AppendCaptionTextParagraph(row);
  return caption;
}

inline kivmediatypes::TickTime Seconds(double seconds) {
  // The cast cuts off a part of a tick, and the result need not fall on a frame; use Frames where
  // a time has to.
  return kivmediatypes::TickTime(static_cast<std::int64_t>(seconds * double(kivmediatypes::kTicksPerSecond)));
}

inline kivmediatypes::TickTime Frames(std::int64_t frames,
                                      const kivmediatypes::FrameRate& rate = kivmediatypes::kFrameRate_29_97) {
  return kivmediatypes::TickTime(frames, rate);
}

inline CaptionTrackList Tracks(
    std::initializer_list<std::pair<StreamFormat, std::vector<std::shared_ptr<Caption>>>> lists) {
  CaptionTrackList tracks;
  for (const auto& [format, captions] : lists) {
    auto list = std::make_shared<CaptionList>();
    list->SetStreamFormat(format);
    // Captions go in one by one through InsertCaption, and each list is told its format before it
    // joins the tracks under that same format.
    for (const auto& caption : captions) list->InsertCaption(caption);
    tracks.InsertCaptionList(list, format, true);
  }
  return tracks;
}

inline std::string Hex(const Caption608Pair& pair) {
  char text[8];
  // Two digits a byte with leading zeros, so 0x94 and 0x20 give "9420". Four digits and the
  // closing null fit in the eight bytes.
  std::snprintf(text, sizeof text, "%02x%02x", pair.b1, pair.b2);
  return text;
}

// Pairs as an SCC line writes them: "9420 94ae ...".
inline std::string Hex(const Caption608Pairs& pairs) {
  std::string out;
  for (const Caption608Pair& pair : pairs) {
    if (!out.empty()) out += ' ';
    out += Hex(pair);
  }
  return out;
}

// Field 0 is read from bytes 0 and 1, field 1 from bytes 2 and 3. The index is not checked, so the
// chunk must be long enough for the field asked for.
inline Caption608Pair PairOf(const DataChunk& chunk, int field) {
  return {chunk.mData[static_cast<std::size_t>(2 * field)], chunk.mData[static_cast<std::size_t>(2 * field + 1)]};
}

// The pairs of one field (0 or 1), chunk after chunk, null pairs left out, each with the
// frame number of its chunk.
inline std::vector<std::pair<std::int64_t, Caption608Pair>> FieldPairs(const DataChunkVector& chunks, int field,
                                                                       const kivmediatypes::FrameRate& rate) {
  std::vector<std::pair<std::int64_t, Caption608Pair>> out;
  for (const DataChunkPtr& chunk : chunks) {
    const Caption608Pair pair = PairOf(*chunk, field);
    // 0x80 is a zero byte with its odd parity bit set, and two of them are what a field sends when
    // it has nothing to say. The frame number is kept because dropping them leaves gaps.
    if (pair != Caption608Pair{0x80, 0x80}) out.emplace_back(chunk->mTime.ToFrame64(rate), pair);
  }
  return out;
}

// The pairs (with parity) of one field from a frame on, as text, the frames without data in
// that field left out.
inline std::string FieldText(const DataChunkVector& chunks, int field, const kivmediatypes::FrameRate& rate,
                             std::int64_t from, std::size_t count) {
  Caption608Pairs pairs;
  for (const auto& [frame, pair] : FieldPairs(chunks, field, rate)) {
    // The frame given by from is included. Once count pairs are held the rest are passed over, and
    // a field that runs out earlier gives a shorter text.
    if (frame >= from && pairs.size() < count) pairs.push_back(pair);
  }
  return Hex(pairs);
}

// The frames of a field that hold a pair (with parity).
inline std::vector<std::int64_t> FramesOf(const DataChunkVector& chunks, int field, const kivmediatypes::FrameRate& rate,
                                          const Caption608Pair& pair) {
  std::vector<std::int64_t> frames;
  for (const auto& [frame, p] : FieldPairs(chunks, field, rate)) {
    // Both bytes must match, parity included: look for 0x94 0x20, not 0x14 0x20. A code sent twice
    // in a row gives two frames.
    if (p == pair) frames.push_back(frame);
  }
  return frames;
}

}  // namespace kivcaptioning::testutil
