/*
 * Drives the XML reader through a Recorder handler that turns each start tag, end tag and run of
 * text into one line, then joins the lines and compares them with an expected string. parse_xml
 * takes a whole document. An XmlReader can instead be fed pieces and then finished, and both must
 * report the same events. The cases cover namespace resolution and scoping, namespace errors with
 * their line and column, refusal of DOCTYPE declarations and deep nesting, and a handler stopping
 * the parse through fail.
 */
#include "interchange/package/xml_reader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace quillo {
namespace {

// Records every event as one line.
class Recorder : public XmlHandler {
 public:
  // A start tag is written as <{namespace}local. Only an attribute v in namespace urn:b is shown,
  // so every other attribute, unprefixed ones included, leaves no trace.
  void start_element(const XmlName& name, const XmlAttributes& attributes) override {
    std::string line = "<{" + std::string(name.ns) + "}" + std::string(name.local);
    if (auto v = attributes.get("urn:b", "v")) line += " v=" + std::string(*v);
    events.push_back(line);
  }
  void end_element(const XmlName& name) override {
    events.push_back("</" + std::string(name.local));
  }
  // Pieces of one run of text are joined, however the reader splits them.
  void text(std::string_view text) override {
    // When the last line is text it starts with a quote, and the new piece goes before its closing
    // quote, so 'he' plus llo gives 'hello'. Any tag event in between starts a new line.
    if (!events.empty() && events.back().front() == '\'') {
      events.back().insert(events.back().size() - 1, text);
    } else {
      events.push_back("'" + std::string(text) + "'");
    }
  }
  std::vector<std::string> events;
};

TEST(XmlReader, ReportsNamespacesWhateverPrefixIsUsed) {
  for (const char* doc :
       {R"(<x:a xmlns:x="urn:a" xmlns:y="urn:b"><x:c y:v="1">t&amp;u</x:c></x:a>)",
        R"(<a xmlns="urn:a" xmlns:q="urn:b"><c q:v="1">t&amp;u</c></a>)"}) {
    Recorder recorder;
    ASSERT_TRUE(parse_xml("doc.xml", doc, recorder)) << doc;
    std::string joined;
    for (const auto& e : recorder.events) joined += e;
    // With a prefix or with a default namespace, c must resolve to urn:a and its v attribute to
    // urn:b, and &amp; must arrive decoded.
    EXPECT_EQ(joined, "<{urn:a}a<{urn:a}c v=1't&u'</c</a") << doc;
  }
}

TEST(XmlReader, ScopesDeclarationsToTheirElements) {
  const struct {
    const char* document;
    const char* events;
  } cases[] = {
      // A default namespace reaches elements, never unprefixed attributes.
      {R"(<a xmlns="urn:a" v="1"><b/></a>)", "<{urn:a}a<{urn:a}b</b</a"},
      // A redeclaration holds inside its element only; xmlns="" takes the default away.
      {R"(<y:a xmlns:y="urn:a"><y:b xmlns:y="urn:b" y:v="2"/><y:c/><d xmlns=""/></y:a>)",
       "<{urn:a}a<{urn:b}b v=2</b<{urn:a}c</c<{}d</d</a"},
      // The xml prefix is always bound.
      {R"(<a xmlns:q="urn:b" xml:lang="en" q:v="3"/>)", "<{}a v=3</a"},
  };
  for (const auto& c : cases) {
    Recorder recorder;
    ASSERT_TRUE(parse_xml("doc.xml", c.document, recorder)) << c.document;
    std::string joined;
    for (const auto& e : recorder.events) joined += e;
    EXPECT_EQ(joined, c.events) << c.document;
  }
}

TEST(XmlReader, RefusesWhatNamespacesForbid) {
  const struct {
    const char* document;
    const char* message;
  } cases[] = {
      {"<a>\n  <x:b/></a>", "doc.xml: XML error at line 2, column 3: unbound prefix"},
      {"<a>\n <b p:c=\"1\"/></a>", "doc.xml: XML error at line 2, column 2: unbound prefix"},
      {"<a xmlns:p=\"\"/>", "doc.xml: XML error at line 1, column 1: must not undeclare prefix"},
      {"<a xmlns:xmlns=\"urn:x\"/>",
       "doc.xml: XML error at line 1, column 1: reserved prefix (xmlns) must not be declared or "
       "undeclared"},
      {"<a xmlns:xml=\"urn:x\"/>",
       "doc.xml: XML error at line 1, column 1: reserved prefix (xml) must not be undeclared or "
       "bound to another namespace name"},
      {"<a xmlns:x=\"urn:a\" xmlns:y=\"urn:a\"><b x:c=\"1\" y:c=\"2\"/></a>",
       "doc.xml: XML error at line 1, column 36: duplicate attribute"},
      // Names with an empty prefix, an empty local part or two colons are no qualified names.
      {"<x xmlns:a=\"urn:x\" a:b:c=\"1\"/>",
       "doc.xml: XML error at line 1, column 1: not well-formed (invalid token)"},
      {"<r>\n<a: xmlns:a=\"u\"/></r>",
       "doc.xml: XML error at line 2, column 1: not well-formed (invalid token)"},
      // A prefix declared on an element is gone after it.
      {"<a><b xmlns:x=\"urn:a\"/><x:c/></a>",
       "doc.xml: XML error at line 1, column 24: unbound prefix"},
  };
  for (const auto& c : cases) {
    Recorder recorder;
    auto parsed = parse_xml("doc.xml", c.document, recorder);
    ASSERT_FALSE(parsed) << c.document;
    EXPECT_EQ(parsed.error(), c.message) << c.document;
  }
}

TEST(XmlReader, FeedsInPiecesLikeAWhole) {
  const std::string doc = R"(<r xmlns="urn:a"><c>hello</c><c>world</c></r>)";
  Recorder whole;
  ASSERT_TRUE(parse_xml("doc.xml", doc, whole));
  Recorder pieces;
  XmlReader reader("doc.xml", pieces);
  // Feeding one byte at a time splits text and tags at every position. Since the Recorder joins
  // text pieces, the lines match only if no event is lost or doubled.
  for (char ch : doc) ASSERT_TRUE(reader.feed(std::string_view(&ch, 1)));
  ASSERT_TRUE(reader.finish());
  std::string a, b;
  for (const auto& e : whole.events) a += e;
  for (const auto& e : pieces.events) b += e;
  EXPECT_EQ(a, b);
}

TEST(XmlReader, RefusesHostileOrBrokenDocuments) {
  const std::string laughs =
      "<?xml version=\"1.0\"?><!DOCTYPE l [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b "
      "\"&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;\"><!ENTITY c \"&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;\">]>"
      "<l>&c;&c;&c;</l>";
  const std::string external = "<!DOCTYPE l SYSTEM \"file:///etc/passwd\"><l/>";
  // All 900 spaces are replaced with 300 unclosed <a> tags, more than the 256 levels accepted, so
  // the depth error is reported instead of the missing end tags.
  const std::string deep = std::string(300 * 3, ' ').replace(0, 900, [] {
    std::string s;
    for (int i = 0; i < 300; ++i) s += "<a>";
    return s;
  }());
  const struct {
    std::string document;
    const char* message;
  } cases[] = {
      {laughs, "doc.xml: a DOCTYPE declaration is not accepted"},
      {external, "doc.xml: a DOCTYPE declaration is not accepted"},
      {deep, "doc.xml: elements nest deeper than 256 levels"},
      {"<a>&undefined;</a>", "doc.xml: XML error at line 1, column 4: undefined entity"},
      {"<a>\n<b></a>", "doc.xml: XML error at line 2, column 6: mismatched tag"},
      {"<a>", "doc.xml: XML error at line 1, column 4: no element found"},
  };
  // Both DOCTYPE cases give the same message, so the declaration is refused whatever it holds.
  for (const auto& c : cases) {
    Recorder recorder;
    auto parsed = parse_xml("doc.xml", c.document, recorder);
    ASSERT_FALSE(parsed) << c.document;
    EXPECT_EQ(parsed.error(), c.message);
  }
}

TEST(XmlReader, StopsWhenTheHandlerFails) {
  struct Refuser : Recorder {
    void start_element(const XmlName& name, const XmlAttributes& a) override {
      Recorder::start_element(name, a);
      if (name.local == "bad") fail("bad element");
    }
  } refuser;
  auto parsed = parse_xml("doc.xml", "<a><bad/><after/></a>", refuser);
  ASSERT_FALSE(parsed);
  EXPECT_EQ(parsed.error(), "bad element");
  // The two events are the start tags of a and bad. The end tag of bad and everything after it
  // never reach the handler once fail is called.
  EXPECT_EQ(refuser.events.size(), 2u);
}

}  // namespace
}  // namespace quillo
