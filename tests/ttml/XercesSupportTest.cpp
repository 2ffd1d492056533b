// The XML library as the timed-text code holds it: its memory and its counted start and stop.
#include "ttml/xml/XercesSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <memory>
#include <new>

#include "ttml/TtmlTestUtil.h"

namespace kivcaptioning::test {
namespace {

TEST(XercesSupportTest, BlocksOfEverySizeAreUsableAndGivenBack) {
  XercesMemoryManager& manager = *GetXercesMemoryManager();
  for (const XMLSize_t size : {XMLSize_t(0), XMLSize_t(1), XMLSize_t(7), XMLSize_t(4096), XMLSize_t(1) << 20}) {
    void* block = manager.allocate(size);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(reinterpret_cast<std::uintptr_t>(block) % alignof(std::uint64_t), 0u) << size;
    std::memset(block, 0xAB, size);
    manager.deallocate(block);
  }
  manager.deallocate(nullptr);
  EXPECT_THROW(manager.allocate(std::numeric_limits<XMLSize_t>::max()), std::bad_alloc);
}

TEST(XercesSupportTest, AnInnerStopLeavesTheLibraryToTheOuterHolder) {
  XercesLibrary outer(true);
  ASSERT_NE(outer.GetImplementation(), nullptr);
  { XercesLibrary inner(false); }
  // Still started: documents are made and parsed.
  EXPECT_NE(CreateEmptyDocument(), nullptr);
  const TestDocument document("<tt><p>x</p></tt>");
  ASSERT_NE(document.Get(), nullptr);
  EXPECT_EQ(N(document.Get()->getDocumentElement()->getTextContent()), "x");
}

}  // namespace
}  // namespace kivcaptioning::test
