#pragma once
// The planner's figures of the tables the lists read, on a server archive: taken again
// after a supply's rows are committed, so that the lists opened after a large import use
// their indexes (the server's own upkeep takes them only a while later). They are taken on
// a connection of their own beside the archive's, made as the archive's was, by a thread
// that goes with the archive's connection: the clerk never waits for them, and the import
// is told done as soon as its rows are committed. Only the tables never measured or grown
// by more than a tenth since are measured (the server's upkeep waits for as much: on a
// large archive taking them again costs more than the import itself), and a table another
// desk is measuring at the time is left to it, so that no desk waits on another here.
// Asked again while it works, it looks again once done. Nothing on the file, whose planner
// needs no figures. A failure only leaves the server's upkeep to it; pelorin.log says why.

#include <QSqlDatabase>

namespace pelorin {

// After a supply's rows are committed on `db`: the figures taken as above. Returns at once.
void refreshListStatistics(const QSqlDatabase& db);

// The archive's connection `db` goes (the desk closes it): nothing more is asked of the
// server, a connection still being made is dropped, and a measuring the server is running
// is left to end there (the server records each table's figures as it finishes it; a
// table it did not finish keeps its earlier ones). The desk does not wait for it: the
// thread lets go at once (within kListStatisticsStopWait, ArchiveWaits.h, or is left to
// end by itself).
void endListStatistics(const QSqlDatabase& db);

}  // namespace pelorin
