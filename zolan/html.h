// The job sheet: one self-contained XHTML page (no script, nothing fetched)
// with a section per channel, its values and its programming board drawn as
// inline SVG, laid out to print on A4.
#pragma once

#include <string_view>

#include "zolan/out.h"

namespace zolan {

// Drawing commands of one board, in millimetres from its top left corner.
// Classes name the styles of the page: "part" a part to fit, "empty" a
// place left empty, "board", "wire", "label", "small", "title", "mark".
class Svg {
 public:
  explicit Svg(Out& out) : out_(out) {}
  void Rect(double x, double y, double w, double h, std::string_view cls);
  void Circle(double cx, double cy, double r, std::string_view cls);
  void Line(double x1, double y1, double x2, double y2, std::string_view cls);
  // anchor: "start", "middle" or "end".
  void Text(double x, double y, std::string_view text, std::string_view cls,
            std::string_view anchor = "start");

 private:
  Out& out_;
};

}  // namespace zolan
