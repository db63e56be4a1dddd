// The job sheet is XHTML: every page zolan writes parses as XML, its root is
// the XHTML html element, each channel is a section, each computed channel
// carries its board as SVG, and nothing points outside the page.
#include <gtest/gtest.h>
#include <libxml/parser.h>
#include <libxml/tree.h>

#include <fstream>
#include <string>
#include <vector>

#include "kit/testing/headless.h"
#include "zolan/tests/run.h"

namespace zolan {
namespace {

using testing::Result;
using testing::Zolan;

constexpr std::string_view kXhtml = "http://www.w3.org/1999/xhtml";
constexpr std::string_view kSvg = "http://www.w3.org/2000/svg";

std::string Text(const xmlChar* s) {
  return s ? reinterpret_cast<const char*>(s) : "";
}

struct Page {
  int sections = 0, refused = 0, boards = 0, scripts = 0;
  std::vector<std::string> outside;  // attributes that name something outside
  std::string h2;                    // every heading's text, one a line
};

bool HasClass(xmlNode* n, std::string_view cls) {
  xmlChar* v = xmlGetProp(n, reinterpret_cast<const xmlChar*>("class"));
  std::string classes(1, ' ');
  classes += Text(v);
  classes += ' ';
  xmlFree(v);
  std::string wanted(1, ' ');
  wanted += cls;
  wanted += ' ';
  return classes.find(wanted) != std::string::npos;
}

void Walk(xmlNode* n, Page& page) {
  for (; n; n = n->next) {
    if (n->type != XML_ELEMENT_NODE) continue;
    const std::string name = Text(n->name);
    const std::string ns = n->ns ? Text(n->ns->href) : "";
    if (name == "section" && ns == kXhtml) {
      ++page.sections;
      if (HasClass(n, "refused")) ++page.refused;
    }
    if (name == "svg" && ns == kSvg) ++page.boards;
    if (name == "script") ++page.scripts;
    if (name == "h2") {
      xmlChar* t = xmlNodeGetContent(n);
      page.h2 += Text(t) + "\n";
      xmlFree(t);
    }
    for (xmlAttr* a = n->properties; a; a = a->next) {
      xmlChar* v = xmlNodeListGetString(n->doc, a->children, 1);
      std::string value = Text(v);
      xmlFree(v);
      if (value.find("://") != std::string::npos || value.find("url(") != std::string::npos)
        page.outside.push_back(Text(a->name) + "=" + value);
    }
    Walk(n->children, page);
  }
}

void Collect(void* errors, const char* format, ...) {
  static_cast<std::string*>(errors)->append(format);
}

// Parses the page as XML, without the network; fails the test on any fault.
Page Parse(const std::string& html) {
  std::string errors;
  xmlSetGenericErrorFunc(&errors, Collect);
  xmlDocPtr doc = xmlReadMemory(html.data(), static_cast<int>(html.size()), "sheet.xhtml", "UTF-8",
                                XML_PARSE_NONET);
  xmlSetGenericErrorFunc(nullptr, nullptr);
  Page page;
  EXPECT_NE(doc, nullptr) << errors;
  if (!doc) return page;
  EXPECT_EQ(errors, "");
  xmlNode* root = xmlDocGetRootElement(doc);
  EXPECT_EQ(Text(root->name), "html");
  EXPECT_EQ(root->ns ? Text(root->ns->href) : "", kXhtml);
  Walk(root, page);
  xmlFreeDoc(doc);
  return page;
}

TEST(JobSheet, EveryPageParsesAsXhtml) {
  kit::testing::TempDir dir;
  // Names that need escaping, and a byte that is not UTF-8 (the file is
  // then read in Windows-1252, where 0xFF is ÿ).
  std::ofstream("plan.csv") << "Location,Name,Frequency,Duplex,Offset\n"
                               "1,\"R&D <norte> \"\"A\"\"\",145.6,-,0.6\n"
                               "2,Fuera \xff,180,,\n"
                               "3,]]> ',145.005,,\n";
  struct Case {
    std::vector<std::string> args;
    int sections, refused, boards;
  } cases[] = {
      {{"mt318", "--plan", "plan.csv"}, 3, 1, 2},
      {{"mt318", "145005", "134000", "146000/150005"}, 3, 1, 2},
      // four bands program it: one section, a board for each band
      {{"lx27", "--step", "12.5", "150000", "134000"}, 2, 1, 4},
      {{"lx27", "--step", "5", "--band", "1", "150005", "--plan", "plan.csv"}, 4, 2, 2},
      {{"q415", "--step", "12.5", "450000", "450010", "440000/445000"}, 3, 1, 2},
      {{"mt318", "inverse", "362", "21", "1"}, 1, 0, 1},
      {{"lx27", "inverse", "--band", "3", "--step", "5", "100"}, 1, 0, 1},
      {{"q415", "inverse", "--step", "10", "703", "8"}, 1, 0, 0},
  };
  for (Case& c : cases) {
    c.args.insert(c.args.end(), {"--format", "html"});
    std::string shown;
    for (const auto& a : c.args) shown += a + " ";
    SCOPED_TRACE(shown);
    Result r = Zolan(c.args);
    ASSERT_NE(r.code, 2) << r.err;
    Page page = Parse(r.out);
    EXPECT_EQ(page.sections, c.sections);
    EXPECT_EQ(page.refused, c.refused);
    EXPECT_EQ(page.boards, c.boards);
    EXPECT_EQ(page.scripts, 0);
    EXPECT_TRUE(page.outside.empty()) << page.outside[0];
    if (c.args[1] == "--plan") {
      EXPECT_NE(page.h2.find("R&D <norte> \"A\""), std::string::npos) << page.h2;
      EXPECT_NE(page.h2.find("Fuera \u00FF"), std::string::npos) << page.h2;
      EXPECT_NE(page.h2.find("]]> '"), std::string::npos) << page.h2;
    }
  }
}

}  // namespace
}  // namespace zolan
