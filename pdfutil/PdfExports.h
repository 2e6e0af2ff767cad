#pragma once
// The functions of the PDF library as it exports them (C linkage, 32-bit integers,
// 4-byte floats by value, texts by address). Each returns 1 on success.
// Texts end at a NUL or at their field width: text 150, font name and type 20,
// TIFF file name 200, output path 256 bytes.

#ifdef __cplusplus
extern "C" {
#endif

int PdfSetDocumentLimits(int a, int b, int c, int d, int e);
int PdfCreateDoc(void);
int PdfCreatePage(int pageNumber, int width, int height);
int PdfClosePage(void);
int PdfCreateObjTxt(void);
int PdfAddObjTxt(void);
int PdfCreateFont(const char* name20, float size, const char* type20);
int PdfInsertTxt(const char* text150, int x, int y);
int PdfLine(int style, int x1, int y1, int x2, int y2);
int PdfImportTIFF(const char* name200, int x, int y, float f1, int i1, int i2, float f2, float f3);
int PdfCloseDoc(const char* path256);

#ifdef __cplusplus
}
#endif
