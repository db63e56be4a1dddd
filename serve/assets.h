// The page's files, built into the server so that the page loads nothing
// from anywhere else: the page, its script and style, and the terminal
// component.
#pragma once

#include <string_view>

namespace zolan::serve {

struct Asset {
  std::string_view name;  // "index.html", "xterm.js", ...
  std::string_view content_type;
  std::string_view data;
};

// nullptr when there is no such file.
const Asset* FindAsset(std::string_view name);

}  // namespace zolan::serve
