#include "kivcore/Hash.h"

#include <gtest/gtest.h>

#include <set>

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
  EXPECT_NE(HashOf({}), HashOf({std::string(1, '\0')}));
  EXPECT_NE(HashOf({std::string(1000, 'x')}), HashOf({std::string(999, 'x') + "y"}));
  EXPECT_FALSE(HashOf({"A"}).IsNull());
}

TEST(HashTest, EmptyInputGivesTheXXH3Value) {
  EXPECT_EQ(HashOf({}).AsString(), "99aa06d3-0147-98d8-6001-c324468d497f");
}

TEST(HashTest, ChildHashFeedsItsParent) {
  const Guid childA = HashOf({"child a"});
  const Guid childB = HashOf({"child b"});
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
  EXPECT_EQ(guid.AsString(), "00112233-4455-6677-8899-aabbccddeeff");
  EXPECT_TRUE(Guid().IsNull());
  EXPECT_EQ(Guid().AsString(), "00000000-0000-0000-0000-000000000000");
}

TEST(GuidTest, CreateUniqueIsRandomVersion4) {
  std::set<Guid> seen;
  for (int i = 0; i < 100; ++i) {
    const Guid guid = Guid::CreateUnique();
    EXPECT_EQ(guid.GuidToBytes()[6] >> 4, 4);
    EXPECT_EQ(guid.GuidToBytes()[8] & 0xC0, 0x80);
    EXPECT_EQ(guid.AsString()[14], '4');
    seen.insert(guid);
  }
  EXPECT_EQ(seen.size(), 100u);
}

}  // namespace
