/* The yardstick for the import into a server archive: the same zips unpacked with libzip
 * (the files written, or only inflated) and the same rows loaded through libpq's COPY in
 * one transaction, with nothing else around it. It knows only the shape of the
 * benchmark's supplies. Prints the seconds from the connection made to the commit.
 *
 *   supply_copy_reference <conninfo> <incoming folder> <stun> <supply folder> [--senza-file]
 */
#include <libpq-fe.h>
#include <zip.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>

/* Field kinds in file order: Text, Integer, Number (decimal comma), Date (ddmmyyyy). */
static const char kCensusKinds[] = "TTITDTTTNINTTTTTTTTTTTTTTTTTTTTTTT";
/* Each kind string pairs with the column list of its table minus ID_PACCHETTO, which records()
   writes from the supply key: ten polygon kinds for eleven polygon columns, nine sheet kinds for
   ten sheet columns. */
static const char kPolygonKinds[] = "TTITDIITII";
static const char kSheetKinds[] = "TTITDTITI";

/* Column order must match the field order in the supply's file, after the key. */
static const char kCensusColumns[] =
    "ID_PACCHETTO, COD_AMM, SEZIONE_AMM, ID_IMMOBILE, PROTOCOLLO, DATA_REG, ZONA, CATEGORIA, CLASSE, "
    "CONSISTENZA, SUPERFICIE, RENDITA, PART_SPECIALE, LOTTO, EDIFICIO, SCALA, INT1, INT2, PIANO1, PIANO2, "
    "PIANO3, PIANO4, SEZIONE, FOGLIO, NUMERO, DENOMINATORE, SUBALTERNO, EDIFICIALITA, FLAG_GRAFFATI, "
    "TOPONIMO, INDIRIZZO, CIV1, CIV2, CIV3, FLAG_ULT_IND";
static const char kPolygonColumns[] =
    "ID_PACCHETTO, COD_AMM, SEZIONE_AMM, ID_IMMOBILE, PROTOCOLLO, DATA_REG, PROG_POLIGONO, SUPERFICIE, "
    "AMBIENTE, ALTEZZA, ALTEZZA_MAX";
static const char kSheetColumns[] =
    "ID_PACCHETTO, CODICE_AMM, SEZIONE_AMM, ID_IMMOBILE, PROTOCOLLO, DATA_REG, NOME_FILE_PLAN, NUM_SCHEDA, "
    "FORMATO, SCALA";

/* Windows-1252's 0x80-0x9F; the rest is Latin-1. */
static const unsigned short kCp1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

/* A growable byte buffer, not NUL-terminated; all-zero means empty, and size never exceeds
   capacity. */
typedef struct {
  char* data;
  size_t size, capacity;
} Buffer;

static void put(Buffer* b, const char* s, size_t n) {
  /* Growth doubles with some slack: putting 10 bytes into an empty buffer sets capacity to (0 +
     10) * 2 + 4096 = 4116. */
  if (b->size + n > b->capacity) {
    b->capacity = (b->size + n) * 2 + 4096;
    b->data = realloc(b->data, b->capacity);
    if (!b->data) abort();
  }
  memcpy(b->data + b->size, s, n);
  b->size += n;
}

static void putc1(Buffer* b, char c) { put(b, &c, 1); }

/* A text field: cp1252 to UTF-8, escaped for COPY's text form. */
static void putText(Buffer* b, const char* s, size_t n) {
  for (size_t i = 0; i < n; ++i) {
    const unsigned char c = (unsigned char)s[i];
    if (c < 0x80) {
      /* These four bytes are special in COPY's text form: an unescaped tab would split the field
         and a newline would end the row. */
      if (c == '\\' || c == '\t' || c == '\n' || c == '\r') {
        putc1(b, '\\');
        putc1(b, c == '\\' ? '\\' : c == '\t' ? 't' : c == '\n' ? 'n' : 'r');
      } else {
        putc1(b, (char)c);
      }
      continue;
    }
    /* Bytes 0xA0-0xFF keep their value as the code point, e.g. 0xE8 becomes U+00E8 and is written
       as C3 A8. */
    const unsigned code = c < 0xA0 ? kCp1252High[c - 0x80] : c;
    char utf8[3];
    if (code < 0x800) {
      utf8[0] = (char)(0xC0 | code >> 6);
      utf8[1] = (char)(0x80 | (code & 0x3F));
      put(b, utf8, 2);
    } else {
      utf8[0] = (char)(0xE0 | code >> 12);
      utf8[1] = (char)(0x80 | (code >> 6 & 0x3F));
      utf8[2] = (char)(0x80 | (code & 0x3F));
      put(b, utf8, 3);
    }
  }
}

