#pragma once
// Archive conversion: the records of a document archive written to a
// line-sequential file in the order of their documents' dates, the 'L' records
// completed from the history file.

namespace engine {

// control: archive code in 0-5; position 36 set to '1' on failure.
// outputName (256): the file written. historyValue (10): out.
// message: on failure the message in 0-37 and the file status in 49-50.
// firstDefault (7), secondDefault (16): completion values used when the
// history record has none. folder (256): used up to its first blank, as it is.
// Returns 0.
int convertArchive(const char* unused, char* control, const char (&outputName)[256], char (&historyValue)[10],
                   char* message, const char (&firstDefault)[7], const char (&secondDefault)[16],
                   const char (&folder)[256]);

}  // namespace engine
