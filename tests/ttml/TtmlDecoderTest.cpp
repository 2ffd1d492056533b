#include "ttml/TtmlDecoder.h"

#include <gtest/gtest.h>

#include "ttml/TtmlTestUtil.h"

namespace kivcaptioning::test {
namespace {

const char kSimple[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<tt xmlns="http://www.w3.org/ns/ttml" xmlns:tts="http://www.w3.org/ns/ttml#styling">
  <body><div>
    <p begin="1s" end="2s">Hello <span tts:fontStyle="italic">world</span></p>
    <p begin="2s" end="3.5s">Second<br/>line</p>
  </div></body>
</tt>)";

TEST(TtmlDecoderTest, Smoke) {
  for (bool newer : {false, true}) {
    DecodeResult r = Decode(kSimple, newer);
    EXPECT_TRUE(r.ok);
    std::cout << (newer ? "newer" : "older") << "\n" << DumpCaptions(*r.list, true);
  }
}

}  // namespace
}  // namespace kivcaptioning::test