static void putField(Buffer* b, char kind, const char* s, size_t n) {
  char text[64];
  switch (kind) {
    case 'I': {
      /* The field is cut to 63 characters so that it fits with its NUL; the same array then
         receives the output. */
      if (n >= sizeof text) n = sizeof text - 1;
      memcpy(text, s, n);
      text[n] = 0;
      /* Reprinting through atoi normalizes the number: "007" gives "7", and an empty field or one
         with no digits gives "0". */
      const int length = snprintf(text, sizeof text, "%d", atoi(text));
      put(b, text, (size_t)length);
      return;
    }
    case 'N': {
      if (n >= sizeof text) n = sizeof text - 1;
      memcpy(text, s, n);
      text[n] = 0;
      /* The decimal comma becomes a point for strtod, e.g. "12,5" gives 12.5; %.17g prints enough
         digits to keep the double exact. */
      for (char* p = text; *p; ++p)
        if (*p == ',') *p = '.';
      const int length = snprintf(text, sizeof text, "%.17g", strtod(text, NULL));
      put(b, text, (size_t)length);
      return;
    }
    case 'D':
      /* Shorter fields, including empty ones, become \N, which is COPY's NULL. */
      if (n < 8) {
        put(b, "\\N", 2);
        return;
      }
      {
        /* The ddmmyyyy characters are reordered into yyyy-mm-dd: positions 4-7, then 2-3, then
           0-1. */
        const char iso[10] = {s[4], s[5], s[6], s[7], '-', s[2], s[3], '-', s[0], s[1]};
        put(b, iso, 10);
      }
      return;
    default: putText(b, s, n);
  }
}

/* Every line of `text` (CR, LF or CR LF) as a COPY row: the supply's key, then the fields. */
static void records(Buffer* out, long long supply, const char* kinds, const char* text, size_t size) {
  char key[32];
  /* The key is printed once and then prefixed to every row. */
  const int keyLength = snprintf(key, sizeof key, "%lld", supply);
  const char* end = text + size;
  while (text < end) {
    const char* eol = text;
    while (eol < end && *eol != '\r' && *eol != '\n') ++eol;
    put(out, key, (size_t)keyLength);
    const char* field = text;
    for (const char* kind = kinds; *kind; ++kind) {
      const char* bar = field;
      while (bar < eol && *bar != '|') ++bar;
      putc1(out, '\t');
      putField(out, *kind, field, (size_t)(bar - field));
      /* After the last field, field stays at eol, so any remaining kinds read empty text. */
      field = bar < eol ? bar + 1 : eol;
    }
    putc1(out, '\n');
    /* CR LF counts as one break. A lone CR or LF also counts as one, so "\r\r" yields an empty
       line, still emitted as a row of the key and empty fields. A final break adds no row. */
    if (eol < end && *eol == '\r' && eol + 1 < end && eol[1] == '\n') ++eol;
    text = eol < end ? eol + 1 : end;
  }
}

static int copyRows(PGconn* conn, const char* table, const char* columns, const Buffer* rows) {
  char statement[1024];
  snprintf(statement, sizeof statement, "COPY %s (%s) FROM STDIN", table, columns);
  PGresult* result = PQexec(conn, statement);
  /* The server must answer COPY_IN before any data is sent; otherwise nothing is sent and 0 is
     returned. */
  const int started = PQresultStatus(result) == PGRES_COPY_IN;
  PQclear(result);
  /* The whole buffer goes in one PQputCopyData call. */
  if (!started || PQputCopyData(conn, rows->data, (int)rows->size) != 1 || PQputCopyEnd(conn, NULL) != 1)
    return 0;
  int ok = 1;
  /* Results are drained until NULL, which libpq needs before the connection takes another command;
     the copy succeeds only if every result is COMMAND_OK. */
  while ((result = PQgetResult(conn))) {
    ok = ok && PQresultStatus(result) == PGRES_COMMAND_OK;
    PQclear(result);
  }
  return ok;
}

static int endsWith(const char* name, const char* tail) {
  const size_t n = strlen(name), t = strlen(tail);
  /* A name shorter than the tail never matches; the comparison is case-sensitive. */
  return n >= t && strcmp(name + n - t, tail) == 0;
}

/* What the rows are read from, kept as the entries go by. */
typedef struct {
  /* One buffer per kind of entry, filled across all three zips; plans holds the bytes of the inner
     zip. */
  Buffer documents, census, polygons, sheets, plans;
} Kept;

