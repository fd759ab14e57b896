/*
 * Checks the XML reader on element order, inner text, error offsets and very deep nesting. The
 * tests parse text held in memory and compare what the document returns.
 */
#include "engine/data/xml.h"

#include <gtest/gtest.h>

namespace engine {
namespace {

std::vector<std::string> Names(const std::vector<XmlElement>& elements) {
    std::vector<std::string> names;
    for (const auto& e : elements) names.emplace_back(e.localName());
    return names;
}

TEST(Xml, ElementsInDocumentOrderWithChildrenAndInnerText) {
    const XmlDocument doc = XmlDocument::Parse(
        "<r><M><a:K "
        "xmlns:a='u'>x<i>y</i><![CDATA[<z>]]></a:K><!--c-->t<L/></M><o><M><N>&lt;&#65;</N></M></o></r>");
    // The second M sits inside o, so the search has to go below the root's own children.
    const auto metas = doc.ElementsByName("M");
    ASSERT_EQ(metas.size(), 2u);
    EXPECT_EQ(Names(metas[0].ChildElements()), (std::vector<std::string>{"K", "L"}));
    EXPECT_STREQ(metas[0].ChildElements()[0].name(), "a:K");
    // Text of nested elements and CDATA is joined in order: x, then y from i, then the literal
    // <z>.
    EXPECT_EQ(metas[0].ChildElements()[0].InnerText(), "xy<z>");
    EXPECT_EQ(metas[0].ChildElements()[1].InnerText(), "");
    EXPECT_EQ(metas[1].ChildElements()[0].InnerText(), "<A");
    EXPECT_TRUE(doc.ElementsByName("m").empty()) << "names are matched exactly";
}

TEST(Xml, MalformedDocumentsAndDocumentTypesAreErrorsWithAnOffset) {
    struct Case {
        const char* text;
        size_t offset;
    };
    // Offsets count bytes from 0. In the first case </r> starts at 6 and its name at 8; "<!DOCTYPE
    // " is 10 long, so 10 is where the type's name starts.
    const Case cases[] = {
        {"<r><a></r>", 8},
        {"", 0},
        {"<!DOCTYPE r SYSTEM 'file:///etc/passwd'><r/>", 10},
        {"<!DOCTYPE r [<!ENTITY e 'x'>]><r>&e;</r>", 10},
    };
    for (const Case& c : cases) {
        try {
            XmlDocument::Parse(c.text);
            ADD_FAILURE() << "accepted " << c.text;
        } catch (const XmlError& e) {
            EXPECT_EQ(e.offset(), c.offset) << c.text;
            EXPECT_NE(std::string(e.what()).find("offset"), std::string::npos);
        }
    }
}

TEST(Xml, DeepNestingNeedsNoDeepStack) {
    // One call per level would need 200000 stack frames, in parsing, searching or collecting text
    // alike.
    const int depth = 200000;
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<M>";
    text += "v";
    for (int i = 0; i < depth; ++i) text += "</M>";
    const XmlDocument doc = XmlDocument::Parse(text);
    const auto all = doc.ElementsByName("M");
    ASSERT_EQ(all.size(), static_cast<size_t>(depth));
    // The first match is the outermost M, so its text lies at the very bottom.
    EXPECT_EQ(all.front().InnerText(), "v");
}

}  // namespace
}  // namespace engine
