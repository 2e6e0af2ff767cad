#include "desk/core/archive/ArchiveListPages.h"

#include <algorithm>

#include "desk/core/archive/ArchiveQuery.h"

namespace pelorin {

namespace {

constexpr int kPageRows = 256;
constexpr std::size_t kPagesHeld = 4;

}  // namespace

bool runWithValues(ArchiveQuery& query, const QString& sql, const ListValues& values) {
  if (!query.prepare(sql)) return false;
  for (const auto& [name, value] : values) query.bindValue(name, value);
  return query.exec();
}

const std::vector<QVariant>* PagedListResult::row(int i) {
  if (i < 0) return nullptr;
  const int number = i / kPageRows;
  auto it = pages_.begin();
  while (it != pages_.end() && it->number != number) ++it;
  if (it != pages_.end()) {
    pages_.splice(pages_.begin(), pages_, it);  // the most recent first; the oldest goes first
  } else {
    // After a page that could not be read, no other is asked for: every cell the view
    // paints would wait on an archive that does not answer. The rows read stay.
    if (unreadable_) return nullptr;
    std::optional<Page> read = readPage(number);
    if (!read) {
      unreadable_ = true;
      if (unread_) unread_(lastError());
      return nullptr;
    }
    pages_.push_front(std::move(*read));
    if (pages_.size() > kPagesHeld) pages_.pop_back();
  }
  const auto& rows = pages_.front().rows;
  const std::size_t k = std::size_t(i - number * kPageRows);
  return k < rows.size() ? &rows[k] : nullptr;
}

// Run, read to its end and finished: no statement stays open between pages. A page
// nearer the end than the start is read in the reverse order, counted from the end:
// the archive steps over the rows before it, and the last page costs as the first.
std::optional<PagedListResult::Page> PagedListResult::readPage(int number) {
  Page page{number, {}};
  const qint64 start = qint64(number) * kPageRows;
  const qint64 end = std::min(start + kPageRows, qint64(rows_));
  const bool fromEnd = !backward_.isEmpty() && end > start && qint64(rows_) - end < start;
  ArchiveQuery q(db_);
  q.setForwardOnly(true);
  const QString slice = fromEnd ? QStringLiteral(" LIMIT %1 OFFSET %2").arg(end - start).arg(rows_ - end)
                                : QStringLiteral(" LIMIT %1 OFFSET %2").arg(kPageRows).arg(start);
  if (!runWithValues(q, (fromEnd ? backward_ : statement_) + slice, values_)) {
    setLastError(q.lastError());
    return std::nullopt;
  }
  const int fields = q.record().count();
  page.rows.reserve(kPageRows);
  while (q.next()) {
    std::vector<QVariant> values(static_cast<std::size_t>(fields));
    for (int f = 0; f < fields; ++f) values[std::size_t(f)] = q.value(f);
    page.rows.push_back(std::move(values));
  }
  q.finish();
  if (fromEnd) std::reverse(page.rows.begin(), page.rows.end());
  return page;
}

}  // namespace pelorin
