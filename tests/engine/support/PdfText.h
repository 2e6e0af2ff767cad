#pragma once
// A printed PDF read back with pdftotext: words with their boxes (-bbox) or
// one text per page (-layout). Places are in the forms' units (0.1 mm from
// the bottom-left corner): x_pt = x * 72/254, baseline (2950 - y) * 72/254.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <regex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace pdftext {

struct Word {
  double xMin, yMin, xMax, yMax;
  std::string text;
};
using Page = std::vector<Word>;

inline std::string unescapeXml(std::string s) {
  const std::pair<const char*, const char*> entities[] = {{"&amp;", "&"},   {"&lt;", "<"},   {"&gt;", ">"},
                                                          {"&quot;", "\""}, {"&apos;", "'"}, {"&#39;", "'"}};
  for (const auto& [from, to] : entities)
    for (std::size_t at; (at = s.find(from)) != std::string::npos;) s.replace(at, std::strlen(from), to);
  return s;
}

inline std::string readAll(const std::filesystem::path& file) {
  std::ifstream in(file);
  std::stringstream all;
  all << in.rdbuf();
  return all.str();
}

// The words of each page with their boxes in points from the top-left corner.
inline std::vector<Page> readWords(const std::filesystem::path& pdf) {
  const std::filesystem::path html = pdf.string() + ".html";
  const std::string cmd = "pdftotext -bbox '" + pdf.string() + "' '" + html.string() + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  const std::string s = readAll(html);
  std::vector<Page> pages;
  const std::regex tag(
      R"re(<page |<word xMin="([\d.]+)" yMin="([\d.]+)" xMax="([\d.]+)" yMax="([\d.]+)">([^<]*)</word>)re");
  for (std::sregex_iterator it(s.begin(), s.end(), tag), end; it != end; ++it) {
    const auto& m = *it;
    if (m.str(0) == "<page ")
      pages.emplace_back();
    else if (!pages.empty())
      pages.back().push_back({std::stod(m.str(1)), std::stod(m.str(2)), std::stod(m.str(3)),
                              std::stod(m.str(4)), unescapeXml(m.str(5))});
  }
  return pages;
}

// One text per page, laid out as pdftotext -layout lays it.
inline std::vector<std::string> pageTexts(const std::filesystem::path& pdf) {
  const std::filesystem::path txt = pdf.string() + ".txt";
  const std::string cmd = "pdftotext -layout '" + pdf.string() + "' '" + txt.string() + "'";
  EXPECT_EQ(std::system(cmd.c_str()), 0) << cmd;
  const std::string s = readAll(txt);
  std::vector<std::string> pages;
  for (std::size_t from = 0, ff; from < s.size(); from = ff + 1) {
    ff = s.find('\f', from);
    if (ff == std::string::npos) break;
    pages.push_back(s.substr(from, ff - from));
  }
  return pages;
}

inline double px(double units) { return units * 72.0 / 254.0; }
inline double baseline(double y) { return (2950.0 - y) * 72.0 / 254.0; }

// Whether the word's box holds the baseline of form height y.
inline bool onLine(const Word& w, int y) {
  const double b = baseline(y);
  return w.yMin - 0.5 <= b && b <= w.yMax + 0.5;
}

// The word `text` set at (x, y); `shift` moves the expected x right, in
// points (leading blanks of a right-justified field).
inline ::testing::AssertionResult at(const Page& page, const std::string& text, int x, int y,
                                     double shift = 0) {
  std::string near;
  for (const Word& w : page) {
    if (w.text != text) continue;
    if (std::fabs(w.xMin - (px(x) + shift)) < 1.0 && onLine(w, y)) return ::testing::AssertionSuccess();
    near += " (" + std::to_string(w.xMin) + "," + std::to_string(w.yMax) + ")";
  }
  return ::testing::AssertionFailure() << "\"" << text << "\" not at (" << px(x) + shift << ", "
                                       << baseline(y) << ") pt; found at:" << near;
}

// The same on page `page` (from 1) of a document.
inline ::testing::AssertionResult at(const std::vector<Page>& pages, int page, const std::string& text, int x,
                                     int y, double shift = 0) {
  if (page < 1 || page > static_cast<int>(pages.size()))
    return ::testing::AssertionFailure() << "no page " << page;
  return at(pages[page - 1], text, x, y, shift) << " on page " << page;
}

// A word expected at a place of a page, for tables of them.
struct WordAt {
  std::string text;
  int x, y;
  double shift = 0;
};
inline void expectAt(const Page& page, std::initializer_list<WordAt> words) {
  for (const WordAt& w : words) EXPECT_TRUE(at(page, w.text, w.x, w.y, w.shift));
}

inline bool has(const Page& page, const std::string& text) {
  return std::any_of(page.begin(), page.end(), [&](const Word& w) { return w.text == text; });
}

// The words of the footer line "pag. N di M" (y 40) from x `fromX` on, left to right.
inline std::vector<Word> footerWords(const Page& page, int fromX = 0) {
  std::vector<Word> line;
  for (const Word& w : page)
    if (w.xMin >= px(fromX) - 1 && onLine(w, 40)) line.push_back(w);
  std::sort(line.begin(), line.end(), [](const Word& a, const Word& b) { return a.xMin < b.xMin; });
  return line;
}

// The page total M of the footer, or -1.
inline int printedTotal(const Page& page) {
  const auto line = footerWords(page);
  for (std::size_t i = 0; i + 1 < line.size(); ++i)
    if (line[i].text == "di") return std::atoi(line[i + 1].text.c_str());
  return -1;
}

// The page number and total of a footer that holds "pag. N di M" and
// nothing else right of x 1700; {-1, -1} otherwise.
inline std::pair<int, int> pageAndTotal(const Page& page) {
  const auto t = footerWords(page, 1700);
  if (t.size() != 4 || t[0].text != "pag." || t[2].text != "di") return {-1, -1};
  return {std::stoi(t[1].text), std::stoi(t[3].text)};
}

}  // namespace pdftext
