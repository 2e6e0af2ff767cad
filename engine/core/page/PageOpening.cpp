/*
 * Draws the frame every form page shares, through one Page object per call. openPage closes any
 * open page, creates the next one and opens a text object. heading prints office, municipality,
 * section and title lines, and footer prints the check code, time stamp, fiscal code and page
 * counter. The heading's title digit picks a row of kFormTitles, and mode "SA" trims the frame.
 * Each step goes through a PageWriter, so the first failure is recorded once in the job and ends
 * the drawing.
 */
#include "engine/core/page/PageOpening.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>

#include "common/FileNames.h"
#include "common/WorkFileNames.h"
#include "engine/core/page/PageTextItem.h"
#include "engine/core/page/PageWriter.h"
#include "engine/core/page/PdfSession.h"
#include "engine/runtime/Field.h"

namespace engine {

namespace {

// Printed in this order; "pag. " last, so mode "SA" can leave it out.
constexpr PageTextItem kStaticItems[] = {
    {"Ufficio Provinciale di", 1300, 2800},
    {": ", 1580, 2800},
    {"Comune di ", 1440, 2760},
    {": ", 1580, 2760},
    {"pag. ", 1700, 40},
};

// The part of the heading that depends on the form: title text and position, form code, and the
// right edge of the box around that code.
struct FormTitle {
  PageTextItem title;
  const char* formCode;  // at (1700, 2630)
  int boxX2;             // 0: no box
};

// Rows for the title digits '1' to '9'.
constexpr FormTitle kFormTitles[] = {
    {{"", 500, 2630}, "mod. D1", 1850},
    {{"DICHIARAZIONE DI FABBRICATO URBANO A DESTINAZIONE ORDINARIA", 400, 2580}, "mod. 1NB - parte I", 2000},
    {{"DICHIARAZIONE DI UNITA'IMMOBILIARE A DESTINAZIONE ORDINARIA", 400, 2580}, "mod. 1NB - parte II", 2000},
    {{"DICHIARAZIONE DI IMMOBILI URBANI compresi nell'art.10 della legge 1249/39 ", 400, 2580},
     "mod. 2NB - parte I",
     2000},
    {{"CONSISTENZA E CARATTERISTICHE DEGLI IMMOBILI DELL'AZIENDA", 450, 2580}, "mod. 2NB - parte II", 2000},
    {{"ELENCO DEI SUBALTERNI ASSEGNATI", 650, 2580}, "  Elenco Subalterni", 2000},
    {{"", 450, 2580}, "", 2000},
    {{"ACQUISIZIONE DATI METRICI - CALCOLO DELLE SUPERFICI CATASTALI", 450, 2580}, "", 0},
    {{"DOCUMENTO DI PREALLINEAMENTO", 800, 2580}, "mod. D1", 1850},
};

// Page size in the same 0.1 mm units as the text positions.
constexpr int kPageWidth = 2100;
constexpr int kPageHeight = 2950;
constexpr std::string_view kLogoName = common::workfiles::kLogo;

// 9 positions, right-justified, leading zeros as blanks (0 gives 9 blanks).
std::string pageCounter(std::int32_t v) {
  // Zero and negatives give blanks. Otherwise "%9d" pads to at least nine characters and the last
  // nine are kept, so 42 gives seven blanks then "42", and 1234567890 gives "234567890".
  if (v <= 0) return std::string(9, ' ');
  char buf[16];
  std::snprintf(buf, sizeof buf, "%9d", v);
  return std::string(buf).substr(std::string(buf).size() - 9);
}

// Looks up the logo name without regard to case. It searches the work folder, or the current
// directory when the folder is blank, where a match comes back as a bare file name. With no match
// the folder joined with the expected name is returned.
std::string logoPath(const PrintJobArea& job) {
  const std::string folder = job.workFolder();
  const std::filesystem::path dir =
      folder.empty() ? std::filesystem::path(".") : std::filesystem::path(folder);
  if (auto found = common::findNoCase(dir, std::string(kLogoName))) {
    return folder.empty() ? found->filename().string() : found->string();
  }
  return (std::filesystem::path(folder) / kLogoName).string();
}

// One page's drawing; each step returns false after reporting its failure.
class Page {
 public:
  // The writer reports into the same job, so a failed step stops the later steps of this page.
  Page(PrintJobArea& job, PageHeading& heading, char titleFlag)
      : job_(job), h_(heading), titleFlag_(titleFlag), api_(pdf()), w_(job) {}

  void draw();

 private:
  bool fail(std::string_view message) { return w_.fail(message); }
  bool regular() { return w_.font("Times-Roman", 9.0f); }
  bool bold() { return w_.font("Times-Bold", 9.0f); }
  bool titleFont() { return w_.font("Times-Bold", 10.0f); }
  bool text(std::string_view t, int x, int y) { return w_.text(t, x, y); }
  // A blank field prints nothing and counts as success.
  bool textIfSet(std::string_view t, int x, int y) { return rt::isBlank(t) || text(t, x, y); }

  bool openPage();
  bool heading(const FormTitle* row);
  bool footer();

