#pragma once
// Opens the next page of the document and draws the heading and footer that
// every printed form shares: closes the open page, creates the new one (the
// logo on the document's first page), office, municipality, section, the
// unified-form title lines, the form's title and code in its box, check code,
// date and time, fiscal code and "pag. N di M".
// The logo Kalvero.tif is taken from the job's work folder.

#include "engine/core/Areas.h"

namespace engine {

// titleFlag '1' adds the first unified-form title line. On failure: message and
// status "0001" in `job`. Only the page number and the page-open flag of
// `heading` change. Returns 0; callers judge by the status.
int openFormPage(PrintJobArea& job, PageHeading& heading, char titleFlag);

}  // namespace engine
