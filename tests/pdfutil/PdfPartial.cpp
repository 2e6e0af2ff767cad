// Exports PdfCreateDoc only.
extern "C" int PdfCreateDoc(void) { return 1; }