  PrintJobArea& job_;
  PageHeading& h_;
  char titleFlag_;
  pdfutil::PdfApi& api_;
  PageWriter w_;
};

bool Page::openPage() {
  // An open page has its text object added and is closed before the next page is created.
  if (h_.pageOpen[0] == '1') {
    if (api_.PdfAddObjTxt() != 1) return fail(msg::kAddObjectFailed);
    if (api_.PdfClosePage() != 1) return fail(msg::kClosePageFailed);
  }
  h_.setPageNumber(h_.pageNumber() + 1);
  if (api_.PdfCreatePage(h_.pageNumber(), kPageWidth, kPageHeight) != 1) return fail(msg::kNewPageFailed);
  // Only this line sets the page-open flag, so the logo goes on the first page this heading opens
  // and on no later one.
  if (h_.pageOpen[0] == '0') {
    h_.pageOpen[0] = '1';
    const std::string logo = logoPath(job_);
    char name[200] = {};
    // A path that does not fit is refused rather than cut to another file's name.
    if (logo.size() >= sizeof name || (std::memcpy(name, logo.data(), logo.size()),
                                       api_.PdfImportTIFF(name, 100, 2700, 0.0f, 0, 0, 0.15f, 0.0f) != 1)) {
      // The message is the failure text padded with blanks to 50 bytes, followed by the logo path.
      std::string message(50, ' ');
      message.replace(0, msg::kLogoFailed.size(), msg::kLogoFailed);
      message += logo;
      return fail(message);
    }
  }
  // Every later text of the page goes into this object, in the regular font unless a step changes
  // it.
  if (api_.PdfCreateObjTxt() != 1) return fail(msg::kTextObjectFailed);
  return regular();
}

bool Page::heading(const FormTitle* row) {
  if (!bold()) return false;
  if (!textIfSet(fieldView(h_.province), 1600, 2800)) return false;
  if (!textIfSet(fieldView(h_.municipality), 1600, 2760)) return false;
  if (!rt::isBlank(fieldView(h_.section))) {
    if (!regular() || !text("Sezione: ", 1440, 2720)) return false;
    if (!bold() || !text(fieldView(h_.section), 1600, 2720)) return false;
  }
  const char digit = h_.titleDigit[0];
  // Forms 8 and 9 skip both unified-form title lines.
  if (digit != '8' && digit != '9') {
    if (titleFlag_ == '1') {
      if (!regular() || !text("MODELLO UNICO INFORMATICO DI AGGIORNAMENTO DEGLI ATTI CATASTALI", 400, 2660))
        return false;
    }
    if (!titleFont() || !text("ACCERTAMENTO DELLA PROPRIETA' IMMOBILIARE URBANA", 450, 2620)) return false;
  }
  // With no title row the footer stays in the title font.
  if (!titleFont()) return false;
  if (row) {
    if (!textIfSet(row->title.text, row->title.x, row->title.y)) return false;
    if (!regular() || !textIfSet(row->formCode, 1700, 2630)) return false;
  }
  return true;
}

bool Page::footer() {
  const bool sa = std::string_view(h_.mode, 2) == "SA";
  if (!rt::isBlank(fieldView(h_.checkCode))) {
    const std::tm now = PdfSession::instance().now();
    char date[16];
    char time[16];
    // Day/month/year with a trailing colon; tm_year counts from 1900, so % 100 keeps its last two
    // digits.
    std::snprintf(date, sizeof date, "%02d/%02d/%02d:", now.tm_mday % 100, (now.tm_mon + 1) % 100,
                  now.tm_year % 100);
    std::snprintf(time, sizeof time, "%02d.%02d.%02d", now.tm_hour % 100, now.tm_min % 100, now.tm_sec % 100);
    if (!text(fieldView(h_.checkCode), 120, 80) || !text(date, 1800, 80) || !text(time, 1920, 80))
      return false;
  }
  if (!rt::isBlank(fieldView(h_.fiscalCode)) && std::string_view(h_.mode, 2) == "SP") {
    if (!text(fieldView(h_.fiscalCode), 1480, 80)) return false;
  }
  if (!sa) {
    if (!text(pageCounter(h_.pageNumber()), 1725, 40) || !text("di", 1850, 40) ||
        !text(pageCounter(h_.pageTotal()), 1875, 40))
      return false;
  }
  return true;
}

void Page::draw() {
  if (!openPage()) return;
  const char digit = h_.titleDigit[0];
  // Digits '1' to '9' pick kFormTitles rows in order; any other digit gives no row, so no title,
  // form code or box.
  const FormTitle* row = digit >= '1' && digit <= '9' ? &kFormTitles[digit - '1'] : nullptr;
  const bool sa = std::string_view(h_.mode, 2) == "SA";

  // In mode "SA" a digit-8 page gets only its title line: no static items, heading or footer.
  if (sa && digit == '8') {
    text(row->title.text, row->title.x, row->title.y);
    return;
  }
  for (const PageTextItem& item : kStaticItems) {
    if (sa && std::string_view(item.text) == "pag. ") continue;
    // The first failed text ends the drawing; the writer has already recorded it.
    if (!text(item.text, item.x, item.y)) return;
  }
  if (!heading(row) || !footer()) return;
  // The box is drawn only for rows with a right edge, which leaves out row 8.
  if (row && row->boxX2 != 0) {
    w_.box(BoxSpec{1, 1690, 2670, row->boxX2, 2610});
  }
}

}  // namespace

// Returns 0 whatever happens; the job's status carries the outcome.
int openFormPage(PrintJobArea& job, PageHeading& heading, char titleFlag) {
  Page(job, heading, titleFlag).draw();
  return 0;
}

}  // namespace engine