static Buffer* keptFor(Kept* kept, const char* name) {
  /* Entries are routed by suffix; any other entry gets NULL and is not kept. */
  if (endsWith(name, "_DOC.LIS")) return &kept->documents;
  if (endsWith(name, "_DC.DAT")) return &kept->census;
  if (endsWith(name, "_DM.DAT")) return &kept->polygons;
  if (endsWith(name, "_SC.DAT")) return &kept->sheets;
  if (endsWith(name, "_PL.zip")) return &kept->plans;
  return NULL;
}

static int unpack(zip_t* archive, const char* folder, int writeFiles, Kept* kept) {
  /* An already existing folder is fine here, since mkdir's result is not checked. */
  if (writeFiles) mkdir(folder, 0777);
  /* One scratch buffer serves every entry. It grows to the largest entry, and size is reset to 0
     for each one. */
  Buffer data = {NULL, 0, 0};
  const zip_int64_t count = zip_get_num_entries(archive, 0);
  for (zip_int64_t i = 0; i < count; ++i) {
    zip_stat_t st;
    if (zip_stat_index(archive, (zip_uint64_t)i, 0, &st) != 0) return 0;
    data.size = 0;
    if (st.size > data.capacity) {
      data.capacity = (size_t)st.size;
      data.data = realloc(data.data, data.capacity + 1);
    }
    zip_file_t* entry = zip_fopen_index(archive, (zip_uint64_t)i, 0);
    if (!entry) return 0;
    /* The whole entry is read in one call; a short read fails the unpack. */
    const zip_int64_t got = zip_fread(entry, data.data, st.size);
    zip_fclose(entry);
    if (got != (zip_int64_t)st.size) return 0;
    data.size = (size_t)got;
    if (writeFiles) {
      char path[4096];
      snprintf(path, sizeof path, "%s/%s", folder, st.name);
      FILE* out = fopen(path, "wb");
      if (!out) return 0;
      const int written = fwrite(data.data, 1, data.size, out) == data.size;
      if (fclose(out) != 0 || !written) return 0;
    }
    /* With kept NULL, as for the inner plans zip, entries are only written or only inflated. */
    Buffer* into = kept ? keptFor(kept, st.name) : NULL;
    /* The entry is copied into its kept buffer because data is overwritten by the next entry. */
    if (into) put(into, data.data, data.size);
  }
  free(data.data);
  return 1;
}

