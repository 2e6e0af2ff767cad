#pragma once
// The provinces with their provincial cadastral offices, as compiled into the
// print modules: 107 rows, and a 112-row variant with five former districts.
// Rows are searched in table order; the first equal row wins.

#include <span>
#include <string>
#include <string_view>

namespace engine {

struct ProvinceRow {
  std::string_view abbreviation;  // 2
  std::string_view name;          // up to 25, as printed
  std::string_view office;        // 2; "NP" where the province has no office of its own

  std::string name25() const {
    std::string n(name);
    n.resize(25, ' ');
    return n;
  }
};

class ProvinceTable {
 public:
  constexpr explicit ProvinceTable(std::span<const ProvinceRow> rows) : rows_(rows) {}

  // `abbreviation` / `office` are compared as 2-character fields.
  const ProvinceRow* findByAbbreviation(std::string_view abbreviation) const {
    return find(abbreviation, &ProvinceRow::abbreviation);
  }
  const ProvinceRow* findByOffice(std::string_view office) const {
    return find(office, &ProvinceRow::office);
  }
  std::span<const ProvinceRow> rows() const { return rows_; }
  std::size_t size() const { return rows_.size(); }

 private:
  const ProvinceRow* find(std::string_view value, std::string_view ProvinceRow::*column) const {
    std::string v(value.substr(0, 2));
    v.resize(2, ' ');
    for (const ProvinceRow& r : rows_)
      if (r.*column == v) return &r;
    return nullptr;
  }

  std::span<const ProvinceRow> rows_;
};

// Held by the driver and the municipality checks.
const ProvinceTable& provinceTable107();
// Held by the sub-unit list and the unified form.
const ProvinceTable& provinceTable112();

}  // namespace engine
