// The unit detail dialog and the plan viewer driven offscreen.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPrinter>
#include <QSlider>
#include <QTimer>

#include <cerrno>

#include "ShownColumns.h"
#include "desk/core/review/Attachments.h"
#include "desk/gui/review/TdlgUIU.h"
#include "desk/gui/review/TfrmImage.h"
#include "support/ReviewCopies.h"
#include "support/ReviewSupplies.h"

namespace pelorin::test {
namespace {

// The plan viewer over a plan written by writePlan. The zoom slider runs from 1 to 250. Fitting
// disables the slider and gives back the manual zoom when left. Printing to PDF warns only while
// fit-to-page is ticked.
TEST_F(Plans, ViewerZoomsFitsAndPrints) {
  const QString plan = writePlan("abc123.001", 800);
  TfrmImage viewer(t.context(), nullptr, plan);
  EXPECT_EQ(viewer.windowTitle(), "Visualizzazione planimetria");
  EXPECT_EQ(viewer.image().format(), QImage::Format_Mono);
  viewer.show();
  EXPECT_TRUE(viewer.fitPageTick()->isChecked());
  viewer.zoomSlider()->setValue(50);
  EXPECT_EQ(viewer.shownZoom(), 50);
  EXPECT_EQ(viewer.zoomSlider()->minimum(), 1);
  EXPECT_EQ(viewer.zoomSlider()->maximum(), 250);
  // Fitting computes its own zoom, so the slider is disabled. Unticking brings back the 50 set
  // before.
  viewer.fitTick()->setChecked(true);
  EXPECT_FALSE(viewer.zoomSlider()->isEnabled());
  EXPECT_GT(viewer.shownZoom(), 0);
  keepForReview(viewer, "planimetria.png");
  viewer.fitTick()->setChecked(false);
  EXPECT_EQ(viewer.shownZoom(), 50);

  QPrinter printer(QPrinter::HighResolution);
  printer.setOutputFormat(QPrinter::PdfFormat);
  printer.setOutputFileName(QDir(t.programFolder()).filePath("plan.pdf"));
  // Fit-to-page is ticked by default, as checked above, so this print raises the single warning
  // that real dimensions may be altered.
  ASSERT_TRUE(viewer.printOn(printer));
  EXPECT_EQ(t.messages.texts(),
            QStringList(
                {"Attenzione adattando l'immagine alla pagina le dimensioni reali possono essere alterate"}));
  EXPECT_GT(QFileInfo(printer.outputFileName()).size(), 0);
  viewer.fitPageTick()->setChecked(false);
  t.messages.clear();
  // Same printer and output file. Without fit-to-page the print must raise no message.
  ASSERT_TRUE(viewer.printOn(printer));
  EXPECT_TRUE(t.messages.empty());

  // An empty path still builds a viewer, with a null image.
  TfrmImage empty(t.context(), nullptr, QString());
  EXPECT_TRUE(empty.image().isNull());
}

// The SC row naming file 'sheet' and sheet 2 belongs to the other supply. preparePlan must find
// sheet.002 under the dialog's supply and copy it to temp/planimetria.tif in the program folder.
TEST_F(Plans, UnitDetailDialogFindsThePlanInTheCurrentSupply) {
  writePlan("sheet.002", 200);
  const qint64 other = addSupply(t, "H501_202311", 2023, 11);
  const qint64 unit = addUnit(t, addSupply(t, "H501_202312", 2023, 12), "P00000001", 5,
                              {{"CATEGORIA", "C06"}, {"RENDITA", 99.5}, {"PART_SPECIALE", "A"}});
  t.exec(
      "insert into SC (ID_PACCHETTO, PROTOCOLLO, ID_IMMOBILE, NOME_FILE_PLAN, NUM_SCHEDA) values (?, "
      "'P00000001', 5, 'sheet', 2)",
      {other});
  TdlgUIU dlg(t.context(), nullptr, unit, supply);
  EXPECT_EQ(dlg.windowTitle(), "Dettaglio Unità Immobiliare Urbana");
  EXPECT_EQ(shownColumns(dlg.polygonsView()),
            QStringList({"N.|PROG_POLIGONO", "Ambiente|AMBIENTE", "Sup.|SUPERFICIE", "Altezza|ALTEZZA",
                         "Alt.max|ALTEZZA_MAX"}));
  EXPECT_EQ(shownColumns(dlg.sheetsView()),
            QStringList({"File...|NOME_FILE_PLAN", "Scheda|NUM_SCHEDA", "Scala|SCALA", "Fmt|FORMATO"}));
  EXPECT_EQ(dlg.preparePlan().path, QDir(t.programFolder()).filePath("temp/planimetria.tif"));
  dlg.show();
  keepForReview(dlg, "uiu.png");

  // A plan that cannot be read, and a copy the disk refuses, open no viewer: the clerk
  // reads why, of the plan's file or of the program folder.
  const auto showsNoViewer = [&] {
    bool viewerShown = false;
    // A zero-delay timer fires inside the modal loop a viewer would start. So a shown viewer is
    // seen as the active modal widget and closed, and showPlan returns.
    QTimer::singleShot(0, &dlg, [&] {
      if (QWidget* viewer = QApplication::activeModalWidget()) {
        viewerShown = true;
        viewer->close();
      }
    });
    dlg.showPlan();
    // Runs the pending timer when no modal loop ran, so it cannot fire later during another check.
    QCoreApplication::processEvents();
    return !viewerShown;
  };
  const QString plan = supply + "/PL/TIFF/sheet.002";
  // The plan is moved aside and a folder of its name put in its place. The path then exists but
  // cannot be read as a file. Both steps are undone afterwards.
  ASSERT_TRUE(QFile::rename(plan, plan + ".kept"));
  ASSERT_TRUE(QDir().mkdir(plan));
  EXPECT_TRUE(showsNoViewer());
  EXPECT_EQ(t.messages.texts(), QStringList{dlg.preparePlan().failure});
  EXPECT_TRUE(t.messages.lastText().contains(QDir::toNativeSeparators(plan)));
  ASSERT_TRUE(QDir().rmdir(plan));
  ASSERT_TRUE(QFile::rename(plan + ".kept", plan));

  t.messages.clear();
  const QString temp = t.context().paths.temp();
  // The temp folder becomes a plain file, so the copy meets EEXIST. viewCopyFailureText builds the
  // expected text from that error.
  ASSERT_TRUE(QDir(temp).removeRecursively());
  QFile blocker(temp);
  ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
  blocker.close();
  EXPECT_TRUE(showsNoViewer());
  EXPECT_EQ(t.messages.texts(),
            QStringList{viewCopyFailureText(t.context().paths, QStringLiteral("la planimetria"), EEXIST)});
}

}  // namespace
}  // namespace pelorin::test
