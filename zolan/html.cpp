/*
 * Writes a report as one XHTML page, sending each piece to Out as its call arrives instead of
 * building a document first. Begin must come first: it keeps the schema that headings and tables
 * read later, and End closes the tags that Begin opened. In between, Row writes a section per
 * entry, unless Alternatives has opened a shared section; each Row then fills one choice of it,
 * and the last one closes it. Boards draw through Svg, which writes into the same Out, inside the
 * svg element that the writer puts around them.
 */
#include "zolan/html.h"

#include <memory>
#include <string>
#include <vector>

#include "zolan/escape.h"
#include "zolan/table.h"
#include "zolan/text.h"

namespace zolan {
namespace {

// Stops inside an open title element, which kStyle closes. Begin must therefore write the escaped
// title between the two, and kStyle before anything of the body.
constexpr std::string_view kPageStart =
    R"(<?xml version="1.0" encoding="UTF-8"?>
<!DOCTYPE html>
<html xmlns="http://www.w3.org/1999/xhtml" lang="es">
<head>
<meta charset="UTF-8"/>
<title>)";

// Black on white, sizes in millimetres and points: the page is for paper.
constexpr std::string_view kStyle = R"(</title>
<style>
@page { size: A4 portrait; margin: 12mm; }
html { background: #fff; }
body { font-family: "DejaVu Sans", Arial, sans-serif; font-size: 9pt; color: #000;
       width: 186mm; margin: 0 auto; }
h1 { font-size: 13pt; border-bottom: 0.5mm solid #000; padding-bottom: 1mm; margin: 0 0 3mm 0; }
p.legend { font-size: 8pt; margin: 0 0 3mm 0; }
p.settings { font-size: 10pt; font-weight: bold; margin: 0 0 3mm 0; }
section.channel { break-inside: avoid; page-break-inside: avoid; border: 0.3mm solid #000;
                  padding: 2mm 3mm; margin: 0 0 3mm 0; }
section.refused { border-style: dashed; }
section.choices { break-inside: auto; page-break-inside: auto; }
div.choice { break-inside: avoid; page-break-inside: avoid; border-top: 0.2mm solid #666;
             padding: 1.5mm 0 0 0; margin: 1.5mm 0 0 0; }
p.choices { font-weight: bold; margin: 0 0 1mm 0; }
h3 { font-size: 9.5pt; margin: 0 0 1mm 0; }
h3 span.name { font-weight: normal; }
h2 { font-size: 10.5pt; margin: 0 0 1.5mm 0; }
h2 span.name { font-weight: normal; }
p.reason { font-weight: bold; margin: 1mm 0; }
table.values { border-collapse: collapse; margin: 0 0 2mm 0; font-size: 8pt; }
table.values th, table.values td { border: 0.2mm solid #666; padding: 0.4mm 1.2mm;
                                   text-align: center; font-family: "DejaVu Sans Mono", monospace; }
table.values th { font-family: "DejaVu Sans", Arial, sans-serif; font-weight: normal; background: #eee; }
svg { display: block; }
svg .board { fill: #fff; stroke: #000; stroke-width: 0.35; }
svg .wire { stroke: #000; stroke-width: 0.25; fill: none; }
svg .part { fill: #000; stroke: #000; stroke-width: 0.3; }
svg .empty { fill: #fff; stroke: #000; stroke-width: 0.3; }
svg .mark { fill: none; stroke: #000; stroke-width: 0.6; }
svg text { font-family: "DejaVu Sans", Arial, sans-serif; fill: #000; }
svg .label { font-size: 2.6px; }
svg .small { font-size: 2px; }
svg .title { font-size: 3.2px; font-weight: bold; }
</style>
</head>
<body>
)";

constexpr std::string_view kPageEnd = "</body>\n</html>\n";

class HtmlWriter final : public Writer {
 public:
  explicit HtmlWriter(Out& out) : out_(out) {}

  void Begin(const Schema& schema) override {
    schema_ = schema;
    out_ << kPageStart;
    AppendXmlText(out_, "ZOLAN · " + std::string(schema.title));
    out_ << kStyle << "<h1>ZOLAN Two Way Radios · ";
    AppendXmlText(out_, schema.title);
    out_ << "</h1>\n";
    Settings();
    out_.RowDone();
  }

  void Row(const Entry& entry, std::span<const Value> values, const Refusal* refused,
           const Board* board) override {
    // Pending names mean that Alternatives has opened a section. Its heading is already out, so
    // entry and refused are not looked at here.
    if (!names_.empty()) {
      Alternative(values, board);
      return;
    }
    out_ << (refused ? "<section class=\"channel refused\">\n" : "<section class=\"channel\">\n");
    Heading(entry);
    if (refused) {
      out_ << "<p class=\"reason\">Rechazado: ";
      AppendXmlText(out_, refused->reason);
      out_ << "</p>\n";
    } else {
      Values(values);
      if (board) Draw(*board);
    }
    out_ << "</section>\n";
    out_.RowDone();
  }

  // One section for the channel, what to choose under its heading, and each
  // alternative in it with its values and its board.
  void Alternatives(const Entry& entry, std::span<const std::string_view> names,
                    std::string_view what) override {
    // Both classes apply. The choices rule stands after the channel rule in kStyle with equal
    // specificity, so its break-inside: auto wins: a long section can run over several pages,
    // while page breaks are still avoided within each choice.
    out_ << "<section class=\"channel choices\">\n";
    Heading(entry);
    out_ << "<p class=\"choices\">";
    AppendXmlText(out_, Capitalized(what));
    out_ << "</p>\n";
    // Copies the views, not their characters: the caller's strings must live until the last
    // alternative is written. One Row per name has to follow, or the section stays open.
    names_.assign(names.begin(), names.end());
    alternative_ = 0;
  }

  void End() override {
    out_ << kPageEnd;
    out_.Flush();
  }

 private:
  // "Modelo: Q-415 · Paso: 12.5 kHz": what every number of the sheet
  // depends on, under its title.
  void Settings() {
    if (schema_.settings.empty()) return;
    // Gathered as plain text first, so that the whole line is escaped once, in one place. The
    // inner block ends the Out before line.text is read.
    StringSink line;
    {
      Out text(line);
      for (const Setting& s : schema_.settings) {
        // The first setting is known by its address, so s must stay a reference: a copy would
        // never match, and the line would begin with a separator.
        if (&s != schema_.settings.data()) text << " · ";
        AppendSetting(text, s, 0);
      }
    }
    out_ << "<p class=\"settings\">";
    AppendXmlText(out_, line.text);
    out_ << "</p>\n";
  }

  void Heading(const Entry& entry) {
    out_ << "<h2>";
    if (schema_.channels) {
      out_ << "Canal ";
      out_.Int(entry.number);
      if (entry.line > 0) {
        out_ << " (línea ";
        out_.Int(entry.line) << ')';
      }
      // An entry whose text could not be read as a channel has none here, so its heading goes
      // without frequencies.
      if (entry.channel) {
        out_ << " · RX ";
        out_.Fixed(entry.channel->rx_khz / 1000, kMhzDecimals) << " Mhz · TX ";
        out_.Fixed(entry.channel->tx_khz / 1000, kMhzDecimals) << " Mhz";
        out_ << (entry.channel->duplex ? " · duplex" : " · simplex");
      }
      if (!entry.name.empty()) {
        out_ << " <span class=\"name\">";
        AppendXmlText(out_, entry.name);
        out_ << "</span>";
      }
    } else {
      AppendXmlText(out_, schema_.title);
    }
    out_ << "</h2>\n";
  }

  void Values(std::span<const Value> values) {
    out_ << "<table class=\"values\"><tr>";
    for (const Column& c : schema_.columns) {
      if (!c.ForPeople()) continue;
      out_ << "<th>";
      AppendXmlText(out_, c.heading);
      out_ << "</th>";
    }
    out_ << "</tr><tr>";
    // Goes by index, because values run parallel to all the columns, hidden ones included. With
    // three columns of which the second is not for people, the cell under the second heading is
    // values[2]. The test must match that of the heading loop, or cells and headings shift.
    for (size_t i = 0; i < schema_.columns.size(); ++i) {
      if (!schema_.columns[i].ForPeople()) continue;
      out_ << "<td>";
      const Value v = i < values.size() ? values[i] : Value{};
      if (v.tag == Value::Tag::kText) {
        AppendXmlText(out_, v.s);
      } else {
        AppendText(out_, v, schema_.columns[i].kind);
      }
      out_ << "</td>";
    }
    out_ << "</tr></table>\n";
  }

  void Draw(const Board& board) {
    // The viewBox repeats the size in millimetres, so one drawing unit is one millimetre: a board
    // of 100 by 60 gets a width of 100mm and a viewBox of 0 0 100 60. The stroke widths and px
    // font sizes of kStyle count in these units too.
    out_ << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"";
    out_.Shortest(board.Width()) << "mm\" height=\"";
    out_.Shortest(board.Height()) << "mm\" viewBox=\"0 0 ";
    out_.Shortest(board.Width()) << ' ';
    out_.Shortest(board.Height()) << "\">\n";
    Svg svg(out_);
    board.Draw(svg);
    out_ << "</svg>\n";
  }

  void Alternative(std::span<const Value> values, const Board* board) {
    out_ << "<div class=\"choice\">\n<h3>";
    AppendXmlText(out_, names_[alternative_]);
    out_ << " <span class=\"name\">(" << (alternative_ == 0 ? "" : "o ") << "opción ";
    out_.Int(alternative_ + 1) << " de ";
    out_.Int(static_cast<long long>(names_.size())) << ")</span></h3>\n";
    Values(values);
    if (board) Draw(*board);
    out_ << "</div>\n";
    // With three names the third call raises the count to 3: the section is closed, and clearing
    // names_ sends the next Row back to ordinary sections.
    if (++alternative_ == names_.size()) {
      out_ << "</section>\n";
      names_.clear();
    }
    out_.RowDone();
  }

  Out& out_;
  Schema schema_;
  std::vector<std::string_view> names_;  // of the alternatives being written
  size_t alternative_ = 0;               // the next of them
};

void Number(Out& out, double v) {
  // A tenth of a millimetre is finer than any printer draws.
  out.Fixed(v, 2);
}

}  // namespace

// cls is written unescaped, here and in the other shapes, so it must be a plain class name without
// quotes or markup characters.
void Svg::Rect(double x, double y, double w, double h, std::string_view cls) {
  out_ << "<rect x=\"";
  Number(out_, x);
  out_ << "\" y=\"";
  Number(out_, y);
  out_ << "\" width=\"";
  Number(out_, w);
  out_ << "\" height=\"";
  Number(out_, h);
  out_ << "\" class=\"" << cls << "\"/>\n";
}

void Svg::Circle(double cx, double cy, double r, std::string_view cls) {
  out_ << "<circle cx=\"";
  Number(out_, cx);
  out_ << "\" cy=\"";
  Number(out_, cy);
  out_ << "\" r=\"";
  Number(out_, r);
  out_ << "\" class=\"" << cls << "\"/>\n";
}

void Svg::Line(double x1, double y1, double x2, double y2, std::string_view cls) {
  out_ << "<line x1=\"";
  Number(out_, x1);
  out_ << "\" y1=\"";
  Number(out_, y1);
  out_ << "\" x2=\"";
  Number(out_, x2);
  out_ << "\" y2=\"";
  Number(out_, y2);
  out_ << "\" class=\"" << cls << "\"/>\n";
}

// SVG puts y at the baseline of the text, not at its top, and anchor says which point of the text
// x is. Only the text itself is escaped.
void Svg::Text(double x, double y, std::string_view text, std::string_view cls,
               std::string_view anchor) {
  out_ << "<text x=\"";
  Number(out_, x);
  out_ << "\" y=\"";
  Number(out_, y);
  out_ << "\" class=\"" << cls << "\" text-anchor=\"" << anchor << "\">";
  AppendXmlText(out_, text);
  out_ << "</text>\n";
}

// The writer keeps a reference to out, which must outlive it.
std::unique_ptr<Writer> MakeHtmlWriter(Out& out) {
  return std::make_unique<HtmlWriter>(out);
}

}  // namespace zolan
