// The job's work files, named from its parameter area.
#include <gtest/gtest.h>

#include <cstring>

#include "engine/core/Areas.h"
#include "engine/core/WorkFiles.h"

namespace {

using namespace engine;

TEST(WorkFiles, BelowTheOutFolderOfTheJob) {
  PrintJobArea area;
  area.clear();
  // The expected names below keep only "/prog/OrvelPDF/" of this value.
  moveField(area.folder, "/prog/OrvelPDF/ and the rest");
  area.kind[0] = 'V';
  std::memcpy(area.code, "042", 3);
  const WorkFiles w(area);
  // Names are built as prefix, kind letter and code, so kind 'V' and code "042" give NCV042; the
  // previous-document files use 'P' in place of the kind.
  EXPECT_EQ(w.document(), "/prog/OrvelPDF/OUT/NCV042.DAT");
  EXPECT_EQ(w.previousDocuments(), "/prog/OrvelPDF/OUT/NCP042.DAT");
  EXPECT_EQ(w.previousDocumentsIndex(), "/prog/OrvelPDF/OUT/NCP042.ARW");
  EXPECT_EQ(w.metricData(), "/prog/OrvelPDF/OUT/NMV042.DAT");
  EXPECT_EQ(w.subUnitList(), "/prog/OrvelPDF/OUT/EPV042.DAT");
  EXPECT_EQ(w.outputPdf(), "/prog/OrvelPDF/OUT/Orvel.PDF");
  EXPECT_EQ(WorkFiles("/w", 'A', "001").document(), "/w/OUT/NCA001.DAT");
  // The register file lies in the folder itself, not under OUT.
  EXPECT_EQ(WorkFiles("/w", 'A', "001").registerData(), "/w/COMUNI.DAT");
}

}  // namespace
