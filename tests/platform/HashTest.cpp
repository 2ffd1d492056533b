/*
 * Checks a streaming 128-bit hash against known XXH3 values and the Guid type that carries its
 * result. Bytes are fed to a HashValueMixerState in pieces, and the result must depend on the
 * joined bytes, not on where they were split. The Guid tests cover text layout and random
 * creation.
 */
#include "kivcore/Hash.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using namespace kivcore::utility;

Guid HashOf(std::initializer_list<std::string> pieces) {
  HashValueMixerState state;
  for (const auto& piece : pieces) UpdateHashState(state, piece.data(), piece.size());
  Guid out;
  GetHashResult(state, out);
  return out;
}

TEST(HashTest, ResultDependsOnEveryByteAndItsOrder) {
  EXPECT_EQ(HashOf({"A", "B"}), HashOf({"A", "B"}));
  EXPECT_NE(HashOf({"A", "B"}), HashOf({"B", "A"}));
  EXPECT_NE(HashOf({"AB"}), HashOf({"AC"}));
  // No input and a single zero byte must differ, so the length counts as well as the content.
  EXPECT_NE(HashOf({}), HashOf({std::string(1, '\0')}));
  EXPECT_NE(HashOf({std::string(1000, 'x')}), HashOf({std::string(999, 'x') + "y"}));
  EXPECT_FALSE(HashOf({"A"}).IsNull());
}

TEST(HashTest, EmptyInputGivesTheXXH3Value) {
  EXPECT_EQ(HashOf({}).AsString(), "99aa06d3-0147-98d8-6001-c324468d497f");
}

TEST(HashTest, PiecesHashLikeTheirConcatenation) {
  // Values of XXH3-128 over the joined bytes, across lengths where its algorithm changes.
  const struct {
    std::size_t length;
    const char* hash;
  } cases[] = {
      {3, "46f66cb9-3538-1565-15f7-093b173d005c"},
      {16, "650fe308-c566-747d-f853-dd94614dfa07"},
      {100, "7f5a1f03-462e-52b4-d61d-8dbff22d515f"},
      {200, "8d8629a1-aef9-ef90-60ea-018811f9a437"},
      {240, "de57aab3-1e77-a2ff-93e1-73833f75ab66"},
      {241, "92b991a7-192f-3f08-0b3b-630948ce4a00"},
      {600, "cd6addac-527d-98f5-2995-ea0b8d57fd72"},
      {5000, "3bf60aa8-9c7f-eeaa-559f-ff92c2b7f8ee"},
  };
  for (const auto& c : cases) {
    std::string bytes(c.length, '\0');
    // Gives a repeatable pattern that starts 7, 38, 69 and wraps at 256. Changing it invalidates
    // the hashes above.
    for (std::size_t i = 0; i < c.length; ++i) bytes[i] = char(i * 31 + 7);
    EXPECT_EQ(HashOf({bytes}).AsString(), c.hash) << c.length;
    // The same bytes in pieces of 1, 2, 4, 8 and 16 bytes, then the rest.
    std::vector<std::string> pieces;
    std::size_t at = 0;
    // Sizes double up to 16, then the rest follows: 100 bytes split into 1, 2, 4, 8, 16 and 69.
    // substr shortens a piece that would run past the end, and adding its real size makes the loop
    // stop exactly at the length.
    for (std::size_t size = 1; at < c.length; size = size < 16 ? size * 2 : c.length) {
      pieces.push_back(bytes.substr(at, size));
      at += pieces.back().size();
    }
    HashValueMixerState state;
    for (const auto& piece : pieces) UpdateHashState(state, piece.data(), piece.size());
    EXPECT_EQ(state.Result().AsString(), c.hash) << c.length;
  }
}

TEST(HashTest, ChildHashFeedsItsParent) {
  const Guid childA = HashOf({"child a"});
  const Guid childB = HashOf({"child b"});
  // Everything but the child is constant, so a difference between two parents comes from the
  // child's hash.
  auto parent = [](const Guid& child) {
    HashValueMixerState state;
    UpdateHashText(state, "parent");
    UpdateHashGuid(state, child);
    UpdateHashValue(state, std::int32_t(7));
    UpdateHashText(state, kivcore::UTF16String(u"\u00E9"));
    return state.Result();
  };
  EXPECT_EQ(parent(childA), parent(childA));
  EXPECT_NE(parent(childA), parent(childB));
}

TEST(GuidTest, AsStringIsGroupedLowerHex) {
  const Guid guid({0x00, 0x11, 0x22, 0x33, 0x44, 0x55, 0x66, 0x77, 0x88, 0x99, 0xAA, 0xBB, 0xCC, 0xDD, 0xEE, 0xFF});
  // Bytes are printed in stored order, in groups of 4, 2, 2, 2 and 6, with none swapped.
  EXPECT_EQ(guid.AsString(), "00112233-4455-6677-8899-aabbccddeeff");
  EXPECT_TRUE(Guid().IsNull());
  EXPECT_EQ(Guid().AsString(), "00000000-0000-0000-0000-000000000000");
}

TEST(GuidTest, CreateUniqueIsRandomVersion4) {
  std::set<Guid> seen;
  for (int i = 0; i < 100; ++i) {
    const Guid guid = Guid::CreateUnique();
    // The high half of byte 6 holds the version, and the top two bits of byte 8 must be binary 10.
    // In the text, byte 6 begins at index 14, after 8 digits, a dash, 4 digits and a dash.
    EXPECT_EQ(guid.GuidToBytes()[6] >> 4, 4);
    EXPECT_EQ(guid.GuidToBytes()[8] & 0xC0, 0x80);
    EXPECT_EQ(guid.AsString()[14], '4');
    seen.insert(guid);
  }
  EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
