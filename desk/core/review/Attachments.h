#pragma once
// The one file an incoherence row may carry: a Word document or a PDF, stored
// whole in the archive and viewed through a copy in the program's temp folder.

#include <QByteArray>
#include <QString>

namespace pelorin {

struct AppPaths;
struct DeskContext;

struct Attachment {
  QByteArray data;
  QString kind;  // "DOC", "PDF", or empty when there is none

  bool present() const { return !data.isEmpty(); }
};

// "DOC" or "PDF" from the file's extension whatever its case; empty for any other.
QString attachmentKind(const QString& fileName);

enum class AttachResult { Loaded, Ignored, Failed };

// Loads `fileName` into `into` when it is a DOC or PDF file; any other file is
// ignored without a word and the earlier attachment stays. One that cannot be read
// leaves it too, and `error` says which file and why.
AttachResult loadAttachment(const QString& fileName, Attachment& into, QString* error = nullptr);

// temp/view.<kind> below the program folder.
QString attachmentViewPath(const DeskContext& ctx, const QString& kind);

// The clerk's message when the copy of `what` ("l'allegato", "la planimetria") to be
// viewed cannot be written: of the program folder they know, never of the copy's own
// folder and name, with the system's error `error`.
QString viewCopyFailureText(const AppPaths& paths, const QString& what, int error);

// Writes the attachment to its view file (replacing the last one) and opens it.
// Nothing happens for an empty attachment. False with a message shown on failure.
bool viewAttachment(const DeskContext& ctx, const Attachment& attachment);

}  // namespace pelorin
