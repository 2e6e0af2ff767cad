#pragma once
// Reads back the calls written by the recording stand-in of the PDF library
// (PDFUTIL_recording.so; line format in pdfutil/testing/RecordingPdfUtil.cpp).
// Set PDFUTIL_RECORD to a file before the calls, then readPdfCalls(file).

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

namespace recordedpdf {

struct PdfCall {
  std::string name;
  std::vector<std::string> args;  // texts unescaped to their bytes

  int integer(std::size_t i) const { return std::atoi(args.at(i).c_str()); }
  float real(std::size_t i) const { return std::strtof(args.at(i).c_str(), nullptr); }
  const std::string& text(std::size_t i) const { return args.at(i); }
};

// A text as it lands on the page, with the font current at that point.
struct PlacedText {
  std::string text;
  int x = 0;
  int y = 0;
  int page = 0;  // 1 for the first PdfCreatePage of the recording
  std::string font;
  float size = 0;
  bool operator==(const PlacedText&) const = default;
};

inline void PrintTo(const PlacedText& t, std::ostream* os) {
  *os << "{\"" << t.text << "\" " << t.x << "," << t.y << " p" << t.page << " " << t.font << " " << t.size
      << "}";
}

inline std::string unescape(const std::string& field) {
  std::string out;
  for (std::size_t i = 0; i < field.size(); ++i) {
    if (field[i] == '\\' && i + 3 < field.size() && field[i + 1] == 'x') {
      out += static_cast<char>(std::stoi(field.substr(i + 2, 2), nullptr, 16));
      i += 3;
    } else {
      out += field[i];
    }
  }
  return out;
}

inline std::vector<PdfCall> readPdfCalls(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::vector<PdfCall> calls;
  std::string line;
  while (std::getline(in, line)) {
    PdfCall call;
    std::size_t start = 0, tab;
    bool first = true;
    do {
      tab = line.find('\t', start);
      const std::string field =
          line.substr(start, tab == std::string::npos ? std::string::npos : tab - start);
      if (first)
        call.name = field;
      else
        call.args.push_back(unescape(field));
      first = false;
      start = tab + 1;
    } while (tab != std::string::npos);
    calls.push_back(std::move(call));
  }
  return calls;
}

inline std::vector<PdfCall> only(const std::vector<PdfCall>& calls, const std::string& name) {
  std::vector<PdfCall> out;
  for (const auto& c : calls)
    if (c.name == name) out.push_back(c);
  return out;
}

inline std::vector<PlacedText> placedTexts(const std::vector<PdfCall>& calls) {
  std::vector<PlacedText> out;
  int page = 0;
  std::string font;
  float size = 0;
  for (const auto& c : calls) {
    if (c.name == "PdfCreatePage") {
      ++page;
    } else if (c.name == "PdfCreateFont") {
      font = c.text(0);
      size = c.real(1);
    } else if (c.name == "PdfInsertTxt") {
      out.push_back({c.text(0), c.integer(1), c.integer(2), page, font, size});
    }
  }
  return out;
}

// Drawing calls (texts, lines, page creations) from the `n`th page creation on, that
// one included; -1 when there are fewer pages.
inline long drawingFromPage(const std::vector<PdfCall>& calls, int n) {
  const auto from = std::find_if(calls.begin(), calls.end(), [n, k = 0](const PdfCall& c) mutable {
    return c.name == "PdfCreatePage" && ++k == n;
  });
  if (from == calls.end()) return -1;
  return std::count_if(from, calls.end(), [](const PdfCall& c) {
    return c.name == "PdfInsertTxt" || c.name == "PdfLine" || c.name == "PdfCreatePage";
  });
}

}  // namespace recordedpdf