static int load(PGconn* conn, const char* incoming, const char* stun, const char* folder, int writeFiles) {
  /* Everything runs in one transaction, so the rows appear only at the COMMIT inside the timed
     span. */
  PGresult* result = PQexec(conn, "BEGIN");
  PQclear(result);
  /* The new PACCHETTI row's ID is the key of every copied row; STUN, PATH and the period are set
     by the UPDATE at the end. */
  result = PQexec(conn, "INSERT INTO PACCHETTI DEFAULT VALUES RETURNING ID_PACCHETTO");
  if (PQresultStatus(result) != PGRES_TUPLES_OK) return 0;
  const long long supply = atoll(PQgetvalue(result, 0, 0));
  PQclear(result);
  if (writeFiles) mkdir(folder, 0777);

  Kept kept;
  memset(&kept, 0, sizeof kept);
  /* For stun S, incoming/S_40_1.zip is unpacked into folder/DOC, _41_1.zip into folder/DC and
     _42_1.zip into folder/PL. */
  const char* packages[][2] = {{"_40_1.zip", "/DOC"}, {"_41_1.zip", "/DC"}, {"_42_1.zip", "/PL"}};
  for (int p = 0; p < 3; ++p) {
    char path[4096], target[4096];
    snprintf(path, sizeof path, "%s/%s%s", incoming, stun, packages[p][0]);
    snprintf(target, sizeof target, "%s%s", folder, packages[p][1]);
    int code = 0;
    zip_t* archive = zip_open(path, ZIP_RDONLY, &code);
    if (!archive) return 0;
    const int ok = unpack(archive, target, writeFiles, &kept);
    zip_discard(archive);
    if (!ok) return 0;
  }
  {
    zip_error_t error;
    zip_error_init(&error);
    /* The _PL.zip entry kept from the packages is opened from memory, and its entries go to
       folder/PL/TIFF. */
    zip_source_t* source = zip_source_buffer_create(kept.plans.data, kept.plans.size, 0, &error);
    zip_t* archive = source ? zip_open_from_source(source, ZIP_RDONLY, &error) : NULL;
    if (!archive) return 0;
    char target[4096];
    snprintf(target, sizeof target, "%s/PL/TIFF", folder);
    const int ok = unpack(archive, target, writeFiles, NULL);
    zip_discard(archive);
    if (!ok) return 0;
  }

  /* The documents: the period from the first line, a protocol per line from the third. */
  Buffer orvel = {NULL, 0, 0};
  char period[8] = {0};
  const char* text = kept.documents.data;
  const char* end = text + kept.documents.size;
  for (int line = 1; text < end; ++line) {
    const char* eol = text;
    while (eol < end && *eol != '\r' && *eol != '\n') ++eol;
    /* A first line of at least 31 characters gives the period: the 7 characters at offset 24. */
    if (line == 1 && eol - text >= 31) memcpy(period, text + 24, 7);
    /* From the third line on, lines of at least 25 characters give a protocol: the 9 characters at
       offset 16. It is used both as PROTOCOLLO and as the file name in PATH. */
    if (line > 2 && eol - text >= 25) {
      char row[1024];
      const int length = snprintf(row, sizeof row, "%lld\t%.9s\tFornitura relativa a: %s\t%s/DOC/%.9s.dat\n",
                                  supply, text + 16, period, folder, text + 16);
      put(&orvel, row, (size_t)length);
    }
    if (eol < end && *eol == '\r' && eol + 1 < end && eol[1] == '\n') ++eol;
    text = eol < end ? eol + 1 : end;
  }
  Buffer uiu = {NULL, 0, 0}, dm = {NULL, 0, 0}, sc = {NULL, 0, 0};
  /* All four row buffers are built completely in memory before any COPY starts. */
  records(&uiu, supply, kCensusKinds, kept.census.data, kept.census.size);
  records(&dm, supply, kPolygonKinds, kept.polygons.data, kept.polygons.size);
  records(&sc, supply, kSheetKinds, kept.sheets.data, kept.sheets.size);
  /* The four COPYs run in order, and the first one that fails stops the load. */
  if (!copyRows(conn, "ORVEL", "ID_PACCHETTO, PROTOCOLLO, DESCRIZIONE, PATH", &orvel) ||
      !copyRows(conn, "UIU", kCensusColumns, &uiu) || !copyRows(conn, "DM", kPolygonColumns, &dm) ||
      !copyRows(conn, "SC", kSheetColumns, &sc))
    return 0;

  char id[32];
  snprintf(id, sizeof id, "%lld", supply);
  /* All parameters go as text, so the ID is printed for $4. */
  const char* values[] = {stun, folder, period, id};
  result = PQexecParams(conn,
                        "UPDATE PACCHETTI SET STUN = $1, PATH = $2, DOC_PERIODO_RIF = $3 "
                        "WHERE ID_PACCHETTO = $4",
                        4, NULL, values, NULL, NULL, 0);
  const int updated = PQresultStatus(result) == PGRES_COMMAND_OK;
  PQclear(result);
  if (!updated) return 0;
  result = PQexec(conn, "COMMIT");
  const int committed = PQresultStatus(result) == PGRES_COMMAND_OK;
  PQclear(result);
  return committed;
}

int main(int argc, char** argv) {
  /* Five arguments write the files; a sixth, exactly "--senza-file", only inflates them. */
  if (argc != 5 && !(argc == 6 && strcmp(argv[5], "--senza-file") == 0)) {
    fprintf(stderr,
            "uso: %s <conninfo> <cartella delle forniture> <stun> <cartella della fornitura> "
            "[--senza-file]\n",
            argv[0]);
    return 2;
  }
  PGconn* conn = PQconnectdb(argv[1]);
  if (PQstatus(conn) != CONNECTION_OK) {
    fprintf(stderr, "collegamento: %s", PQerrorMessage(conn));
    return 1;
  }
  struct timespec from, to;
  /* The monotonic clock starts after the connection is made, so connecting is not timed. */
  clock_gettime(CLOCK_MONOTONIC, &from);
  const int done = load(conn, argv[2], argv[3], argv[4], argc == 5);
  clock_gettime(CLOCK_MONOTONIC, &to);
  if (!done) {
    fprintf(stderr, "caricamento non riuscito: %s", PQerrorMessage(conn));
    PQfinish(conn);
    return 1;
  }
  PQfinish(conn);
  /* The nanosecond difference may be negative and is summed with the seconds: from 1.9 s to 3.1 s
     gives (3 - 1) + (0.1 - 0.9) = 1.2. */
  printf("secondi=%.4f\n", (double)(to.tv_sec - from.tv_sec) + (double)(to.tv_nsec - from.tv_nsec) / 1e9);
  return 0;
}
