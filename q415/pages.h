// The handbook's pages: constant text placed by window line and column
// (window column 1 is screen column 3, window line 1 is screen line 4).
#pragma once

#include <vector>

namespace q415 {

struct PageText {
  int line;
  int column;
  const char* text;
  bool high;  // titles and headings
};
using Page = std::vector<PageText>;

struct HandbookSection {
  const char* title;  // line 1, followed by the page number; empty: no title
  std::vector<Page> pages;
};

// Sections 1 (general adjustment), 2 (the radio's data), 3 (tone board).
const HandbookSection& Section(int number);

}  // namespace q415
