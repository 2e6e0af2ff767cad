/* The engine benchmark's bare libharu program: draws the words and lines of a
 * list of documents with libharu alone, compression on, one PDF each.
 *   bare_libharu <list> <folder>
 * The list, written by the benchmark, holds one operation a line:
 *   D                              a new document
 *   P <width> <height>             a new page (tenths of a millimetre)
 *   F <size> <font>                the font of the texts that follow
 *   T <x> <y> <length>             a text, its bytes on the next line
 *   L <style> <x1> <y1> <x2> <y2>  a line, style 0 thin */

#include <hpdf.h>
#include <malloc.h>
#include <stdio.h>
#include <string.h>

static const float kPt = 72.0f / 254.0f;

static int save(HPDF_Doc pdf, const char* folder, int n) {
  char name[4096];
  snprintf(name, sizeof name, "%s/B%07d.pdf", folder, n);
  const int ok = HPDF_SaveToFile(pdf, name) == HPDF_OK;
  HPDF_Free(pdf);
  return ok;
}

int main(int argc, char** argv) {
  if (argc != 3) return 2;
  /* Freed memory kept for the next document, as the maker's PDF layer keeps it. */
  mallopt(M_MMAP_THRESHOLD, 4 << 20);
  mallopt(M_TRIM_THRESHOLD, 16 << 20);
  mallopt(M_TOP_PAD, 1 << 20);
  FILE* in = fopen(argv[1], "rb");
  if (!in) return 1;
  HPDF_Doc pdf = NULL;
  HPDF_Page page = NULL;
  HPDF_Font font = NULL;
  float size = 0;
  int n = 0;
  char line[512], text[1024];
  while (fgets(line, sizeof line, in)) {
    if (line[0] == 'D') {
      if (pdf && !save(pdf, argv[2], n++)) return 1;
      pdf = HPDF_New(NULL, NULL);
      if (!pdf) return 1;
      HPDF_SetCompressionMode(pdf, HPDF_COMP_ALL);
      page = NULL;
      font = NULL;
    } else if (!pdf) {
      return 1;
    } else if (line[0] == 'P') {
      int w = 0, h = 0;
      if (sscanf(line + 1, "%d %d", &w, &h) != 2) return 1;
      page = HPDF_AddPage(pdf);
      HPDF_Page_SetWidth(page, (float)w * kPt);
      HPDF_Page_SetHeight(page, (float)h * kPt);
    } else if (line[0] == 'F') {
      char name[128];
      if (sscanf(line + 1, "%f %127s", &size, name) != 2) return 1;
      font = HPDF_GetFont(pdf, name, "WinAnsiEncoding");
    } else if (line[0] == 'T') {
      int x = 0, y = 0;
      size_t length = 0;
      if (sscanf(line + 1, "%d %d %zu", &x, &y, &length) != 3 || length >= sizeof text ||
          fread(text, 1, length + 1, in) != length + 1)
        return 1;
      text[length] = '\0';
      if (page && font) {
        HPDF_Page_BeginText(page);
        HPDF_Page_SetFontAndSize(page, font, size);
        HPDF_Page_TextOut(page, (float)x * kPt, (float)y * kPt, text);
        HPDF_Page_EndText(page);
      }
    } else if (line[0] == 'L') {
      int style = 0, x1 = 0, y1 = 0, x2 = 0, y2 = 0;
      if (sscanf(line + 1, "%d %d %d %d %d", &style, &x1, &y1, &x2, &y2) != 5) return 1;
      if (page) {
        HPDF_Page_SetLineWidth(page, style == 0 ? 0.3f : 0.6f);
        HPDF_Page_MoveTo(page, (float)x1 * kPt, (float)y1 * kPt);
        HPDF_Page_LineTo(page, (float)x2 * kPt, (float)y2 * kPt);
        HPDF_Page_Stroke(page);
      }
    }
  }
  fclose(in);
  return pdf && !save(pdf, argv[2], n) ? 1 : 0;
}
