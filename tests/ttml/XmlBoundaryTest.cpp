/*
 * Checks which exceptions a boundary call absorbs, what it returns in their place and which ones
 * it writes to the log. A test picks a policy and a kind of exception; Guarded throws that kind
 * inside the boundary while a temporary log sink collects the lines, and hands back both the
 * result and the lines. The sink is a setting shared by the whole process, so each capture saves
 * the earlier one and sets its own before the boundary runs. The fixture keeps the XML library
 * started around each test.
 */
#include "ttml/xml/XmlBoundary.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include <xercesc/util/RuntimeException.hpp>

#include "kivcore/Logging.h"
#include "ttml/xml/XercesSupport.h"

namespace kivcaptioning::test {
namespace {

enum class Thrown { kXml, kDom, kOther, kNothing };

// Leaves by an exception for each value: kNothing falls out of the switch to the logic_error,
// which keeps the noreturn promise. Guarded therefore tests for kNothing before calling.
[[noreturn]] void Throw(Thrown kind) {
  switch (kind) {
    case Thrown::kXml:
      throw xercesc::RuntimeException(__FILE__, __LINE__, xercesc::XMLExcepts::Gen_ParseInProgress);
    case Thrown::kDom: throw xercesc::DOMException(xercesc::DOMException::NOT_FOUND_ERR);
    case Thrown::kOther: throw std::runtime_error("bad value");
    case Thrown::kNothing: break;
  }
  throw std::logic_error("no kind");
}

struct Outcome {
  int result = 0;
  std::vector<std::string> lines;
};

// The body gives 7 unless it throws; the failure value is -1.
template <class Policy>
Outcome Guarded(Thrown kind) {
  Outcome outcome;
  const auto previous = kivcore::logging::SetLogSink([&](const std::string& line) { outcome.lines.push_back(line); });
  outcome.result = detail::CatchAtBoundary<Policy>("ctx", -1, [&] {
    if (kind != Thrown::kNothing) Throw(kind);
    return 7;
  });
  kivcore::logging::SetLogSink(previous);
  return outcome;
}

class XmlBoundaryTest : public ::testing::Test {
  XercesLibrary mLibrary{true};  // the library's messages come from its started catalogue
};

TEST_F(XmlBoundaryTest, EachPolicyLogsExactlyTheKindsItNames) {
  struct Case {
    const char* policy;
    // A plain function pointer lets instantiations of Guarded for different policy types share one
    // table.
    Outcome (*run)(Thrown);
    bool logsXml, logsDom, logsOther;
  };
  const Case cases[] = {
      {"every", &Guarded<detail::LogEveryXmlException>, true, true, true},
      {"quiet library", &Guarded<detail::QuietXmlLibrary>, false, false, true},
      {"quiet DOM", &Guarded<detail::QuietDomExceptions>, true, false, true},
      {"none", &Guarded<detail::LogNoException>, false, false, false},
      {"default", &Guarded<detail::LogEveryException>, true, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.policy);
    EXPECT_EQ(c.run(Thrown::kNothing).result, 7);
    EXPECT_TRUE(c.run(Thrown::kNothing).lines.empty());
    const std::pair<Thrown, bool> kinds[] = {
        {Thrown::kXml, c.logsXml}, {Thrown::kDom, c.logsDom}, {Thrown::kOther, c.logsOther}};
    for (const auto& [kind, logs] : kinds) {
      const Outcome outcome = c.run(kind);
      EXPECT_EQ(outcome.result, -1);
      // An assertion that stops the test here, since the index below needs a line to exist.
      ASSERT_EQ(outcome.lines.size(), logs ? 1u : 0u) << int(kind);
      if (logs) {
        // Searching backwards from position 0 can match only at the start, so this is a prefix
        // test.
        EXPECT_EQ(outcome.lines[0].rfind("ctx: ", 0), 0u) << outcome.lines[0];
      }
    }
  }
}

TEST_F(XmlBoundaryTest, TheLibrarysExceptionsAreLoggedWithTheirOwnMessage) {
  const Outcome xml = Guarded<detail::LogEveryXmlException>(Thrown::kXml);
  const Outcome dom = Guarded<detail::LogEveryXmlException>(Thrown::kDom);
  const Outcome other = Guarded<detail::LogEveryXmlException>(Thrown::kOther);
  ASSERT_EQ(xml.lines.size(), 1u);
  ASSERT_EQ(dom.lines.size(), 1u);
  ASSERT_EQ(other.lines.size(), 1u);
  // The library's wording is not pinned: the line must differ from the fallback text and be longer
  // than the five characters of "ctx: ", so some message followed the prefix.
  EXPECT_NE(xml.lines[0], "ctx: unknown exception");
  EXPECT_GT(xml.lines[0].size(), std::string("ctx: ").size());
  EXPECT_NE(dom.lines[0], "ctx: unknown exception");
  EXPECT_GT(dom.lines[0].size(), std::string("ctx: ").size());
  EXPECT_EQ(other.lines[0], "ctx: bad value");
}

TEST_F(XmlBoundaryTest, APassingPolicyHandsOtherExceptionsOnAndKeepsTheLibrarysQuiet) {
  using Policy = detail::QuietXmlLibraryPassOthers;
  static_assert(!Policy::kContains);
  EXPECT_EQ(Guarded<Policy>(Thrown::kXml).result, -1);
  EXPECT_EQ(Guarded<Policy>(Thrown::kDom).result, -1);
  EXPECT_TRUE(Guarded<Policy>(Thrown::kDom).lines.empty());
  EXPECT_THROW(Guarded<Policy>(Thrown::kOther), std::runtime_error);
  // Under a containing boundary the passed exception is logged there, once.
  std::vector<std::string> lines;
  const auto previous = kivcore::logging::SetLogSink([&](const std::string& line) { lines.push_back(line); });
  // The inner boundary lets the runtime_error through, and the outer one logs it and returns its
  // failure value, false. Comparing the whole vector also proves that the inner one logged
  // nothing.
  const bool ok = detail::CatchAtBoundary("outer", false, [] {
    return detail::CatchAtBoundary<Policy>("inner", false, []() -> bool { throw std::runtime_error("deep"); });
  });
  kivcore::logging::SetLogSink(previous);
  EXPECT_FALSE(ok);
  EXPECT_EQ(lines, std::vector<std::string>{"outer: deep"});
}

}  // namespace
}  // namespace kivcaptioning::test
