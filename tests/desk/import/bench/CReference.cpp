/*
 * Imports one supply as a bare baseline. The three zips in the incoming folder, and the plan zip
 * found inside them, are inflated into memory and optionally written out. Their text entries are
 * then parsed line by line and inserted through prepared SQLite statements. Everything runs in one
 * transaction: a PACCHETTI row is inserted first so its rowid keys every ORVEL, UIU, DM and SC
 * row, and that row gets its STUN, folder and period only at the end. Any failure returns false
 * with the reason in error, and the transaction is left uncommitted.
 */
#include "CReference.h"

#include <sys/stat.h>
#include <zip.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "common/Cp1252.h"
#include "desk/core/import/SupplyReaders.h"

namespace pelorin::bench {

namespace {

// Finalizes its statement when it goes out of scope, so every early return releases whatever was
// prepared. Finalizing a null statement does nothing, so unprepared members are harmless.
struct Statement {
  sqlite3_stmt* stmt = nullptr;
  ~Statement() { sqlite3_finalize(stmt); }
};

// Stores the reason and returns false, so a caller can write return fail(...) in one step.
bool fail(std::string* error, const std::string& why) {
  *error = why;
  return false;
}

// Runs SQL that returns no rows. On failure it copies SQLite's message into error, or "sqlite"
// when none was given, and frees the message.
bool exec(sqlite3* db, const char* sql, std::string* error) {
  char* message = nullptr;
  if (sqlite3_exec(db, sql, nullptr, nullptr, &message) == SQLITE_OK) return true;
  *error = message ? message : "sqlite";
  sqlite3_free(message);
  return false;
}

bool prepare(sqlite3* db, const std::string& sql, Statement& into, std::string* error) {
  if (sqlite3_prepare_v2(db, sql.c_str(), -1, &into.stmt, nullptr) == SQLITE_OK) return true;
  return fail(error, sqlite3_errmsg(db));
}

// Puts ID_PACCHETTO first and then one placeholder per layout field, in layout order.
// insertRecords relies on this when it binds the supply at 1 and the fields from index 2.
std::string insertSql(const char* table, FieldLayout layout) {
  std::string columns = "ID_PACCHETTO", marks = "?";
  for (const FieldSpec& field : layout) {
    columns += ", ";
    columns += field.column;
    marks += ", ?";
  }
  return std::string("INSERT INTO ") + table + " (" + columns + ") VALUES (" + marks + ")";
}

// Lines ended by CR, LF or CR LF.
template <typename Each>
void lines(std::string_view text, Each each) {
  while (!text.empty()) {
    size_t end = text.find_first_of("\r\n");
    if (end == std::string_view::npos) end = text.size();
    each(text.substr(0, end));
    // A CR directly followed by an LF counts as one line end. So "a\r\nb" gives "a","b", while
    // "a\n\rb" gives "a","","b".
    if (end < text.size() && text[end] == '\r' && end + 1 < text.size() && text[end + 1] == '\n') ++end;
    // A final line end yields no empty last line, because the loop stops once the text is empty:
    // "a\r\n" gives only "a".
    text.remove_prefix(end < text.size() ? end + 1 : end);
  }
}

// Returns the text up to the next '|' and drops it together with the bar. Without a bar, the whole
// rest is the field and the line becomes empty, so missing trailing fields read as empty.
std::string_view field(std::string_view& line) {
  const size_t bar = line.find('|');
  std::string_view out = line.substr(0, bar);
  line.remove_prefix(bar == std::string_view::npos ? line.size() : bar + 1);
  return out;
}

void bindText(sqlite3_stmt* stmt, int index, std::string_view text, std::string& scratch) {
  // Values made only of bytes below 0x80 are bound as they are. Any higher byte converts the whole
  // value from Windows-1252 to UTF-8 in scratch first. SQLITE_TRANSIENT makes SQLite copy the
  // bytes, so scratch can be reused by the next field.
  for (char c : text) {
    if (static_cast<unsigned char>(c) >= 0x80) {
      scratch = common::cp1252ToUtf8(text);
      sqlite3_bind_text(stmt, index, scratch.data(), int(scratch.size()), SQLITE_TRANSIENT);
      return;
    }
  }
  sqlite3_bind_text(stmt, index, text.data(), int(text.size()), SQLITE_TRANSIENT);
}

// ddmmyyyy -> yyyy-mm-dd (the benchmark's dates are sound).
void bindDate(sqlite3_stmt* stmt, int index, std::string_view text) {
  // Anything shorter than eight characters binds NULL. Longer texts use only their first eight, so
  // "15022023" and "15022023X" both bind "2023-02-15".
  if (text.size() < 8) {
    sqlite3_bind_null(stmt, index);
    return;
  }
  const char iso[10] = {text[4], text[5], text[6], text[7], '-', text[2], text[3], '-', text[0], text[1]};
  sqlite3_bind_text(stmt, index, iso, 10, SQLITE_TRANSIENT);
}

// Inserts one row per line of text, with the supply id at parameter 1 and each layout field taken
// from the line in turn and bound by its kind. After the first failed step the remaining lines are
// skipped, and the database's message becomes the error.
bool insertRecords(sqlite3* db, sqlite3_stmt* stmt, sqlite3_int64 supply, FieldLayout layout,
                   std::string_view text, std::string* error) {
  std::string scratch, number;
  bool ok = true;
  lines(text, [&](std::string_view line) {
    if (!ok) return;
    sqlite3_bind_int64(stmt, 1, supply);
    int index = 2;
    for (const FieldSpec& column : layout) {
      const std::string_view value = field(line);
      switch (column.kind) {
        case FieldKind::Text: bindText(stmt, index, value, scratch); break;
        case FieldKind::Integer:
          // atoi needs a terminated string, so the view is copied into number first; text that
          // does not parse binds 0.
          number.assign(value);
          sqlite3_bind_int(stmt, index, std::atoi(number.c_str()));
          break;
        case FieldKind::Number:
          number.assign(value);
          // Commas become points before strtod, so "12,5" binds 12.5. strtod itself still reads
          // the decimal mark of the process's C locale.
          for (char& c : number)
            if (c == ',') c = '.';
          sqlite3_bind_double(stmt, index, std::strtod(number.c_str(), nullptr));
          break;
        case FieldKind::Date: bindDate(stmt, index, value); break;
      }
      ++index;
    }
    ok = sqlite3_step(stmt) == SQLITE_DONE;
    // Reset lets the same statement take the next line's values. Every index is bound again on
    // each line, so no value carries over.
    sqlite3_reset(stmt);
  });
  return ok || fail(error, sqlite3_errmsg(db));
}

// Every entry of a zip, inflated into memory and written below `folder` when asked;
// `keep` receives the entries whose names it wants.
template <typename Keep>
bool unpack(zip_t* archive, const std::string& folder, bool writeFiles, Keep keep, std::string* error) {
  // mkdir's result is ignored, so an existing folder is accepted. A real failure shows up later,
  // when fopen cannot create a file in it.
  if (writeFiles) mkdir(folder.c_str(), 0777);
  std::vector<char> data;
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    if (zip_stat_index(archive, zip_uint64_t(i), 0, &st) != 0) return fail(error, zip_strerror(archive));
    // One buffer serves every entry and is resized to each entry's uncompressed size. keep sees it
    // only for the current entry and must copy whatever it wants to hold on to.
    data.resize(size_t(st.size));
    zip_file_t* entry = zip_fopen_index(archive, zip_uint64_t(i), 0);
    if (!entry) return fail(error, zip_strerror(archive));
    const zip_int64_t got = zip_fread(entry, data.data(), st.size);
    zip_fclose(entry);
    // Reading fewer bytes than the recorded size fails the whole unpack.
    if (got != zip_int64_t(st.size)) return fail(error, "short read");
    if (writeFiles) {
      const std::string path = folder + '/' + st.name;
      FILE* out = std::fopen(path.c_str(), "wb");
      if (!out) return fail(error, "cannot write " + path);
      const bool written = std::fwrite(data.data(), 1, data.size(), out) == data.size();
      if (std::fclose(out) != 0 || !written) return fail(error, "cannot write " + path);
    }
    keep(std::string_view(st.name), data);
  }
  return true;
}

bool endsWith(std::string_view name, std::string_view tail) {
  return name.size() >= tail.size() && name.substr(name.size() - tail.size()) == tail;
}

}  // namespace

bool referenceImport(sqlite3* db, const ReferenceRun& run, std::string* error) {
  const std::string stun = run.stun;
  const std::string folder = run.supplyFolder;
  if (!exec(db, "BEGIN", error)) return false;
  if (!exec(db, "INSERT INTO PACCHETTI DEFAULT VALUES", error)) return false;
  // This rowid is the ID_PACCHETTO bound into every row below and used by the final UPDATE.
  const sqlite3_int64 supply = sqlite3_last_insert_rowid(db);
  if (run.writeFiles) mkdir(folder.c_str(), 0777);

  std::string docList, censusHeader, census, polygons, sheets, metricHeader, plans;
  // Copies each entry whose name ends with one of the tails into the matching string, by position
  // in the two arrays. A later entry with the same tail replaces an earlier one.
  auto keepText = [&](std::string_view name, const std::vector<char>& data) {
    const std::string_view tails[] = {"_DOC.LIS", "_DC.LIS",    "_DC.DAT", "_DM.DAT",
                                      "_SC.DAT",  "_DM_PL.LIS", "_PL.zip"};
    std::string* into[] = {&docList, &censusHeader, &census, &polygons, &sheets, &metricHeader, &plans};
    for (size_t i = 0; i < std::size(tails); ++i)
      if (endsWith(name, tails[i])) into[i]->assign(data.data(), data.size());
  };
  // Each package <stun><suffix> is unpacked under its own subfolder. The plan zip is whichever
  // package entry ends in _PL.zip.
  const std::pair<const char*, const char*> packages[] = {
      {"_40_1.zip", "/DOC"}, {"_41_1.zip", "/DC"}, {"_42_1.zip", "/PL"}};
  for (const auto& [suffix, sub] : packages) {
    const std::string path = std::string(run.incoming) + '/' + stun + suffix;
    int code = 0;
    zip_t* archive = zip_open(path.c_str(), ZIP_RDONLY, &code);
    if (!archive) return fail(error, "cannot open " + path);
    const bool ok = unpack(archive, folder + sub, run.writeFiles, keepText, error);
    // The archives are opened read-only, and zip_discard closes them without writing anything
    // back.
    zip_discard(archive);
    if (!ok) return false;
  }
  {
    zip_error_t zerror;
    zip_error_init(&zerror);
    // The nested plan zip is opened straight from the bytes in plans. With freep 0, libzip does
    // not take ownership of that buffer, which outlives the archive.
    zip_source_t* source = zip_source_buffer_create(plans.data(), plans.size(), 0, &zerror);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &zerror) : nullptr;
    if (!archive) {
      // Only when zip_open_from_source fails does the source still belong to the caller; once the
      // archive is open, it owns the source.
      if (source) zip_source_free(source);
      return fail(error, "cannot open the plan zip");
    }
    // The TIFF entries are only inflated and, when asked, written out; nothing is kept from them
    // for parsing.
    const bool ok = unpack(
        archive, folder + "/PL/TIFF", run.writeFiles, [](std::string_view, const std::vector<char>&) {},
        error);
    zip_discard(archive);
    if (!ok) return false;
  }

  // These statements are finalized by their destructors on every return path. header is prepared
  // only after all the rows are in.
  Statement orvel, uiu, dm, sc, header;
  if (!prepare(db, "INSERT INTO ORVEL (ID_PACCHETTO, PROTOCOLLO, DESCRIZIONE, PATH) VALUES (?, ?, ?, ?)",
               orvel, error) ||
      !prepare(db, insertSql("UIU", censusLayout()), uiu, error) ||
      !prepare(db, insertSql("DM", polygonLayout()), dm, error) ||
      !prepare(db, insertSql("SC", sheetLayout()), sc, error))
    return false;

  std::string periodo;
  int lineNumber = 0;
  bool ok = true;
  const std::string docFolder = folder + "/DOC/";
  // The document list's first line carries the period at 0-based offsets 24–30, and its second
  // line is skipped. Each further line gives a 9-character protocol at offset 16, which also names
  // the document's .dat path under DOC.
  lines(docList, [&](std::string_view line) {
    if (!ok) return;
    ++lineNumber;
    if (lineNumber == 1) {
      periodo.assign(line.substr(24, 7));
      return;
    }
    if (lineNumber == 2) return;
    const std::string_view protocol = line.substr(16, 9);
    // Every ORVEL row gets the same description, built from the period read on the first line.
    const std::string description = "Fornitura relativa a: " + periodo;
    const std::string path = docFolder + std::string(protocol) + ".dat";
    sqlite3_bind_int64(orvel.stmt, 1, supply);
    sqlite3_bind_text(orvel.stmt, 2, protocol.data(), int(protocol.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(orvel.stmt, 3, description.data(), int(description.size()), SQLITE_TRANSIENT);
    sqlite3_bind_text(orvel.stmt, 4, path.data(), int(path.size()), SQLITE_TRANSIENT);
    ok = sqlite3_step(orvel.stmt) == SQLITE_DONE;
    sqlite3_reset(orvel.stmt);
  });
  if (!ok) return fail(error, sqlite3_errmsg(db));
  // The three data files are loaded in this order, and the first failure stops the import.
  if (!insertRecords(db, uiu.stmt, supply, censusLayout(), census, error) ||
      !insertRecords(db, dm.stmt, supply, polygonLayout(), polygons, error) ||
      !insertRecords(db, sc.stmt, supply, sheetLayout(), sheets, error))
    return false;

  // The supply row is completed last, using the period taken from the document list.
  if (!prepare(db, "UPDATE PACCHETTI SET STUN = ?, PATH = ?, DOC_PERIODO_RIF = ? WHERE ID_PACCHETTO = ?",
               header, error))
    return false;
  sqlite3_bind_text(header.stmt, 1, stun.data(), int(stun.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(header.stmt, 2, folder.data(), int(folder.size()), SQLITE_TRANSIENT);
  sqlite3_bind_text(header.stmt, 3, periodo.data(), int(periodo.size()), SQLITE_TRANSIENT);
  sqlite3_bind_int64(header.stmt, 4, supply);
  if (sqlite3_step(header.stmt) != SQLITE_DONE) return fail(error, sqlite3_errmsg(db));
  // Only this COMMIT makes the rows final; every earlier return leaves the transaction open.
  return exec(db, "COMMIT", error);
}

}  // namespace pelorin::bench
